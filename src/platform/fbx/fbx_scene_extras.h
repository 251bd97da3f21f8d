// Private to the FBX layer: the second pass over Assimp's scene that adds
// deformers, camera values and material texture names to the node tree.
#pragma once

#include "platform/fbx/fbx.h"

struct aiScene;

namespace fbx {

// Fills blend shapes (weights at time zero), skin clusters, cameras and the
// diffuse texture names of every node that importScene built from imported.
// Meshes must list their sourceMeshes. Called while imported is alive.
void addSceneExtras(const aiScene& imported, Scene& scene);

}  // namespace fbx
