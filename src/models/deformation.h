// Mesh deformation before extraction: blend shapes, then skin clusters,
// applied to the walk's copy of a mesh's control points (the scene's mesh is
// left as read). Internal to the loader; the tests call it directly.
//
// Vertex caches are not part of this: the FBX reader (Assimp) does not read
// vertex-cache deformers, so no mesh ever has an active cache and the cache
// route of the file format never applies.
#pragma once

#include <vector>

#include "platform/fbx/fbx.h"

// Control points in the mesh's local space, one per point of the mesh.
using ControlPoints = std::vector<glm::dvec3>;

// A node's global transform at time zero (scene space from node space).
// Prints "GLOBAL POSITION" at every call: the loader's walk and the skin
// both announce each query this way.
const fbx::Transform& nodeGlobalMatrix(const fbx::Node& node);
// Once per import: would open the scene's vertex caches; there are none to open.
void prepareVertexCaches(fbx::Scene& scene);
// Blend shapes that have a weight curve add (shape - original) x weight at
// time zero; offsets are all taken against the points before any shape.
void applyShapeDeformation(const fbx::Mesh& mesh, ControlPoints& points);
// Skin clusters at time zero. placement is the mesh node's global transform
// times its geometric offset (scene space from mesh space). Prints
// "GLOBAL POSITION" once per cluster with a link, as every global-transform
// query of the loader does.
void applySkinDeformation(const fbx::Transform& placement, const fbx::Mesh& mesh, ControlPoints& points);
// The whole route for one mesh: shapes when it has any, then the skin when
// its clusters are not empty.
void deformControlPoints(const fbx::Transform& placement, const fbx::Mesh& mesh, ControlPoints& points);
