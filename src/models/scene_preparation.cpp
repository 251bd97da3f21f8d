// Scene preparation: surfaces, cameras and diffuse textures of an imported
// scene. The lists are copies, so they stay valid after the loader drops
// the scene at the end of the load.
#include "models/scene_preparation.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "models/tga_reader.h"
#include "platform/paths/paths.h"

std::vector<SceneTexture> sceneTextures;

namespace {

// The file format's camera values from what the reader gives: the field of
// view is taken as horizontal (the reader calls it so) over a film gate of
// the camera's aspect; position and orientation come from the node.
CameraProperties cameraProperties(const fbx::Node& node) {
    CameraProperties camera;
    camera.name = node.name;
    camera.position = glm::dvec3(node.globalTransform[3]);
    if (const fbx::Camera* read = node.camera.get()) {
        camera.fieldOfView = read->fieldOfViewDegrees;
        camera.apertureMode = 1;
        if (read->aspect > 0.0) camera.apertureWidth = camera.apertureHeight * read->aspect;
        camera.nearPlane = read->nearPlane;
        camera.farPlane = read->farPlane;
        camera.projectionType = read->orthographicWidth > 0.0 ? 1 : 0;
    }
    return camera;
}

void collectCameraNodes(const fbx::Node& node, std::vector<SceneCameraNode>& list) {
    if (node.kind == fbx::NodeKind::Camera) list.push_back({node.name, node.globalTransform, cameraProperties(node)});
    for (const auto& child : node.children) collectCameraNodes(*child, list);
}

void collectNodeTextures(const fbx::Node& node, std::vector<SceneTexture>& list) {
    if (node.kind == fbx::NodeKind::Mesh && node.mesh)
        for (const std::string& texture : node.diffuseTextures) loadTgaTexture(texture, list);
    for (const auto& child : node.children) collectNodeTextures(*child, list);
}

// Last three characters (the whole name when shorter), upper-cased, are "TGA".
bool hasTgaExtension(const std::string& name) {
    std::string tail = name.size() > 3 ? name.substr(name.size() - 3) : name;
    for (char& c : tail) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return tail == "TGA";
}

}  // namespace

void triangulateSurfaces(fbx::Node&) {
    // Nothing to convert: Assimp's FBX reader skips NURBS and patch
    // geometry, so no node of the scene carries one.
}

void collectCameras(const fbx::Scene& scene) {
    sceneCameras.clear();
    for (const auto& child : scene.root.children) collectCameraNodes(*child, sceneCameras);
}

void collectTextures(const fbx::Scene& scene) {
    sceneTextures.clear();
    for (const auto& child : scene.root.children) collectNodeTextures(*child, sceneTextures);
}

void loadTgaTexture(const std::string& fileName, std::vector<SceneTexture>& list) {
    if (std::any_of(list.begin(), list.end(), [&](const SceneTexture& t) { return t.texture == fileName; })) return;
    if (!hasTgaExtension(fileName)) return;
    std::FILE* file = openGameFile(fileName, "rb");
    if (!file) return;
    TgaImage image;
    const int result = readTga(file, image);
    std::fclose(file);
    if (result != TgaOk) return;
    if (image.descriptor & TgaRightToLeft) flipTgaHorizontal(image);
    if (image.descriptor & TgaTopToBottom) flipTgaVertical(image);
    convertTgaToRgb(image);  // on failure the image keeps its own depth and its bytes are kept as they are

    SceneTexture record;
    record.width = image.width;
    record.height = image.height;
    record.texture = fileName;
    record.pixels.assign(image.pixels, image.pixels + tgaPixelBytes(image));
    freeTga(image);
    list.push_back(std::move(record));
}
