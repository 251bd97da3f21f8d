// Blend-shape and skin deformation of control points, evaluated at time
// zero. Matrices are column-major doubles; A * B applied to a point is
// A(B(point)), translation included.
#include "models/deformation.h"

#include <algorithm>
#include <cstdio>

void prepareVertexCaches(fbx::Scene&) {
    // Assimp reads no vertex-cache deformers (".pc2" point caches or ".xml"
    // multi-channel caches), so there is nothing to open or convert; the
    // step stays in the import order for the day a reader provides them.
}

void applyShapeDeformation(const fbx::Mesh& mesh, ControlPoints& points) {
    ControlPoints out = points;
    for (const fbx::BlendShape& shape : mesh.blendShapes) {
        if (!shape.hasWeightCurve) continue;  // an undriven shape is not applied
        const double weight = shape.weightAtTimeZero;
        const std::size_t count = std::min(points.size(), shape.positions.size());
        for (std::size_t j = 0; j < count; ++j) out[j] += (shape.positions[j] - points[j]) * weight;
    }
    points = std::move(out);
}

const fbx::Transform& nodeGlobalMatrix(const fbx::Node& node) {
    std::fputs("GLOBAL POSITION\n", stdout);
    return node.globalTransform;
}

void applySkinDeformation(const fbx::Transform& placement, const fbx::Mesh& mesh, ControlPoints& points) {
    const fbx::SkinLinkMode mode = mesh.skinLinkMode;
    const std::size_t count = points.size();
    // Per control point: the accumulated transform D and the weight sum W.
    std::vector<glm::dmat4> accumulated(count, mode == fbx::SkinLinkMode::Additive ? glm::dmat4(1.0) : glm::dmat4(0.0));
    std::vector<double> weightSum(count, 0.0);

    // The reader gives no associate models, so the reference is always the
    // mesh: bind-time mesh space into bind-time link space (bindOffset), then
    // the link's current placement, then back into the mesh's current space.
    const fbx::Transform placementInverse = glm::inverse(placement);
    for (const fbx::SkinCluster& cluster : mesh.skinClusters) {
        if (!cluster.link) continue;
        const glm::dmat4 vertexTransform = placementInverse * nodeGlobalMatrix(*cluster.link) * cluster.bindOffset;
        for (const fbx::SkinWeight& entry : cluster.weights) {
            if (entry.weight == 0.0) continue;
            if (entry.controlPoint < 0 || static_cast<std::size_t>(entry.controlPoint) >= count) continue;
            const std::size_t k = static_cast<std::size_t>(entry.controlPoint);
            glm::dmat4 influence = vertexTransform * entry.weight;
            if (mode == fbx::SkinLinkMode::Additive) {
                for (int d = 0; d < 4; ++d) influence[d][d] += 1.0 - entry.weight;
                accumulated[k] = influence * accumulated[k];
                weightSum[k] = 1.0;
            } else {
                accumulated[k] += influence;
                weightSum[k] += entry.weight;
            }
        }
    }

    for (std::size_t k = 0; k < count; ++k) {
        if (weightSum[k] == 0.0) continue;  // untouched by every cluster
        const glm::dvec4 original(points[k], 1.0);
        glm::dvec4 moved = accumulated[k] * original;
        if (mode == fbx::SkinLinkMode::Normalize)
            moved /= weightSum[k];
        else if (mode == fbx::SkinLinkMode::TotalOne)
            moved += original * (1.0 - weightSum[k]);
        points[k] = glm::dvec3(moved);
    }
}

void deformControlPoints(const fbx::Transform& placement, const fbx::Mesh& mesh, ControlPoints& points) {
    if (!mesh.blendShapes.empty()) applyShapeDeformation(mesh, points);
    if (!mesh.skinClusters.empty()) applySkinDeformation(placement, mesh, points);
}
