// Private to the FBX layer: the second pass over Assimp's scene that adds
// deformers, camera values and material texture names to the node tree, and
// the matrix conversion both passes use.
#pragma once

#include <assimp/matrix4x4.h>

#include "platform/fbx/fbx.h"

struct aiScene;

namespace fbx {

// Assimp's row-major matrix as our column-major one (same transform).
Transform toTransform(const aiMatrix4x4& m);

// Fills blend shapes (weights at time zero), skin clusters, cameras and the
// diffuse texture names of every node that importScene built from imported.
// Meshes must list their sourceMeshes. Called while imported is alive.
void addSceneExtras(const aiScene& imported, Scene& scene);

}  // namespace fbx
