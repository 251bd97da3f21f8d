// Level 1's logic without a physics engine: the trigger report, the bridge's
// travel, the actor factories and the level object's lifecycle, on the fake
// scene of fake_physics.h.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "fake_physics.h"
#include "levels/default_map.h"
#include "levels/map1.h"
#include "models/models.h"

namespace {

const glm::vec3 kBridgeStart(-11.35f, -0.305f, -60.401f);

NxVec3 toNx(glm::vec3 v) { return NxVec3(v.x, v.y, v.z); }

// Puts six records of its own into map1Models and a fake bridge into
// map1Bridge for the trigger report to work on; restores both afterwards.
class TriggerReportTest : public ::testing::Test {
protected:
    // The saving has to come before reset(), which overwrites both globals; TearDown puts these
    // saved values back so later tests see the list and bridge they had.
    void SetUp() override {
        savedModels = map1Models;
        savedBridge = map1Bridge;
        reset();
    }
    // Back to the start state without touching what SetUp saved.
    void reset() {
        // Clearing first leaves exactly the six local records, in order; index 5 is the record the
        // button report moves along with the bridge.
        map1Models.clear();
        for (Sphere& record : records) map1Models.push_back(&record);
        // The bridge goes back to its start with a zero move count, so every table case starts
        // from the same point.
        bridge.position = toNx(kBridgeStart);
        bridge.moves = 0;
        map1Bridge = &bridge;
        // A previous case may have left the status at won or fell.
        map1Status = StatusPlaying;
    }
    // The list and bridge are restored, but the status is forced to playing rather than restored.
    void TearDown() override {
        map1Models = savedModels;
        map1Bridge = savedBridge;
        map1Status = StatusPlaying;
    }
    // One report from a trigger actor named with namePointer.
    void report(const char* namePointer, unsigned status) {
        // Only the pointer is stored, so the callback sees exactly the storage passed in, not a
        // copy of the text.
        trigger.name = namePointer;
        // The trigger's shape goes first and the other actor's shape second; only the first one's
        // actor name decides the reaction.
        map1TriggerCallback.handleTrigger(trigger.shape, other.shape, status);
    }

    // There are six records, as many as Map1 builds; records[5] is the one expected to follow the
    // bridge.
    Sphere records[6];
    FakeActor bridge, trigger, other;
    std::vector<Sphere*> savedModels;
    NxActor* savedBridge = nullptr;
};

struct TriggerCase {
    const char* label;
    // This value indexes the names array in the table test, so its order has to match that array.
    int nameKind;  // 0 button, 1 fall plane, 2 goal, 3 copy of "TriggerActor", 4 copy of "TriggerActor2", 5 hidden, 6
                   // null
    unsigned status;
    // This value is compared with map1Status after the single report.
    int expectedStatus;
    // When true, exactly one 0.05 step is expected; when false, neither the bridge nor records[5]
    // may change.
    bool bridgeMoves;
};

// Enter and leave reports never react. Stay on the goal gives won, stay on the fall plane gives
// fell, and stay on the button gives one bridge step. Stay with the enter bit set still moves the
// bridge, so the stay bit is tested rather than the whole status.
const TriggerCase kTriggerCases[] = {
    {"enter on button", 0, NxTriggerEnter, StatusPlaying, false},
    {"leave on button", 0, NxTriggerLeave, StatusPlaying, false},
    {"enter on goal", 2, NxTriggerEnter, StatusPlaying, false},
    {"leave on goal", 2, NxTriggerLeave, StatusPlaying, false},
    {"enter on fall plane", 1, NxTriggerEnter, StatusPlaying, false},
    {"leave on fall plane", 1, NxTriggerLeave, StatusPlaying, false},
    {"stay on copied button text", 3, NxTriggerStay, StatusPlaying, false},
    {"stay on copied goal text", 4, NxTriggerStay, StatusPlaying, false},
    {"stay on hidden actor", 5, NxTriggerStay, StatusPlaying, false},
    {"stay on unnamed actor", 6, NxTriggerStay, StatusPlaying, false},
    {"stay on goal", 2, NxTriggerStay, StatusWon, false},
    {"stay on fall plane", 1, NxTriggerStay, StatusFell, false},
    {"stay on button", 0, NxTriggerStay, StatusPlaying, true},
    {"stay with enter bit on button", 0, NxTriggerStay | NxTriggerEnter, StatusPlaying, true},
};

TEST_F(TriggerReportTest, ReactsOnlyToStayOnItsOwnNameConstants) {
    // Same text, other storage: must not be taken for the level's triggers.
    const std::string copiedButton = "TriggerActor";
    const std::string copiedGoal = "TriggerActor2";
    // Equal text at a different address; without both assertions, cases 3 and 4 could not tell a
    // pointer comparison from a text comparison.
    ASSERT_STREQ(copiedButton.c_str(), triggerActorName);
    ASSERT_NE(copiedButton.c_str(), triggerActorName);
    // Index order: 0 button, 1 fall plane, 2 goal, then the two copies, the hidden name and null.
    const char* names[] = {triggerActorName,
                           triggerActor1Name,
                           triggerActor2Name,
                           copiedButton.c_str(),
                           copiedGoal.c_str(),
                           hiddenActorName,
                           nullptr};
    for (const TriggerCase& c : kTriggerCases) {
        SCOPED_TRACE(c.label);
        // Each case needs a fresh start, because a moving case changes the bridge and records[5].
        reset();
        const glm::vec3 modelBefore = records[5].position;
        report(names[c.nameKind], c.status);
        EXPECT_EQ(map1Status, c.expectedStatus);
        if (c.bridgeMoves) {
            EXPECT_EQ(bridge.moves, 1);
            // The expectation is built the way the step is taken: the sum is formed in double,
            // then stored as float.
            EXPECT_FLOAT_EQ(bridge.position.z, static_cast<float>(kBridgeStart.z + 0.05));
            EXPECT_FLOAT_EQ(bridge.position.x, kBridgeStart.x);
            EXPECT_FLOAT_EQ(bridge.position.y, kBridgeStart.y);
            // The model shows where the bridge was before the move.
            EXPECT_EQ(records[5].position, kBridgeStart);
        } else {
            EXPECT_EQ(bridge.moves, 0);
            EXPECT_EQ(records[5].position, modelBefore);
        }
    }
}

// With no bridge, a stay on the button changes neither the status nor records[5], which keeps its
// default zero position.
TEST_F(TriggerReportTest, ButtonWithoutBridgeDoesNothing) {
    map1Bridge = nullptr;
    report(triggerActorName, NxTriggerStay);
    EXPECT_EQ(map1Status, StatusPlaying);
    EXPECT_EQ(records[5].position, glm::vec3(0.0f));
}

// The bridge step does not depend on the model list; with the list empty the move still happens.
TEST_F(TriggerReportTest, ButtonWithEmptyModelListStillMovesBridge) {
    map1Models.clear();
    report(triggerActorName, NxTriggerStay);
    EXPECT_EQ(bridge.moves, 1);
}

TEST_F(TriggerReportTest, BridgeTravelsToItsEndAndModelStaysOneStepBehind) {
    // The same arithmetic independently: double step, stored as float.
    float z = kBridgeStart.z;
    int expectedSteps = 0;
    float lastBefore = z;
    // The loop runs while z is below the end, so the last step is the first to reach -24.1. From
    // -60.401 that is 36.301 / 0.05 = 726.02, rounded up to 727 steps.
    while (z < -24.1) {
        lastBefore = z;
        z = static_cast<float>(z + 0.05);
        ++expectedSteps;
    }
    // A tolerance of two allows for float rounding building up over the steps.
    EXPECT_NEAR(expectedSteps, 727, 2);

    // 2000 reports is far more than 727, so the surplus shows that the bridge stops at its end.
    for (int i = 0; i < 2000; ++i) report(triggerActorName, NxTriggerStay);
    EXPECT_EQ(bridge.moves, expectedSteps);
    // The resting z lies within one step past -24.1.
    EXPECT_GE(bridge.position.z, -24.1f);
    EXPECT_LT(bridge.position.z, -24.1f + 0.05f);
    EXPECT_FLOAT_EQ(bridge.position.z, z);
    EXPECT_FLOAT_EQ(bridge.position.x, kBridgeStart.x);
    EXPECT_FLOAT_EQ(bridge.position.y, kBridgeStart.y);
    // One step behind the actor, also now that it has stopped.
    EXPECT_FLOAT_EQ(records[5].position.z, lastBefore);
    // Even after the bridge stops, the gap between bridge and model stays one step.
    EXPECT_NEAR(bridge.position.z - records[5].position.z, 0.05f, 1e-4f);
    EXPECT_EQ(map1Status, StatusPlaying);
}

// ---------------------------------------------------------------- level object

class Map1Test : public ::testing::Test {
protected:
    // Texture upload is turned off once for the whole suite, before any Map1 is built.
    static void SetUpTestSuite() { setTextureUploadEnabled(false); }
    // Each test gets a new Map1, whose construction makes its records the contents of map1Models.
    void SetUp() override { map = std::make_unique<Map1>(); }
    // The map goes first; the globals are then cleared so no test inherits a bridge pointing into
    // this test's fake scene.
    void TearDown() override {
        map.reset();
        map1Bridge = nullptr;
        map1Status = StatusPlaying;
    }
    std::unique_ptr<Map1> map;
    FakeScene scene;
};

TEST_F(Map1Test, FreshObjectAnswersTheLevelValues) {
    EXPECT_EQ(map->getStatus(), StatusPlaying);
    EXPECT_EQ(map->getPropModel(), nullptr);
    EXPECT_NE(map->getButtonModel(), nullptr);
    EXPECT_NE(map->getBoxModel(), nullptr);
    EXPECT_NE(map->getButtonModel(), map->getBoxModel());
    EXPECT_EQ(map->getModels().size(), 6u);
    // The light position, light target and trigger size are constants of the level, present before
    // init.
    EXPECT_EQ(map->getLightPosition(), glm::vec3(102, 142, 35));
    EXPECT_EQ(map->getLightTarget(), glm::vec3(20, 10, 10));
    EXPECT_EQ(map->triggerSize, glm::vec3(1.5f, 3.0f, 1.5f));
    // Entries 3 and 4 load one file into two records.
    const std::vector<Sphere*> models = map->getModels();
    // Two distinct records that share a vertex count, since one file is loaded into both.
    EXPECT_NE(models[3], models[4]);
    EXPECT_EQ(models[3]->vertexCount, models[4]->vertexCount);
}

TEST_F(Map1Test, InitBuildsTheActorsInOrder) {
    // The status is set to won beforehand, to show that init resets it to playing.
    map1Status = StatusWon;
    map->init(&scene, nullptr);
    EXPECT_EQ(map->getStatus(), StatusPlaying);
    EXPECT_EQ(map->scene, &scene);
    // Ten actors: six crates, three triggers and the bridge, in that order.
    ASSERT_EQ(scene.recorded.size(), 10u);

    // Crate positions are listed in creation order.
    const glm::vec3 crates[] = {{50, 3, -40}, {36, 2, -66.5f}, {44, 3, -43}, {76, 9, -43}, {51, 4, -72}, {41, 2, -33}};
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        const RecordedActor& crate = scene.recorded[i];
        EXPECT_TRUE(crate.hasBody);
        EXPECT_FLOAT_EQ(crate.density, 0.3f);
        EXPECT_EQ(crate.globalPose.t.x, crates[i].x);
        EXPECT_EQ(crate.globalPose.t.y, crates[i].y);
        EXPECT_EQ(crate.globalPose.t.z, crates[i].z);
        EXPECT_STREQ(scene.actor(i)->name, "");
    }

    // The button, the fall plane, the goal and the bridge.
    expectActors(scene, 6,
                 {
                     {{-14, -1.65f, -60}, {1.5f, 0.2f, 1.5f}, triggerActorName},
                     {{0, -30.5f, 0}, {500, 1, 500}, triggerActor1Name},
                     {{70, -15, -76}, {5, 1, 5}, triggerActor2Name},
                     {{-11.35f, -0.305f, -60.401f}, {2.25f, 0.25f, 16}, hiddenActorName},
                 });
    // triggerActors holds actors 6 to 8: button, fall plane, goal.
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(scene.recorded[6 + i].hasBody) << i;
        EXPECT_EQ(map->triggerActors[i], scene.actor(6 + i)) << i;
    }
    EXPECT_FALSE(scene.recorded[9].hasBody);
    EXPECT_EQ(map1Bridge, scene.actor(9));
    // Init installs the shared callback as the scene's trigger report.
    EXPECT_EQ(scene.triggerReport, &map1TriggerCallback);

    const std::vector<Sphere*> models = map->getModels();
    // Model 3 rotates at 70 and model 4 at 40 about y; model 5 sits at the bridge start; model 0
    // is neither moved nor rotated.
    EXPECT_TRUE(models[3]->rotating && models[3]->translated);
    EXPECT_EQ(models[3]->position, glm::vec3(19.5f, 12, -60));
    EXPECT_EQ(models[3]->rotationSpeed, 70.0f);
    EXPECT_EQ(models[4]->position, glm::vec3(6.5f, 12, -60));
    EXPECT_EQ(models[4]->rotationSpeed, 40.0f);
    EXPECT_EQ(models[4]->rotationAxis, glm::vec3(0, 1, 0));
    EXPECT_TRUE(models[5]->translated);
    EXPECT_EQ(models[5]->position, kBridgeStart);
    EXPECT_FALSE(models[0]->translated || models[0]->rotating);
}

TEST_F(Map1Test, RestartRebuildsActorsAndResetsBridgeModelButKeepsTextures) {
    const std::vector<Sphere*> models = map->getModels();
    // This is taken before any init, so a texture load during the first init shows up as a changed
    // revision.
    const unsigned revisionBeforeTextures = models[0]->revision;
    map->init(&scene, nullptr);
    std::vector<unsigned> revisions;
    for (Sphere* record : models) revisions.push_back(record->revision);
    // The check applies only when run-time model data exists; without vertices there is nothing to
    // load.
    if (models[0]->vertexCount > 0) {
        EXPECT_NE(revisions[0], revisionBeforeTextures);  // a texture load shows in the revision
    }
    const unsigned buttonRevision = map->getButtonModel()->revision;

    // Play: the bridge slides, then the ball falls.
    FakeActor other;
    for (int i = 0; i < 40; ++i)
        map1TriggerCallback.handleTrigger(*map->triggerActors[0]->getShapes()[0], other.shape, NxTriggerStay);
    map1TriggerCallback.handleTrigger(*map->triggerActors[1]->getShapes()[0], other.shape, NxTriggerStay);
    EXPECT_EQ(map->getStatus(), StatusFell);
    EXPECT_NE(models[5]->position, kBridgeStart);

    FakeScene nextScene;
    // A second init on a new scene rebuilds all ten actors, points map1Bridge at the new actor 9
    // at the start z, and puts models[5] back.
    map->init(&nextScene, nullptr);
    EXPECT_EQ(map->getStatus(), StatusPlaying);
    EXPECT_EQ(nextScene.recorded.size(), 10u);
    EXPECT_EQ(map1Bridge, nextScene.actor(9));
    EXPECT_EQ(nextScene.actor(9)->position.z, kBridgeStart.z);
    EXPECT_EQ(models[5]->position, kBridgeStart);
    EXPECT_EQ(map->getModels(), models);  // same records
    // Textures are not loaded again (a held R restarts every frame).
    for (std::size_t i = 0; i < models.size(); ++i) EXPECT_EQ(models[i]->revision, revisions[i]) << i;
    EXPECT_EQ(map->getButtonModel()->revision, buttonRevision);
    EXPECT_EQ(map->getLightPosition(), glm::vec3(102, 142, 35));
    EXPECT_EQ(map->getLightTarget(), glm::vec3(20, 10, 10));
}

TEST_F(Map1Test, FirstInitLoadsTheTextures) {
    const std::vector<Sphere*> models = map->getModels();
    // Without generated model data there are no vertices and no textures to check.
    if (models[0]->vertexCount == 0) GTEST_SKIP() << "run-time data not generated";
    map->init(&scene, nullptr);
    for (std::size_t i = 0; i < models.size(); ++i)
        EXPECT_EQ(models[i]->tangentArray.size(), static_cast<std::size_t>(models[i]->vertexCount) * 3) << i;
    EXPECT_FALSE(map->getBoxModel()->tangentArray.empty());
    EXPECT_FALSE(map->getButtonModel()->tangentArray.empty());
}

TEST_F(Map1Test, GetModelsHandsOutACopy) {
    // getModels returns by value, so clearing the copy leaves the object's six entries.
    std::vector<Sphere*> copy = map->getModels();
    copy.clear();
    EXPECT_EQ(map->getModels().size(), 6u);
    map->setPoint(3, 1, 2, 3);
    EXPECT_EQ(map->getModels().size(), 6u);
    EXPECT_EQ(map->getStatus(), StatusPlaying);
}

TEST_F(Map1Test, ReplacedObjectsFreeOnlyTheirOwnModels) {
    const std::vector<Sphere*> first = map->getModels();
    // Building a second object replaces map1Models with its own fresh records.
    auto second = std::make_unique<Map1>();
    const std::vector<Sphere*> secondModels = second->getModels();
    EXPECT_EQ(map1Models, secondModels);  // the newest object's list
    for (Sphere* record : secondModels)
        for (Sphere* old : first) EXPECT_NE(record, old);

    // Destroying the older object leaves the newer list untouched.
    map.reset();  // the replaced object goes; the list keeps the newer records
    EXPECT_EQ(map1Models, secondModels);
    second.reset();
    // Destroying the newest object empties the global list.
    EXPECT_TRUE(map1Models.empty());  // nothing left pointing at freed records

    // The trigger report copes with the empty list.
    FakeActor bridge, trigger, other;
    bridge.position = toNx(kBridgeStart);
    map1Bridge = &bridge;
    trigger.name = triggerActorName;
    map1TriggerCallback.handleTrigger(trigger.shape, other.shape, NxTriggerStay);
    EXPECT_EQ(bridge.moves, 1);
}

// ---------------------------------------------------------------- factories

TEST_F(Map1Test, TriggerBoxSitsTwoAboveItsPositionWithTheSizeOfTheCall) {
    // The scene is set by hand because the factories use map->scene and init is not called.
    map->scene = &scene;
    map->triggerSize = glm::vec3(1, 2, 3);
    map->createTrigger(glm::vec3(5, 6, 7));
    // The first trigger is already recorded with 1,2,3, so the size is read at call time only.
    map->triggerSize = glm::vec3(9, 9, 9);  // later changes leave it alone
    map->createTrigger(glm::vec3(0, 0, 0));
    ASSERT_EQ(scene.recorded.size(), 2u);
    const RecordedActor& trigger = scene.recorded[0];
    EXPECT_FALSE(trigger.hasBody);
    EXPECT_EQ(trigger.density, 0.0f);
    EXPECT_EQ(trigger.shapeType, NxShapeBox);
    EXPECT_EQ(trigger.shapeCount, 1u);
    EXPECT_EQ(trigger.globalPose.t.x, 5.0f);
    EXPECT_EQ(trigger.globalPose.t.y, 6.0f);
    EXPECT_EQ(trigger.globalPose.t.z, 7.0f);
    EXPECT_EQ(trigger.shapeLocalPose.t.x, 0.0f);
    // The box shape is offset 2 up from the actor's position.
    EXPECT_EQ(trigger.shapeLocalPose.t.y, 2.0f);
    EXPECT_EQ(trigger.shapeLocalPose.t.z, 0.0f);
    EXPECT_EQ(trigger.boxHalfExtents.x, 1.0f);
    EXPECT_EQ(trigger.boxHalfExtents.y, 2.0f);
    EXPECT_EQ(trigger.boxHalfExtents.z, 3.0f);
    EXPECT_EQ(trigger.shapeFlags, NxDefaultShapeFlags | NxTriggerEnter | NxTriggerLeave | NxTriggerStay);
    EXPECT_EQ(trigger.shapeFlags, 0x120008u | 7u);
    EXPECT_EQ(scene.recorded[1].boxHalfExtents.x, 9.0f);
    // Trigger names are set by init, not by the factory.
    EXPECT_EQ(scene.actor(0)->name, nullptr);  // the caller names it
}

TEST_F(Map1Test, CrateIsADynamicCubeAnnouncedOnTheConsole) {
    map->scene = &scene;
    const char* name = "";
    testing::internal::CaptureStdout();
    NxActor* crate = map->createBox(glm::vec3(1, 2, 3), name);
    // The message is printed before the actor is asked for.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Creating box \n");
    ASSERT_EQ(crate, scene.actor(0));
    const RecordedActor& record = scene.recorded[0];
    EXPECT_TRUE(record.hasBody);
    EXPECT_EQ(record.bodyFlags, NxDefaultBodyFlags);
    // The mass is left at 0 while the density is 0.3.
    EXPECT_EQ(record.bodyMass, 0.0f);
    EXPECT_FLOAT_EQ(record.density, 0.3f);
    // Every crate is a cube with a half-extent of 2.1, whatever the caller passes.
    EXPECT_EQ(record.boxHalfExtents.x, 2.1f);
    EXPECT_EQ(record.boxHalfExtents.y, 2.1f);
    EXPECT_EQ(record.boxHalfExtents.z, 2.1f);
    EXPECT_EQ(record.shapeLocalPose.t.y, 0.0f);
    EXPECT_EQ(record.shapeFlags, NxDefaultShapeFlags);
    // The name pointer is stored as passed.
    EXPECT_EQ(scene.actor(0)->name, name);
}

TEST_F(Map1Test, HiddenActorsAndTheRotatedBox) {
    map->scene = &scene;
    // The second argument gives the half-extents.
    map->createStaticBox(glm::vec3(1, 2, 3), glm::vec3(4, 5, 6));
    map->createCapsule(glm::vec3(7, 8, 9), 0.75f, 3.5f);
    map->triggerSize = glm::vec3(8, 8, 8);  // level 1's rotated box ignores it
    map->createRotatedBox(glm::vec3(-1, -2, -3));
    ASSERT_EQ(scene.recorded.size(), 3u);

    EXPECT_FALSE(scene.recorded[0].hasBody);
    EXPECT_EQ(scene.recorded[0].boxHalfExtents.z, 6.0f);
    EXPECT_EQ(scene.actor(0)->name, hiddenActorName);
    EXPECT_STREQ(hiddenActorName, "do_not_render_me_please");

    const RecordedActor& capsule = scene.recorded[1];
    EXPECT_FALSE(capsule.hasBody);  // level 1's capsule is static
    EXPECT_EQ(capsule.density, 0.0f);
    EXPECT_EQ(capsule.shapeType, NxShapeCapsule);
    EXPECT_EQ(capsule.capsuleRadius, 0.75f);
    EXPECT_EQ(capsule.capsuleHeight, 3.5f);
    EXPECT_EQ(capsule.capsuleFlags, 0u);
    EXPECT_EQ(scene.actor(1)->name, hiddenActorName);
    // The capsule gets the kinematic flag raised after creation.
    EXPECT_EQ(scene.actor(1)->raisedFlags, NxBodyKinematic);

    const RecordedActor& rotated = scene.recorded[2];
    // The angle goes straight to cos and sin; the matrix is a rotation about y, with sin at [0][2]
    // and -sin at [2][0].
    const float c = std::cos(179.08f), s = std::sin(179.08f);
    const NxMat33& m = rotated.globalPose.M;
    EXPECT_EQ(m.m[0][0], c);
    EXPECT_EQ(m.m[0][2], s);
    EXPECT_EQ(m.m[1][1], 1.0f);
    EXPECT_EQ(m.m[2][0], -s);
    EXPECT_EQ(m.m[2][2], c);
    EXPECT_EQ(rotated.globalPose.t.z, -3.0f);
    // The half-extents are fixed at 0.5, 2.5, 0.5, independent of triggerSize.
    EXPECT_EQ(rotated.boxHalfExtents.x, 0.5f);
    EXPECT_EQ(rotated.boxHalfExtents.y, 2.5f);
    EXPECT_EQ(rotated.boxHalfExtents.z, 0.5f);
    EXPECT_EQ(scene.actor(2)->name, nullptr);
}

TEST_F(Map1Test, RefusedActorsAreReportedAndLeftOut) {
    scene.refuseActors = true;
    map->scene = &scene;
    testing::internal::CaptureStdout();
    EXPECT_EQ(map->createBox(glm::vec3(0), ""), nullptr);
    // On refusal, the check message follows the box announcement and the factory returns null.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Creating box \nMap1: check failed: pActor\n");

    testing::internal::CaptureStdout();
    // Even with every actor refused, the triggers and bridge stay null, the callback is still
    // installed and the status is playing.
    map->init(&scene, nullptr);  // must not name through a null trigger
    const std::string output = testing::internal::GetCapturedStdout();
    EXPECT_NE(output.find("Map1: check failed: pActor"), std::string::npos);
    for (NxActor* trigger : map->triggerActors) EXPECT_EQ(trigger, nullptr);
    EXPECT_EQ(map1Bridge, nullptr);
    EXPECT_EQ(scene.triggerReport, &map1TriggerCallback);
    EXPECT_EQ(map->getStatus(), StatusPlaying);
}

TEST_F(Map1Test, InvalidDescriptionIsReportedNotCreated) {
    map->scene = &scene;
    testing::internal::CaptureStdout();
    // A negative half-extent fails the engine's own validity test.
    EXPECT_EQ(map->createStaticBox(glm::vec3(0), glm::vec3(-1, 1, 1)), nullptr);
    // The description is checked before the scene is asked, so nothing is recorded.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Map1: check failed: actorDesc.isValid()\n");
    EXPECT_TRUE(scene.recorded.empty());
}

TEST_F(Map1Test, NoSceneMeansNoActors) {
    // Output is captured and thrown away, since only the null results are checked here.
    testing::internal::CaptureStdout();
    EXPECT_EQ(map->createStaticBox(glm::vec3(0), glm::vec3(1)), nullptr);
    EXPECT_EQ(map->createTrigger(glm::vec3(0)), nullptr);
    testing::internal::GetCapturedStdout();
}

}  // namespace
