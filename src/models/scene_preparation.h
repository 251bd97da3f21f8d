// Scene preparation right after an import: surfaces into meshes, the camera
// node list (for the next load's scene camera) and the TGA images named by
// the materials' diffuse textures, kept in memory. Internal to the loader.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "models/scene_camera.h"
#include "platform/fbx/fbx.h"

// One diffuse texture image read for a scene.
struct SceneTexture {
    int width = 0;  // pixels, from the TGA header
    int height = 0;
    std::vector<std::uint8_t> pixels;  // width x height x depth / 8 bytes; 3 per pixel after conversion,
                                       // rows bottom to top, pixels left to right, file channel order
    std::string texture;               // the texture it was read for, known by its file name (the key
                                       // that keeps one texture from being read twice)
};

// Images of the last import's textures, in reading order.
extern std::vector<SceneTexture> sceneTextures;

// NURBS and patch surfaces into triangle meshes; the reader (Assimp) drops
// such surfaces at import, so the scene only ever holds polygon meshes.
void triangulateSurfaces(fbx::Node& root);
// sceneCameras = the scene's camera nodes, pre-order.
void collectCameras(const fbx::Scene& scene);
// sceneTextures = the TGA images of every mesh node's diffuse textures, pre-order.
void collectTextures(const fbx::Scene& scene);
// Appends the image of one texture file name (game path) unless the list
// already has it, the name does not end in "tga" (any case), or the file
// cannot be opened or read.
void loadTgaTexture(const std::string& fileName, std::vector<SceneTexture>& list);
