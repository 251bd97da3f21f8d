// A player with a person's limits: what it is given (Seen), what its hands
// do (Hands), and a player made of legs (RouteRunner).
//
// This side includes no header of the game. A player's code has nothing but
// what the harness (human_harness.h) hands it at each decision, one Seen
// and the time, and gives back its Hands: it cannot reach the window, the
// game's state or the physics, only what a screen showed. A test writes its
// route before it includes the harness, so a route too can name nothing of
// the game but the level's layout (the map a person has learnt).
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <deque>
#include <functional>
#include <glm/glm.hpp>
#include <limits>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace human {

constexpr int kFramesPerSecond = 30;
constexpr double kFrameSeconds = 1.0 / kFramesPerSecond;

// A person's limits.
struct Limits {
    double reactionSeconds = 0.2;     // acts on what it saw this long ago
    double decisionInterval = 0.1;    // at most ten decisions a second
    double shortestPress = 0.1;       // a pressed key stays down at least this long
    int mousePixelsPerDecision = 60;  // hand speed: at most this much cursor travel per decision (30 degrees of yaw)
    int wheelNotchesPerDecision = 3;  // at most this many wheel notches per decision
};

// Keys the hands press, as the window layer's 2.x codes: letters and digits
// are their upper-case characters.
constexpr int kSpaceKey = 32;

enum BallIndex { Heavy = 0, Glowing = 1, Sticky = 2 };

// One frame as the screen showed it. Only what was in the picture is
// here: a ball or a model drawn outside the view is not (unseen reads as
// unseen, never as a value).
struct Seen {
    int frame = 0;
    double time = 0.0;  // game clock when the frame was shown
    // 1, then one more each time the picture showed the balls put back at
    // their start (a fall or R).
    int attempt = 1;
    int level = 0;     // the level being played
    int current = -1;  // the ball the camera looks at; -1: no ball in the picture
    std::optional<glm::vec3> position[3];
    // How each ball moved on screen over the frames shown before this one
    // (its drawn positions, up to 0.1 s back, never across a restart);
    // unknown unless the ball was in the picture at both ends.
    std::optional<glm::vec3> velocity[3];
    glm::vec3 eye{0.0f};                // where the camera stood
    glm::vec3 look{1.0f, 0.0f, 0.0f};   // which way it looked (unit)
    std::optional<float> stickyBudget;  // the sticky ball's greyness as a lift budget: 0 white, 5 black
    bool glowing = false;               // light shafts drawn over the picture
    std::vector<glm::vec3> scenery;     // where each of the level's scenery models in the picture was drawn

    bool ballSeen() const { return current >= 0 && position[current].has_value(); }
    // The current ball (only when ballSeen()).
    glm::vec3 ball() const { return *position[current]; }
    // Its motion; where none was seen yet the player takes it as lying still.
    glm::vec3 ballVelocity() const {
        return ballSeen() ? velocity[current].value_or(glm::vec3(0.0f)) : glm::vec3(0.0f);
    }
    // Ground direction the camera looks along (what W pushes towards).
    glm::vec2 forward() const {
        const glm::vec2 f(look.x, look.z);
        const float length = glm::length(f);
        return length > 1e-4f ? f / length : glm::vec2(1.0f, 0.0f);
    }
};

// What the player's hands do until its next decision.
struct Hands {
    std::set<int> keys;  // held keys: 'W', 'A', 'S', 'D', '1', '2', '3', 'R', kSpaceKey
    int mouseX = 0;      // cursor travel in pixels, spread over the frames until the next decision
    int mouseY = 0;
    int wheel = 0;  // notches; positive turns the wheel away from the player (camera nearer)
};

class Player {
public:
    virtual ~Player() = default;
    // Called at most every decisionInterval with what was seen reactionSeconds
    // ago; `now` is the game clock at the decision (the player knows the time
    // and what its own hands did since).
    virtual Hands decide(const Seen& seen, double now) = 0;
};

// ---- A player made of legs.

// One leg of a route. The runner steers the current ball to `target` (on the
// ground) at up to maxSpeed and holds it there; the leg is done once the
// ball is within arriveRadius and slower than arriveSpeed, and `until` (when
// given, with the frame shown and the time now) says so too. `ball` (when set) is chosen first with its number key;
// `space` holds Space for the whole leg.
struct Leg {
    glm::vec2 target{0.0f};
    float maxSpeed = 4.0f;
    float arriveRadius = 1.0f;
    float arriveSpeed = 1e9f;
    std::function<bool(const Seen&, double now)> until;
    // A rest (restSeconds > 0): besides, the ball must have been seen lying
    // within arriveRadius of the target, slower than restSpeed and (when
    // restHeight is given) near that height, for restSeconds on end.
    float restSeconds = 0.0f;
    float restSpeed = 0.5f;
    float restHeight = std::numeric_limits<float>::quiet_NaN();
    int ball = -1;
    bool space = false;
    bool steer = true;       // false: hands off the movement keys during the leg
    bool turnCamera = true;  // false: the mouse stays still during the leg
    // When given: what the leg waits on stands here (on the ground), and
    // the player turns the camera to look at it, past the ball, for the
    // whole leg, instead of the way the ball goes: what is not in the
    // picture cannot be watched.
    std::optional<glm::vec2> lookAt;
    // What the player remembers once the leg is done, for good: a restart
    // does not make it forget.
    std::string remember;
    // When the player remembers this as the leg comes up, the leg is passed
    // over (what it is for was done before).
    std::string skipIfRemembered;
    // When given and true as the leg comes up, the leg is passed over.
    std::function<bool(const Seen&)> skip;
    std::string name;
};

// Adds a leg to steer to `target` and returns it, for the caller to give
// it more (until, skip, ball, ...).
inline Leg* addLeg(std::vector<Leg>& route, const char* name, glm::vec2 target, float maxSpeed, float arriveRadius,
                   float arriveSpeed = 1e9f) {
    Leg leg;
    leg.name = name;
    leg.target = target;
    leg.maxSpeed = maxSpeed;
    leg.arriveRadius = arriveRadius;
    leg.arriveSpeed = arriveSpeed;
    route.push_back(leg);
    return &route.back();
}

// A ground direction turned by `radians` the way the camera turns when the
// cursor moves right.
inline glm::vec2 turned(glm::vec2 direction, float radians) {
    const float c = std::cos(radians), s = std::sin(radians);
    return {direction.x * c - direction.y * s, direction.x * s + direction.y * c};
}

// A player made of legs (steer to a spot, rest there, wait for something,
// choose a ball, hold Space), steering as a person does. It guesses the
// present from the frame it was shown and what its own hands did since:
// the camera turned by the cursor travel that the frame cannot show yet
// (its pushes go the way the camera looks now), the ball moved on and
// pushed by the keys held since. It taps W, A, S and D (relative to the
// camera) towards the velocity it wants, and turns the camera with the
// mouse to look the way it goes.
class RouteRunner : public Player {
public:
    // pushAcceleration: what a held key adds to the ball's speed per second
    // as the player has learnt it (at 30 frames a second a rolling ball gains
    // some 6 units/s²; reckoning with a little more, the player errs on the
    // side of pushing too little). hands: the limits its own hands keep to.
    RouteRunner(std::vector<Leg> route, float pushAcceleration = 7.0f, int cameraDistanceNotches = 0,
                Limits hands = Limits())
        : route_(std::move(route)), accel_(pushAcceleration), wheelNotches_(cameraDistanceNotches), hands_(hands) {}

    int legIndex() const { return leg_; }
    const std::string& legName() const {
        static const std::string done = "done";
        return leg_ < static_cast<int>(route_.size()) ? route_[leg_].name : done;
    }
    bool remembers(const std::string& what) const { return remembered_.count(what) != 0; }
    // The last frame the player was shown.
    const Seen& lastSeen() const { return lastSeen_; }
    bool verbose = false;

    Hands decide(const Seen& seen, double now) override {
        lastSeen_ = seen;
        Hands hands;
        if (seen.attempt != attempt_) {  // the level started again: from the top
            attempt_ = seen.attempt;
            leg_ = 0;
            enteredLeg_ = -1;
            pushes_.clear();
        }
        if (wheelNotches_ != 0) {  // set the camera distance once, first thing
            hands.wheel = std::clamp(wheelNotches_, -hands_.wheelNotchesPerDecision, hands_.wheelNotchesPerDecision);
            wheelNotches_ -= hands.wheel;
        }
        // No ball in the picture: nothing to steer by; wait and see.
        if (!seen.ballSeen()) return hands;
        while (leg_ < static_cast<int>(route_.size()) && leg_ != enteredLeg_) {  // a leg comes up
            enteredLeg_ = leg_;
            restSince_ = -1.0;
            const Leg& next = route_[leg_];
            if ((next.skip && next.skip(seen)) || (!next.skipIfRemembered.empty() && remembers(next.skipIfRemembered)))
                ++leg_;
        }
        if (leg_ >= static_cast<int>(route_.size())) return hands;
        const Leg& leg = route_[leg_];
        if (leg.ball >= 0 && seen.current != leg.ball) {  // choose the ball first
            hands.keys.insert('1' + leg.ball);
            return hands;
        }
        if (leg.space) hands.keys.insert(kSpaceKey);

        // The present, guessed from what was seen and what the hands did
        // since: the camera turned by the cursor travel not yet on screen,
        // the ball moved on and pushed by the keys held since.
        while (!pushes_.empty() && pushes_.front().end < now - 1.0) pushes_.pop_front();
        while (!turns_.empty() && turns_.front().end < now - 1.0) turns_.pop_front();
        const glm::vec2 f = turned(seen.forward(), unseenTurn(seen.time));
        const double lag = now - seen.time;
        glm::vec2 p(seen.ball().x, seen.ball().z), v(seen.ballVelocity().x, seen.ballVelocity().z);
        p += v * static_cast<float>(lag);
        for (const Push& push : pushes_) {
            const double from = std::max(push.start, seen.time), to = std::min(push.end, now);
            if (to <= from) continue;
            const float dt = static_cast<float>(to - from);
            // the push's own speed gain, half of it carried over the rest of the lag
            p += push.direction * accel_ * dt * (0.5f * dt + static_cast<float>(now - to));
            v += push.direction * accel_ * dt;
        }

        const glm::vec2 toTarget = leg.target - p;
        const float distance = glm::length(toTarget);
        const bool arrived = distance < leg.arriveRadius && glm::length(v) < leg.arriveSpeed;
        const bool restedEnough = rested(leg, seen);  // every frame handed counts towards a rest
        if (arrived && restedEnough && (!leg.until || leg.until(seen, now))) {
            if (verbose) std::printf("    leg '%s' done at %.1f s (ball %.2f %.2f)\n", leg.name.c_str(), now, p.x, p.y);
            if (!leg.remember.empty()) remembered_.insert(leg.remember);
            ++leg_;
            return hands;
        }
        // Look at what the leg waits on, whether the hands steer or not.
        if (leg.lookAt) {
            const glm::vec2 toIt = *leg.lookAt - p;
            if (glm::length(toIt) > 1e-3f) turnTowards(hands, f, toIt / glm::length(toIt), kLookWithin, now);
        }
        // Hands off while a rest has the ball lying where it should: it settles.
        if (!leg.steer || (leg.restSeconds > 0.0f && restSince_ >= 0.0)) return hands;

        // The velocity wanted: towards the target, slowing so as to stop there
        // with half the push to spare.
        glm::vec2 wanted(0.0f);
        if (distance > 0.05f) {
            const float brake = std::sqrt(2.0f * 0.5f * accel_ * std::max(0.0f, distance - 0.1f));
            wanted = toTarget / distance * std::min({leg.maxSpeed, brake, 1.5f * distance});
        }
        const glm::vec2 error = wanted - v;
        const glm::vec2 right(-f.y, f.x);
        const float ahead = glm::dot(error, f), side = glm::dot(error, right);
        // A push changes the speed by at least what the shortest press gives:
        // worth making only for an error over half of that.
        const float deadBand = 0.5f * accel_ * static_cast<float>(hands_.shortestPress);
        glm::vec2 push(0.0f);
        if (ahead > deadBand) hands.keys.insert('W'), push += f;
        if (ahead < -deadBand) hands.keys.insert('S'), push -= f;
        if (side > deadBand) hands.keys.insert('D'), push += right;
        if (side < -deadBand) hands.keys.insert('A'), push -= right;
        if (push != glm::vec2(0.0f)) pushes_.push_back({now, now + hands_.decisionInterval, push});

        // Look the way the ball goes: turn the camera towards the target when
        // it is well off to one side.
        if (leg.turnCamera && !leg.lookAt && distance > 3.0f)
            turnTowards(hands, f, toTarget / distance, glm::radians(20.0f), now);
        return hands;
    }

private:
    // The camera turns half a degree per pixel of cursor travel, and a turn
    // shows on screen some two frames after the hand made it.
    static constexpr float kDegreesPerPixel = 0.5f;
    static constexpr double kTurnShowsAfter = 2 * kFrameSeconds;

    struct Push {
        double start, end;
        glm::vec2 direction;
    };
    struct Turn {
        double start, end;  // the hand moves evenly through this time
        int pixels;
    };

    // A look that puts what is watched this close to the middle of the
    // picture (which shows some 37 degrees either side).
    static constexpr float kLookWithin = 10.0f * 3.14159265f / 180.0f;

    // The hand on the mouse turns the camera from looking along `f` towards
    // `way` (both on the ground, unit), when they are more than `within`
    // apart, as far as one decision's reach.
    void turnTowards(Hands& hands, glm::vec2 f, glm::vec2 way, float within, double now) {
        const float angle = std::atan2(f.x * way.y - f.y * way.x, glm::dot(f, way));  // + : to the right
        if (std::fabs(angle) <= within) return;
        const int reach = hands_.mousePixelsPerDecision;
        hands.mouseX = std::clamp(static_cast<int>(glm::degrees(angle) / kDegreesPerPixel), -reach, reach);
        turns_.push_back({now, now + hands_.decisionInterval, hands.mouseX});
    }

    // Radians the hands have turned the camera that the frame shown at
    // `seenTime` cannot show yet.
    float unseenTurn(double seenTime) const {
        const double onScreenBy = seenTime - kTurnShowsAfter;  // hand travel up to here is on screen
        double pixels = 0.0;
        for (const Turn& turn : turns_) {
            if (turn.end <= onScreenBy) continue;
            const double share = turn.start >= onScreenBy ? 1.0 : (turn.end - onScreenBy) / (turn.end - turn.start);
            pixels += turn.pixels * share;
        }
        return glm::radians(static_cast<float>(pixels) * kDegreesPerPixel);
    }

    // A leg without a rest has nothing to wait for; a rest counts the time
    // the ball has lain still where it should, as far as the frames seen show.
    bool rested(const Leg& leg, const Seen& seen) {
        if (leg.restSeconds <= 0.0f) return true;
        const glm::vec3 ball = seen.ball();
        const bool lying = glm::length(glm::vec2(ball.x, ball.z) - leg.target) < leg.arriveRadius &&
                           glm::length(seen.ballVelocity()) < leg.restSpeed &&
                           (std::isnan(leg.restHeight) || std::fabs(ball.y - leg.restHeight) < 2.0f);
        if (!lying) {
            restSince_ = -1.0;
            return false;
        }
        if (restSince_ < 0.0) restSince_ = seen.time;
        return seen.time - restSince_ >= leg.restSeconds - 1e-9;
    }

    std::vector<Leg> route_;
    float accel_;
    int wheelNotches_;
    Limits hands_;
    int leg_ = 0;
    int enteredLeg_ = -1;
    int attempt_ = 1;
    double restSince_ = -1.0;
    std::deque<Push> pushes_;
    std::deque<Turn> turns_;
    std::set<std::string> remembered_;
    Seen lastSeen_;
};

}  // namespace human
