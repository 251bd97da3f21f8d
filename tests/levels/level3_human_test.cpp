// Level 3 played by a player with a person's limits through the game's real
// control path (tests/common/human_harness.h): it must press the three
// buttons, and so bring up the end picture, within three attempts, at a
// reaction time of 0.2 s and of 0.3 s. Two ways: the dais and the far
// platform first and the shaft last (the third press wins at once, no way
// back up is needed), and the shaft first, out through its drain on purpose
// (a fall: the second attempt starts with button 1 still pressed), then the
// dais and the far platform.
//
// Nothing on screen tells a pressed button from one not pressed: every
// trigger is drawn with the same button model. The player counts a button
// pressed once it has seen its ball lie on it for a while, and remembers
// which ones, across restarts, to leave them out.
//
// The player's side comes first: the route below is written before any
// header of the game is included, so it can use nothing but what the player
// is shown (human_player.h) and the level's layout, the map a person learns.
#include <vector>

#include "human_player.h"
#include "levels/level3_layout.h"

namespace {

using human::addLeg;
using human::Leg;
using human::Seen;
using level3_layout::buttonTriggersAt;

const glm::vec2 shaftButton(buttonTriggersAt[0].x, buttonTriggersAt[0].z);
const glm::vec2 daisButton(buttonTriggersAt[1].x, buttonTriggersAt[1].z);
const glm::vec2 farButton(buttonTriggersAt[2].x, buttonTriggersAt[2].z);

// A press: onto the button, and lie there until the ball has been seen
// resting on it for half a second; the player then remembers it. The
// button is drawn 2 above where the level makes it.
Leg* pressButton(std::vector<Leg>& route, const char* name, int button, const char* remembered) {
    const glm::vec3 at = buttonTriggersAt[button];
    Leg* press = addLeg(route, name, glm::vec2(at.x, at.z), 3.0f, 1.0f);
    press->restSeconds = 0.5f;
    press->restHeight = at.y + 2.0f;
    press->remember = remembered;
    press->skipIfRemembered = remembered;
    return press;
}

void toTheHub(std::vector<Leg>& route) {
    addLeg(route, "off the plaza's middle", {4.0f, -8.0f}, 3.0f, 1.0f);
    addLeg(route, "to the causeway", {-14.0f, 0.0f}, 6.0f, 1.5f);
    addLeg(route, "west along the causeway", {-150.0f, 0.0f}, 12.0f, 3.0f);
}

// From the hub's east side to the dais and back down the ramp.
void toTheDais(std::vector<Leg>& route) {
    const char* const pressed = "the dais button";
    addLeg(route, "across the hub to the ramp", {-235.0f, 12.0f}, 10.0f, 2.0f)->skipIfRemembered = pressed;
    addLeg(route, "up the ramp", {-335.0f, 12.0f}, 10.0f, 2.0f)->skipIfRemembered = pressed;
    pressButton(route, "onto the dais button", 1, pressed);
    addLeg(route, "down the ramp", {-250.0f, 12.0f}, 10.0f, 2.0f);
}

// North over the bridges to the far platform and back to the hub.
void toTheFarPlatform(std::vector<Leg>& route) {
    const char* const pressed = "the far button";
    addLeg(route, "north across the hub", {-203.0f, 85.0f}, 10.0f, 2.0f)->skipIfRemembered = pressed;
    addLeg(route, "over the bridges", {-203.0f, 172.0f}, 9.0f, 2.0f)->skipIfRemembered = pressed;
    pressButton(route, "onto the far button", 2, pressed);
    addLeg(route, "back over the bridges", {-203.0f, 90.0f}, 9.0f, 2.0f)->skipIfRemembered = pressed;
}

// Into the shaft: over the hole, steering onto button 1 on the way down.
void downTheShaft(std::vector<Leg>& route) {
    const char* const pressed = "button 1";
    addLeg(route, "to the shaft", {-188.0f, -27.5f}, 8.0f, 1.5f)->skipIfRemembered = pressed;
    addLeg(route, "over the hole", shaftButton, 2.0f, 1.0f)->skipIfRemembered = pressed;
    pressButton(route, "down onto button 1", 0, pressed);
}

std::vector<Leg> shaftLastRoute() {
    std::vector<Leg> route;
    toTheHub(route);
    toTheDais(route);
    toTheFarPlatform(route);
    downTheShaft(route);
    return route;
}

std::vector<Leg> shaftFirstRoute() {
    std::vector<Leg> route;
    toTheHub(route);
    downTheShaft(route);
    // Out through the drain: a run-up from the pad's east side, west over
    // the drain's curb, the camera held still (between the shaft's close
    // walls a turning camera swings about). Only in the attempt that pressed
    // button 1.
    const auto before = [](const Seen& s) { return s.attempt > 1; };
    for (Leg* leg : {addLeg(route, "to the pad's east side", {-196.0f, -31.5f}, 2.0f, 0.6f, 0.6f),
                     addLeg(route, "over the curb into the drain", {-215.0f, -31.5f}, 7.0f, 0.5f)}) {
        leg->skip = before;
        leg->turnCamera = false;
    }
    toTheDais(route);
    toTheFarPlatform(route);
    return route;
}

}  // namespace

// The harness: the game itself, from here on.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "fresh_globals.h"
#include "human_harness.h"

namespace {

class Level3ByHand : public FreshGlobalsTest, public testing::WithParamInterface<human::HandRun> {};

TEST_P(Level3ByHand, WonWithinThreeAttempts) {
    const bool shaftFirst = std::string(GetParam().way) == "ShaftFirst";
    human::PlayedByHand hand(shaftFirst ? shaftFirstRoute() : shaftLastRoute(), GetParam());
    const human::Outcome outcome = hand.play(3);
    if (shaftFirst) {
        EXPECT_EQ(outcome.attempts, 2);  // out through the drain once, on purpose
        EXPECT_TRUE(hand.player.remembers("button 1"));
    }
    std::printf("level 3 by hand, %s at %.2f s: %s in %.1f s, %d attempt(s)\n", GetParam().way,
                GetParam().reactionSeconds, outcome.won ? "won" : "lost", outcome.seconds, outcome.attempts);
}

INSTANTIATE_TEST_SUITE_P(WaysAndReactions, Level3ByHand,
                         // Game time measured, shaft last: 129.1 s at 0.2 s, 127.0 s at 0.3 s; shaft
                         // first: 147.4 s at 0.2 s, 134.9 s at 0.3 s. Half as much again allowed.
                         testing::Values(human::HandRun{"ShaftLast", 0.2, 195.0},
                                         human::HandRun{"ShaftLast", 0.3, 195.0},
                                         human::HandRun{"ShaftFirst", 0.2, 225.0},
                                         human::HandRun{"ShaftFirst", 0.3, 210.0}),
                         human::handRunName);

}  // namespace
