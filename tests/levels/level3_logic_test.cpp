// Level 3's logic on the fake scene: the button flags, the fall plane, the
// won status once all three buttons are pressed, and what init builds.
#include <gtest/gtest.h>

#include <string>

#include "fake_physics.h"
#include "levels/default_map.h"
#include "levels/map3.h"
#include "models/sphere.h"

namespace {

// A fresh Map3 for every test, initialised on a fake scene with the fake ball. The button flags
// and the status sit outside the fixture, so tests that need a clean start reset them or build a
// new Map3.
class Level3Test : public ::testing::Test {
protected:
    void SetUp() override {
        map = new Map3();
        map->init(&scene, &ball);
    }
    void TearDown() override { delete map; }
    // Stands in for the physics report. It names the fake trigger actor with the pointer given,
    // then hands the trigger's and the other actor's shapes to the level's callback with the
    // status bits given.
    void report(const char* namePointer, unsigned status) {
        trigger.name = namePointer;
        map3TriggerCallback.handleTrigger(trigger.shape, other.shape, status);
    }

    FakeScene scene;
    FakeActor ball, trigger, other;
    Map3* map = nullptr;
};

// One report and what it must leave behind: which of the three flags are set and the status the
// level then answers.
struct ReportCase {
    const char* label;
    const char* const* name;  // shared constant, or null for a copy of "TriggerActor"
    unsigned status;
    bool pressed1, pressed2, pressed3;
    int status_after;
};

// A separate string, so its c_str() is a different pointer from triggerActorName. The table
// expects it to press nothing, which shows the callback matches the name pointer and not the text.
const std::string copiedButtonName = "TriggerActor";

// Only a Stay report counts, alone or together with Enter bits. Enter or Leave alone press
// nothing. A Stay on the fall plane, the fourth trigger, turns the status to fell.
const ReportCase kReportCases[] = {
    {"enter only", &triggerActorName, NxTriggerEnter, false, false, false, StatusPlaying},
    {"leave only", &triggerActorName, NxTriggerLeave, false, false, false, StatusPlaying},
    {"stay on button 1", &triggerActorName, NxTriggerStay, true, false, false, StatusPlaying},
    {"stay on button 2", &triggerActor2Name, NxTriggerStay, false, true, false, StatusPlaying},
    {"stay on button 3", &triggerActor3Name, NxTriggerStay, false, false, true, StatusPlaying},
    {"stay on the fall plane", &triggerActor8Name, NxTriggerStay, false, false, false, StatusFell},
    {"stay on a copy of the button's name", nullptr, NxTriggerStay, false, false, false, StatusPlaying},
    {"stay with enter bits", &triggerActor2Name, NxTriggerStay | NxTriggerEnter, false, true, false, StatusPlaying},
};

TEST_F(Level3Test, TriggerReports) {
    for (const ReportCase& c : kReportCases) {
        SCOPED_TRACE(c.label);
        // The flags and status are shared across cases, so each case starts from nothing pressed
        // and playing; without this reset an earlier press would leak into later expectations.
        buttonPressed1 = buttonPressed2 = buttonPressed3 = false;
        map3Status = StatusPlaying;
        report(c.name ? *c.name : copiedButtonName.c_str(), c.status);
        EXPECT_EQ(buttonPressed1, c.pressed1);
        EXPECT_EQ(buttonPressed2, c.pressed2);
        EXPECT_EQ(buttonPressed3, c.pressed3);
        EXPECT_EQ(map->getStatus(), c.status_after);
    }
}

TEST_F(Level3Test, ThreeButtonsInAnyOrderWinAndTwoDoNot) {
    // Buttons 3 and 1 first: two presses are not enough, and only the third, button 2, wins,
    // whatever the order.
    report(triggerActor3Name, NxTriggerStay);
    report(triggerActorName, NxTriggerStay);
    EXPECT_EQ(map->getStatus(), StatusPlaying);
    report(triggerActor2Name, NxTriggerStay);
    EXPECT_EQ(map->getStatus(), StatusWon);
    // A second query after the win is still won, so asking for the status does not reset it.
    EXPECT_EQ(map->getStatus(), StatusWon);  // stays won at every call
}

// The fall is reported before the third press and the status is read only afterwards; the answer
// is won, not fell.
TEST_F(Level3Test, FallAndThirdPressInOneStepWins) {
    report(triggerActorName, NxTriggerStay);
    report(triggerActor2Name, NxTriggerStay);
    report(triggerActor8Name, NxTriggerStay);
    report(triggerActor3Name, NxTriggerStay);
    EXPECT_EQ(map->getStatus(), StatusWon);
}

// A restart is init again on the same Map3 with a new scene. The status goes back to playing, but
// button 1 stays pressed.
TEST_F(Level3Test, RestartKeepsPressedButtonsAndResetsStatus) {
    report(triggerActorName, NxTriggerStay);
    report(triggerActor8Name, NxTriggerStay);
    EXPECT_EQ(map->getStatus(), StatusFell);
    FakeScene fresh;
    map->init(&fresh, &ball);
    EXPECT_EQ(map->getStatus(), StatusPlaying);
    EXPECT_TRUE(buttonPressed1);
}

// A new Map3 clears all three flags and the status even though they were set by the previous
// object.
TEST_F(Level3Test, NewLevelObjectStartsWithNoButtonPressed) {
    report(triggerActorName, NxTriggerStay);
    report(triggerActor2Name, NxTriggerStay);
    report(triggerActor3Name, NxTriggerStay);
    delete map;
    map = new Map3();
    EXPECT_FALSE(buttonPressed1 || buttonPressed2 || buttonPressed3);
    EXPECT_EQ(map->getStatus(), StatusPlaying);
}

TEST_F(Level3Test, InitBuildsTriggersThenBridges) {
    // Four triggers, then two hidden bridges; the trigger boxes sit 2 higher.
    ASSERT_EQ(scene.recorded.size(), 6u);
    // Button boxes and bridges as expectActors compares them. The first four actors are triggers:
    // three buttons and the wide fall plane at y -150.
    const glm::vec3 button(1.5f, 1, 1.5f), bridge(26, 0.565f, 11.15f);
    expectActors(scene, 0,
                 {
                     {{-200, -136, -27.5f}, button, triggerActorName},
                     {{-352.5f, 3.8f, 12.3f}, button, triggerActor2Name},
                     {{-205.7f, -1.8f, 190.6f}, button, triggerActor3Name},
                     {{0, -150, 0}, {500, 1, 500}, triggerActor8Name},
                     {{-203, 0, 114.2f}, bridge, hiddenActorName},
                     {{-203, 0, 148.08f}, bridge, hiddenActorName},
                 });
    // Each trigger's shape is posed 2 above its actor and reports Stay, the only status that
    // presses a button.
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(scene.recorded[i].shapeLocalPose.t.y, 2.0f);
        EXPECT_NE(scene.recorded[i].shapeFlags & NxTriggerStay, 0u);
    }
    EXPECT_EQ(scene.triggerReport, &map3TriggerCallback);
}

TEST_F(Level3Test, GettersAnswerTheLevelsValues) {
    EXPECT_STREQ(map->getLevelGeometryFile(), "Common\\Map03\\kollision.fbx");
    EXPECT_EQ(map->getModels().size(), 9u);
    EXPECT_EQ(map->getPropModel(), nullptr);
    EXPECT_EQ(map->getBoxModel(), nullptr);
    EXPECT_NE(map->getButtonModel(), nullptr);
    EXPECT_EQ(map->getLightPosition(), glm::vec3(32.0f, 130.0f, -97.0f));
    EXPECT_EQ(map->getLightTarget(), glm::vec3(-240.0f, -50.0f, 20.0f));
    // getModels answers a copy of the list, which the part below relies on.
    const std::vector<Sphere*> models = map->getModels();
    EXPECT_EQ(models[0]->position, glm::vec3(-80.0f, -5.0f, 0.0f));
    // Models 7 and 8 are the two bridge models: 8 sits where the second hidden bridge is built,
    // and 7 is marked as moved.
    EXPECT_TRUE(models[7]->translated);
    EXPECT_EQ(models[8]->position, glm::vec3(-203.0f, 0.0f, 148.08f));
    // Changing the copy leaves the level's own list alone.
    std::vector<Sphere*> copy = map->getModels();
    copy.clear();
    EXPECT_EQ(map->getModels().size(), 9u);
}

}  // namespace
