// Model loading: reads an FBX file and appends its polygon vertices (uv,
// normal, position per corner, in the file's local coordinates) to the
// destination the caller set. The console lines are the loader's running
// log and keep their historic wording.
#include <cstdio>
#include <string>

#include "models/deformation.h"
#include "models/loader_internal.h"
#include "models/models.h"
#include "models/scene_camera.h"
#include "models/scene_preparation.h"
#include "platform/fbx/fbx.h"
#include "platform/paths/paths.h"

Sphere* loadDestModel = nullptr;
LevelGeometry* loadDestLevelGeometry = nullptr;

namespace {

// Progress of one load: 0 nothing to import, 1 file opened, 2 imported.
int sceneStatus = 0;
// The scene of the current load; replaced at the start of every load.
fbx::Scene loaderScene;

void say(const char* text) { std::fputs(text, stdout); }

// The steps after a successful import.
void prepareScene() {
    // Axis and unit conversion touch node transforms only, which the
    // extraction below never applies to vertices; the generated files are
    // already Y up with unit scale.
    triangulateSurfaces(loaderScene.root);
    prepareVertexCaches(loaderScene);
    collectCameras(loaderScene);
    collectTextures(loaderScene);
    say("Select a Camera gloabal Settings\n");
}

void importScene(const std::string& path) {
    if (sceneStatus != 1) return;
    std::string error;
    if (!fbx::importScene(hostPath(path), loaderScene, error)) {
        std::printf("Cannot read model file %s: %s\n", path.c_str(), error.c_str());
        sceneStatus = 0;
        return;
    }
    sceneStatus = 2;
    prepareScene();
}

// Appends one mesh's corners to the destinations, polygon after polygon,
// corner after corner. Node transforms are not applied.
void GlFunction(const fbx::Mesh& mesh, const ControlPoints& points) {
    say("Drawing Mesh at GlFunction\n");
    const bool hasUvs = !mesh.uvs.empty();
    const int pointCount = static_cast<int>(points.size());
    auto pointAt = [&](int index) {
        // A corner outside the control points (a damaged file) lands at the origin.
        return index >= 0 && index < pointCount ? points[static_cast<std::size_t>(index)] : glm::dvec3(0.0);
    };
    if (Sphere* model = loadDestModel) {
        for (int p = 0; p < mesh.polygonCount(); ++p) {
            for (int k = 0; k < mesh.polygonSize(p); ++k) {
                const int point = mesh.cornerPoint(p, k);
                // The reader resolves uvs to one per control point, so the
                // control-point index is the uv index.
                if (hasUvs) {
                    glm::dvec2 uv(0.0);
                    if (point >= 0 && point < static_cast<int>(mesh.uvs.size()))
                        uv = mesh.uvs[static_cast<std::size_t>(point)];
                    model->uvs.push_back(uv.x);
                    model->uvs.push_back(uv.y);
                }
                glm::dvec3 normal(0.0);
                if (point >= 0 && point < static_cast<int>(mesh.normals.size()))
                    normal = mesh.normals[static_cast<std::size_t>(point)];
                model->normals.insert(model->normals.end(), {normal.x, normal.y, normal.z});
                const glm::dvec3 position = pointAt(point);
                model->positions.insert(model->positions.end(), {position.x, position.y, position.z});
            }
        }
    }
    if (LevelGeometry* geometry = loadDestLevelGeometry) {
        for (int p = 0; p < mesh.polygonCount(); ++p) {
            for (int k = 0; k < mesh.polygonSize(p); ++k) {
                const glm::dvec3 position = pointAt(mesh.cornerPoint(p, k));
                geometry->coords.insert(geometry->coords.end(), {position.x, position.y, position.z});
            }
        }
    }
    say("Seting Array in GlFunction\n");
}

// Blend shapes and skin move a copy of the control points; the scene's mesh
// stays as read. (Vertex caches never reach the reader.)
void visitMesh(const fbx::Node& node, const fbx::Transform& placement) {
    ControlPoints points;
    if (node.mesh) {
        points = node.mesh->controlPoints;
        deformControlPoints(placement, *node.mesh, points);
    }
    say("Drawing Mesh in DrawScene final\n");
    if (node.mesh) GlFunction(*node.mesh, points);
}

// Meshes are extracted; null nodes, nodes without attribute, skeleton links
// and cameras get debug drawing (a no-op without a fixed-function context);
// lights get nothing.
void visitNode(const fbx::Node& node, const fbx::Node* parent, const fbx::Transform& parentPlacement,
               const fbx::Transform& placement) {
    say("Drawing Node at DrawScene\n");
    switch (node.kind) {
        case fbx::NodeKind::Mesh:
            say("Starting Drawing Mesh at Drawscene\n");
            visitMesh(node, placement);
            break;
        case fbx::NodeKind::None:
            drawAxisCross(placement);
            break;
        case fbx::NodeKind::Skeleton:
            traceSkeletonLink(node, parent, parentPlacement, placement);
            break;
        case fbx::NodeKind::Camera:
            visitCamera(placement, node);
            break;
        case fbx::NodeKind::Light:
            break;
    }
}

// Pre-order walk: a node's own mesh before its children's.
void visitNodeTree(const fbx::Node& node, const fbx::Node* parent, const fbx::Transform& parentPlacement) {
    say("Drawing Nodes Recursicely in DrawScene\n");
    // The node's placement (global transform times geometric offset) feeds
    // skinning and debug drawing only; it never moves extracted vertices.
    const fbx::Transform placement = nodeGlobalMatrix(node) * node.geometricOffset;
    visitNode(node, parent, parentPlacement, placement);
    for (const auto& child : node.children) visitNodeTree(*child, &node, placement);
}

void DrawScene() {
    const fbx::Node& root = loaderScene.root;
    std::printf("%d is the ChildCount\n", static_cast<int>(root.children.size()));
    for (const auto& child : root.children) visitNodeTree(*child, nullptr, fbx::Transform(1.0));
    say("End of Drawing recursively in DrawScene\n");
    say("DRAW SCENE Test in GlFunction von myModel\n");
    say("Beim returnen\n");
}

}  // namespace

void loadModelFile(const std::string& path) {
    std::printf("Loading %sin Loader\n", path.c_str());
    sceneStatus = 0;
    loaderScene = fbx::Scene();
    say("Initialize the importer by providing a filename\n");
    if (std::FILE* file = openGameFile(path, "rb")) {
        std::fclose(file);
        sceneStatus = 1;
    } else if (gameFileMissing()) {
        std::printf("Cannot open model file %s\n", path.c_str());
    } else {
        std::printf("Cannot open model file %s: %s\n", path.c_str(), gameFileFailure().c_str());
    }
    // Runs on the new, still empty scene, before its import.
    applySceneCamera();
    importScene(path);
    say("DrawScene in loader\n");
    DrawScene();
    say("Ich schaffs noch in den loader\n");
    // The scene is not used after the load; drop it now.
    loaderScene = fbx::Scene();
}

void extractScene(fbx::Scene&& scene) {
    loaderScene = std::move(scene);
    sceneStatus = 2;
    prepareScene();
    say("DrawScene in loader\n");
    DrawScene();
    loaderScene = fbx::Scene();
}
