// One physics frame (simulate + fetch at 1/60 s) of a scene the size of
// level 1: a rolling terrain mesh of a few thousand triangles (every corner
// its own vertex, as the level geometry arrives), three balls under pushes,
// six crates, three triggers and a moved static box.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "engine_meshes.h"
#include "platform/physics/nx.h"
#include "platform/physics/nx_testing.h"

namespace {

// Counts calls only, so the benchmark can report how many trigger and contact callbacks the frames
// produced.
class NullTriggerReport : public NxUserTriggerReport {
public:
    void handleTrigger(NxShape&, NxShape&, unsigned) override { ++calls; }
    unsigned calls = 0;
};

class NullContactReport : public NxUserContactReport {
public:
    void handleContact(NxContactPair&, unsigned) override { ++calls; }
    unsigned calls = 0;
};

// Keeps the distance of the hit passed to it; returning false asks for no further hits, so the
// report holds at most one.
class NearestHit : public NxUserRaycastReport {
public:
    bool handleHit(const NxRaycastHit& hit) override {
        distance = hit.distance;
        return false;
    }
    float distance = 0;
};

// Builds the whole scene in its constructor and runs 120 frames there; the destructor releases
// only the SDK.
struct LevelScene {
    explicit LevelScene(int cells) {
        sdk = NxCreatePhysicsSDK(NxSdkVersion);
        NxSceneDesc sceneDesc;
        sceneDesc.gravity = NxVec3(0, -9.8f, 0);
        scene = sdk->createScene(sceneDesc);
        // Material 0 is the default one, so every shape below gets this low bounce and high
        // friction.
        scene->getMaterialFromIndex(0)->setRestitution(0.1f);
        scene->getMaterialFromIndex(0)->setDynamicFriction(1.0f);
        scene->setUserContactReport(&contacts);
        scene->setUserTriggerReport(&triggers);

        // Gentle hills, 2 * cells * cells triangles over 120 x 120 units.
        const float half = 60, size = 2 * half / cells;
        auto height = [](float x, float z) { return 1.5f * std::sin(x * 0.15f) * std::cos(z * 0.12f); };
        for (int i = 0; i < cells; ++i)
            for (int j = 0; j < cells; ++j) {
                const float x0 = -half + i * size, z0 = -half + j * size, x1 = x0 + size, z1 = z0 + size;
                // Each cell's two triangles emit all six corners as separate vertices, and each
                // index is the vertex count before its insert, so the indices simply run 0, 1, 2,
                // … and points holds three floats per vertex.
                const float corners[6][2] = {{x0, z0}, {x0, z1}, {x1, z0}, {x1, z0}, {x0, z1}, {x1, z1}};
                for (const auto& c : corners) {
                    indices.push_back(std::uint32_t(points.size() / 3));
                    points.insert(points.end(), {c[0], height(c[0], c[1]), c[1]});
                }
            }
        // The mesh is made straight from the description, with no cooked stream in between.
        const NxTriangleMeshDesc meshDesc = triangleMeshDesc(points, indices);
        NxTriangleMeshShapeDesc meshShape;
        meshShape.meshData = sdk->createTriangleMeshFromDesc(meshDesc);
        NxActorDesc meshActorDesc;
        meshActorDesc.shapes.push_back(&meshShape);
        NxActor* mesh = scene->createActor(meshActorDesc);

        const float radii[3] = {1.5f, 1.0f, 0.5f};
        // The first ball is the heavy one: largest radius and four times the others' density.
        const float densities[3] = {32, 8, 8};
        for (int b = 0; b < 3; ++b) {
            NxActorDesc desc;
            NxSphereShapeDesc sphere;
            sphere.radius = radii[b];
            NxBodyDesc body;
            desc.shapes.push_back(&sphere);
            desc.body = &body;
            desc.density = densities[b];
            desc.globalPose.t = NxVec3(4.0f * b, 4.5f, 1.0f * b);
            balls[b] = scene->createActor(desc);
            scene->setActorPairFlags(*mesh, *balls[b], 14);
        }
        for (int c = 0; c < 6; ++c) {
            NxActorDesc desc;
            NxBoxShapeDesc box;
            box.dimensions = NxVec3(2.1f, 2.1f, 2.1f);
            NxBodyDesc body;
            desc.shapes.push_back(&box);
            desc.body = &body;
            desc.density = 0.3f;
            desc.globalPose.t = NxVec3(-20.0f + 6.0f * c, 6.0f, -15.0f);
            scene->createActor(desc);
        }
        // The triggers have no body, so they stay put; the local pose raises each box by 2 above
        // its actor at y = -1.
        for (int t = 0; t < 3; ++t) {
            NxActorDesc desc;
            NxBoxShapeDesc box;
            box.dimensions = NxVec3(1.5f, 3.0f, 1.5f);
            box.localPose.t = NxVec3(0, 2, 0);
            box.shapeFlags = NxDefaultShapeFlags | NxTriggerEnter | NxTriggerLeave | NxTriggerStay;
            desc.shapes.push_back(&box);
            desc.globalPose.t = NxVec3(-10.0f + 10.0f * t, -1.0f, 5.0f);
            scene->createActor(desc);
        }
        // A static box, moved only by BM_FrameWithMachineryMoves through setGlobalPosition.
        NxActorDesc bridgeDesc;
        NxBoxShapeDesc bridgeBox;
        bridgeBox.dimensions = NxVec3(3, 0.5f, 8);
        bridgeDesc.shapes.push_back(&bridgeBox);
        bridgeDesc.globalPose.t = NxVec3(30, 2, -30);
        bridge = scene->createActor(bridgeDesc);
        // Let everything land first.
        for (int i = 0; i < 120; ++i) frame(0);
    }
    ~LevelScene() { sdk->release(); }

    // Each call finishes the step begun by the previous call and starts the next one, so between
    // calls a step is always pending; the forces added here go into the step started at the end of
    // this call.
    void frame(int index) {
        // The game's frame: pushes while the step is pending, fetch, start the next.
        // Steering that keeps the balls rolling around the middle of the
        // terrain: a push along a turning direction, held by a soft spring.
        const float angle = index * 0.02f;
        for (NxActor* ball : balls) {
            const NxVec3 p = ball->getGlobalPosition();
            const NxVec3 v = nx_testing::linearVelocity(*ball);
            const float m = ball->getMass();
            // The force is mass times an acceleration, so all three balls steer alike: a drive of
            // 8 along the turning direction, pulled back by 0.3 times position and damped by 0.5
            // times velocity; at angle 0 and rest the pull balances where 8 - 0.3x = 0, about x =
            // 26.7.
            ball->addForce(NxVec3(m * (8.0f * std::cos(angle) - 0.3f * p.x - 0.5f * v.x), 0,
                                  m * (8.0f * std::sin(angle) - 0.3f * p.z - 0.5f * v.z)));
        }
        scene->fetchResults(NxRigidBodyFinished, false);
        scene->simulate(1.0f / 60.0f);
    }

    NxPhysicsSDK* sdk = nullptr;
    NxScene* scene = nullptr;
    NxActor* balls[3] = {};
    NxActor* bridge = nullptr;
    std::vector<float> points;
    std::vector<std::uint32_t> indices;
    NullContactReport contacts;
    NullTriggerReport triggers;
};

// The argument is the terrain's cell count per side.
void BM_PhysicsFrameLevelSized(benchmark::State& state) {
    LevelScene level(int(state.range(0)));
    int index = 0;
    for (auto _ : state) level.frame(index++);
    state.counters["triangles"] = double(level.indices.size() / 3);
    const NxVec3 heavy = level.balls[0]->getGlobalPosition();
    // kAvgIterations divides the summed callback count by the iterations, giving reports per
    // frame.
    state.counters["heavyBallY"] = heavy.y;  // still on the terrain (about 0 to 3)
    state.counters["reports"] =
        benchmark::Counter(double(level.contacts.calls + level.triggers.calls), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_PhysicsFrameLevelSized)->Arg(40)->Arg(60)->Unit(benchmark::kMicrosecond);

// Level 2's machinery moves parts hundreds of times a frame (720 at most).
void BM_FrameWithMachineryMoves(benchmark::State& state) {
    LevelScene level(40);
    int index = 0;
    for (auto _ : state) {
        for (int i = 0; i < 720; ++i) {
            const NxVec3 p = level.bridge->getGlobalPosition();
            // Each frame moves the bridge 720 times by 0.0008, 0.576 units in all; index & 256
            // flips the direction every 256 frames, so it goes +z for frames 0 to 255, then back.
            level.bridge->setGlobalPosition(NxVec3(p.x, p.y, p.z + ((index & 256) ? -0.0008f : 0.0008f)));
        }
        level.frame(index++);
    }
}
BENCHMARK(BM_FrameWithMachineryMoves)->Unit(benchmark::kMicrosecond);

// The camera's obstacle ray, cast once per frame from the ball.
void BM_CameraRay(benchmark::State& state) {
    LevelScene level(40);
    NearestHit report;
    NxRay ray;
    // A unit vector along (1, 1, 1), pointing up and away from the ball.
    ray.dir = NxVec3(0.5773503f, 0.5773503f, 0.5773503f);
    for (auto _ : state) {
        // No frame runs inside this loop, so the ball stays where the constructor left it and each
        // iteration casts the same ray.
        ray.orig = level.balls[0]->getGlobalPosition();
        level.scene->raycastAllShapes(ray, report, NxAllShapes, 0xFFFFFFFF, FLT_MAX, 0xFFFFFFFF, nullptr);
        benchmark::DoNotOptimize(report.distance);
    }
}
BENCHMARK(BM_CameraRay)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
