// Level 1 played by a player with a person's limits through the game's real
// control path (tests/common/human_player.h): it must reach the goal, and so
// start level 2, within three attempts.
#include <gtest/gtest.h>

#include <cstdio>

#include "fresh_globals.h"
#include "human_player.h"
#include "levels/map1.h"

namespace {

using human::Leg;
using human::Seen;

// The bridge's z as the player sees it slide.
void lookAtBridge(Seen& seen) { seen.extra = {map1Bridge ? map1Bridge->getGlobalPosition().z : -100.0f}; }

bool bridgeOut(const Seen& seen) { return !seen.extra.empty() && seen.extra[0] >= -24.1f; }

// The way a person takes: round the other two balls, west onto the button
// spur, south to the button, rest there until the bridge has slid out, back
// north onto the start pad, south over the bridge, east over G1, south past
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

class Level1ByHand : public FreshGlobalsTest {};

TEST_F(Level1ByHand, WonWithinThreeAttempts) {
    human::Harness harness;
    harness.look = lookAtBridge;
    human::RouteRunner player(levelOneRoute(), 11.0f, -3);  // camera a little further out (13)
    player.verbose = true;
    const human::Outcome outcome = harness.play(1, player, 600.0);
    human::expectWonLikeAPerson(outcome, player);
    EXPECT_EQ(currentLevel, 2);
    // The wheel set the camera's distance and the mouse turned it, through
    // the game's own callbacks.
    EXPECT_EQ(desiredDistance, 13.0f);
    EXPECT_GT(harness.window().cursorMoves, 10);
    std::printf("level 1 by hand: %s in %.1f s, %d attempt(s)\n", outcome.won ? "won" : "lost", outcome.seconds,
                outcome.attempts);
}

}  // namespace
