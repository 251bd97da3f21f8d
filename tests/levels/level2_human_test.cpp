// Level 2 played by a player with a person's limits through the game's real
// control path (tests/common/human_harness.h): it must reach the goal, and so
// show level 3's load picture, within three attempts, at a reaction time of
// 0.2 s and of 0.3 s. The machinery moves as in the game: the buttons by
// physics steps, the roller, the wall and the bridge by the drawn frames'
// requests for the button model, at 30 frames a second.
//
// The player's side comes first: the route below is written before any
// header of the game is included, so it can use nothing but what the player
// is shown (human_player.h) and the level's layout, the map a person learns.
#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "human_player.h"
#include "levels/level2_layout.h"

namespace {

using human::Leg;
using human::Seen;
using namespace level2_layout;

// What a person sees of the machinery: how high the lift and platforms A, B
// and C stand, by the height their models are drawn at (each where its part
// starts, across the ground); nothing while the part is out of the picture.
enum Part { Lift, A, B, C };
const glm::vec3 partStarts[] = {liftStart, platformAStart, platformBStart, platformCStart};
glm::vec2 ground(Part part) { return {partStarts[part].x, partStarts[part].z}; }
std::optional<float> height(const Seen& seen, Part part) {
    for (const glm::vec3& at : seen.scenery)
        if (glm::length(glm::vec2(at.x, at.z) - ground(part)) < 0.5f) return at.y;
    return std::nullopt;
}

// A platform's top is level with the floor when its centre stands this high.
constexpr float floorTop = -0.15f;
constexpr float levelCentre = floorTop - platformHalfExtents.y;
// The platforms move 0.6 units a second (one 0.01 step per physics step of
// 1/60 s). The player leaves a platform's button so as to be off its
// trigger when the platform is level: it judges how long the ball needs to
// roll out of the button's reach the way it will leave (from rest, a held
// key adds some 6 units/s a second once rolling, and climbing the seat's rim
// and reacting cost some 0.5 s more), and goes when the platform is that
// far from level. What it sees is as old as the time since it was shown.
constexpr float platformSpeed = 0.6f;
constexpr float heavyReach = 1.5f + 1.16f;  // from the button's middle, for the heavy ball
bool timeToLeave(const Seen& s, double now, std::optional<float> seenHeight, bool rising, glm::vec2 button,
                 glm::vec2 exitWay) {
    if (!seenHeight) return false;  // not in the picture: keep watching
    const float platform = *seenHeight;
    const float age = static_cast<float>(now - s.time);
    const float toLevel = (rising ? levelCentre - platform : platform - levelCentre) / platformSpeed - age;
    const glm::vec2 p(s.ball().x, s.ball().z), v(s.ballVelocity().x, s.ballVelocity().z);
    const float remaining = std::max(0.0f, heavyReach - glm::dot(p - button, exitWay));
    const float along = glm::dot(v, exitWay), accel = 6.0f;
    const float rollOut = (-along + std::sqrt(along * along + 2.0f * accel * remaining)) / accel;
    return toLevel <= rollOut + 0.5f;
}

// The platforms' heights as the player saw them when it left the see-saw
// button (that picture 0.2 or 0.3 s old; they move on while the ball rolls
// off the button, and stay once it is off).
std::optional<float> centresWhenLeft[4];

std::vector<Leg> levelTwoRoute() {
    std::vector<Leg> route;
    const auto leg = [&route](const char* name, glm::vec2 target, float speed, float radius, float arriveSpeed = 1e9f) {
        return human::addLeg(route, name, target, speed, radius, arriveSpeed);
    };
    // A rest in a button's seat, watching `part` until `until` says go.
    const auto rest = [&route](const char* name, glm::vec2 at, Part part,
                               std::function<bool(const Seen&, double)> until) {
        Leg l;
        l.name = name;
        l.target = at;
        l.arriveRadius = 3.0f;
        l.steer = false;  // hands off: the seat holds the ball
        l.lookAt = ground(part);
        l.until = std::move(until);
        route.push_back(l);
    };
    const glm::vec2 liftButton(liftButtonAt.x, liftButtonAt.z), pairButton(pairButtonAt.x, pairButtonAt.z),
        seeSawButton(seeSawButtonAt.x, seeSawButtonAt.z), wallStop(wallStopAt.x, wallStopAt.z);

    // The lift: west to its button's seat and rest there, the camera turned
    // east to watch the lift, until it is up.
    leg("off the pad's middle", {4.0f, 4.5f}, 3.0f, 1.0f);
    leg("west along the corridor", {-56.0f, 4.0f}, 8.0f, 2.0f);
    leg("south into the button room", {-56.6f, -14.0f}, 5.0f, 1.5f);
    leg("into the lift button's seat", liftButton, 2.0f, 0.8f, 0.8f);
    // Up at -1.8, drawn where it stood a step (0.01) before.
    rest("rest on the lift button", liftButton, Lift, [](const Seen& s, double) {
        const std::optional<float> lift = height(s, Lift);
        return lift && *lift >= -1.82f;
    });
    // Back east, over the lift, K1 and the link into the east hall.
    leg("out of the seat", {-56.6f, -12.0f}, 4.0f, 1.5f);
    leg("north to the corridor", {-56.0f, 4.0f}, 6.0f, 2.0f);
    leg("east along the corridor", {-6.0f, 4.0f}, 8.0f, 2.0f);
    leg("line up with the lift", {0.0f, 2.0f}, 3.0f, 0.6f, 0.6f);
    leg("onto the lift", {0.0f, -7.4f}, 3.0f, 1.0f);
    leg("south over K1", {0.0f, -35.0f}, 5.0f, 1.5f);
    leg("east along the link", {40.0f, -36.0f}, 8.0f, 2.0f);
    leg("over the platform switch", {platformSwitchAt.x, platformSwitchAt.z}, 6.0f, 0.8f);
    // The platforms: the pair button until A is level, the see-saw button
    // until B is level (C comes up with it), each watched from its button.
    leg("round to the pair button", {57.0f, -49.0f}, 6.0f, 1.5f);
    leg("into the pair button's seat", pairButton, 2.0f, 0.8f, 0.8f);
    rest("rest on the pair button", pairButton, A, [pairButton](const Seen& s, double now) {
        return timeToLeave(s, now, height(s, A), true, pairButton, glm::vec2(0.0f, 1.0f));
    });
    leg("off the pair button", {48.0f, -46.0f}, 4.0f, 0.8f);
    leg("into the see-saw button's seat", seeSawButton, 2.0f, 0.8f, 0.8f);
    rest("rest on the see-saw button", seeSawButton, B, [seeSawButton](const Seen& s, double now) {
        const bool go = timeToLeave(s, now, height(s, B), false, seeSawButton, glm::vec2(1.0f, 0.0f));
        if (go)
            for (const Part part : {A, B, C}) centresWhenLeft[part] = height(s, part);
        return go;
    });
    leg("off the see-saw button", {56.0f, -44.0f}, 4.0f, 1.5f);
    leg("south in the hall", {55.0f, -57.0f}, 5.0f, 1.5f);
    leg("west over A and B", {-10.0f, -57.0f}, 7.0f, 2.0f);
    leg("onto C", {-18.0f, -62.0f}, 4.0f, 1.5f);
    leg("south over C", {-18.0f, -80.0f}, 5.0f, 1.5f);
    // The walkway: its north lane, clear of the wall; the wall stop.
    leg("onto the walkway", {-16.0f, -86.5f}, 3.0f, 1.0f);
    leg("east along the north lane", {30.0f, -86.5f}, 6.0f, 1.5f);
    leg("towards the wall stop", {wallStop.x, -88.0f}, 3.0f, 1.0f);
    leg("over the wall stop", {38.4f, -96.0f}, 3.0f, 1.0f);
    // The bridge: over it before it sinks, onto the landing.
    leg("line up with the bridge", {38.4f, -104.0f}, 3.0f, 0.8f, 1.0f);
    leg("over the bridge", {38.4f, -134.0f}, 9.0f, 1.5f);
    leg("onto the landing", {36.0f, -139.0f}, 4.0f, 1.5f);
    // The roller: into the funnel, along the crest, out onto the exit.
    leg("west along the landing", {2.0f, -139.0f}, 5.0f, 1.5f);
    leg("into the funnel", {0.0f, -143.0f}, 2.0f, 1.0f);
    leg("along the roller", {0.0f, -203.0f}, 4.0f, 2.0f);
    leg("up the ramp", {0.0f, -250.0f}, 7.0f, 2.0f);
    leg("into the goal", {0.0f, -285.0f}, 5.0f, 1.0f);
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

class Level2ByHand : public FreshGlobalsTest, public testing::WithParamInterface<human::HandRun> {};

TEST_P(Level2ByHand, WonWithinThreeAttempts) {
    for (std::optional<float>& centre : centresWhenLeft) centre.reset();
    human::PlayedByHand hand(levelTwoRoute(), GetParam());
    const human::Outcome outcome = hand.play(2);
    EXPECT_EQ(currentLevel, 3);
    // The platform tops as the player saw them when it left the buttons.
    std::printf("level 2 by hand at %.2f s: %s in %.1f s, %d attempt(s); platform tops", GetParam().reactionSeconds,
                outcome.won ? "won" : "lost", outcome.seconds, outcome.attempts);
    for (const Part part : {A, B, C}) {
        if (centresWhenLeft[part])
            std::printf(" %c %.3f", "LABC"[part], *centresWhenLeft[part] + platformHalfExtents.y);
        else
            std::printf(" %c unseen", "LABC"[part]);
    }
    std::printf(" (floor %.2f)\n", floorTop);
}

INSTANTIATE_TEST_SUITE_P(Reactions, Level2ByHand,
                         // Game time measured: 192.6 s at 0.2 s, 182.1 s at 0.3 s; half as much again allowed.
                         testing::Values(human::HandRun{"", 0.2, 290.0}, human::HandRun{"", 0.3, 275.0}),
                         human::handRunName);

}  // namespace
