// Level 3 played by a player with a person's limits through the game's real
// control path (tests/common/human_player.h): it must press the three
// buttons, and so reach the end picture and the menu, within three attempts.
// Two ways: the dais and the far platform first and the shaft last (the
// third press wins at once, no way back up is needed), and the shaft first,
// out through its drain on purpose (a fall: the second attempt starts with
// button 1 still pressed), then the dais and the far platform.
#include <gtest/gtest.h>

#include <cstdio>

#include "fresh_globals.h"
#include "human_player.h"
#include "levels/level3_layout.h"
#include "levels/map3.h"

namespace {

using human::addLeg;
using human::Leg;
using human::Seen;
using level3_layout::buttonTriggersAt;

// What a person sees of the buttons: which are lit (pressed).
void lookAtButtons(Seen& seen) {
    seen.extra = {buttonPressed1 ? 1.0f : 0.0f, buttonPressed2 ? 1.0f : 0.0f, buttonPressed3 ? 1.0f : 0.0f};
}
bool pressed(const Seen& seen, int button) { return seen.extra.size() > std::size_t(button) && seen.extra[button] > 0; }

const glm::vec2 shaftButton(buttonTriggersAt[0].x, buttonTriggersAt[0].z);
const glm::vec2 daisButton(buttonTriggersAt[1].x, buttonTriggersAt[1].z);
const glm::vec2 farButton(buttonTriggersAt[2].x, buttonTriggersAt[2].z);

void toTheHub(std::vector<Leg>& route) {
    addLeg(route, "off the plaza's middle", {4.0f, -8.0f}, 3.0f, 1.0f);
    addLeg(route, "to the causeway", {-14.0f, 0.0f}, 6.0f, 1.5f);
    addLeg(route, "west along the causeway", {-150.0f, 0.0f}, 12.0f, 3.0f);
}

// From the hub's east side to the dais and back down the ramp.
void toTheDais(std::vector<Leg>& route) {
    const auto done = [](const Seen& s) { return pressed(s, 1); };
    addLeg(route, "across the hub to the ramp", {-235.0f, 12.0f}, 10.0f, 2.0f)->skip = done;
    addLeg(route, "up the ramp", {-335.0f, 12.0f}, 10.0f, 2.0f)->skip = done;
    Leg* press = addLeg(route, "onto the dais button", daisButton, 3.0f, 1.0f);
    press->until = done;
    press->skip = done;
    addLeg(route, "down the ramp", {-250.0f, 12.0f}, 10.0f, 2.0f);
}

// North over the bridges to the far platform and back to the hub.
void toTheFarPlatform(std::vector<Leg>& route) {
    const auto done = [](const Seen& s) { return pressed(s, 2); };
    addLeg(route, "north across the hub", {-203.0f, 85.0f}, 10.0f, 2.0f)->skip = done;
    addLeg(route, "over the bridges", {-203.0f, 172.0f}, 9.0f, 2.0f)->skip = done;
    Leg* press = addLeg(route, "onto the far button", farButton, 3.0f, 1.0f);
    press->until = done;
    press->skip = done;
    addLeg(route, "back over the bridges", {-203.0f, 90.0f}, 9.0f, 2.0f)->skip = done;
}

// Into the shaft: over the hole, steering onto button 1 on the way down.
void downTheShaft(std::vector<Leg>& route) {
    const auto done = [](const Seen& s) { return pressed(s, 0); };
    addLeg(route, "to the shaft", {-188.0f, -27.5f}, 8.0f, 1.5f)->skip = done;
    addLeg(route, "over the hole", shaftButton, 2.0f, 1.0f)->skip = done;
    Leg* press = addLeg(route, "down onto button 1", shaftButton, 3.0f, 1.0f);
    press->until = done;
    press->skip = done;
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

void expectWonWithinThreeAttempts(std::vector<Leg> route, const char* how) {
    human::Harness harness;
    harness.look = lookAtButtons;
    human::RouteRunner player(std::move(route), 11.0f, -3);  // camera a little further out (13)
    player.verbose = true;
    const human::Outcome outcome = harness.play(3, player, 900.0);
    human::expectWonLikeAPerson(outcome, player);
    EXPECT_EQ(gameState, StateMenu);  // after the end picture
    std::printf("level 3 by hand, %s: %s in %.1f s, %d attempt(s)\n", how, outcome.won ? "won" : "lost",
                outcome.seconds, outcome.attempts);
}

class Level3ByHand : public FreshGlobalsTest {};

TEST_F(Level3ByHand, ShaftLastWonWithinThreeAttempts) { expectWonWithinThreeAttempts(shaftLastRoute(), "shaft last"); }

TEST_F(Level3ByHand, ShaftFirstAndOutThroughTheDrainWonWithinThreeAttempts) {
    expectWonWithinThreeAttempts(shaftFirstRoute(), "shaft first");
}

}  // namespace
