// Blend-shape and skin deformation on meshes built in memory: the weights
// and offsets of shapes, the three skin link modes, the mesh placement's
// space, and the entries that must be skipped.
#include "models/deformation.h"

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

namespace {

using glm::dvec3;

fbx::Transform move(double x, double y, double z) { return glm::translate(fbx::Transform(1.0), dvec3(x, y, z)); }

void expectNear(const dvec3& actual, const dvec3& expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-9);
    EXPECT_NEAR(actual.y, expected.y, 1e-9);
    EXPECT_NEAR(actual.z, expected.z, 1e-9);
}

fbx::BlendShape shape(std::vector<dvec3> positions, bool driven, double weight) {
    fbx::BlendShape s;
    s.positions = std::move(positions);
    s.hasWeightCurve = driven;
    s.weightAtTimeZero = weight;
    return s;
}

TEST(ShapeDeformation, HalfWeightMovesHalfway) {
    fbx::Mesh mesh;
    mesh.controlPoints = {dvec3(0, 0, 0), dvec3(2, 0, 0)};
    mesh.blendShapes.push_back(shape({dvec3(0, 4, 0), dvec3(2, 0, 6)}, true, 0.5));
    ControlPoints points = mesh.controlPoints;
    applyShapeDeformation(mesh, points);
    expectNear(points[0], dvec3(0, 2, 0));
    expectNear(points[1], dvec3(2, 0, 3));
}

// Offsets are taken against the points before any shape: two full shapes
// add up, they do not chain; an undriven shape does nothing.
TEST(ShapeDeformation, FullShapesAddAndUndrivenShapesAreSkipped) {
    fbx::Mesh mesh;
    mesh.controlPoints = {dvec3(1, 1, 1)};
    mesh.blendShapes.push_back(shape({dvec3(2, 1, 1)}, true, 1.0));
    mesh.blendShapes.push_back(shape({dvec3(1, 1, 4)}, true, 1.0));
    mesh.blendShapes.push_back(shape({dvec3(9, 9, 9)}, false, 1.0));
    ControlPoints points = mesh.controlPoints;
    applyShapeDeformation(mesh, points);
    expectNear(points[0], dvec3(2, 1, 4));
}

TEST(ShapeDeformation, ShortShapeMovesOnlyThePointsItHas) {
    fbx::Mesh mesh;
    mesh.controlPoints = {dvec3(0, 0, 0), dvec3(1, 0, 0)};
    mesh.blendShapes.push_back(shape({dvec3(0, 1, 0)}, true, 1.0));
    ControlPoints points = mesh.controlPoints;
    applyShapeDeformation(mesh, points);
    expectNear(points[0], dvec3(0, 1, 0));
    expectNear(points[1], dvec3(1, 0, 0));
}

// Two bones bound at the origin; bone A now 2 up in y, bone B 4 along z.
class SkinModes : public ::testing::Test {
protected:
    void SetUp() override {
        boneA.globalTransform = move(0, 2, 0);
        boneB.globalTransform = move(0, 0, 4);
        mesh.controlPoints = {dvec3(1, 0, 0), dvec3(5, 5, 5)};
    }
    void bind(const fbx::Node& bone, std::vector<fbx::SkinWeight> weights) {
        fbx::SkinCluster cluster;
        cluster.link = &bone;
        cluster.weights = std::move(weights);
        mesh.skinClusters.push_back(cluster);
    }
    ControlPoints deform(fbx::SkinLinkMode mode, const fbx::Transform& placement = fbx::Transform(1.0)) {
        mesh.skinLinkMode = mode;
        ControlPoints points = mesh.controlPoints;
        ::testing::internal::CaptureStdout();
        applySkinDeformation(placement, mesh, points);
        console = ::testing::internal::GetCapturedStdout();
        return points;
    }
    fbx::Node boneA, boneB;
    fbx::Mesh mesh;
    std::string console;
};

TEST_F(SkinModes, NormalizeDividesOutTheWeightSum) {
    bind(boneA, {{0, 0.25}});
    bind(boneB, {{0, 0.25}});
    const ControlPoints points = deform(fbx::SkinLinkMode::Normalize);
    expectNear(points[0], dvec3(1, 1, 2));  // average of (1, 2, 0) and (1, 0, 4)
    expectNear(points[1], dvec3(5, 5, 5));  // bound to nothing
    EXPECT_EQ(console, "GLOBAL POSITION\nGLOBAL POSITION\n");
}

TEST_F(SkinModes, TotalOneAddsTheUnweightedRestOfThePoint) {
    bind(boneA, {{0, 0.25}});
    bind(boneB, {{0, 0.25}});
    const ControlPoints points = deform(fbx::SkinLinkMode::TotalOne);
    // 0.25 (1, 2, 0) + 0.25 (1, 0, 4) + 0.5 (1, 0, 0)
    expectNear(points[0], dvec3(1, 0.5, 1));
}

TEST_F(SkinModes, AdditiveBlendsTheTransformWithIdentity) {
    bind(boneA, {{0, 0.5}});
    const ControlPoints points = deform(fbx::SkinLinkMode::Additive);
    // (0.5 V + 0.5 I) applied to (1, 0, 0)
    expectNear(points[0], dvec3(1, 1, 0));
    expectNear(points[1], dvec3(5, 5, 5));
}

TEST_F(SkinModes, AdditiveChainsTwoInfluences) {
    bind(boneA, {{0, 1.0}});
    bind(boneB, {{0, 1.0}});
    expectNear(deform(fbx::SkinLinkMode::Additive)[0], dvec3(1, 2, 4));
}

// Skipped: clusters without a link (no global query either), zero weights
// and indices outside the control points.
TEST_F(SkinModes, UnusableEntriesAreSkipped) {
    fbx::SkinCluster unlinked;
    unlinked.weights = {{0, 1.0}};
    mesh.skinClusters.push_back(unlinked);
    bind(boneA, {{-1, 1.0}, {2, 1.0}, {1000, 1.0}, {1, 0.0}, {0, 1.0}});
    const ControlPoints points = deform(fbx::SkinLinkMode::Normalize);
    expectNear(points[0], dvec3(1, 2, 0));
    expectNear(points[1], dvec3(5, 5, 5));
    EXPECT_EQ(console, "GLOBAL POSITION\n");
}

// A mesh placed with a turn of 90 degrees about z, bound there; the bone
// then moves 1 along scene y, which is +x in the mesh's own axes.
TEST_F(SkinModes, WorksInTheMeshSpaceOfItsPlacement) {
    const fbx::Transform placement = glm::rotate(move(10, 0, 0), glm::radians(90.0), dvec3(0, 0, 1));
    const fbx::Transform linkBind = move(3, 3, 3);
    boneA.globalTransform = move(0, 1, 0) * linkBind;
    fbx::SkinCluster cluster;
    cluster.link = &boneA;
    cluster.bindOffset = glm::inverse(linkBind) * placement;
    cluster.weights = {{0, 1.0}};
    mesh.skinClusters.push_back(cluster);
    expectNear(deform(fbx::SkinLinkMode::Normalize, placement)[0], dvec3(2, 0, 0));
}

TEST_F(SkinModes, LinksAtTheirBindPlacementGiveTheBindShape) {
    const fbx::Transform placement = glm::rotate(move(1, 2, 3), glm::radians(30.0), dvec3(1, 1, 0));
    boneA.globalTransform = glm::rotate(move(-4, 0, 2), glm::radians(70.0), dvec3(0, 1, 0));
    boneB.globalTransform = glm::scale(move(0, 9, 0), dvec3(2, 2, 2));
    for (const fbx::Node* bone : {&boneA, &boneB}) {
        fbx::SkinCluster cluster;
        cluster.link = bone;
        cluster.bindOffset = glm::inverse(bone->globalTransform) * placement;
        cluster.weights = {{0, 0.3}, {1, 0.7}};
        mesh.skinClusters.push_back(cluster);
    }
    for (auto mode : {fbx::SkinLinkMode::Normalize, fbx::SkinLinkMode::TotalOne}) {
        const ControlPoints points = deform(mode, placement);
        expectNear(points[0], mesh.controlPoints[0]);
        expectNear(points[1], mesh.controlPoints[1]);
    }
}

// The route: shapes first, then the skin on the shaped points.
TEST(DeformationRoute, ShapesBeforeSkin) {
    fbx::Node bone;
    bone.globalTransform = move(0, 0, 10);
    fbx::Mesh mesh;
    mesh.controlPoints = {dvec3(0, 0, 0)};
    mesh.blendShapes.push_back(shape({dvec3(4, 0, 0)}, true, 0.5));
    fbx::SkinCluster cluster;
    cluster.link = &bone;
    cluster.weights = {{0, 1.0}};
    mesh.skinClusters.push_back(cluster);
    ControlPoints points = mesh.controlPoints;
    ::testing::internal::CaptureStdout();
    deformControlPoints(fbx::Transform(1.0), mesh, points);
    ::testing::internal::GetCapturedStdout();
    expectNear(points[0], dvec3(2, 0, 10));
    expectNear(mesh.controlPoints[0], dvec3(0, 0, 0));  // the scene's mesh is left as read
}

}  // namespace
