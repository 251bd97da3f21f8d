// Level flow: level object and collision geometry. The geometry becomes flat
// float arrays with an identity index list: every polygon corner is its own
// vertex, and each three consecutive indices form one triangle.
#include "core/globals/level_flow.h"

#include <string>
#include <vector>

#include "core/globals.h"
#include "core/globals/level_table.h"
#include "levels/default_map.h"
#include "models/models.h"

void createLevelMap() {
    const LevelRow* row = findLevel(currentLevel);
    if (!row) return;  // not a level of this game: nothing changes
    DefaultMap* map = row->create();
    // The replaced object is not used again (physics has been shut down
    // before any level start), so it is freed here.
    DefaultMap* replaced = currentMap;
    currentMap = map;
    if (replaced != map) delete replaced;
    loadLevelGeometry(map->getLevelGeometryFile());
}

void loadLevelGeometry(const char* path) {
    if (path) {
        loadDestLevelGeometry = &levelGeometry;
        loadModelFile(std::string(path));
        loadDestLevelGeometry = nullptr;
    }
    buildLevelGeometryArrays();
}

void buildLevelGeometryArrays() {
    LevelGeometry& geometry = levelGeometry;
    const std::size_t count = geometry.coords.size() / 3;
    geometry.vertices.resize(count * 3);
    geometry.indices.resize(count);
    for (std::size_t i = 0; i < count * 3; ++i) geometry.vertices[i] = static_cast<float>(geometry.coords[i]);
    for (std::size_t i = 0; i < count; ++i) geometry.indices[i] = static_cast<std::int32_t>(i);
    geometry.vertexCount = static_cast<int>(count);
    geometry.coords.clear();
}

std::vector<Sphere*> collectMapModels() {
    if (!currentMap) return {};
    return currentMap->getModels();
}

void resetLevelGeometry() { levelGeometry = LevelGeometry(); }
