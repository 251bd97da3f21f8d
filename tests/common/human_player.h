// A player with a person's limits, driving the real game through its real
// control path, and the harness it plays in.
//
// What is real: the frame loop's head and dispatch (runFrame), the level-load
// frame and the play frame, ball control reading the keys with glfwGetKey
// through the window layer, pushes made relative to the orbit camera, the
// camera turned by cursor events and set by wheel events that the window
// layer delivers inside the buffer swap to the game's own callbacks (onKey,
// onMouseMove, onMouseWheel), the physics world, the level, its status and
// the restarts the play frame makes.
//
// What stands in:
//   - the window layer's back end (GLFW 3) is a fake window that holds the
//     keys the player holds and queues the player's key, cursor and wheel
//     events for the next event poll;
//   - the game's clock (glfw2::setTimeSourceForTesting) advances 1/30 s at
//     every buffer swap, so the game runs at a fixed 30 frames a second
//     whatever the machine; the physics step measures its time on that clock
//     (the game's own step reads the machine's counter, which here would say
//     how fast the harness runs, not the frame rate it plays at);
//   - drawing: every GL call of the play services is dropped. The actor
//     draws are still gathered (the level getters, poses and clock are read
//     as a drawn frame reads them; level 2's machinery moves at those reads),
//     only nothing reaches GL. No window, no Xvfb: a level plays in seconds.
//
// The player (a Player) sees the game only as it was reactionSeconds ago
// (Seen: the balls, the camera, what a level adds), decides at most ten times
// a second, and holds every key it presses for at least 0.1 s of whole
// frames. RouteRunner is a player made of legs (steer to a spot, wait for
// something, choose a ball, hold Space), steering as a person does: it
// guesses where the ball is now from what it saw and what it pressed since,
// and taps W, A, S and D (relative to the camera) towards the velocity it
// wants, turning the camera with the mouse to look the way it goes.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "core/camera.h"
#include "core/frame_loop.h"
#include "core/globals.h"
#include "core/globals/level_flow.h"
#include "core/play_services.h"
#include "core/states.h"
#include "fake_window.h"
#include "forwarding_services.h"
#include "levels/default_map.h"
#include "models/models.h"
#include "physics/physics_world.h"
#include "platform/physics/nx.h"
#include "platform/physics/nx_testing.h"
#include "platform/window/window.h"
#include "platform/window/window_internal.h"
#include "render/render_internal.h"
#include "render/renderer.h"
#include "silent_services.h"

namespace human {

constexpr int kFramesPerSecond = 30;
constexpr double kFrameSeconds = 1.0 / kFramesPerSecond;

// A person's limits.
struct Limits {
    double reactionSeconds = 0.2;     // acts on what it saw this long ago
    double decisionInterval = 0.1;    // at most ten decisions a second
    double shortestPress = 0.1;       // a pressed key stays down at least this long
    int mousePixelsPerDecision = 60;  // hand speed: at most this much cursor travel per decision (30 degrees of yaw)
};

enum BallIndex { Heavy = 0, Glowing = 1, Sticky = 2 };

// One frame of the game as the player sees it on screen.
struct Seen {
    int frame = 0;
    double time = 0.0;  // game clock
    int attempt = 1;    // 1, then one more at every restart (fall or R)
    int level = 0;
    int gameState = 0;
    int current = Heavy;  // which ball the camera follows
    glm::vec3 position[3]{};
    glm::vec3 velocity[3]{};
    glm::vec3 cameraOffset{0.0f};  // eye minus ball
    float stickyBudget = 0.0f;     // the sticky ball's greyness (lift budget)
    bool glowing = false;          // the light shafts show
    std::vector<float> extra;      // what the level adds (a bridge's z, ...)

    glm::vec3 ball() const { return position[current]; }
    glm::vec3 ballVelocity() const { return velocity[current]; }
    // Ground direction the camera looks along (what W pushes towards).
    glm::vec2 forward() const {
        const glm::vec2 f(-cameraOffset.x, -cameraOffset.z);
        const float length = glm::length(f);
        return length > 1e-4f ? f / length : glm::vec2(1.0f, 0.0f);
    }
};

// What the player's hands do until its next decision.
struct Hands {
    std::set<int> keys;  // held keys, 2.x codes: 'W', 'A', 'S', 'D', '1', '2', '3', 'R', GLFW_KEY_SPACE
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

// ---- The fake window: keys held, events queued for the next poll.
class PlayerWindow : public FakeWindowBackend {
public:
    PlayerWindow() {
        cursorX = 512.0;
        cursorY = 384.0;
    }
    double* clock = nullptr;  // advanced one frame at every swap
    int cursorMoves = 0;      // cursor events delivered

    void swapBuffers() override {
        FakeWindowBackend::swapBuffers();
        if (clock) *clock += kFrameSeconds;
    }
    void windowSize(int& w, int& h) override {
        w = gameWindowWidth;
        h = gameWindowHeight;
    }

    // The player's hands, in 2.x key codes (GLFW 3 actions: 1 press, 0 release).
    void press(int key2) {
        const int key = glfw2::detail::keyToGlfw3(key2);
        if (key < 0 || !keysDown.insert(key).second) return;
        queuedEvents.push_back([key] { glfw2::detail::deliverKey(key, 1); });
    }
    void release(int key2) {
        const int key = glfw2::detail::keyToGlfw3(key2);
        if (key < 0 || keysDown.erase(key) == 0) return;
        queuedEvents.push_back([key] { glfw2::detail::deliverKey(key, 0); });
    }
    void moveMouse(int dx, int dy) {
        if (dx == 0 && dy == 0) return;
        queuedEvents.push_back([this, dx, dy] {
            cursorX += dx;
            cursorY += dy;
            ++cursorMoves;
            glfw2::detail::deliverCursor(cursorX, cursorY);
        });
    }
    void turnWheel(int notches) {
        if (notches != 0) queuedEvents.push_back([notches] { glfw2::detail::deliverScroll(notches); });
    }
};

// ---- Play services: the game's own, less GL and sound; the physics step
// timed on the game clock.
class HeadlessServices : public WithoutGlOrSound<ForwardingPlayServices> {
public:
    explicit HeadlessServices(PlayServices& game) : WithoutGlOrSound(game) {}

    int restartsInPlay = 0;  // physics starts made by the play frame (falls, R)

    // The game never deletes a level object (a new one replaces the pointer);
    // the harness deletes every one it saw made when it is done.
    void createLevelMap() override {
        ForwardingPlayServices::createLevelMap();
        madeMaps.emplace_back(currentMap);
    }
    std::vector<std::unique_ptr<DefaultMap>> madeMaps;

    // GL state, drawing and sound are dropped. The frame's passes are
    // gathered ahead (forwarded: the level getters are read there); making
    // the draws is GL only. The glow light's depth maps gather as they draw:
    // read every actor as that drawing does, with the draws themselves
    // dropped by the hooks.
    void drawAllActorsFromGlowLight() override {
        if (physicsScene == nullptr || physicsScene->getActors() == nullptr) return;
        NxActor** actors = physicsScene->getActors();
        for (unsigned i = 0, count = physicsScene->getNbActors(); i < count; ++i) drawActor(actors[i], PassShadow);
    }

    // Physics on the game clock.
    void initPhysics() override {
        if (gameState == StatePlay) ++restartsInPlay;
        next_.initPhysics();
        lastStep_ = glfw2::glfwGetTime();
    }
    void restartFrameClock() override { lastStep_ = glfw2::glfwGetTime(); }
    void stepPhysics() override {
        if (physicsScene == nullptr) return;
        const double now = glfw2::glfwGetTime();
        frameTime = std::min(static_cast<float>(now - lastStep_), longestStep(physicsScene));
        lastStep_ = now;
        physicsScene->simulate(frameTime);
        physicsScene->flushStream();
    }

private:
    double lastStep_ = 0.0;
};

inline void dropRecordDraw(const Sphere&, int) {}
inline void dropArrayDraw(unsigned, unsigned, const float*, const float*, const float*, const float*, const float*,
                          const float*, const std::uint32_t*, int, int) {}

inline glm::vec3 positionOf(NxActor* actor) {
    if (actor == nullptr) return glm::vec3(0.0f);
    const NxVec3 p = actor->getGlobalPosition();
    return glm::vec3(p.x, p.y, p.z);
}
inline glm::vec3 velocityOf(NxActor* actor) {
    if (actor == nullptr) return glm::vec3(0.0f);
    const NxVec3 v = nx_testing::linearVelocity(*actor);
    return glm::vec3(v.x, v.y, v.z);
}

struct Outcome {
    bool won = false;
    int attempts = 0;      // 1 + restarts (falls and R)
    double seconds = 0.0;  // game time from the level's load to the goal
    int frames = 0;
    int decisions = 0;
    double shortestPressSeen = 1e9;  // seconds, over every key press
    std::string why;                 // when not won
    std::vector<std::string> falls;  // where each attempt ended
};

// Plays one level from its load frame until the next level loads (or, after
// the last level, the menu shows), the attempts run out or the time does.
class Harness {
public:
    explicit Harness(Limits limits = Limits()) : limits_(limits) {}

    // Level-specific things a person sees (a bridge's position, ...).
    std::function<void(Seen&)> look;
    // Printed progress: one line per restart and at the end.
    bool verbose = true;

    Outcome play(int level, Player& player, double secondsAllowed, int attemptsAllowed = 3) {
        Outcome outcome;
        clock_ = 1000.0;
        setUp(level);
        const int delayFrames = static_cast<int>(std::lround(limits_.reactionSeconds * kFramesPerSecond));
        const int decisionFrames =
            std::max(1, static_cast<int>(std::lround(limits_.decisionInterval * kFramesPerSecond)));
        const int pressFrames = static_cast<int>(std::ceil(limits_.shortestPress * kFramesPerSecond - 1e-9));
        const StateFrames frames = {introFrame, enterMenuFrame, menuFrame, loadLevelFrame, playFrame};
        std::deque<Seen> history;      // the last delayFrames + 1 frames seen
        std::map<int, int> pressedAt;  // key -> frame it went down
        Hands hands;
        int mouseFramesLeft = 0, mouseLeftX = 0, mouseLeftY = 0;
        const int maxFrames = static_cast<int>(secondsAllowed * kFramesPerSecond);
        const double start = clock_;
        int frame = 0;
        for (; frame < maxFrames; ++frame) {
            // Decide on what was seen reactionSeconds ago (nothing seen yet: wait).
            if (frame % decisionFrames == 0 && static_cast<int>(history.size()) > delayFrames) {
                const Seen& seen = history.front();
                hands = player.decide(seen, clock_);
                ++outcome.decisions;
                for (int key : hands.keys)
                    if (!pressedAt.count(key)) {
                        window_.press(key);
                        pressedAt[key] = frame;
                    }
                mouseFramesLeft = decisionFrames;
                const int reach = limits_.mousePixelsPerDecision;
                mouseLeftX = std::clamp(hands.mouseX, -reach, reach);
                mouseLeftY = std::clamp(hands.mouseY, -reach, reach);
                window_.turnWheel(std::clamp(hands.wheel, -3, 3));
            }
            // Keys let go once they have been down long enough.
            for (auto it = pressedAt.begin(); it != pressedAt.end();) {
                if (!hands.keys.count(it->first) && frame - it->second >= pressFrames) {
                    outcome.shortestPressSeen =
                        std::min(outcome.shortestPressSeen, (frame - it->second) * kFrameSeconds);
                    window_.release(it->first);
                    it = pressedAt.erase(it);
                } else {
                    ++it;
                }
            }
            // The hand on the mouse moves through the frames until the next decision.
            if (mouseFramesLeft > 0) {
                const int dx = mouseLeftX / mouseFramesLeft, dy = mouseLeftY / mouseFramesLeft;
                window_.moveMouse(dx, dy);
                mouseLeftX -= dx;
                mouseLeftY -= dy;
                --mouseFramesLeft;
            }

            const int restartsBefore = services_->restartsInPlay;
            runFrame(frames, quiet_);
            if (services_->restartsInPlay != restartsBefore) {
                const Seen& last = history.empty() ? Seen() : history.back();
                std::ostringstream where;
                where << "attempt " << outcome.attempts + 1 << " ended at " << (clock_ - start) << " s, ball at ("
                      << last.ball().x << ", " << last.ball().y << ", " << last.ball().z << ")";
                outcome.falls.push_back(where.str());
                if (verbose) std::printf("  %s\n", where.str().c_str());
            }
            outcome.attempts = 1 + services_->restartsInPlay;
            if (currentLevel != level || gameState == StateMenu) {
                outcome.won = true;
                break;
            }
            if (outcome.attempts > attemptsAllowed) {
                outcome.why = "no attempt left";
                break;
            }
            if (!frameLoopContinues()) {
                outcome.why = "the game ended";
                break;
            }
            if (gameState == StatePlay && physicsScene != nullptr) {
                history.push_back(see(frame, level, outcome.attempts));
                while (static_cast<int>(history.size()) > delayFrames + 1) history.pop_front();
            }
        }
        outcome.frames = frame + 1;
        outcome.seconds = clock_ - start;
        if (!outcome.won && outcome.why.empty()) outcome.why = "out of time";
        if (verbose)
            std::printf("level %d: %s after %.1f s of play, %d attempt(s), %d decisions\n", level,
                        outcome.won ? "won" : ("not won: " + outcome.why).c_str(), outcome.seconds, outcome.attempts,
                        outcome.decisions);
        tearDown();
        return outcome;
    }

    // The current frame as a person sees it.
    Seen see(int frame, int level, int attempt) const {
        Seen seen;
        seen.frame = frame;
        seen.time = clock_;
        seen.attempt = attempt;
        seen.level = level;
        seen.gameState = gameState;
        NxActor* const balls[3] = {gforceBall, glowBall, stickyBall};
        for (int i = 0; i < 3; ++i) {
            seen.position[i] = positionOf(balls[i]);
            seen.velocity[i] = velocityOf(balls[i]);
            if (balls[i] == currentBall) seen.current = i;
        }
        seen.cameraOffset = cameraOffset;
        seen.stickyBudget = static_cast<float>(stickyCountdown);
        seen.glowing = glowMode;
        if (look) look(seen);
        return seen;
    }

    PlayerWindow& window() { return window_; }

private:
    // The game as start-up leaves it for a level: the window (fake) with the
    // four callbacks, the play services, the level-load state.
    void setUp(int level) {
        setTextureUploadEnabled(false);
        setActorDrawHooks(dropRecordDraw, dropArrayDraw);
        glfw2::setTimeSourceForTesting([this] { return clock_; });
        window_ = PlayerWindow();
        window_.clock = &clock_;
        glfw2::detail::setBackendForTesting(&window_);
        ASSERT_TRUE(glfw2::glfwInit());
        glfw2::glfwDisable(GLFW_MOUSE_CURSOR);
        ASSERT_TRUE(glfw2::glfwOpenWindow(gameWindowWidth, gameWindowHeight, 0, 0, 0, 0, 24, 8, GLFW_WINDOW));
        services_ = std::make_unique<HeadlessServices>(playServices());
        setPlayServicesForTesting(services_.get());
        glfw2::glfwSetWindowSizeCallback(onWindowSize);
        glfw2::glfwSetMouseWheelCallback(onMouseWheel);
        glfw2::glfwSetMousePosCallback(onMouseMove);
        glfw2::glfwSetKeyCallback(onKey);
        lastTickTime = clock_;
        currentLevel = level;
        gameState = StateLoadLevel;
    }

    void tearDown() {
        if (services_) services_->shutdownPhysics();
        currentMap = nullptr;
        setPlayServicesForTesting(nullptr);
        services_.reset();
        glfw2::glfwTerminate();
        glfw2::detail::setBackendForTesting(nullptr);
        glfw2::setTimeSourceForTesting(nullptr);
        setActorDrawHooks(nullptr, nullptr);
    }

    Limits limits_;
    double clock_ = 1000.0;
    PlayerWindow window_;
    std::unique_ptr<HeadlessServices> services_;
    std::ostringstream quiet_;  // the frame-rate line, if F2 were pressed
};

// ---- A player made of legs.

// One leg of a route. The runner steers the current ball to `target` (on the
// ground) at up to maxSpeed and holds it there; the leg is done once the
// ball is within arriveRadius and slower than arriveSpeed, and `until` (when
// given) says so too. `ball` (when set) is chosen first with its number key;
// `space` holds Space for the whole leg.
struct Leg {
    glm::vec2 target{0.0f};
    float maxSpeed = 4.0f;
    float arriveRadius = 1.0f;
    float arriveSpeed = 1e9f;
    std::function<bool(const Seen&)> until;
    int ball = -1;
    bool space = false;
    bool steer = true;       // false: hands off the movement keys during the leg
    bool turnCamera = true;  // false: the mouse stays still during the leg
    // When given and true as the leg comes up, the leg is passed over (what
    // it is for was done in an earlier attempt).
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

class RouteRunner : public Player {
public:
    // pushAcceleration: what a held key adds to the ball's speed per second
    // as the player has learnt it (at 30 frames a second about 12 units/s²).
    RouteRunner(std::vector<Leg> route, float pushAcceleration = 11.0f, int cameraDistanceNotches = 0)
        : route_(std::move(route)), accel_(pushAcceleration), wheelNotches_(cameraDistanceNotches) {}

    int legIndex() const { return leg_; }
    const std::string& legName() const {
        static const std::string done = "done";
        return leg_ < static_cast<int>(route_.size()) ? route_[leg_].name : done;
    }
    bool verbose = false;

    Hands decide(const Seen& seen, double now) override {
        Hands hands;
        if (seen.attempt != attempt_) {  // the level started again: from the top
            attempt_ = seen.attempt;
            leg_ = 0;
            enteredLeg_ = -1;
            pushes_.clear();
        }
        if (wheelNotches_ != 0) {  // set the camera distance once, first thing
            hands.wheel = wheelNotches_;
            wheelNotches_ = 0;
        }
        while (leg_ < static_cast<int>(route_.size()) && leg_ != enteredLeg_) {  // a leg comes up
            enteredLeg_ = leg_;
            if (route_[leg_].skip && route_[leg_].skip(seen)) ++leg_;
        }
        if (leg_ >= static_cast<int>(route_.size())) return hands;
        const Leg& leg = route_[leg_];
        if (leg.ball >= 0 && seen.current != leg.ball) {  // choose the ball first
            hands.keys.insert('1' + leg.ball);
            return hands;
        }
        if (leg.space) hands.keys.insert(GLFW_KEY_SPACE);

        // Where the ball is now, guessed from what was seen and what the
        // hands did since.
        const double lag = now - seen.time;
        glm::vec2 p(seen.ball().x, seen.ball().z), v(seen.ballVelocity().x, seen.ballVelocity().z);
        for (const Push& push : pushes_) {
            const double from = std::max(push.start, seen.time), to = std::min(push.end, now);
            if (to <= from) continue;
            const float dt = static_cast<float>(to - from);
            // the push's own speed gain, half of it carried over the rest of the lag
            p += push.direction * accel_ * dt * (0.5f * dt + static_cast<float>(now - to));
            v += push.direction * accel_ * dt;
        }
        p += glm::vec2(seen.ballVelocity().x, seen.ballVelocity().z) * static_cast<float>(lag);
        while (!pushes_.empty() && pushes_.front().end < now - 1.0) pushes_.pop_front();

        const glm::vec2 toTarget = leg.target - p;
        const float distance = glm::length(toTarget);
        const bool arrived = distance < leg.arriveRadius && glm::length(v) < leg.arriveSpeed;
        if (arrived && (!leg.until || leg.until(seen))) {
            if (verbose) std::printf("    leg '%s' done at %.1f s (ball %.2f %.2f)\n", leg.name.c_str(), now, p.x, p.y);
            ++leg_;
            return hands;
        }
        if (!leg.steer) return hands;

        // The velocity wanted: towards the target, slowing so as to stop there
        // with half the push to spare.
        glm::vec2 wanted(0.0f);
        if (distance > 0.05f) {
            const float brake = std::sqrt(2.0f * 0.5f * accel_ * std::max(0.0f, distance - 0.1f));
            wanted = toTarget / distance * std::min({leg.maxSpeed, brake, 1.5f * distance});
        }
        const glm::vec2 error = wanted - v;
        const glm::vec2 f = seen.forward();
        const glm::vec2 right(-f.y, f.x);
        const float ahead = glm::dot(error, f), side = glm::dot(error, right);
        const float deadBand = 0.35f * accel_ * 0.1f;
        glm::vec2 push(0.0f);
        if (ahead > deadBand) hands.keys.insert('W'), push += f;
        if (ahead < -deadBand) hands.keys.insert('S'), push -= f;
        if (side > deadBand) hands.keys.insert('D'), push += right;
        if (side < -deadBand) hands.keys.insert('A'), push -= right;
        if (push != glm::vec2(0.0f)) pushes_.push_back({now, now + 0.1, push});

        // Look the way the ball goes: turn the camera towards the target when
        // it is well off to one side (half a degree per pixel of travel).
        if (leg.turnCamera && distance > 3.0f) {
            const glm::vec2 way = toTarget / distance;
            const float angle = std::atan2(f.x * way.y - f.y * way.x, glm::dot(f, way));  // + : target to the right
            if (std::fabs(angle) > glm::radians(20.0f)) hands.mouseX = static_cast<int>(glm::degrees(angle) * 2.0f);
        }
        return hands;
    }

private:
    struct Push {
        double start, end;
        glm::vec2 direction;
    };
    std::vector<Leg> route_;
    float accel_;
    int wheelNotches_;
    int leg_ = 0;
    int enteredLeg_ = -1;
    int attempt_ = 1;
    std::deque<Push> pushes_;
};

// What every level played by hand shows: won within three attempts, every
// key held at least as long as a person holds one, at most ten decisions a
// second.
inline void expectWonLikeAPerson(const Outcome& outcome, const RouteRunner& player) {
    EXPECT_TRUE(outcome.won) << outcome.why << " (last leg: " << player.legName() << ")";
    EXPECT_LE(outcome.attempts, 3);
    EXPECT_GE(outcome.shortestPressSeen, 0.1 - 1e-9);
    EXPECT_LE(outcome.decisions, outcome.frames / 3 + 1);
}

}  // namespace human
