// Scene preparation right after an import: surfaces into meshes, the camera
// node list (for the next load's scene camera) and the TGA images named by
// the materials' diffuse textures, kept in memory. Internal to the loader.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "models/scene_camera.h"
#include "platform/fbx/fbx.h"

// One diffuse texture image read for a scene.
struct SceneTexture {
    int width = 0;  // pixels, from the TGA header
    int height = 0;
    // width x height x depth / 8 bytes; 3 per pixel after conversion, rows
    // bottom to top, pixels left to right, file channel order. Textures that
    // name one file under different spellings share its one image.
    std::shared_ptr<const std::vector<std::uint8_t>> pixels;
    std::string texture;  // the texture it was read for, known by its file name (the key
                          // that keeps one texture from being read twice)
};

// The images of one import's textures, and what the reading of them has
// cost: every file is read once however it is spelt, and all of them
// together stay within a memory budget.
struct SceneTextureList {
    std::vector<SceneTexture> records;  // in reading order

    struct File {  // a file opened for a texture, read or not
        std::uint64_t device = 0, inode = 0;
        int width = 0, height = 0;
        std::shared_ptr<const std::vector<std::uint8_t>> pixels;  // null: not read
    };
    std::vector<File> files;
    std::size_t bytesKept = 0;  // of the images read, each once
    int refusalLines = 0;       // console lines about textures not read
    int refusalsNotShown = 0;   // refusals past the last line allowed
};

// The most one texture image may take while it is read and converted
// (4096 x 4096 at four bytes a pixel), and the most one import's images may
// keep together. Nothing draws these images; the game's own textures are
// the raw files.
constexpr std::size_t sceneTextureLargestBytes = std::size_t{64} << 20;
constexpr std::size_t sceneTexturesBudgetBytes = std::size_t{128} << 20;
// Console lines about textures not read, per import; the rest are counted
// in one line at the end.
constexpr int sceneTextureRefusalLines = 10;

// Images of the last import's textures, in reading order.
extern SceneTextureList sceneTextures;

// NURBS and patch surfaces into triangle meshes; the reader (Assimp) drops
// such surfaces at import, so the scene only ever holds polygon meshes.
void triangulateSurfaces(fbx::Node& root);
// sceneCameras = the scene's camera nodes, pre-order.
void collectCameras(const fbx::Scene& scene);
// sceneTextures = the TGA images of every mesh node's diffuse textures, pre-order.
void collectTextures(const fbx::Scene& scene);
// Appends the image of one texture file name (game path) unless the list
// already has it, the name does not end in "tga" (any case), or the file
// cannot be opened or read. A file already read under another spelling is
// not read again: the record shares its image. A file that is not a regular
// file, or whose image would pass the memory limits, is refused with one
// line naming it.
void loadTgaTexture(const std::string& fileName, SceneTextureList& list);
