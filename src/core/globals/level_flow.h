// Level flow: the level object for the current level number and the level's
// collision geometry (levelGeometry) that the physics world cooks.
#pragma once

#include <vector>

struct Sphere;

// Replaces currentMap with a new level object for currentLevel (the old one is
// freed) and loads its collision mesh; any other level number changes nothing.
void createLevelMap();
// Loads a collision-mesh file (game path) into levelGeometry and builds its
// arrays; a missing or unreadable file gives an empty mesh.
void loadLevelGeometry(const char* path);
// levelGeometry.coords -> vertices (floats), indices 0..n-1, vertexCount n =
// coords/3 (trailing values dropped); coords is emptied, its storage kept.
void buildLevelGeometryArrays();
// A copy of the current level's model list (empty without a level object).
std::vector<Sphere*> collectMapModels();
// Empties levelGeometry before a different level is loaded (coords storage released).
void resetLevelGeometry();
