// FBX reading through Assimp. Only Assimp's FBX reader is registered, so a
// file is read as FBX whatever its name says. No post-processing beyond
// validation: every polygon corner stays its own vertex, quads stay quads,
// nothing is welded, generated, flipped or pre-transformed.
#include "platform/fbx/fbx.h"

#include <assimp/BaseImporter.h>
#include <assimp/config.h>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include <assimp/Importer.hpp>
#include <cstring>

#include "platform/fbx/fbx_reading.h"
#include "platform/fbx/fbx_scene_extras.h"

namespace fbx {

namespace {

// Assimp names the helper nodes of one FBX node "<name>_$AssimpFbx$_<step>".
const char* const pivotTag = "_$AssimpFbx$_";

bool isPivotNode(const aiNode* node) { return std::strstr(node->mName.C_Str(), pivotTag) != nullptr; }

bool isGeometricPivotNode(const aiNode* node) {
    const char* tag = std::strstr(node->mName.C_Str(), pivotTag);
    return tag && std::strncmp(tag + std::strlen(pivotTag), "Geometric", 9) == 0;
}

std::string pivotBaseName(const aiNode* node) {
    const char* name = node->mName.C_Str();
    const char* tag = std::strstr(name, pivotTag);
    return tag ? std::string(name, static_cast<std::size_t>(tag - name)) : std::string(name);
}

// One importer for the whole run, holding only the FBX reader.
Assimp::Importer& fbxImporter() {
    static Assimp::Importer* importer = [] {
        auto* created = new Assimp::Importer();
        Assimp::BaseImporter* fbxReader = created->GetImporter("fbx");
        for (std::size_t i = created->GetImporterCount(); i-- > 0;) {
            Assimp::BaseImporter* reader = created->GetImporter(i);
            if (reader != fbxReader && created->UnregisterLoader(reader) == aiReturn_SUCCESS) delete reader;
        }
        created->SetPropertyBool(AI_CONFIG_IMPORT_FBX_PRESERVE_PIVOTS, true);
        return created;
    }();
    return *importer;
}

// Merges the Assimp meshes that stand for one FBX mesh (Assimp splits a mesh
// by material) into one polygon list over one control-point array.
void appendMesh(const aiMesh* in, Mesh& out, bool& anyUvs, bool& anyNormals) {
    const int base = static_cast<int>(out.controlPoints.size());
    for (unsigned v = 0; v < in->mNumVertices; ++v) {
        const aiVector3D& p = in->mVertices[v];
        out.controlPoints.emplace_back(p.x, p.y, p.z);
        if (in->mTextureCoords[0]) {
            const aiVector3D& t = in->mTextureCoords[0][v];
            out.uvs.emplace_back(t.x, t.y);
        } else {
            out.uvs.emplace_back(0.0, 0.0);
        }
        if (in->mNormals) {
            const aiVector3D& n = in->mNormals[v];
            out.normals.emplace_back(n.x, n.y, n.z);
        } else {
            out.normals.emplace_back(0.0, 0.0, 0.0);
        }
    }
    anyUvs = anyUvs || in->mTextureCoords[0] != nullptr;
    anyNormals = anyNormals || in->mNormals != nullptr;
    if (out.polygonStarts.empty()) out.polygonStarts.push_back(0);
    for (unsigned f = 0; f < in->mNumFaces; ++f) {
        const aiFace& face = in->mFaces[f];
        for (unsigned k = 0; k < face.mNumIndices; ++k)
            out.cornerPoints.push_back(base + static_cast<int>(face.mIndices[k]));
        out.polygonStarts.push_back(static_cast<int>(out.cornerPoints.size()));
    }
}

template <typename Item>
bool hasNamed(const aiString& name, unsigned count, Item* const* items) {
    for (unsigned i = 0; i < count; ++i)
        if (items[i]->mName == name) return true;
    return false;
}

bool isBone(const aiScene* scene, const aiString& name) {
    for (unsigned m = 0; m < scene->mNumMeshes; ++m) {
        const aiMesh* mesh = scene->mMeshes[m];
        for (unsigned b = 0; b < mesh->mNumBones; ++b)
            if (mesh->mBones[b]->mName == name) return true;
    }
    return false;
}

// Builds the view of one FBX node that starts at Assimp node `start` (the
// first node of its pivot chain, or the node itself), `depth` levels below
// the root. Below maxNodeDepth nothing is built and tooDeep is set.
std::unique_ptr<Node> buildNode(const aiScene* scene, const aiNode* start, const Transform& parentGlobal, int depth,
                                bool& tooDeep) {
    if (depth > maxNodeDepth) {
        tooDeep = true;
        return nullptr;
    }
    auto node = std::make_unique<Node>();
    const std::string base = pivotBaseName(start);
    node->name = base;

    // Walk down the pivot chain to the node that carries the name itself.
    // Geometric steps shape only the node's own geometry.
    Transform local(1.0);
    const aiNode* current = start;
    while (isPivotNode(current)) {
        if (isGeometricPivotNode(current))
            node->geometricOffset = node->geometricOffset * toTransform(current->mTransformation);
        else
            local = local * toTransform(current->mTransformation);
        const aiNode* next = nullptr;
        for (unsigned c = 0; c < current->mNumChildren && !next; ++c)
            if (pivotBaseName(current->mChildren[c]) == base) next = current->mChildren[c];
        if (!next) break;
        current = next;
    }
    if (!isPivotNode(current)) local = local * toTransform(current->mTransformation);
    node->globalTransform = parentGlobal * local;

    // Below a node with a geometric offset Assimp hangs the inverse steps,
    // which undo the offset for the children: the node's real children sit
    // below the last of them. The offset itself was taken from the steps above.
    std::vector<const aiNode*> meshHolders{current};
    std::vector<const aiNode*> realChildren;
    for (unsigned c = 0; c < current->mNumChildren; ++c) {
        const aiNode* child = current->mChildren[c];
        if (isGeometricPivotNode(child) && pivotBaseName(child) == base) {
            const aiNode* step = child;
            while (step) {
                meshHolders.push_back(step);
                const aiNode* next = nullptr;
                for (unsigned g = 0; g < step->mNumChildren; ++g) {
                    const aiNode* below = step->mChildren[g];
                    if (isGeometricPivotNode(below) && pivotBaseName(below) == base)
                        next = below;
                    else
                        realChildren.push_back(below);
                }
                step = next;
            }
        } else {
            realChildren.push_back(child);
        }
    }

    bool anyUvs = false, anyNormals = false;
    for (const aiNode* holder : meshHolders) {
        for (unsigned m = 0; m < holder->mNumMeshes; ++m) {
            if (holder->mMeshes[m] >= scene->mNumMeshes) continue;
            if (!node->mesh) node->mesh = std::make_unique<Mesh>();
            appendMesh(scene->mMeshes[holder->mMeshes[m]], *node->mesh, anyUvs, anyNormals);
            node->mesh->sourceMeshes.push_back(holder->mMeshes[m]);
        }
    }
    if (node->mesh) {
        node->kind = NodeKind::Mesh;
        if (!anyUvs) node->mesh->uvs.clear();
        if (!anyNormals) node->mesh->normals.clear();
    } else {
        const aiString name(base);
        if (hasNamed(name, scene->mNumCameras, scene->mCameras))
            node->kind = NodeKind::Camera;
        else if (hasNamed(name, scene->mNumLights, scene->mLights))
            node->kind = NodeKind::Light;
        else if (isBone(scene, name))
            node->kind = NodeKind::Skeleton;
    }

    for (const aiNode* child : realChildren) {
        node->children.push_back(buildNode(scene, child, node->globalTransform, depth + 1, tooDeep));
        if (tooDeep) return nullptr;
    }
    return node;
}

// Corners and points of every mesh, blend-shape points included.
void countScene(const Node& node, std::size_t& corners, std::size_t& points) {
    if (node.mesh) {
        corners += node.mesh->cornerPoints.size();
        points += node.mesh->controlPoints.size();
        for (const BlendShape& shape : node.mesh->blendShapes) points += shape.positions.size();
    }
    for (const auto& child : node.children) countScene(*child, corners, points);
}

}  // namespace

int Mesh::cornerPoint(int polygon, int corner) const {
    if (polygon < 0 || polygon >= polygonCount() || corner < 0 || corner >= polygonSize(polygon)) return -1;
    return cornerPoints[static_cast<std::size_t>(polygonStarts[polygon] + corner)];
}

bool readSceneInProcess(const std::string& hostPath, Scene& scene, std::string& error) {
    scene.root = Node();
    Assimp::Importer& importer = fbxImporter();
    const aiScene* imported = importer.ReadFile(hostPath, aiProcess_ValidateDataStructure);
    if (!imported || !imported->mRootNode) {
        error = importer.GetErrorString();
        if (error.empty()) error = "not a readable FBX file";
        importer.FreeScene();
        return false;
    }
    const aiNode* root = imported->mRootNode;
    scene.root.name = root->mName.C_Str();
    scene.root.globalTransform = toTransform(root->mTransformation);
    bool tooDeep = false;
    for (unsigned c = 0; c < root->mNumChildren && !tooDeep; ++c)
        scene.root.children.push_back(buildNode(imported, root->mChildren[c], scene.root.globalTransform, 1, tooDeep));
    if (tooDeep) {
        importer.FreeScene();
        scene.root = Node();
        error = "node tree deeper than " + std::to_string(maxNodeDepth) + " levels";
        return false;
    }
    addSceneExtras(*imported, scene);
    importer.FreeScene();
    std::size_t corners = 0, points = 0;
    countScene(scene.root, corners, points);
    if (corners > maxSceneCorners || points > maxScenePoints) {
        scene.root = Node();
        error = "more than " + std::to_string(maxSceneCorners) + " polygon corners or control points";
        return false;
    }
    return true;
}

void prepareReader() { fbxImporter(); }

std::string oneLine(const std::string& text) {
    constexpr std::size_t longest = 200;
    std::string line = text.size() > longest ? text.substr(0, longest) + "..." : text;
    for (char& c : line)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
    while (!line.empty() && line.back() == ' ') line.pop_back();
    return line;
}

}  // namespace fbx
