// Scene preparation: surfaces, cameras and diffuse textures of an imported
// scene. The lists are copies, so they stay valid after the loader drops
// the scene at the end of the load.
#include "models/scene_preparation.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "models/tga_reader.h"
#include "platform/paths/paths.h"

SceneTextureList sceneTextures;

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

void collectNodeTextures(const fbx::Node& node, SceneTextureList& list) {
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

std::string mebibytes(std::size_t bytes) { return std::to_string((bytes + (std::size_t{1} << 20) - 1) >> 20); }

// One line for a texture that is not read, while the import has lines left.
void refuse(SceneTextureList& list, const std::string& fileName, const std::string& why) {
    if (list.refusalLines >= sceneTextureRefusalLines) {
        ++list.refusalsNotShown;
        return;
    }
    ++list.refusalLines;
    std::printf("Texture %s not read: %s\n", fileName.c_str(), why.c_str());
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
    sceneTextures = SceneTextureList{};
    for (const auto& child : scene.root.children) collectNodeTextures(*child, sceneTextures);
    if (sceneTextures.refusalsNotShown > 0) std::printf("%d more textures not read\n", sceneTextures.refusalsNotShown);
}

void loadTgaTexture(const std::string& fileName, SceneTextureList& list) {
    if (std::any_of(list.records.begin(), list.records.end(),
                    [&](const SceneTexture& t) { return t.texture == fileName; }))
        return;
    if (!hasTgaExtension(fileName)) return;
    std::FILE* file = openGameFile(fileName, "rb");
    if (!file) {
        // A missing file is skipped without a word; one that is there but
        // cannot be opened (no permission, a pipe or folder in its place) is
        // worth one naming the cause.
        if (!gameFileMissing()) refuse(list, fileName, gameFileFailure());
        return;
    }

    // One file under any spelling ("Common\\a.tga", "Common/./a.tga", a
    // link to it) is the same device and inode: read once.
    struct stat info {};
    if (::fstat(::fileno(file), &info) != 0) {
        std::fclose(file);
        return;
    }
    const std::uint64_t device = info.st_dev, inode = info.st_ino;
    for (const SceneTextureList::File& seen : list.files) {
        if (seen.device != device || seen.inode != inode) continue;
        std::fclose(file);
        if (seen.pixels) list.records.push_back({seen.width, seen.height, seen.pixels, fileName});
        return;
    }
    list.files.push_back({device, inode, 0, 0, nullptr});

    const std::size_t budgetLeft = sceneTexturesBudgetBytes - std::min(list.bytesKept, sceneTexturesBudgetBytes);
    const std::size_t limit = std::min(sceneTextureLargestBytes, budgetLeft);
    TgaImage image;
    const int result = readTga(file, image, limit);
    std::fclose(file);
    if (result == TgaOutOfMemory && tgaLargestBufferBytes(image) > limit) {
        const std::string size = std::to_string(image.width) + " x " + std::to_string(image.height) + " needs " +
                                 mebibytes(tgaLargestBufferBytes(image)) + " MiB, more than the ";
        refuse(list, fileName,
               limit == budgetLeft && budgetLeft < sceneTextureLargestBytes
                   ? size + mebibytes(budgetLeft) + " MiB left of the " + mebibytes(sceneTexturesBudgetBytes) +
                         " MiB for a model's textures"
                   : size + mebibytes(limit) + " MiB a texture may take");
        return;
    }
    if (result != TgaOk) return;
    if (image.descriptor & TgaRightToLeft) flipTgaHorizontal(image);
    if (image.descriptor & TgaTopToBottom) flipTgaVertical(image);
    convertTgaToRgb(image);  // on failure the image keeps its own depth and its bytes are kept as they are

    auto pixels = std::make_shared<const std::vector<std::uint8_t>>(image.pixels, image.pixels + tgaPixelBytes(image));
    freeTga(image);
    list.bytesKept += pixels->size();
    SceneTextureList::File& read = list.files.back();
    read.width = image.width;
    read.height = image.height;
    read.pixels = pixels;
    list.records.push_back({image.width, image.height, std::move(pixels), fileName});
}
