// Level 1 played by a player with a person's limits through the game's real
// control path (tests/common/human_harness.h): it must reach the goal, and so
// show level 2's load picture, within three attempts, at a reaction time of
// 0.2 s and of 0.3 s.
//
// The player's side comes first: the route below is written before any
// header of the game is included, so it can use nothing but what the player
// is shown (human_player.h) and the level's layout, the map a person learns.
#include <cmath>
#include <optional>
#include <vector>

#include "human_player.h"
#include "levels/level1_layout.h"

namespace {

using human::Leg;
using human::Seen;
using namespace level1_layout;

// The bridge as the player sees it slide: the scenery model drawn in the
// slot (its start's x and height), by its z; nothing while it is out of the
// picture.
std::optional<float> seenBridgeZ(const Seen& seen) {
    for (const glm::vec3& at : seen.scenery)
        if (std::fabs(at.x - bridgeStart.x) < 0.5f && std::fabs(at.y - bridgeStart.y) < 0.5f) return at.z;
    return std::nullopt;
}

// Out: seen as far north as the slot lets it go (the model is drawn where
// the bridge stood a step before).
bool bridgeOut(const Seen& seen, double /*now*/) {
    const std::optional<float> z = seenBridgeZ(seen);
    return z && *z >= static_cast<float>(bridgeEndZ - 2 * bridgeStep);
}

// The way a person takes: round the other two balls, west onto the button
// spur, south to the button, rest there, the camera turned north up the
// slot to watch the bridge, until it has slid out, back north onto the
// start pad, south over the bridge, east over G1, south past
// the crates into the goal pit.
std::vector<Leg> levelOneRoute() {
    std::vector<Leg> route;
    const auto leg = [&route](const char* name, glm::vec2 target, float speed, float radius, float arriveSpeed = 1e9f) {
        return human::addLeg(route, name, target, speed, radius, arriveSpeed);
    };
    leg("off the pad's middle", {4.0f, -4.5f}, 3.0f, 1.0f);
    leg("west along the pad", {-21.0f, -4.5f}, 6.0f, 1.5f);
    leg("south along the spur", {-21.0f, -52.0f}, 7.0f, 2.0f);
    leg("to the button", {-15.6f, -60.0f}, 3.0f, 0.6f, 0.6f);
    Leg* wait = leg("rest on the button", {-15.6f, -60.0f}, 1.0f, 1.2f);
    wait->until = bridgeOut;
    wait->lookAt = glm::vec2(bridgeStart.x, static_cast<float>(bridgeEndZ));
    leg("back north", {-21.0f, -50.0f}, 6.0f, 2.0f);
    leg("north along the spur", {-21.0f, 1.0f}, 7.0f, 2.0f);
    leg("line up with the bridge", {-11.35f, 2.0f}, 3.0f, 0.5f, 0.6f);
    leg("onto the bridge", {-11.35f, -10.0f}, 2.5f, 0.8f);
    leg("along the bridge", {-11.35f, -30.0f}, 3.5f, 1.0f);
    leg("onto G1", {0.0f, -30.0f}, 4.0f, 1.5f);
    leg("east over G1", {60.0f, -30.0f}, 7.0f, 2.0f);
    leg("south past the crates", {70.0f, -55.0f}, 5.0f, 2.0f);
    leg("into the pit", {70.0f, -76.0f}, 3.0f, 0.5f);
    return route;
}

}  // namespace

// The harness: the game itself, from here on.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "fresh_globals.h"
#include "human_harness.h"

namespace {

class Level1ByHand : public FreshGlobalsTest, public testing::WithParamInterface<human::HandRun> {};

TEST_P(Level1ByHand, WonWithinThreeAttempts) {
    human::PlayedByHand hand(levelOneRoute(), GetParam());
    const human::Outcome outcome = hand.play(1);
    EXPECT_EQ(currentLevel, 2);
    // The wheel set the camera's distance and the mouse turned it, through
    // the game's own callbacks.
    EXPECT_EQ(desiredDistance, 13.0f);
    EXPECT_GT(hand.harness.window().cursorMoves, 10);
    std::printf("level 1 by hand at %.2f s: %s in %.1f s, %d attempt(s)\n", GetParam().reactionSeconds,
                outcome.won ? "won" : "lost", outcome.seconds, outcome.attempts);
}

// The harness's checks of a person's limits, on records made by hand: one
// within every limit (some at the limit itself), then each limit broken.
TEST(PersonLimits, EveryLimitIsCheckedFromTheRecord) {
    human::Record within;  // the default limits: 0.2 s, 0.1 s, 0.1 s, 60 pixels, 3 notches
    within.decisions = {{10.0, 9.8, 60, 60, 3}, {10.1, 9.9, 0, 0, 0}, {10.2, 9.85, 12, 0, 1}};
    within.presses = {{'W', 10.0, 10.1}, {'D', 10.1, 11.5}, {'A', 10.2, -1.0}};
    EXPECT_TRUE(human::limitsBroken(within).empty());

    struct Case {
        const char* breach;  // words of the line expected
        void (*spoil)(human::Record&);
    };
    const Case cases[] = {
        {"reaction time", [](human::Record& r) { r.decisions[1].seenAt = 9.95; }},
        {"decision interval", [](human::Record& r) { r.decisions[2].at = 10.1 + 1.0 / 30; }},
        {"moved the cursor", [](human::Record& r) { r.decisions[0].cursorX = 61; }},
        {"moved the cursor", [](human::Record& r) { r.decisions[2].cursorY = 61; }},
        {"turned the wheel", [](human::Record& r) { r.decisions[1].wheel = 4; }},
        {"shortest press", [](human::Record& r) { r.presses[1].up = 10.1 + 2.0 / 30; }},
        {"reaction time", [](human::Record& r) { r.limits.reactionSeconds = 0.3; }},
    };
    for (const Case& c : cases) {
        human::Record spoilt = within;
        c.spoil(spoilt);
        const std::vector<std::string> broken = human::limitsBroken(spoilt);
        ASSERT_EQ(broken.size(), 1u) << c.breach;
        EXPECT_NE(broken[0].find(c.breach), std::string::npos) << broken[0];
    }
}

INSTANTIATE_TEST_SUITE_P(Reactions, Level1ByHand,
                         // Game time measured: 79.6 s at 0.2 s, 80.0 s at 0.3 s; half as much again allowed.
                         testing::Values(human::HandRun{"", 0.2, 120.0}, human::HandRun{"", 0.3, 125.0}),
                         human::handRunName);

}  // namespace
