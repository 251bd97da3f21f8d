// What the node walk of the importer leaves out, read from Assimp's scene:
//  - blend shapes: Assimp gives each shape as an aiAnimMesh with absolute
//    positions per vertex; its weight comes from the node's morph channel
//    in the first animation that has one, evaluated at time zero (Assimp
//    has already divided the file's DeformPercent by 100; the channel's
//    values are anim-mesh numbers). aiAnimMesh's own mWeight is the shape's
//    full weight, not the animated one.
//  - skins: one aiBone per cluster; its offset matrix is the cluster's
//    bind-time transform from mesh space into the bone's space. Assimp does
//    not tell the cluster's link mode, so every skin normalizes (the
//    file format's default).
//  - cameras: field of view, aspect and clip planes of aiCamera.
//  - the diffuse textures of the materials the node's meshes use.
// Vertex caches, NURBS and patches never reach Assimp's scene at all.
#include "platform/fbx/fbx_scene_extras.h"

#include <assimp/material.h>
#include <assimp/scene.h>

#include <algorithm>
#include <unordered_map>

namespace fbx {

Transform toTransform(const aiMatrix4x4& m) {
    // aiMatrix4x4 is row-major (a1..a4 is the first row); glm is column-major.
    Transform t;
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column) t[column][row] = static_cast<double>(m[row][column]);
    return t;
}

namespace {

void indexNodes(Node& node, std::unordered_map<std::string, Node*>& byName) {
    byName.emplace(node.name, &node);  // the first of equal names wins (pre-order)
    for (auto& child : node.children) indexNodes(*child, byName);
}

// Assimp names the morph channel of a node's meshes "<node name>*<n>",
// one channel for all the parts of a mesh split by material (seen: n is 0
// for every part); a part's own number is preferred when it exists.
const aiMeshMorphAnim* morphChannel(const aiScene& scene, const std::string& nodeName, std::size_t part) {
    const std::string own = nodeName + "*" + std::to_string(part), first = nodeName + "*0";
    const aiMeshMorphAnim* fallback = nullptr;
    for (unsigned a = 0; a < scene.mNumAnimations; ++a) {
        const aiAnimation* animation = scene.mAnimations[a];
        for (unsigned c = 0; c < animation->mNumMorphMeshChannels; ++c) {
            const aiMeshMorphAnim* channel = animation->mMorphMeshChannels[c];
            if (own == channel->mName.C_Str()) return channel;
            if (!fallback && first == channel->mName.C_Str()) fallback = channel;
        }
    }
    return fallback;
}

// Weight of one shape in one key; false when the key does not name the shape.
bool keyWeight(const aiMeshMorphKey& key, unsigned shape, double& weight) {
    for (unsigned i = 0; i < key.mNumValuesAndWeights; ++i)
        if (key.mValues[i] == shape) {
            weight = key.mWeights[i];
            return true;
        }
    return false;
}

// The channel's weight of a shape at time zero: held before the first key
// and after the last, linear in between. False when no key names the shape.
bool weightAtTimeZero(const aiMeshMorphAnim& channel, unsigned shape, double& weight) {
    bool found = false;
    double previousTime = 0.0, previousWeight = 0.0;
    for (unsigned k = 0; k < channel.mNumKeys; ++k) {
        const aiMeshMorphKey& key = channel.mKeys[k];
        double value = 0.0;
        if (!keyWeight(key, shape, value)) continue;
        if (key.mTime >= 0.0) {
            if (!found || key.mTime == previousTime) {
                weight = value;
            } else {
                const double t = (0.0 - previousTime) / (key.mTime - previousTime);
                weight = previousWeight + (value - previousWeight) * t;
            }
            return true;
        }
        found = true;
        previousTime = key.mTime;
        previousWeight = value;
    }
    if (found) weight = previousWeight;
    return found;
}

BlendShape& shapeNamed(Mesh& mesh, const std::string& name) {
    for (BlendShape& shape : mesh.blendShapes)
        if (shape.name == name) return shape;
    BlendShape shape;
    shape.name = name;
    shape.positions = mesh.controlPoints;  // points a part mesh does not cover stay put
    mesh.blendShapes.push_back(std::move(shape));
    return mesh.blendShapes.back();
}

SkinCluster& clusterNamed(Mesh& mesh, const std::string& linkName, const Transform& bindOffset) {
    for (SkinCluster& cluster : mesh.skinClusters)
        if (cluster.linkName == linkName) return cluster;
    SkinCluster cluster;
    cluster.linkName = linkName;
    cluster.bindOffset = bindOffset;
    mesh.skinClusters.push_back(std::move(cluster));
    return mesh.skinClusters.back();
}

// Assimp splits one FBX mesh by material; the parts sit one after another
// in the merged control-point array, so part k starts at the sum of the
// vertex counts before it.
void addMeshExtras(const aiScene& scene, Node& node, const std::unordered_map<std::string, Node*>& byName) {
    Mesh& mesh = *node.mesh;
    std::vector<unsigned> materialsSeen;
    std::size_t base = 0;
    for (std::size_t partIndex = 0; partIndex < mesh.sourceMeshes.size(); ++partIndex) {
        const unsigned meshNumber = mesh.sourceMeshes[partIndex];
        if (meshNumber >= scene.mNumMeshes) continue;
        const aiMesh& part = *scene.mMeshes[meshNumber];
        const std::size_t count = part.mNumVertices;
        if (base + count > mesh.controlPoints.size()) break;  // not the layout importScene built

        if (part.mMaterialIndex < scene.mNumMaterials &&
            std::find(materialsSeen.begin(), materialsSeen.end(), part.mMaterialIndex) == materialsSeen.end()) {
            materialsSeen.push_back(part.mMaterialIndex);
            const aiMaterial& material = *scene.mMaterials[part.mMaterialIndex];
            for (unsigned t = 0; t < material.GetTextureCount(aiTextureType_DIFFUSE); ++t) {
                aiString path;
                if (material.GetTexture(aiTextureType_DIFFUSE, t, &path) == aiReturn_SUCCESS)
                    node.diffuseTextures.emplace_back(path.C_Str());
            }
        }

        const aiMeshMorphAnim* channel = morphChannel(scene, node.name, partIndex);
        for (unsigned s = 0; s < part.mNumAnimMeshes; ++s) {
            const aiAnimMesh& animMesh = *part.mAnimMeshes[s];
            BlendShape& shape = shapeNamed(mesh, animMesh.mName.C_Str());
            if (animMesh.mVertices)
                for (std::size_t v = 0; v < count && v < animMesh.mNumVertices; ++v) {
                    const aiVector3D& p = animMesh.mVertices[v];
                    shape.positions[base + v] = glm::dvec3(p.x, p.y, p.z);
                }
            double weight = 0.0;
            if (channel && weightAtTimeZero(*channel, s, weight)) {
                shape.hasWeightCurve = true;
                shape.weightAtTimeZero = weight;
            }
        }

        for (unsigned b = 0; b < part.mNumBones; ++b) {
            const aiBone& bone = *part.mBones[b];
            // The file's cluster transform; the mesh's geometric offset is
            // part of its bind placement.
            SkinCluster& cluster =
                clusterNamed(mesh, bone.mName.C_Str(), toTransform(bone.mOffsetMatrix) * node.geometricOffset);
            const auto link = byName.find(cluster.linkName);
            cluster.link = link == byName.end() ? nullptr : link->second;
            for (unsigned w = 0; w < bone.mNumWeights; ++w) {
                const aiVertexWeight& weight = bone.mWeights[w];
                if (weight.mVertexId >= count) continue;
                cluster.weights.push_back(
                    {static_cast<int>(base + weight.mVertexId), static_cast<double>(weight.mWeight)});
            }
        }
        base += count;
    }
}

void addNodeExtras(const aiScene& scene, Node& node, const std::unordered_map<std::string, Node*>& byName) {
    if (node.mesh) addMeshExtras(scene, node, byName);
    if (node.kind == NodeKind::Camera) {
        for (unsigned c = 0; c < scene.mNumCameras; ++c) {
            const aiCamera& found = *scene.mCameras[c];
            if (node.name != found.mName.C_Str()) continue;
            auto camera = std::make_unique<Camera>();
            camera->fieldOfViewDegrees = static_cast<double>(found.mHorizontalFOV) * 180.0 / 3.14159265358979323846;
            camera->aspect = found.mAspect;
            camera->nearPlane = found.mClipPlaneNear;
            camera->farPlane = found.mClipPlaneFar;
            camera->orthographicWidth = found.mOrthographicWidth;
            node.camera = std::move(camera);
            break;
        }
    }
    for (auto& child : node.children) addNodeExtras(scene, *child, byName);
}

}  // namespace

void addSceneExtras(const aiScene& imported, Scene& scene) {
    std::unordered_map<std::string, Node*> byName;
    for (auto& child : scene.root.children) indexNodes(*child, byName);
    for (auto& child : scene.root.children) addNodeExtras(imported, *child, byName);
}

}  // namespace fbx
