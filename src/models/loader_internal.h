// Private to the models folder, its tests and fuzz targets.
#pragma once

#include "platform/fbx/fbx.h"

// The loader's steps after an import (scene preparation, then the walk that
// appends to the destinations) on a scene from elsewhere, such as one
// decoded from bytes; prints the same lines as a load from "DrawScene in
// loader" on.
void extractScene(fbx::Scene&& scene);
