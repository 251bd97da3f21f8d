// The harness a player with a person's limits (human_player.h) plays the
// real game in, through its real control path.
//
// What is real: the frame loop's head and dispatch (runFrame), the level-load
// frame and the play frame, ball control reading the keys with glfwGetKey
// through the window layer, pushes made relative to the orbit camera, the
// camera turned by cursor events and set by wheel events that the window
// layer delivers inside the buffer swap to the game's own callbacks (onKey,
// onMouseMove, onMouseWheel), the physics world, the level, its status and
// the restarts the play frame makes, and the gathering and making of the
// actor draws.
//
// What stands in:
//   - the window layer's back end (GLFW 3) is a fake window that holds the
//     keys the player holds and queues the player's key, cursor and wheel
//     events for the next event poll;
//   - the game's one clock (glfw2::setTimeSourceForTesting) advances 1/30 s
//     at every buffer swap, so the game runs at a fixed 30 frames a second
//     whatever the machine, and every physics step, the first of each start
//     and restart included, is timed on it (setStepClockForTesting: the
//     game's own step reads the machine's counter, which here would say how
//     fast the harness runs, not the frame rate it plays at);
//   - the pictures start-up would load are texture names of the harness's
//     own, so that it can tell which picture a frame shows;
//   - drawing: every GL call of the play services is dropped. The actor
//     draws are gathered and the lit image's are made into a record instead
//     of GL (the level getters, poses and clock are read as a drawn frame
//     reads them; level 2's machinery moves at those reads). No window, no
//     Xvfb: a level plays in seconds.
//
// What the player is shown is what the screen showed, taken from what the
// frame drew: where the lit image drew the three balls and the level's
// scenery models, of those in the picture, the camera it was drawn from,
// the sticky ball's grey, the light-shaft overlay, and that the picture
// showed the balls put back at their start. A draw counts as in the
// picture unless its model's box lies wholly beyond one side of the lit
// pass's view (its view and projection); a model hidden behind a wall, or
// behind another model, still counts. Nothing else of the game reaches the
// player: not the level's flags, not the physics' velocities or restarts.
// A frame is handed over reactionSeconds after it was shown.
//
// A win is what the screen shows after one: the next level's load picture,
// or after the last level the end picture. Anything else (the menu, the
// time or the attempts running out) is no win.
//
// The harness keeps a record of every decision (when, on which frame) and of
// everything it passed to the window (key presses and releases, cursor and
// wheel travel), and expectWonLikeAPerson checks every limit against it.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "core/camera.h"
#include "core/frame_loop.h"
#include "core/globals.h"
#include "core/globals/level_table.h"
#include "core/play_services.h"
#include "core/states.h"
#include "fake_window.h"
#include "forwarding_services.h"
#include "human_player.h"
#include "levels/default_map.h"
#include "models/models.h"
#include "physics/physics_world.h"
#include "platform/physics/nx.h"
#include "platform/window/window.h"
#include "platform/window/window_internal.h"
#include "render/render_internal.h"
#include "render/renderer.h"
#include "silent_services.h"

namespace human {

static_assert(kSpaceKey == GLFW_KEY_SPACE, "the player's Space is the window layer's");

// What the harness did on the player's behalf: every decision (when, and
// when the frame it was handed had been shown) with the cursor and wheel
// travel passed to the window for it, and every key press.
struct Record {
    Limits limits;
    struct Decision {
        double at = 0.0;      // game clock
        double seenAt = 0.0;  // when the newest frame the player was handed had been shown
        int cursorX = 0;      // pixels of cursor travel passed to the window, summed as |step|
        int cursorY = 0;
        int wheel = 0;  // notches passed to the window, summed as |turn|
    };
    struct Press {
        int key = 0;  // 2.x code
        double down = 0.0;
        double up = -1.0;  // still down at the end: < 0
    };
    std::vector<Decision> decisions;
    std::vector<Press> presses;
};

// Every limit of its own that the record breaks, one line per kind of
// breach with the first one and how often (empty: none broken).
inline std::vector<std::string> limitsBroken(const Record& record) {
    const Limits& limits = record.limits;
    constexpr double slack = 1e-6;  // the clock sums thirtieths of a second
    std::vector<std::string> broken;
    const auto report = [&broken](const char* what, int count, const std::string& first) {
        if (count > 0) broken.push_back(std::string(what) + ": " + std::to_string(count) + " time(s), first " + first);
    };
    const auto at = [](double t) {
        std::ostringstream out;
        out << "at " << t << " s";
        return out.str();
    };
    int late = 0, crowded = 0, mouse = 0, wheel = 0, short_ = 0;
    std::string firstLate, firstCrowded, firstMouse, firstWheel, firstShort;
    for (std::size_t i = 0; i < record.decisions.size(); ++i) {
        const Record::Decision& d = record.decisions[i];
        if (d.at - d.seenAt < limits.reactionSeconds - slack && late++ == 0)
            firstLate = at(d.at) + " on a frame " + std::to_string(d.at - d.seenAt) + " s old";
        if (i > 0 && d.at - record.decisions[i - 1].at < limits.decisionInterval - slack && crowded++ == 0)
            firstCrowded = at(d.at) + ", " + std::to_string(d.at - record.decisions[i - 1].at) + " s after the last";
        if ((d.cursorX > limits.mousePixelsPerDecision || d.cursorY > limits.mousePixelsPerDecision) && mouse++ == 0)
            firstMouse = at(d.at) + ", " + std::to_string(std::max(d.cursorX, d.cursorY)) + " pixels";
        if (d.wheel > limits.wheelNotchesPerDecision && wheel++ == 0)
            firstWheel = at(d.at) + ", " + std::to_string(d.wheel) + " notches";
    }
    for (const Record::Press& press : record.presses)
        if (press.up >= 0.0 && press.up - press.down < limits.shortestPress - slack && short_++ == 0)
            firstShort = "key " + std::to_string(press.key) + " " + at(press.down) + " for " +
                         std::to_string(press.up - press.down) + " s";
    report("decided on a frame younger than the reaction time", late, firstLate);
    report("decided sooner than the decision interval", crowded, firstCrowded);
    report("moved the cursor further than a hand does in one decision", mouse, firstMouse);
    report("turned the wheel more notches than a hand does in one decision", wheel, firstWheel);
    report("let a key go sooner than the shortest press", short_, firstShort);
    return broken;
}

// ---- The fake window: keys held, events queued for the next poll, and
// everything the harness passes to it written into the record.
class PlayerWindow : public FakeWindowBackend {
public:
    PlayerWindow() {
        cursorX = 512.0;
        cursorY = 384.0;
    }
    double* clock = nullptr;   // advanced one frame at every swap
    Record* record = nullptr;  // where presses and travel are written
    int cursorMoves = 0;       // cursor events delivered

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
        record->presses.push_back({key2, *clock, -1.0});
        queuedEvents.push_back([key] { glfw2::detail::deliverKey(key, 1); });
    }
    void release(int key2) {
        const int key = glfw2::detail::keyToGlfw3(key2);
        if (key < 0 || keysDown.erase(key) == 0) return;
        for (auto it = record->presses.rbegin(); it != record->presses.rend(); ++it)
            if (it->key == key2 && it->up < 0.0) {
                it->up = *clock;
                break;
            }
        queuedEvents.push_back([key] { glfw2::detail::deliverKey(key, 0); });
    }
    void moveMouse(int dx, int dy) {
        if (dx == 0 && dy == 0) return;
        record->decisions.back().cursorX += std::abs(dx);
        record->decisions.back().cursorY += std::abs(dy);
        queuedEvents.push_back([this, dx, dy] {
            cursorX += dx;
            cursorY += dy;
            ++cursorMoves;
            glfw2::detail::deliverCursor(cursorX, cursorY);
        });
    }
    void turnWheel(int notches) {
        if (notches == 0) return;
        record->decisions.back().wheel += std::abs(notches);
        queuedEvents.push_back([notches] { glfw2::detail::deliverScroll(notches); });
    }
};

// What one frame drew that a person sees: the lit image's draws (record and
// where), the camera they were drawn from, the pictures shown and whether
// the light shafts were laid over.
struct FrameDrawn {
    struct Draw {
        const Sphere* record;
        glm::mat4 model;
        glm::vec4 litColor;
    };
    bool lit = false;
    std::vector<Draw> draws;
    glm::mat4 view{1.0f};
    glm::mat4 projection{1.0f};
    bool lightShafts = false;
    std::vector<std::pair<unsigned, double>> pictures;  // texture shown, and when
};

// The frame the lit pass is being made into (the draw hooks are plain functions).
inline FrameDrawn* litDrawsInto = nullptr;

inline void recordLitDraw(const Sphere& model, int pass) {
    if (litDrawsInto != nullptr && pass == PassLit) litDrawsInto->draws.push_back({&model, modelMatrix, litColor});
}
inline void dropArrayDraw(unsigned, unsigned, const float*, const float*, const float*, const float*, const float*,
                          const float*, const std::uint32_t*, int, int) {}

// ---- What a person sees of a frame.

// The box of a model's drawn vertices, in its own space; `drawn` false: it
// draws nothing; `bounded` false: a vertex is not finite (it may land anywhere).
struct ModelBox {
    bool drawn = false;
    bool bounded = true;
    glm::vec3 min{0.0f}, max{0.0f};
};
inline ModelBox boxOf(const Sphere& model) {
    static std::map<std::pair<std::uint64_t, unsigned>, ModelBox> known;  // by record and revision
    const auto key = std::make_pair(model.serial.value(), model.revision);
    const auto found = known.find(key);
    if (found != known.end()) return found->second;
    ModelBox box;
    const std::size_t count = std::min<std::size_t>(model.vertexCount, model.vertexArray.size() / 4);
    for (std::size_t i = 0; i < count && !model.indexArray.empty(); ++i) {
        const glm::vec3 v(model.vertexArray[4 * i], model.vertexArray[4 * i + 1], model.vertexArray[4 * i + 2]);
        if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z)) {
            box.bounded = false;
            continue;
        }
        box.min = box.drawn ? glm::min(box.min, v) : v;
        box.max = box.drawn ? glm::max(box.max, v) : v;
        box.drawn = true;
    }
    if (!box.bounded) box.drawn = true;
    known.emplace(key, box);
    return box;
}

// Whether a draw of `model` through `toClip` (projection, view and the
// draw's model matrix) is in the picture: false only when it draws nothing
// or every corner of its box lies beyond one and the same side of the view
// (left, right, below, above, nearer than the near plane, past the far one).
inline bool inPicture(const Sphere& model, const glm::mat4& toClip) {
    const ModelBox box = boxOf(model);
    if (!box.drawn) return false;
    if (!box.bounded) return true;
    int beyond[6] = {};
    for (int corner = 0; corner < 8; ++corner) {
        const glm::vec3 point((corner & 1) ? box.max.x : box.min.x, (corner & 2) ? box.max.y : box.min.y,
                              (corner & 4) ? box.max.z : box.min.z);
        const glm::vec4 clip = toClip * glm::vec4(point, 1.0f);
        const float slack = 1e-6f * (std::fabs(clip.w) + 1.0f);  // within rounding: in the picture
        beyond[0] += clip.x < -clip.w - slack;
        beyond[1] += clip.x > clip.w + slack;
        beyond[2] += clip.y < -clip.w - slack;
        beyond[3] += clip.y > clip.w + slack;
        beyond[4] += clip.z < -clip.w - slack;
        beyond[5] += clip.z > clip.w + slack;
    }
    return std::none_of(std::begin(beyond), std::end(beyond), [](int n) { return n == 8; });
}

// What a person sees in one frame's lit image: the balls and the level's
// scenery models (`scenery`) that are in the picture, where they were
// drawn, the camera, the sticky ball's grey and the light shafts. The
// frame's time, attempt and motion are the harness's to fill in.
inline Seen seeDraws(const FrameDrawn& drawn, const std::vector<Sphere*>& scenery) {
    Seen seen;
    const Sphere* const ballModels[3] = {&gforceBallModel, &glowBallModel, &stickyBallModel};
    const glm::mat4 toView = drawn.projection * drawn.view;
    for (const FrameDrawn::Draw& draw : drawn.draws) {
        if (!inPicture(*draw.record, toView * draw.model)) continue;
        const glm::vec3 at(draw.model[3]);
        const auto ball = std::find(std::begin(ballModels), std::end(ballModels), draw.record);
        if (ball != std::end(ballModels)) {
            seen.position[ball - std::begin(ballModels)] = at;
            if (draw.record == &stickyBallModel) seen.stickyBudget = (1.0f - draw.litColor.r) / 0.2f;
        } else if (std::find(scenery.begin(), scenery.end(), draw.record) != scenery.end()) {
            seen.scenery.push_back(at);
        }
    }
    const glm::mat4 camera = glm::inverse(drawn.view);
    seen.eye = glm::vec3(camera[3]);
    seen.look = -glm::normalize(glm::vec3(camera[2]));
    // The ball the camera looks at: of those in the picture, the one nearest
    // its line of sight.
    float nearest = 1e30f;
    for (int i = 0; i < 3; ++i) {
        if (!seen.position[i]) continue;
        const glm::vec3 toBall = *seen.position[i] - seen.eye;
        const float offLine = glm::length(toBall - seen.look * glm::dot(toBall, seen.look));
        if (offLine < nearest) nearest = offLine, seen.current = i;
    }
    seen.glowing = drawn.lightShafts;
    return seen;
}

// The level started again, as the pictures show it: a ball shows up back
// where the level's first picture showed it, from further away than it can
// roll in a frame where it was last in the picture (the frame a restart is
// made in may show it out of the picture, the camera not yet following it
// back). Shown the level's pictures in turn, from its first.
class RestartsSeen {
public:
    // The attempt the picture `seen` shows, the picture before having shown `before`.
    int attemptOf(const Seen& seen, int before) {
        bool putBack = false;
        for (int i = 0; i < 3; ++i) {
            if (!seen.position[i]) continue;
            if (!start_[i]) start_[i] = seen.position[i];
            if (last_[i] && glm::length(*seen.position[i] - *last_[i]) > kJump &&
                glm::length(*seen.position[i] - *start_[i]) < kAtStart)
                putBack = true;
            last_[i] = seen.position[i];
        }
        return putBack ? before + 1 : before;
    }

private:
    // Put back: it moved further than this since it was last seen (no roll
    // or fall in one frame comes near it) and lies this close to its start.
    static constexpr float kJump = 2.0f;
    static constexpr float kAtStart = 0.25f;
    std::optional<glm::vec3> start_[3];  // where the level's first pictures showed each ball
    std::optional<glm::vec3> last_[3];   // where each ball was last in the picture
};

// ---- Play services: the game's own, less GL and sound; what is drawn and
// shown written into the frame's record.
class HeadlessServices : public WithoutGlOrSound<ForwardingPlayServices> {
public:
    explicit HeadlessServices(PlayServices& game) : WithoutGlOrSound(game) {}

    int restartsInPlay = 0;  // physics starts made by the play frame (falls, R)
    FrameDrawn frame;        // what the current frame drew

    void initPhysics() override {
        if (gameState == StatePlay) ++restartsInPlay;
        ForwardingPlayServices::initPhysics();
    }

    // The frame's passes are gathered ahead (forwarded: the level getters
    // are read there). The lit image's draws are made into the frame's
    // record; the other passes' are GL only and dropped.
    void drawAllActors(FrameDraws& draws, int pass) override {
        if (pass != PassLit) return;
        frame.lit = true;
        frame.view = viewMatrix;
        frame.projection = projectionMatrix;
        litDrawsInto = &frame;
        ForwardingPlayServices::drawAllActors(draws, pass);
        litDrawsInto = nullptr;
    }
    // The glow light's depth maps gather as they draw: read every actor as
    // that drawing does, with the draws themselves dropped.
    void drawAllActorsFromGlowLight() override {
        if (physicsScene == nullptr || physicsScene->getActors() == nullptr) return;
        NxActor** actors = physicsScene->getActors();
        for (unsigned i = 0, count = physicsScene->getNbActors(); i < count; ++i) drawActor(actors[i], PassShadow);
    }
    // Pictures: the texture on the colour unit when the screen quad is drawn.
    void bindTexture(int unit, unsigned texture, bool) override {
        if (unit == UnitColorMap) colorTexture_ = texture;
    }
    void drawMesh(const Sphere& model, int pass) override {
        if (&model != &screenQuadModel) return;
        if (pass == PassPicture) frame.pictures.emplace_back(colorTexture_, glfw2::glfwGetTime());
        if (pass == PassRayOverlay) frame.lightShafts = true;
    }

private:
    unsigned colorTexture_ = 0;
};

struct Outcome {
    bool won = false;
    int attempts = 0;      // 1 + restarts (falls and R)
    double seconds = 0.0;  // game time from the level's load to the picture that shows the win
    int frames = 0;
    int decisions = 0;
    std::string why;                 // when not won
    std::vector<std::string> falls;  // where each attempt ended
    // The level's first picture, and the first picture the player was told
    // each later attempt by (attempt 2, 3, ...).
    Seen firstPicture;
    std::vector<Seen> attemptPictures;
    Record record;
};

// Plays one level from its load frame until the screen shows it won (the
// next level's load picture, or the end picture after the last level), the
// game leaves the level another way, the attempts run out or the time does.
class Harness {
public:
    explicit Harness(Limits limits = Limits()) : limits_(limits) {}

    // Printed progress: one line per restart and at the end.
    bool verbose = true;

    Outcome play(int level, Player& player, double secondsAllowed, int attemptsAllowed = 3) {
        Outcome outcome;
        outcome.record.limits = limits_;
        clock_ = 1000.0;
        setUp(level, outcome.record);
        const unsigned winPicture = pictureAfter(level);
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
                outcome.record.decisions.push_back({clock_, seen.time});
                hands = player.decide(seen, clock_);
                ++outcome.decisions;
                for (int key : hands.keys)
                    if (!pressedAt.count(key)) {
                        window_.press(key);
                        pressedAt[key] = frame;
                    }
                mouseFramesLeft = decisionFrames;
                const int reach = limits_.mousePixelsPerDecision, notches = limits_.wheelNotchesPerDecision;
                mouseLeftX = std::clamp(hands.mouseX, -reach, reach);
                mouseLeftY = std::clamp(hands.mouseY, -reach, reach);
                window_.turnWheel(std::clamp(hands.wheel, -notches, notches));
            }
            // Keys let go once they have been down long enough.
            for (auto it = pressedAt.begin(); it != pressedAt.end();) {
                if (!hands.keys.count(it->first) && frame - it->second >= pressFrames) {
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
            services_->frame = FrameDrawn();
            runFrame(frames, quiet_);
            outcome.attempts = 1 + services_->restartsInPlay;
            if (services_->restartsInPlay != restartsBefore) {
                const Seen last = history.empty() ? Seen() : history.back();
                std::ostringstream where;
                where << "attempt " << outcome.attempts - 1 << " ended at " << (clock_ - start) << " s, ball ";
                if (last.ballSeen())
                    where << "last seen at (" << last.ball().x << ", " << last.ball().y << ", " << last.ball().z << ")";
                else
                    where << "not in the last picture";
                outcome.falls.push_back(where.str());
                if (verbose) std::printf("  %s\n", where.str().c_str());
            }
            const FrameDrawn& drawn = services_->frame;
            const auto shown = std::find_if(drawn.pictures.begin(), drawn.pictures.end(),
                                            [winPicture](const auto& picture) { return picture.first == winPicture; });
            if (shown != drawn.pictures.end()) {
                outcome.won = true;
                outcome.seconds = shown->second - start;
                break;
            }
            if (gameState != StatePlay && gameState != StateLoadLevel) {  // left without showing it won
                outcome.why = gameState == StateMenu ? "back in the menu" : "out of the level";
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
            if (drawn.lit) {
                const int attemptBefore = history.empty() ? 0 : history.back().attempt;
                history.push_back(see(drawn, frame, level, history));
                if (attemptBefore == 0) outcome.firstPicture = history.back();
                if (attemptBefore > 0 && history.back().attempt != attemptBefore)
                    outcome.attemptPictures.push_back(history.back());
                while (static_cast<int>(history.size()) > delayFrames + 1) history.pop_front();
            }
        }
        outcome.frames = frame + 1;
        if (!outcome.won) outcome.seconds = clock_ - start;
        if (!outcome.won && outcome.why.empty()) outcome.why = "out of time";
        if (verbose)
            std::printf("level %d: %s after %.3f s of play, %d attempt(s), %d decisions\n", level,
                        outcome.won ? "won" : ("not won: " + outcome.why).c_str(), outcome.seconds, outcome.attempts,
                        outcome.decisions);
        tearDown();
        return outcome;
    }

    PlayerWindow& window() { return window_; }

private:
    // The frame as a person sees it: from what it drew. `before`: the
    // frames seen before it, newest last.
    Seen see(const FrameDrawn& drawn, int frame, int level, const std::deque<Seen>& before) {
        Seen seen = seeDraws(drawn, currentMap != nullptr ? currentMap->getModels() : std::vector<Sphere*>());
        seen.frame = frame;
        seen.time = clock_;
        seen.level = level;
        seen.attempt = restarts_.attemptOf(seen, before.empty() ? 1 : before.back().attempt);
        // Motion: from the frame shown up to kMotionSeconds before, of the
        // same attempt (a restart puts the balls back: no motion across it),
        // for each ball in the picture at both ends.
        const Seen* from = nullptr;
        for (auto it = before.rbegin(); it != before.rend(); ++it) {
            if (it->attempt != seen.attempt || seen.time - it->time > kMotionSeconds + 1e-6) break;
            from = &*it;
        }
        if (from != nullptr)
            for (int i = 0; i < 3; ++i)
                if (seen.position[i] && from->position[i])
                    seen.velocity[i] =
                        (*seen.position[i] - *from->position[i]) / static_cast<float>(seen.time - from->time);
        return seen;
    }

    // The picture that shows the level won: the next level's load picture,
    // or after the last level the end picture.
    static unsigned pictureAfter(int level) {
        const LevelRow* next = findLevel(level + 1);
        return next != nullptr ? levelPictures[levelIndex(*next)] : endPicture;
    }

    // The game as start-up leaves it for a level: the pictures (names of the
    // harness's own), the window (fake) with the four callbacks, the play
    // services, the level-load state.
    void setUp(int level, Record& record) {
        setTextureUploadEnabled(false);
        setActorDrawHooks(recordLitDraw, dropArrayDraw);
        glfw2::setTimeSourceForTesting([this] { return clock_; });
        setStepClockForTesting([] { return glfw2::glfwGetTime(); });
        endPicture = 900;
        for (int i = 0; i < levelCount; ++i) levelPictures[i] = 901 + i;
        window_ = PlayerWindow();
        window_.clock = &clock_;
        window_.record = &record;
        glfw2::detail::setBackendForTesting(&window_);
        ASSERT_TRUE(glfw2::glfwInit());
        glfw2::glfwDisable(GLFW_MOUSE_CURSOR);
        ASSERT_TRUE(glfw2::glfwOpenWindow(gameWindowWidth, gameWindowHeight, 0, 0, 0, 0, 24, 8, GLFW_WINDOW));
        services_ = std::make_unique<HeadlessServices>(playServices());
        setPlayServicesForTesting(services_.get());
        // The balls' models, as the intro loads them: what is drawn of a ball
        // and whether it is in the picture comes from them.
        services_->loadModel(&stickyBallModel, "Common\\sticky.fbx");
        services_->loadModel(&gforceBallModel, "Common\\Gforce.fbx");
        services_->loadModel(&glowBallModel, "Common\\glowv1.fbx");
        restarts_ = RestartsSeen();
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
        delete currentMap;  // the game frees a level object when a new one replaces it
        currentMap = nullptr;
        setPlayServicesForTesting(nullptr);
        services_.reset();
        window_.record = nullptr;
        glfw2::glfwTerminate();
        glfw2::detail::setBackendForTesting(nullptr);
        setStepClockForTesting(nullptr);
        glfw2::setTimeSourceForTesting(nullptr);
        setActorDrawHooks(nullptr, nullptr);
    }

    // How far back the motion a frame shows is taken from.
    static constexpr double kMotionSeconds = 0.1;
    RestartsSeen restarts_;

    Limits limits_;
    double clock_ = 1000.0;
    PlayerWindow window_;
    std::unique_ptr<HeadlessServices> services_;
    std::ostringstream quiet_;  // the frame-rate line, if F2 were pressed
};

// What every level played by hand shows: won (the screen showed it) within
// three attempts and `secondsAtMost` of game time, and every limit of a
// person kept, as the harness's own record of what it handed the player and
// passed to the window shows.
inline void expectWonLikeAPerson(const Outcome& outcome, const RouteRunner& player, double secondsAtMost) {
    EXPECT_TRUE(outcome.won) << outcome.why << " (last leg: " << player.legName() << ")";
    EXPECT_LE(outcome.attempts, 3);
    EXPECT_LE(outcome.seconds, secondsAtMost);
    EXPECT_FALSE(outcome.record.decisions.empty());
    for (const std::string& breach : limitsBroken(outcome.record)) ADD_FAILURE() << breach;
    // The player is told of a restart by the picture: one for each the game
    // made, each in a picture that shows the ball back where the first one did.
    EXPECT_EQ(outcome.attemptPictures.size(), outcome.falls.size());
    for (const Seen& picture : outcome.attemptPictures) {
        const int ball = outcome.firstPicture.current;
        ASSERT_TRUE(ball >= 0 && picture.position[ball] && outcome.firstPicture.position[ball]);
        EXPECT_LT(glm::length(*picture.position[ball] - *outcome.firstPicture.position[ball]), 0.25f)
            << "attempt " << picture.attempt << " told in frame " << picture.frame;
    }
}

// One way of playing a level by hand: the player's reaction time and the
// most game time the level may take (room above the time measured).
struct HandRun {
    const char* way;  // "" where a level is played one way only
    double reactionSeconds;
    double secondsAtMost;
};
inline void PrintTo(const HandRun& run, std::ostream* out) {
    *out << run.way << (*run.way ? " at " : "reaction ") << run.reactionSeconds << " s";
}
// A test name for the run: its way, then "Reaction200ms".
inline std::string handRunName(const testing::TestParamInfo<HandRun>& info) {
    return std::string(info.param.way) + "Reaction" +
           std::to_string(static_cast<int>(info.param.reactionSeconds * 1000 + 0.5)) + "ms";
}

// A level played by hand: a route's runner at the run's reaction time, the
// camera a little further out (three notches of the wheel: 13), then the
// checks of a win like a person's.
struct PlayedByHand {
    PlayedByHand(std::vector<Leg> route, const HandRun& run)
        : run(run),
          limits(withReaction(run.reactionSeconds)),
          harness(limits),
          player(std::move(route), 7.0f, -3, limits) {
        player.verbose = true;
    }
    Outcome play(int level) {
        const Outcome outcome = harness.play(level, player, run.secondsAtMost);
        expectWonLikeAPerson(outcome, player, run.secondsAtMost);
        return outcome;
    }

    HandRun run;
    Limits limits;
    Harness harness;
    RouteRunner player;

private:
    static Limits withReaction(double seconds) {
        Limits limits;
        limits.reactionSeconds = seconds;
        return limits;
    }
};

}  // namespace human
