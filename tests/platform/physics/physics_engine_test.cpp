// The engine interface over Bullet: fixed sub-stepping and forces, contact
// and trigger reports, raycasts, moved static actors, descriptors, cooked
// mesh streams.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <tuple>
#include <vector>

#include "engine_meshes.h"
#include "platform/physics/nx.h"
#include "platform/physics/nx_testing.h"

namespace {

// One fixed sub-step at 60 Hz. The frame tests expect a frame of exactly this length to run
// exactly one sub-step, so the engine's internal step must match this value.
constexpr float kStep = 1.0f / 60.0f;
// Quiet NaN, used to feed non-finite frame times, forces, positions and ray directions to the
// engine.
const float kNaN = std::nanf("");

// One captured contact report: the pair's two actors in the order the engine gave them, and the
// event bits of that call. The tests compare event with one flag at a time, so they expect each
// call to carry a single event bit.
struct ContactEvent {
    NxActor* first;
    NxActor* second;
    unsigned event;
};

// Keeps every contact callback in call order. The tests can then count events per step and check
// their order, for example that an end comes before a start in the same step. The fixture
// registers it with each scene it makes, and it outlives makeScene, so a test that remakes the
// scene clears log itself.
class ContactLog : public NxUserContactReport {
public:
    // The actor order is stored as given. The tests then assert that the dynamic actor comes
    // first, whatever order the pair flags were set in.
    void handleContact(NxContactPair& pair, unsigned events) override {
        log.push_back({pair.actors[0], pair.actors[1], events});
    }
    std::vector<ContactEvent> log;
};

struct TriggerEvent {
    NxShape* trigger;
    NxShape* other;
    unsigned status;
};

// Keeps every trigger callback with the trigger shape, the other shape and the status, in call
// order, across all frames until a test clears it.
class TriggerLog : public NxUserTriggerReport {
public:
    void handleTrigger(NxShape& triggerShape, NxShape& otherShape, unsigned status) override {
        log.push_back({&triggerShape, &otherShape, status});
    }
    // Counts entries whose status equals the given value exactly. A status that combined several
    // bits would match no single flag and count nowhere.
    unsigned count(unsigned status) const {
        unsigned n = 0;
        for (const auto& e : log) n += e.status == status;
        return n;
    }
    std::vector<TriggerEvent> log;
};

// Collects raycast hits. The value handleHit returns tells the raycast whether to go on, so
// HitLog(false) stops after the first hit, and the ray then returns a count of 1.
class HitLog : public NxUserRaycastReport {
public:
    explicit HitLog(bool goOn = true) : goOn_(goOn) {}
    // The hit is stored before the continue-or-stop answer is returned, so the hit that ends the
    // raycast is still logged.
    bool handleHit(const NxRaycastHit& hit) override {
        hits.push_back(hit);
        return goOn_;
    }
    std::vector<NxRaycastHit> hits;

private:
    bool goOn_;
};

// A flat square grid of triangles at height y, 2 * cells * cells triangles.
struct GridMesh {
    // Lays out (cells + 1)^2 vertices, row by row in i (x), then j (z). For example, cells = 2 and
    // halfSize = 1 give size = 1, corners at x, z in {-1, 0, 1}, 9 vertices and 8 triangles. That
    // is the mesh the damaged-stream test relies on.
    GridMesh(int cells, float halfSize, float y) {
        // Edge length of one cell. With cells = 40 and halfSize = 40 it is 2, the 2-unit cells of
        // the rolling test.
        const float size = 2 * halfSize / cells;
        for (int i = 0; i <= cells; ++i)
            for (int j = 0; j <= cells; ++j) {
                points.push_back(-halfSize + i * size);
                points.push_back(y);
                points.push_back(-halfSize + j * size);
            }
        // Maps a grid corner to its vertex index in the row-major layout above. With cells = 2,
        // at(1, 2) = 1 * 3 + 2 = 5.
        auto at = [cells](int i, int j) { return std::uint32_t(i * (cells + 1) + j); };
        for (int i = 0; i < cells; ++i)
            for (int j = 0; j < cells; ++j) {
                // Wound so that the normal points up (+y).
                const std::uint32_t quad[6] = {at(i, j),     at(i, j + 1), at(i + 1, j),
                                               at(i + 1, j), at(i, j + 1), at(i + 1, j + 1)};
                // Each cell adds two triangles that share the diagonal from at(i, j + 1) to at(i +
                // 1, j), so a grid has 2 * cells * cells triangles.
                indices.insert(indices.end(), quad, quad + 6);
            }
    }
    // The same triangles with every corner its own vertex (as the level
    // geometry arrives: an identity index list).
    void unweld() {
        // Copies the three floats of every indexed corner in index order. The vertex count becomes
        // three per triangle, so a 40-cell grid of 3200 triangles ends with 9600 vertices.
        std::vector<float> corners;
        for (std::uint32_t index : indices) corners.insert(corners.end(), &points[index * 3], &points[index * 3] + 3);
        // The old points are replaced only after every corner has been read from them. The indices
        // are then renumbered 0, 1, 2, ... so that triangle k uses vertices 3k, 3k + 1 and 3k + 2.
        points = corners;
        for (std::size_t i = 0; i < indices.size(); ++i) indices[i] = std::uint32_t(i);
    }
    // Built anew at each call, so it reflects any unweld or edit of indices made before the call.
    NxTriangleMeshDesc desc() const { return triangleMeshDesc(points, indices); }
    std::vector<float> points;
    std::vector<std::uint32_t> indices;
};

// What the checksum at the end of a cooked stream must be: FNV-1a over every
// byte after the magic and the version (the two counts and the arrays).
std::uint32_t cookedChecksumOf(const std::vector<unsigned char>& bytes) {
    // Starts at byte 8, past the 4-byte magic and 4-byte version. It stops before the last 4
    // bytes, which hold the stored checksum. The counts at 8 and 12, the 12-byte vertices and the
    // 12-byte triangles all go in, one byte at a time: xor, then multiply by the FNV prime. A
    // stream of 12 bytes or fewer hashes nothing and returns the offset basis.
    std::uint32_t hash = 2166136261u;
    for (std::size_t i = 8; i + 4 < bytes.size(); ++i) {
        hash ^= bytes[i];
        hash *= 16777619u;
    }
    return hash;
}

// Every test starts with a fresh SDK and one scene: gravity -9.8 along y, material 0 with
// restitution 0.1 and dynamic friction 1, and both logs registered as report handlers. The shapes
// made here never pick another material, so these values apply to every contact.
class EngineTest : public ::testing::Test {
protected:
    void SetUp() override { makeScene(NxVec3(0, -9.8f, 0)); }
    void TearDown() override {
        if (sdk) sdk->release();
    }
    // Tests may call this again to change gravity or to start a case afresh. The previous SDK is
    // released first, so the fixture holds one SDK at a time.
    void makeScene(NxVec3 gravity) {
        if (sdk) sdk->release();
        sdk = NxCreatePhysicsSDK(NxSdkVersion);
        // A fatal assertion inside this void helper returns from makeScene only. The calling test
        // goes on, and its own later checks then fail.
        ASSERT_NE(sdk, nullptr);
        NxSceneDesc desc;
        desc.gravity = gravity;
        scene = sdk->createScene(desc);
        ASSERT_NE(scene, nullptr);
        scene->getMaterialFromIndex(0)->setRestitution(0.1f);
        scene->getMaterialFromIndex(0)->setDynamicFriction(1.0f);
        // The reports are set again on each new scene, because a fresh scene has no handlers of
        // its own.
        scene->setUserContactReport(&contacts);
        scene->setUserTriggerReport(&triggers);
    }
    // Dynamic sphere. The mass comes from density times volume: the defaults, radius 0.5 and
    // density 8, give 8 * 4/3 * pi * 0.125 ≈ 4.189, as the force test checks. The shape and body
    // descriptors are locals, so they exist only during createActor.
    NxActor* ball(NxVec3 position, float radius = 0.5f, float density = 8.0f) {
        NxActorDesc actorDesc;
        NxSphereShapeDesc sphere;
        sphere.radius = radius;
        NxBodyDesc body;
        actorDesc.shapes.push_back(&sphere);
        actorDesc.body = &body;
        actorDesc.density = density;
        actorDesc.globalPose.t = position;
        return scene->createActor(actorDesc);
    }
    // Static box with no body. The dimensions are half-extents: the raycast test puts a box at x =
    // 5 with half 0.5 and finds its face at 4.5.
    NxActor* staticBox(NxVec3 position, NxVec3 half) {
        NxActorDesc actorDesc;
        NxBoxShapeDesc box;
        box.dimensions = half;
        actorDesc.shapes.push_back(&box);
        actorDesc.globalPose.t = position;
        return scene->createActor(actorDesc);
    }
    // A static trigger box centred 2 above position, as the levels make them.
    NxActor* trigger(NxVec3 position, NxVec3 half) {
        NxActorDesc actorDesc;
        NxBoxShapeDesc box;
        box.dimensions = half;
        // The shape's global pose is the actor's position plus (0, 2, 0). An actor at (1, 2, 3)
        // puts the box centre at (1, 4, 3).
        box.localPose.t = NxVec3(0, 2, 0);
        // All three trigger bits are set, so enter, stay and leave are each reported. A shape with
        // only the enter bit gets no stay reports.
        box.shapeFlags = NxDefaultShapeFlags | NxTriggerEnter | NxTriggerLeave | NxTriggerStay;
        actorDesc.shapes.push_back(&box);
        actorDesc.globalPose.t = position;
        return scene->createActor(actorDesc);
    }
    // If the engine refuses the grid, createTriangleMeshFromDesc yields null and the overload
    // below returns null without making an actor.
    NxActor* meshActor(const GridMesh& grid) { return meshActor(sdk->createTriangleMeshFromDesc(grid.desc())); }
    // A static actor of the mesh; null without one.
    NxActor* meshActor(NxTriangleMesh* mesh) {
        if (!mesh) return nullptr;
        NxTriangleMeshShapeDesc shape;
        shape.meshData = mesh;
        NxActorDesc actorDesc;
        actorDesc.shapes.push_back(&shape);
        return scene->createActor(actorDesc);
    }
    // One frame of the game: simulate, then fetch (reports run here).
    unsigned frame(float seconds = kStep) {
        scene->simulate(seconds);
        scene->fetchResults(NxRigidBodyFinished, false);
        // Reads back how many fixed sub-steps this one simulate call ran. That is 0 when the time
        // left over does not reach kStep.
        return nx_testing::lastSubStepCount(*scene);
    }
    // Each frame is kStep, so normally one sub-step per frame. Counts such as "30 frames, 30
    // touches" rely on this.
    void frames(int count) {
        for (int i = 0; i < count; ++i) frame();
    }

    // Null until the first makeScene, which is why TearDown tests it before release.
    NxPhysicsSDK* sdk = nullptr;
    NxScene* scene = nullptr;
    ContactLog contacts;
    TriggerLog triggers;
};

// ---------------------------------------------------------------------------
// Loader entry points.

TEST(EngineEntryTest, OnlyTheKnownVersionIsServed) {
    // Any version other than NxSdkVersion is refused, both for the SDK and for the cooking
    // library.
    EXPECT_EQ(NxCreatePhysicsSDK(0x02080200), nullptr);
    EXPECT_EQ(NxGetCookingLib(0x02080400), nullptr);
    NxPhysicsSDK* sdk = NxCreatePhysicsSDK(NxSdkVersion);
    ASSERT_NE(sdk, nullptr);
    EXPECT_NE(NxGetCookingLib(NxSdkVersion), nullptr);
    sdk->release();
}

// simType 1 is refused and 0 is accepted. The testing hook forces a refusal even for a valid desc,
// and it is switched back before release so that later scene creation is not refused.
TEST(EngineEntryTest, HardwareSceneIsRefusedSoftwareSceneIsMade) {
    NxPhysicsSDK* sdk = NxCreatePhysicsSDK(NxSdkVersion);
    NxSceneDesc desc;
    desc.simType = 1;
    EXPECT_EQ(sdk->createScene(desc), nullptr);
    desc.simType = 0;
    EXPECT_NE(sdk->createScene(desc), nullptr);
    nx_testing::setSceneCreationRefused(true);
    EXPECT_EQ(sdk->createScene(desc), nullptr);
    nx_testing::setSceneCreationRefused(false);
    sdk->release();
}

// A request for a host other than localhost leaves the recorded port at 0. Only the localhost
// request records 5425.
TEST(EngineEntryTest, RemoteDebuggerOnlyRecordsLocalRequests) {
    NxPhysicsSDK* sdk = NxCreatePhysicsSDK(NxSdkVersion);
    sdk->connectRemoteDebugger("example.org", 5425, 0xFFFFFFFF);
    EXPECT_EQ(nx_testing::remoteDebuggerPort(*sdk), 0);
    sdk->connectRemoteDebugger("localhost", 5425, 0xFFFFFFFF);
    EXPECT_EQ(nx_testing::remoteDebuggerPort(*sdk), 5425);
    sdk->release();
}

// ---------------------------------------------------------------------------
// Stepping and forces.

TEST_F(EngineTest, FrameTimesGiveWholeSubSteps) {
    // The cases run in order on one scene, so leftover time carries from one frame to the next.
    // Each expected count holds only in this sequence.
    struct Case {
        float seconds;
        unsigned subSteps;
    };
    // 0.005 + 0.005 + 0.02 = 0.03: one sub-step, 0.0133 left; + 0.5: 30 due,
    // 8 run, the rest dropped.
    const Case cases[] = {{0.005f, 0}, {0.005f, 0}, {0.02f, 1}, {0.5f, 8}, {kStep, 1}, {0.0f, 0}};
    // After the capped 0.5 s frame, less than one step is left over, so the kStep frame runs
    // exactly one sub-step. The zero-length frame then runs none.
    for (const Case& c : cases) EXPECT_EQ(frame(c.seconds), c.subSteps) << "frame of " << c.seconds << " s";
}

// 600 frames of kStep must total exactly 600 sub-steps. Float accumulation of the leftover time
// may neither lose nor gain a step over ten seconds.
TEST_F(EngineTest, SixtyHertzFramesNeverDrift) {
    unsigned total = 0;
    for (int i = 0; i < 600; ++i) total += frame(kStep);
    EXPECT_EQ(total, 600u);
}

// NaN, negative and infinite frame times each run nothing, and they leave the accumulator usable:
// the next kStep frame still runs exactly one sub-step.
TEST_F(EngineTest, BadFrameTimesRunNothing) {
    EXPECT_EQ(frame(kNaN), 0u);
    EXPECT_EQ(frame(-1.0f), 0u);
    EXPECT_EQ(frame(INFINITY), 0u);
    EXPECT_EQ(frame(kStep), 1u);
}

// With gravity off, only the push changes the velocity: dv = 100 / 4.189 * kStep ≈ 0.398. The push
// must survive a frame with no sub-step and act in only the first of the next eight.
TEST_F(EngineTest, ForceIsKeptUntilASubStepRunsAndAppliedOnce) {
    makeScene(NxVec3(0, 0, 0));
    NxActor* b = ball(NxVec3(0, 0, 0), 0.5f, 8.0f);
    ASSERT_NE(b, nullptr);
    const float mass = b->getMass();
    EXPECT_NEAR(mass, 8.0f * 4.0f / 3.0f * 3.14159265f * 0.125f, 1e-3f);

    b->addForce(NxVec3(100, 0, 0));
    EXPECT_EQ(frame(0.005f), 0u);  // no sub-step: the push must wait, not vanish
    EXPECT_EQ(nx_testing::linearVelocity(*b).x, 0.0f);
    EXPECT_EQ(frame(0.5f), 8u);  // eight sub-steps: the push acts in the first only
    const float expected = 100.0f / mass * kStep;
    EXPECT_NEAR(nx_testing::linearVelocity(*b).x, expected, expected * 1e-3f);
    frame(kStep);  // nothing new pushed: speed stays
    EXPECT_NEAR(nx_testing::linearVelocity(*b).x, expected, expected * 1e-3f);
}

// Two forces added before one sub-step are summed: 50 / 4.189 * kStep ≈ 0.199 along z.
TEST_F(EngineTest, ForcesOfOneFrameAddUp) {
    makeScene(NxVec3(0, 0, 0));
    NxActor* b = ball(NxVec3(0, 0, 0));
    b->addForce(NxVec3(0, 0, 30));
    b->addForce(NxVec3(0, 0, 20));
    frame();
    EXPECT_NEAR(nx_testing::linearVelocity(*b).z, 50.0f / b->getMass() * kStep, 1e-4f);
}

// NaN or infinite force components and a NaN position are ignored as a whole. x stays exactly 0,
// gravity still acts, and a later finite force still moves the body, so the bad input must leave
// no state behind.
TEST_F(EngineTest, NonFiniteForceOrPositionNeverReachesTheBody) {
    NxActor* b = ball(NxVec3(0, 10, 0));
    b->addForce(NxVec3(kNaN, 0, 0));
    b->addForce(NxVec3(0, INFINITY, 0));
    b->setGlobalPosition(NxVec3(kNaN, 1, 1));
    frames(10);
    const NxVec3 p = b->getGlobalPosition();
    EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
    EXPECT_EQ(p.x, 0.0f);
    EXPECT_LT(p.y, 10.0f);  // still falls normally
    b->addForce(NxVec3(10, 0, 0));
    frame();
    EXPECT_GT(nx_testing::linearVelocity(*b).x, 0.0f);
}

// The trigger actor sits at y = -2, so its shape is centred at the origin with half 1 and overlaps
// the ball resting on the mesh at y = 0.5. Both logs stay empty through simulate and fill only in
// fetchResults.
TEST_F(EngineTest, NoReportRunsInsideSimulate) {
    GridMesh grid(4, 10, 0);
    NxActor* mesh = meshActor(grid);
    NxActor* b = ball(NxVec3(0, 0.5f, 0));
    // 14 is NxContactStartTouch | NxContactEndTouch | NxContactTouch, as the first contact test
    // reads back from actorPairFlags.
    scene->setActorPairFlags(*mesh, *b, 14);
    NxActor* t = trigger(NxVec3(0, -2, 0), NxVec3(1, 1, 1));
    ASSERT_NE(t, nullptr);
    scene->simulate(kStep);
    EXPECT_TRUE(contacts.log.empty());
    EXPECT_TRUE(triggers.log.empty());
    scene->fetchResults(NxRigidBodyFinished, false);
    EXPECT_FALSE(contacts.log.empty());
    EXPECT_FALSE(triggers.log.empty());
}

// ---------------------------------------------------------------------------
// Poses.

TEST_F(EngineTest, PositionsReadBackBitExactly) {
    // A static box, a trigger and a dynamic ball must each return the exact bits that were set,
    // compared as raw memory.
    NxActor* box = staticBox(NxVec3(0, 0, 0), NxVec3(1, 1, 1));
    NxActor* t = trigger(NxVec3(0, 0, 0), NxVec3(1, 1, 1));
    NxActor* b = ball(NxVec3(0, 50, 0));
    const NxVec3 odd(1.2345679f, -0.1f, 3.0000002f);
    for (NxActor* actor : {box, t, b}) {
        actor->setGlobalPosition(odd);
        const NxVec3 p = actor->getGlobalPosition();
        EXPECT_EQ(std::memcmp(&p, &odd, sizeof p), 0);
    }
    // Small repeated moves accumulate exactly as float sums.
    float z = -30.0f;
    // Each pass reads the position and writes it back 0.05 higher. Equality with the reference sum
    // requires a read-back with no transform or rounding between set and get.
    for (int i = 0; i < 50; ++i) {
        const NxVec3 p = box->getGlobalPosition();
        box->setGlobalPosition(NxVec3(p.x, p.y, p.z + 0.05f));
        // The reference starts from odd.z on the first pass and adds 0.05f fifty times in the same
        // order as the box does.
        z = (i == 0 ? odd.z : z) + 0.05f;
    }
    EXPECT_EQ(box->getGlobalPosition().z, z);
}

TEST_F(EngineTest, TriggerShapeSitsTwoAboveItsActor) {
    // An actor at (1, 2, 3) gives a shape centre at (1, 4, 3): the local offset of 2 applies along
    // y only.
    NxActor* t = trigger(NxVec3(1, 2, 3), NxVec3(1.5f, 0.2f, 1.5f));
    ASSERT_EQ(t->getNbShapes(), 1u);
    const NxMat34 pose = t->getShapes()[0]->getGlobalPose();
    EXPECT_FLOAT_EQ(pose.t.x, 1.0f);
    EXPECT_FLOAT_EQ(pose.t.y, 4.0f);
    EXPECT_FLOAT_EQ(pose.t.z, 3.0f);
    EXPECT_EQ(t->getShapes()[0]->getType(), NxShapeBox);
    EXPECT_EQ(&t->getShapes()[0]->getActor(), t);
}

TEST_F(EngineTest, NamesAreTheVeryPointerAndActorsComeInCreationOrder) {
    // Two arrays with the same text but different addresses. getName must return the very pointer
    // given, not a copy with equal contents.
    static const char name[] = "TriggerActor";
    static const char copy[] = "TriggerActor";
    NxActor* a = staticBox(NxVec3(0, -1, 0), NxVec3(5, 1, 5));
    NxActor* b = ball(NxVec3(0, 3, 0));
    NxActor* c = trigger(NxVec3(0, 0, 0), NxVec3(1, 1, 1));
    c->setName(name);
    EXPECT_EQ(c->getName(), name);
    EXPECT_NE(c->getName(), copy);
    EXPECT_EQ(a->getName(), nullptr);
    // The actor list follows creation order, whether an actor is static, dynamic or a trigger.
    ASSERT_EQ(scene->getNbActors(), 3u);
    EXPECT_EQ(scene->getActors()[0], a);
    EXPECT_EQ(scene->getActors()[1], b);
    EXPECT_EQ(scene->getActors()[2], c);
}

// ---------------------------------------------------------------------------
// Descriptors.

TEST(DescriptorTest, ValidityTable) {
    NxSphereShapeDesc sphere;
    NxSphereShapeDesc negative;
    negative.radius = -1;
    NxSphereShapeDesc zero;
    zero.radius = 0;
    NxBoxShapeDesc nanBox;
    nanBox.dimensions.y = std::nanf("");
    NxCapsuleShapeDesc capsule;
    NxTriangleMeshShapeDesc noMesh;
    NxBodyDesc body;
    NxBodyDesc kinematic;
    kinematic.flags = NxBodyKinematic;
    NxBodyDesc heavy;
    heavy.mass = 5;

    struct Case {
        const char* what;
        std::vector<NxShapeDesc*> shapes;
        const NxBodyDesc* body;
        float density;
        bool nanPose;
        bool valid;
    };
    const Case cases[] = {
        {"static sphere", {&sphere}, nullptr, 0, false, true},
        {"dynamic sphere with density", {&sphere}, &body, 8, false, true},
        {"dynamic sphere with body mass", {&sphere}, &heavy, 0, false, true},
        {"dynamic without density or mass", {&sphere}, &body, 0, false, false},
        {"kinematic without density", {&capsule}, &kinematic, 0, false, true},
        {"no shapes", {}, nullptr, 0, false, false},
        {"negative radius", {&negative}, nullptr, 0, false, false},
        {"zero radius", {&zero}, nullptr, 0, false, false},
        {"NaN half-extent", {&nanBox}, nullptr, 0, false, false},
        {"NaN pose", {&sphere}, nullptr, 0, true, false},
        {"mesh shape without mesh", {&noMesh}, nullptr, 0, false, false},
        {"negative density", {&sphere}, &body, -1, false, false},
    };
    NxPhysicsSDK* sdk = NxCreatePhysicsSDK(NxSdkVersion);
    // A default scene desc is used directly; DescriptorTest does not check it for null.
    NxScene* scene = sdk->createScene(NxSceneDesc());
    for (const Case& c : cases) {
        NxActorDesc desc;
        desc.shapes = c.shapes;
        desc.body = c.body;
        desc.density = c.density;
        // Setting only x of the translation to NaN is enough to make the desc invalid.
        if (c.nanPose) desc.globalPose.t.x = std::nanf("");
        EXPECT_EQ(desc.isValid(), c.valid) << c.what;
        // The scene refuses what the check refuses.
        EXPECT_EQ(scene->createActor(desc) != nullptr, c.valid) << c.what;
    }
    sdk->release();
}

// The default scene desc is valid, and a maxTimestep of 0 makes it invalid. A default mesh desc
// has no triangles and is invalid, while a one-cell grid (4 vertices, 2 triangles) is valid.
TEST(DescriptorTest, SceneAndMeshDescriptors) {
    NxSceneDesc scene;
    EXPECT_TRUE(scene.isValid());
    scene.maxTimestep = 0;
    EXPECT_FALSE(scene.isValid());
    NxTriangleMeshDesc mesh;
    EXPECT_FALSE(mesh.isValid());  // empty
    GridMesh grid(1, 1, 0);
    EXPECT_TRUE(grid.desc().isValid());
}

// ---------------------------------------------------------------------------
// Contacts.

TEST_F(EngineTest, FlaggedBallOnMeshReportsStartTouchEveryStepThenEnd) {
    // Eight 5-unit cells over -20..20 at y = 0. The ball of radius 0.5, dropped from y = 1, falls
    // 0.5 before it touches.
    GridMesh grid(8, 20, 0);
    NxActor* mesh = meshActor(grid);
    ASSERT_NE(mesh, nullptr);
    NxActor* b = ball(NxVec3(0, 1.0f, 0));
    scene->setActorPairFlags(*mesh, *b, NxContactStartTouch | NxContactEndTouch | NxContactTouch);
    EXPECT_EQ(nx_testing::actorPairFlags(*scene, *b, *mesh), 14u);

    frames(60);  // falls 0.5 and settles
    ASSERT_FALSE(contacts.log.empty());
    // With the touch flag also set, the start of contact still comes first, before any per-step
    // touch.
    EXPECT_EQ(contacts.log[0].event, unsigned(NxContactStartTouch));
    for (const ContactEvent& e : contacts.log) {
        // The ball is reported first even though the pair flags were set with the mesh first.
        EXPECT_EQ(e.first, b) << "dynamic actor first";
        EXPECT_EQ(e.second, mesh);
    }
    // From the start on: one touch per step.
    contacts.log.clear();
    frames(30);
    // 30 frames of one sub-step each while resting give exactly 30 touches, with no further start
    // or end.
    ASSERT_EQ(contacts.log.size(), 30u);
    for (const ContactEvent& e : contacts.log) EXPECT_EQ(e.event, unsigned(NxContactTouch));

    // Lifted away: one end, then silence.
    contacts.log.clear();
    b->setGlobalPosition(NxVec3(0, 10, 0));
    // Teleporting far above the mesh ends the contact: one end report in the first frame, then
    // nothing in the four frames after it.
    frames(5);
    ASSERT_EQ(contacts.log.size(), 1u);
    EXPECT_EQ(contacts.log[0].event, unsigned(NxContactEndTouch));
}

// A sleeping ball still yields one touch per frame, so sleep must not silence contact reports.
TEST_F(EngineTest, SleepingBallKeepsReportingTouch) {
    GridMesh grid(4, 20, 0);
    NxActor* mesh = meshActor(grid);
    NxActor* b = ball(NxVec3(0, 0.5f, 0));
    scene->setActorPairFlags(*mesh, *b, 14);
    frames(400);
    EXPECT_TRUE(nx_testing::isSleeping(*b));
    contacts.log.clear();
    frames(10);
    EXPECT_EQ(contacts.log.size(), 10u);
}

TEST_F(EngineTest, PairFlagsSelectWhichEventsAreReported) {
    struct Case {
        unsigned flags;
        unsigned starts, touches, ends;
    };
    // With all flags, the 20 resting frames give one start and 20 touches, and the frames after
    // the lift give one end and no touch.
    const Case cases[] = {{0, 0, 0, 0},
                          {NxContactStartTouch, 1, 0, 0},
                          {NxContactEndTouch, 0, 0, 1},
                          {NxContactTouch, 0, 20, 0},
                          {14, 1, 20, 1}};
    for (const Case& c : cases) {
        // Each case gets a fresh scene, so pair flags and contact state from the previous case
        // cannot carry over. The log outlives the scene and is cleared here.
        makeScene(NxVec3(0, -9.8f, 0));
        contacts.log.clear();
        NxActor* floor = staticBox(NxVec3(0, -1, 0), NxVec3(10, 1, 10));
        NxActor* b = ball(NxVec3(0, 0.5f, 0));
        scene->setActorPairFlags(*floor, *b, c.flags);
        frames(20);
        b->setGlobalPosition(NxVec3(0, 20, 0));
        frames(3);
        unsigned starts = 0, touches = 0, ends = 0;
        for (const ContactEvent& e : contacts.log) {
            starts += e.event == NxContactStartTouch;
            touches += e.event == NxContactTouch;
            ends += e.event == NxContactEndTouch;
        }
        EXPECT_EQ(starts, c.starts) << "flags " << c.flags;
        EXPECT_EQ(touches, c.touches) << "flags " << c.flags;
        EXPECT_EQ(ends, c.ends) << "flags " << c.flags;
    }
}

TEST_F(EngineTest, EndsComeBeforeStartsAndTouchesOfTheSameStep) {
    // With gravity off, the ball at y = 0.49 with radius 0.5 overlaps the box top at y = 0 by
    // 0.01. It stays in contact without falling.
    makeScene(NxVec3(0, 0, 0));
    NxActor* left = staticBox(NxVec3(-10, -1, 0), NxVec3(2, 1, 2));
    NxActor* right = staticBox(NxVec3(10, -1, 0), NxVec3(2, 1, 2));
    NxActor* b = ball(NxVec3(-10, 0.49f, 0));
    scene->setActorPairFlags(*left, *b, 14);
    // The pair flags for the right box are set with the ball first, and for the left box with the
    // ball second. The reports must come out the same either way.
    scene->setActorPairFlags(*b, *right, 14);
    frames(3);
    contacts.log.clear();
    b->setGlobalPosition(NxVec3(10, 0.49f, 0));  // leaves one, lands on the other in one step
    frame();
    // One frame gives exactly three reports: the end with the left box, then the start and the
    // touch with the right box.
    ASSERT_EQ(contacts.log.size(), 3u);
    EXPECT_EQ(contacts.log[0].event, unsigned(NxContactEndTouch));
    EXPECT_EQ(contacts.log[0].second, left);
    EXPECT_EQ(contacts.log[1].event, unsigned(NxContactStartTouch));
    EXPECT_EQ(contacts.log[2].event, unsigned(NxContactTouch));
    EXPECT_EQ(contacts.log[1].first, b);
    EXPECT_EQ(contacts.log[1].second, right);
}

TEST_F(EngineTest, ForeignActorsAreIgnoredByPairFlags) {
    // An actor from another SDK's scene is ignored: setting pair flags for it records nothing, and
    // the query returns 0.
    NxPhysicsSDK* other = NxCreatePhysicsSDK(NxSdkVersion);
    NxScene* otherScene = other->createScene(NxSceneDesc());
    NxActorDesc desc;
    NxSphereShapeDesc sphere;
    desc.shapes.push_back(&sphere);
    NxActor* stranger = otherScene->createActor(desc);
    NxActor* b = ball(NxVec3(0, 0, 0));
    scene->setActorPairFlags(*stranger, *b, 14);
    EXPECT_EQ(nx_testing::actorPairFlags(*scene, *stranger, *b), 0u);
    other->release();
}

// ---------------------------------------------------------------------------
// Triggers.

TEST_F(EngineTest, TriggerReportsEnterOnceStayEveryStepLeaveOnce) {
    // With gravity off, the ball stays wherever it is placed. The trigger box spans 0.5..3.5 in y
    // and -1.5..1.5 in x and z, so the ball at (10, 2, 0) lies outside it.
    makeScene(NxVec3(0, 0, 0));
    NxActor* t = trigger(NxVec3(0, 0, 0), NxVec3(1.5f, 1.5f, 1.5f));  // box around (0, 2, 0)
    NxActor* b = ball(NxVec3(10, 2, 0));
    frames(3);
    EXPECT_TRUE(triggers.log.empty());

    b->setGlobalPosition(NxVec3(0, 2, 0));
    frames(10);
    // 10 frames inside give one enter and 10 stays, so the frame of the enter also reports a stay,
    // unlike contacts.
    EXPECT_EQ(triggers.count(NxTriggerEnter), 1u);
    EXPECT_EQ(triggers.count(NxTriggerStay), 10u);
    EXPECT_EQ(triggers.count(NxTriggerLeave), 0u);
    EXPECT_EQ(triggers.log[0].status, unsigned(NxTriggerEnter));
    EXPECT_EQ(&triggers.log[0].trigger->getActor(), t);
    EXPECT_EQ(&triggers.log[0].other->getActor(), b);

    b->setGlobalPosition(NxVec3(10, 2, 0));
    frames(5);
    // Moving out gives one leave, and the stay count stays at 10, so no stay is reported once the
    // ball has left.
    EXPECT_EQ(triggers.count(NxTriggerLeave), 1u);
    EXPECT_EQ(triggers.count(NxTriggerStay), 10u);
    EXPECT_EQ(triggers.count(NxTriggerEnter), 1u);
}

TEST_F(EngineTest, TriggerKeepsReportingASleepingBall) {
    // A button on the floor, as in the levels: the trigger box reaches into
    // the floor, and the ball comes to rest inside it.
    NxActor* floor = staticBox(NxVec3(0, -1, 0), NxVec3(10, 1, 10));
    // The trigger reaches from y -0.2 to 0.2. The ball resting on the floor, with its centre at
    // 0.5, overlaps it from 0 to 0.2.
    NxActor* t = trigger(NxVec3(0, -2, 0), NxVec3(1.5f, 0.2f, 1.5f));  // y -0.2 .. 0.2
    NxActor* b = ball(NxVec3(0, 0.5f, 0), 0.5f);
    ASSERT_NE(floor, nullptr);
    ASSERT_NE(t, nullptr);
    frames(400);
    ASSERT_TRUE(nx_testing::isSleeping(*b));
    triggers.log.clear();
    frames(10);
    EXPECT_EQ(triggers.count(NxTriggerStay), 10u);
    // The floor box also overlaps the trigger, yet every report names the ball. Static actors do
    // not set off triggers.
    for (const TriggerEvent& e : triggers.log) EXPECT_EQ(&e.other->getActor(), b) << "the floor never reports";
}

// Static mesh and boxes, a static box moved each frame and two overlapping triggers never set off
// any trigger: the log stays empty.
TEST_F(EngineTest, StaticAndKinematicGeometryNeverTriggers) {
    GridMesh grid(4, 10, 0);
    meshActor(grid);
    staticBox(NxVec3(0, 0, 0), NxVec3(3, 3, 3));
    NxActor* moved = staticBox(NxVec3(0, 1, 0), NxVec3(1, 1, 1));
    trigger(NxVec3(0, -2, 0), NxVec3(2, 2, 2));
    trigger(NxVec3(0, -1, 0), NxVec3(2, 2, 2));  // two triggers overlapping each other
    for (int i = 0; i < 10; ++i) {
        moved->setGlobalPosition(NxVec3(0, 1 + 0.01f * i, 0));  // now kinematic
        frame();
    }
    EXPECT_TRUE(triggers.log.empty());
}

TEST_F(EngineTest, TriggerWithoutStayBitReportsNoStay) {
    // A box with default dimensions and only the enter bit, holding a ball at the origin: 5 frames
    // give exactly one report, the enter.
    makeScene(NxVec3(0, 0, 0));
    NxActorDesc actorDesc;
    NxBoxShapeDesc box;
    box.shapeFlags = NxDefaultShapeFlags | NxTriggerEnter;
    actorDesc.shapes.push_back(&box);
    scene->createActor(actorDesc);
    ball(NxVec3(0, 0, 0));
    frames(5);
    ASSERT_EQ(triggers.log.size(), 1u);
    EXPECT_EQ(triggers.log[0].status, unsigned(NxTriggerEnter));
}

TEST_F(EngineTest, MovedTriggerFollowsItsActor) {
    makeScene(NxVec3(0, 0, 0));
    NxActor* t = trigger(NxVec3(0, 0, 0), NxVec3(1, 1, 1));
    ball(NxVec3(5, 2, 0));
    frames(2);
    EXPECT_TRUE(triggers.log.empty());
    // Moving the trigger actor to x = 5 carries its shape to (5, 2, 0), where the ball waits, and
    // the next frame reports the enter.
    t->setGlobalPosition(NxVec3(5, 0, 0));
    frame();
    EXPECT_EQ(triggers.count(NxTriggerEnter), 1u);
}

// ---------------------------------------------------------------------------
// Raycasts.

TEST_F(EngineTest, RayFromInsideABallReportsTheWallFirst) {
    // The ray starts at the ball's centre. The two hits are the wall and the far box in order of
    // distance: the ball enclosing the start is not reported, and the trigger in between is not
    // hit.
    makeScene(NxVec3(0, 0, 0));
    NxActor* b = ball(NxVec3(0, 0, 0), 1.0f);
    NxActor* wall = staticBox(NxVec3(5, 0, 0), NxVec3(0.5f, 3, 3));  // face at x = 4.5
    NxActor* far = staticBox(NxVec3(20, 0, 0), NxVec3(0.5f, 3, 3));
    trigger(NxVec3(2.5f, -2, 0), NxVec3(0.5f, 1, 1));  // triggers are not hit
    ASSERT_NE(b, nullptr);
    NxRay ray;
    ray.orig = NxVec3(0, 0, 0);
    ray.dir = NxVec3(1, 0, 0);

    HitLog all;
    // The return value is the number of hits reported. FLT_MAX is the maximum distance, the same
    // position where the short ray passes 3.
    EXPECT_EQ(scene->raycastAllShapes(ray, all, NxAllShapes, 0xFFFFFFFF, FLT_MAX, 0xFFFFFFFF, nullptr), 2u);
    ASSERT_EQ(all.hits.size(), 2u);
    EXPECT_EQ(&all.hits[0].shape->getActor(), wall);
    EXPECT_NEAR(all.hits[0].distance, 4.5f, 1e-3f);
    EXPECT_NEAR(all.hits[0].worldImpact.x, 4.5f, 1e-3f);
    EXPECT_NEAR(all.hits[0].worldNormal.x, -1.0f, 1e-3f);
    EXPECT_EQ(&all.hits[1].shape->getActor(), far);
    EXPECT_NEAR(all.hits[1].distance, 19.5f, 1e-3f);

    HitLog firstOnly(false);
    // The handler answers false, so the raycast stops after the wall and returns 1.
    EXPECT_EQ(scene->raycastAllShapes(ray, firstOnly, NxAllShapes), 1u);
    EXPECT_EQ(firstOnly.hits.size(), 1u);

    HitLog shortRay;
    // A reach of 3 ends before the wall's face at 4.5, so there are no hits.
    EXPECT_EQ(scene->raycastAllShapes(ray, shortRay, NxAllShapes, 0xFFFFFFFF, 3.0f), 0u);

    HitLog dynamicOnly;
    // From x = -5, the front of the radius-1 ball at x = -1 is 4 away. Only dynamic shapes are
    // tested, so the walls are skipped.
    ray.orig = NxVec3(-5, 0, 0);
    scene->raycastAllShapes(ray, dynamicOnly, NxDynamicShapes);
    ASSERT_EQ(dynamicOnly.hits.size(), 1u);
    EXPECT_EQ(&dynamicOnly.hits[0].shape->getActor(), b);
    EXPECT_NEAR(dynamicOnly.hits[0].distance, 4.0f, 1e-3f);
}

TEST_F(EngineTest, RaySeesAMovedBoxAtOnce) {
    // setGlobalPosition on a static box must be seen by the next raycast with no frame in between:
    // face at z = 11, origin at 20, distance 9.
    NxActor* box = staticBox(NxVec3(0, 0, 0), NxVec3(1, 1, 1));
    frame();
    box->setGlobalPosition(NxVec3(0, 0, 10));
    NxRay ray;
    ray.orig = NxVec3(0, 0, 20);
    ray.dir = NxVec3(0, 0, -1);
    HitLog hits;
    scene->raycastAllShapes(ray, hits, NxAllShapes);
    ASSERT_EQ(hits.hits.size(), 1u);
    EXPECT_NEAR(hits.hits[0].distance, 9.0f, 1e-3f);
}

TEST_F(EngineTest, RayWithBadDirectionFindsNothing) {
    staticBox(NxVec3(0, 0, 0), NxVec3(1, 1, 1));
    NxRay ray;
    ray.orig = NxVec3(0, 0, 5);
    ray.dir = NxVec3(0, 0, 0);
    HitLog hits;
    // A zero direction and a direction with a NaN component both give no hits. The same HitLog is
    // reused, and nothing is added to it.
    EXPECT_EQ(scene->raycastAllShapes(ray, hits, NxAllShapes), 0u);
    ray.dir = NxVec3(kNaN, 0, -1);
    EXPECT_EQ(scene->raycastAllShapes(ray, hits, NxAllShapes), 0u);
}

TEST_F(EngineTest, CapsuleHeightIsItsAxisLengthAlongLocalY) {
    // A capsule with radius 0.5 and height 4 at the origin: its top lies at 4 / 2 + 0.5 = 2.5
    // along y, so a ray from y = 10 hits at 7.5. Height is the distance between the centres of the
    // end caps.
    NxActorDesc desc;
    NxCapsuleShapeDesc capsule;
    capsule.radius = 0.5f;
    capsule.height = 4.0f;
    desc.shapes.push_back(&capsule);
    scene->createActor(desc);
    NxRay ray;
    ray.orig = NxVec3(0, 10, 0);
    ray.dir = NxVec3(0, -1, 0);
    HitLog hits;
    scene->raycastAllShapes(ray, hits, NxAllShapes);
    ASSERT_EQ(hits.hits.size(), 1u);
    EXPECT_NEAR(hits.hits[0].distance, 10.0f - 2.5f, 1e-3f);
}

// ---------------------------------------------------------------------------
// Moved static actors, kinematic bodies.

TEST_F(EngineTest, StaticBoxMovedByPositionCarriesARestingBall) {
    // The box top is at y = 0, so the resting ball's centre is at 0.5.
    NxActor* platform = staticBox(NxVec3(0, -0.5f, 0), NxVec3(4, 0.5f, 4));
    NxActor* b = ball(NxVec3(0, 0.5f, 0), 0.5f);
    frames(400);
    ASSERT_TRUE(nx_testing::isSleeping(*b));
    const NxVec3 start = b->getGlobalPosition();

    // Sideways: friction takes the ball along. A ball that rolls on a
    // sliding support keeps 2/7 of its speed (solid sphere).
    for (int i = 0; i < 60; ++i) {
        const NxVec3 p = platform->getGlobalPosition();
        platform->setGlobalPosition(NxVec3(p.x + 0.02f, p.y, p.z));
        frame();
    }
    EXPECT_NEAR(b->getGlobalPosition().x - start.x, 1.2f * 2.0f / 7.0f, 0.08f);

    // Down: the ball follows instead of floating where the support was.
    for (int i = 0; i < 100; ++i) {
        const NxVec3 p = platform->getGlobalPosition();
        platform->setGlobalPosition(NxVec3(p.x, p.y - 0.01f, p.z));
        frame();
    }
    EXPECT_NEAR(b->getGlobalPosition().y, start.y - 1.0f, 0.1f);
}

TEST_F(EngineTest, KinematicBodyIgnoresGravityAndTurnsWhenTold) {
    NxActorDesc desc;
    NxCapsuleShapeDesc capsule;
    NxBodyDesc body;
    body.flags = NxBodyKinematic;
    desc.shapes.push_back(&capsule);
    desc.body = &body;
    // A kinematic body with a density still counts as dynamic, since it has a body, but gravity
    // does not move it: y stays exactly 5.
    desc.density = 0.3f;
    desc.globalPose.t = NxVec3(0, 5, 0);
    NxActor* roller = scene->createActor(desc);
    ASSERT_NE(roller, nullptr);
    EXPECT_TRUE(nx_testing::isDynamic(*roller));
    frames(30);
    EXPECT_EQ(roller->getGlobalPosition().y, 5.0f);
    // Sets the entries for a 90-degree turn about x: y goes to z, and z goes to -y.
    NxMat33 quarter;  // about x by 90 degrees
    quarter.m[1][1] = 0;
    quarter.m[1][2] = -1;
    quarter.m[2][1] = 1;
    quarter.m[2][2] = 0;
    roller->moveGlobalOrientation(quarter);
    // The turn shows after one frame, both in the actor's orientation and in its shape's global
    // pose.
    frame();
    EXPECT_EQ(nx_testing::globalOrientation(*roller).m[2][1], 1.0f);
    EXPECT_EQ(roller->getShapes()[0]->getGlobalPose().M.m[1][2], -1.0f);
}

TEST_F(EngineTest, RaisingTheKinematicFlagStopsADynamicBody) {
    NxActor* b = ball(NxVec3(0, 10, 0));
    frames(10);
    // Once the flag is raised, a falling ball keeps its exact y through the next 10 frames.
    b->raiseBodyFlag(NxBodyKinematic);
    const float y = b->getGlobalPosition().y;
    frames(10);
    EXPECT_EQ(b->getGlobalPosition().y, y);
    NxActor* box = staticBox(NxVec3(0, 0, 0), NxVec3(1, 1, 1));
    // The box has no body, so raising the flag leaves it static.
    box->raiseBodyFlag(NxBodyKinematic);  // no body: nothing changes
    EXPECT_FALSE(nx_testing::isDynamic(*box));
}

TEST_F(EngineTest, BallRollsOverInnerMeshEdgesWithoutBouncing) {
    // 2-unit cells, corners not shared: inner edges everywhere. Bullet's own
    // contacts throw a rolling heavy ball up by 1 to 4 m/s here.
    GridMesh grid(40, 40, 0);
    grid.unweld();
    meshActor(grid);
    // A ball of radius 1.5 and density 32 at y = 1.5, resting on the surface 0.3 off a row of
    // vertices.
    NxActor* b = ball(NxVec3(-35, 1.5f, 0.3f), 1.5f, 32.0f);
    frames(60);
    EXPECT_NEAR(b->getGlobalPosition().y, 1.5f, 0.01f) << "rests on the surface, not in it";
    float maxRise = 0;
    // The loop stops after 400 frames or once x reaches 35, near the far edge at 40.
    for (int i = 0; i < 400 && b->getGlobalPosition().x < 35; ++i) {
        // The force is mass * 8, so the push gives about 8 m/s² whatever the mass.
        b->addForce(NxVec3(b->getMass() * 8.0f, 0, 0));
        frame();
        // Tracks the largest vertical speed, up or down. A bounce at any inner edge would push it
        // past 0.25.
        maxRise = std::max(maxRise, std::fabs(nx_testing::linearVelocity(*b).y));
    }
    EXPECT_GT(b->getGlobalPosition().x, 0.0f);  // it did roll a long way
    EXPECT_LT(maxRise, 0.25f);
}

// ---------------------------------------------------------------------------
// Meshes and the cooked stream.

TEST_F(EngineTest, EmptyMeshIsRefused) {
    // Only the strides are set: no points and no triangles. Both the in-memory route and cooking
    // refuse it, and cooking writes no byte.
    NxTriangleMeshDesc empty;
    empty.pointStrideBytes = 12;
    empty.triangleStrideBytes = 12;
    EXPECT_EQ(sdk->createTriangleMeshFromDesc(empty), nullptr);
    MemoryStream stream;
    EXPECT_FALSE(NxGetCookingLib(NxSdkVersion)->cookTriangleMesh(empty, stream));
    EXPECT_TRUE(stream.bytes.empty());
}

TEST_F(EngineTest, MeshWithIndexOutOfRangeIsRefused) {
    GridMesh grid(2, 1, 0);
    // Index 4 is the second corner of the second triangle. 999 lies far beyond the 9 vertices.
    grid.indices[4] = 999;
    EXPECT_EQ(sdk->createTriangleMeshFromDesc(grid.desc()), nullptr);
}

TEST_F(EngineTest, CookedMeshRoundTripsThroughAStream) {
    GridMesh grid(16, 10, 0);
    MemoryStream stream;
    ASSERT_TRUE(NxGetCookingLib(NxSdkVersion)->cookTriangleMesh(grid.desc(), stream));
    // Magic, version, the two counts, 289 vertices, 512 triangles, then the
    // FNV-1a checksum of everything after the version.
    ASSERT_EQ(stream.bytes.size(), 16u + 289u * 12u + 512u * 12u + 4u);
    std::uint32_t stored;
    // The last four bytes are copied out in host byte order, the same order cookedChecksumOf's
    // result is compared in.
    std::memcpy(&stored, stream.bytes.data() + stream.bytes.size() - 4, 4);
    EXPECT_EQ(stored, cookedChecksumOf(stream.bytes));
    NxTriangleMesh* mesh = sdk->createTriangleMesh(stream);
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(nx_testing::triangleCount(*mesh), 512u);
    // And it collides: a ball comes to rest on it.
    ASSERT_NE(meshActor(mesh), nullptr);
    NxActor* b = ball(NxVec3(0, 3, 0));
    frames(120);
    // The ball dropped from y = 3 rests with its centre 0.5 above the cooked floor at y = 0, so
    // the mesh that came through the stream collides.
    EXPECT_NEAR(b->getGlobalPosition().y, 0.5f, 0.05f);
}

TEST_F(EngineTest, DamagedCookedStreamsAreRefused) {
    GridMesh grid(2, 1, 0);  // 9 vertices, 8 triangles
    MemoryStream good;
    ASSERT_TRUE(NxGetCookingLib(NxSdkVersion)->cookTriangleMesh(grid.desc(), good));
    // Recomputes the checksum so that each case meets its own check.
    auto reseal = [](std::vector<unsigned char>& bytes) {
        const std::uint32_t hash = cookedChecksumOf(bytes);
        std::memcpy(bytes.data() + bytes.size() - 4, &hash, 4);
    };
    struct Case {
        const char* what;
        void (*damage)(std::vector<unsigned char>&);
        bool reseal;
    };
    const Case cases[] = {
        {"empty", [](std::vector<unsigned char>& b) { b.clear(); }, false},
        {"bad magic", [](std::vector<unsigned char>& b) { b[0] ^= 0xFF; }, false},
        {"bad version", [](std::vector<unsigned char>& b) { b[4] = 7; }, false},
        {"huge count", [](std::vector<unsigned char>& b) { std::memset(b.data() + 8, 0xFF, 4); }, true},
        {"zero triangles", [](std::vector<unsigned char>& b) { std::memset(b.data() + 12, 0, 4); }, true},
        {"bad index",
         [](std::vector<unsigned char>& b) {
             const std::uint32_t index = 9;
             // Byte 16 + 9 * 12 is where the triangles begin, and + 4 is the second index of the
             // first triangle. 9 is one past the last vertex, since valid indices are 0..8.
             std::memcpy(b.data() + 16 + 9 * 12 + 4, &index, 4);
         },
         true},
        {"NaN vertex",
         [](std::vector<unsigned char>& b) {
             const float nan = std::nanf("");
             // Byte 16 + 4 is the y of the first vertex.
             std::memcpy(b.data() + 16 + 4, &nan, 4);
         },
         true},
        {"truncated", [](std::vector<unsigned char>& b) { b.resize(b.size() / 2); }, false},
        {"checksum missing", [](std::vector<unsigned char>& b) { b.resize(b.size() - 2); }, false},
        {"bad checksum", [](std::vector<unsigned char>& b) { b[b.size() - 1] ^= 0x5A; }, false},
        {"flipped vertex byte", [](std::vector<unsigned char>& b) { b[20] ^= 0x01; }, false},
    };
    // Each case damages its own copy of the good bytes, so the cases cannot affect one another.
    for (const Case& c : cases) {
        MemoryStream damaged;
        damaged.bytes = good.bytes;
        c.damage(damaged.bytes);
        if (c.reseal) reseal(damaged.bytes);
        testing::internal::CaptureStdout();
        EXPECT_EQ(sdk->createTriangleMesh(damaged), nullptr) << c.what;
        const std::string out = testing::internal::GetCapturedStdout();
        // Each refused stream must print exactly one console line.
        EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << c.what << ": one console line, got " << out;
    }
    // The undamaged stream still works.
    EXPECT_NE(sdk->createTriangleMesh(good), nullptr);
}

// ---------------------------------------------------------------------------
// What preparing a mesh may cost: flat and repeated triangles are dropped,
// and a mesh whose triangles crowd together is refused.

std::uint32_t cookedWord(const MemoryStream& stream, std::size_t at) {
    std::uint32_t word = 0;
    std::memcpy(&word, stream.bytes.data() + at, 4);
    return word;
}

TEST_F(EngineTest, FlatAndRepeatedTrianglesAreDroppedBeforeCooking) {
    const NxVec3 a(0, 0, 0), b(0, 0, 1), c(1, 0, 0), d(1, 0, 1);
    // The smallest float above 1. The point (up, 0, 0) differs from c by a single step.
    const float up = std::nextafter(1.0f, 2.0f);
    struct Case {
        const char* what;
        NxVec3 p, q, r;
        bool kept;
    };
    // After the two triangles a b c and c b d.
    const Case cases[] = {
        {"the same corners", a, b, c, false},
        {"the same, from another corner", b, c, a, false},
        {"the same, from the last corner", d, c, b, false},
        {"the other face (other turning order)", a, c, b, true},
        {"-0 for +0", NxVec3(-0.0f, 0, -0.0f), b, c, false},
        {"moved by the least step", NxVec3(0, 0, 0), b, NxVec3(up, 0, 0), true},
        {"two corners in one place", a, a, d, false},
        {"three corners on one line", a, NxVec3(0.5f, 0, 0.5f), d, false},
        {"a new triangle", a, d, NxVec3(0, 1, 0), true},
    };
    NxCookingInterface* cooking = NxGetCookingLib(NxSdkVersion);
    for (const Case& k : cases) {
        Soup soup;
        soup.add(a, b, c);
        soup.add(c, b, d);
        // The case under test is always the third triangle added, after a b c and c b d.
        soup.add(k.p, k.q, k.r);
        soup.add(d, b, NxVec3(0, 2, 0));  // after the dropped one: keeps its place
        const unsigned kept = k.kept ? 4u : 3u;
        MemoryStream stream;
        ASSERT_TRUE(cooking->cookTriangleMesh(soup.desc(), stream)) << k.what;
        // Four added triangles give 12 vertices. Cooking drops triangles only, never vertices.
        EXPECT_EQ(cookedWord(stream, 8), 12u) << k.what << ": every vertex stays";
        ASSERT_EQ(cookedWord(stream, 12), kept) << k.what;
        ASSERT_EQ(stream.bytes.size(), 16u + 12u * 12u + kept * 12u + 4u) << k.what;
        const std::size_t lastTriangle = 16 + 12 * 12 + (kept - 1) * 12;
        // With three corners per added triangle, the fourth triangle's first index is 9. It must
        // be the last one written even when the third is dropped.
        EXPECT_EQ(cookedWord(stream, lastTriangle), 9u) << k.what;
        // The triangle written second, at offset 16 + 144 + 12, starts at index 3: c b d keeps its
        // place.
        EXPECT_EQ(cookedWord(stream, 16 + 12 * 12 + 12), 3u) << k.what << ": the second triangle stays second";
        NxTriangleMesh* cooked = sdk->createTriangleMesh(stream);
        ASSERT_NE(cooked, nullptr) << k.what;
        EXPECT_EQ(nx_testing::triangleCount(*cooked), kept) << k.what;
        // The from-memory route drops the same.
        NxTriangleMesh* fromMemory = sdk->createTriangleMeshFromDesc(soup.desc());
        ASSERT_NE(fromMemory, nullptr) << k.what;
        EXPECT_EQ(nx_testing::triangleCount(*fromMemory), kept) << k.what;
    }
}

TEST_F(EngineTest, ZeroAndMinusZeroAreOnePlace) {
    // 100 triangles with corners on the axes, then each again with -0 for
    // every 0: the second hundred are repeats.
    Soup soup;
    for (float sign : {1.0f, -1.0f})
        for (int i = 0; i < 100; ++i) {
            // zero is -0.0 on the second pass, while z stays the same. The second hundred match
            // the first except for the sign of zero.
            const float z = float(i), zero = sign * 0.0f;
            soup.add(NxVec3(zero, zero, z), NxVec3(zero, zero, z + 1), NxVec3(1, zero, z));
        }
    NxTriangleMesh* mesh = sdk->createTriangleMeshFromDesc(soup.desc());
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(nx_testing::triangleCount(*mesh), 100u);
}

TEST_F(EngineTest, OneTriangleRepeatedThirtyThousandTimesIsOneTriangle) {
    Soup soup;
    // 30000 identical copies leave one triangle, and with no second triangle to overlap, preparing
    // the edges makes no visits.
    for (int i = 0; i < 30000; ++i) soup.add(NxVec3(0, 0, 0), NxVec3(0, 0, 8), NxVec3(8, 0, 0));
    MemoryStream stream;
    ASSERT_TRUE(NxGetCookingLib(NxSdkVersion)->cookTriangleMesh(soup.desc(), stream));
    NxTriangleMesh* mesh = sdk->createTriangleMesh(stream);
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(nx_testing::triangleCount(*mesh), 1u);
    EXPECT_EQ(nx_testing::lastEdgeVisits(*sdk), 0u);
    // And it carries a ball.
    ASSERT_NE(meshActor(mesh), nullptr);
    // (2, 2) lies inside the triangle (x + z < 8), so the ball comes to rest with its centre at y
    // = 0.5.
    NxActor* b = ball(NxVec3(2, 2, 2));
    frames(90);
    EXPECT_NEAR(b->getGlobalPosition().y, 0.5f, 0.05f);
}

TEST_F(EngineTest, MeshesWhoseTrianglesCrowdTogetherAreRefusedWithoutALine) {
    // A fan of n segments: each triangle's box overlaps the n - 1 others, so
    // preparing its edges makes n (n - 1) visits. A mesh may make 64 per
    // triangle plus 4,000,000: 1,000 segments (999,000) pass; 3,000
    // (8,997,000, against 4,192,000) do not, nor do 3,000 copies of one
    // triangle each moved by a hair (not repeats, but all on one spot).
    struct Case {
        const char* what;
        Soup soup;
        bool refused;
        std::uint64_t visits;
        bool fromMemoryToo;  // a refusal costs its budget's work: one route is enough for the others
    };
    Soup hairs;
    // Each copy moves its first corner by 1e-6 more than the last, so none are repeats and all
    // 3000 overlap one another.
    for (int i = 0; i < 3000; ++i) hairs.add(NxVec3(1e-6f * float(i), 0, 0), NxVec3(0, 0, 8), NxVec3(8, 0, 0));
    GridMesh grid(4, 4, 0);
    grid.unweld();
    Soup floor;
    floor.points = grid.points;
    floor.indices = grid.indices;
    // Budget: 64 * n + 4,000,000. For 3000 triangles that is 4,192,000; for the fan of 1,000 it is
    // 4,064,000, above its 999,000 visits.
    const Case cases[] = {
        {"fan of 1,000", Soup::fan(1000), false, 999000, true},
        {"fan of 3,000", Soup::fan(3000), true, 0, true},
        {"3,000 copies moved by a hair", hairs, true, 0, false},
        // 4 x 4 flat cells of two triangles: a triangle's box meets those
        // of its own cell and of every cell around it (touching counts):
        // 2 x (4 x 4 + 8 x 6 + 4 x 9) cells' pairs of triangles less the 32
        // selves, 368.
        {"a floor", floor, false, 368, true},
    };
    NxCookingInterface* cooking = NxGetCookingLib(NxSdkVersion);
    for (const Case& c : cases) {
        for (bool cooked : {true, false}) {
            // The hairs case tries only the cooked route.
            if (!cooked && !c.fromMemoryToo) continue;
            MemoryStream stream;
            // Cooking succeeds in every case. The budget is enforced only when a mesh is created
            // from the stream or from the desc.
            ASSERT_TRUE(cooking->cookTriangleMesh(c.soup.desc(), stream)) << c.what;
            testing::internal::CaptureStdout();
            NxTriangleMesh* mesh =
                cooked ? sdk->createTriangleMesh(stream) : sdk->createTriangleMeshFromDesc(c.soup.desc());
            // A refusal prints nothing, unlike a damaged stream, which prints one line.
            EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << c.what;
            EXPECT_EQ(mesh == nullptr, c.refused) << c.what << (cooked ? ", cooked" : ", from memory");
            const char* refusal = sdk->getMeshRefusal();
            if (c.refused) {
                ASSERT_NE(refusal, nullptr) << c.what;
                EXPECT_NE(std::string(refusal).find("too costly to prepare"), std::string::npos) << refusal;
                // Both refused cases have 3000 triangles, so one message text serves for both.
                EXPECT_NE(std::string(refusal).find("its 3000 triangles overlap more than 4192000 times"),
                          std::string::npos)
                    << refusal;
                // Cut short within one triangle's visits past the budget,
                // not carried through (8,997,000 visits for the fan).
                EXPECT_GT(nx_testing::lastEdgeVisits(*sdk), 4192000u) << c.what;
                // At most one triangle's visits past the budget: up to 2999 for 3000 triangles,
                // within the 3000 allowed.
                EXPECT_LE(nx_testing::lastEdgeVisits(*sdk), 4192000u + 3000u) << c.what;
            } else {
                // The refusal is cleared after a mesh is accepted.
                EXPECT_EQ(refusal, nullptr) << c.what;
                ASSERT_NE(mesh, nullptr) << c.what;
                EXPECT_EQ(nx_testing::lastEdgeVisits(*sdk), c.visits) << c.what;
            }
        }
    }
}

TEST_F(EngineTest, MeshOfOnlyFlatTrianglesIsRefusedAndARefusalIsForgottenByTheNextMesh) {
    Soup flat;
    // Three corners on one line, and a triangle with two equal corners: both have no area and are
    // dropped.
    flat.add(NxVec3(0, 0, 0), NxVec3(1, 1, 1), NxVec3(2, 2, 2));
    flat.add(NxVec3(0, 0, 0), NxVec3(0, 0, 0), NxVec3(2, 0, 2));
    MemoryStream stream;
    ASSERT_TRUE(NxGetCookingLib(NxSdkVersion)->cookTriangleMesh(flat.desc(), stream));
    // Cooking still succeeds but writes a triangle count of 0. The refusal happens only at
    // creation.
    EXPECT_EQ(cookedWord(stream, 12), 0u);
    testing::internal::CaptureStdout();
    EXPECT_EQ(sdk->createTriangleMesh(stream), nullptr);
    // The desc route refuses the same way, quietly and with the same reason.
    EXPECT_EQ(sdk->createTriangleMeshFromDesc(flat.desc()), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    ASSERT_NE(sdk->getMeshRefusal(), nullptr);
    EXPECT_STREQ(sdk->getMeshRefusal(), "none of its triangles has an area");

    GridMesh grid(2, 1, 0);
    // A later successful creation clears the stored refusal.
    EXPECT_NE(sdk->createTriangleMeshFromDesc(grid.desc()), nullptr);
    EXPECT_EQ(sdk->getMeshRefusal(), nullptr);
    // A damaged input prints its own line and is no refusal either.
    testing::internal::CaptureStdout();
    MemoryStream empty;
    // An empty stream counts as damaged input, not a refusal: it prints one line and leaves
    // getMeshRefusal null.
    EXPECT_EQ(sdk->createTriangleMesh(empty), nullptr);
    EXPECT_NE(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(sdk->getMeshRefusal(), nullptr);
}

}  // namespace
