// Headless play of a level: the game's own level start (level object,
// generated collision mesh, physics world), play frames of exactly 1/60 s
// with the pushes the play frame issues, and a simple steering controller
// that stands in for the player. The window clock is replaced by the frame
// count, so every run takes the same steps whatever the machine.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "core/globals.h"
#include "core/globals/level_flow.h"
#include "fresh_globals.h"
#include "levels/default_map.h"
#include "models/models.h"
#include "physics/physics_world.h"
#include "platform/physics/nx_testing.h"
#include "platform/window/window.h"

namespace playthrough {

constexpr float kFrameSeconds = 1.0f / 60.0f;

inline glm::vec3 position(NxActor* actor) {
    const NxVec3 p = actor->getGlobalPosition();
    return glm::vec3(p.x, p.y, p.z);
}

// A level's start pad: the floor's top and the pad's reach in x and z.
struct StartPad {
    float floorTop, minX, maxX, minZ, maxZ;
};

// The ball (of the given radius) rests on the pad.
inline void expectOnStartPad(const StartPad& pad, NxActor* ball, float radius) {
    const glm::vec3 p = position(ball);
    EXPECT_NEAR(p.y, pad.floorTop + radius, 0.1f);
    EXPECT_GT(p.x, pad.minX);
    EXPECT_LT(p.x, pad.maxX);
    EXPECT_GT(p.z, pad.minZ);
    EXPECT_LT(p.z, pad.maxZ);
}

inline glm::vec3 velocity(NxActor* actor) {
    const NxVec3 v = nx_testing::linearVelocity(*actor);
    return glm::vec3(v.x, v.y, v.z);
}

// Where a steering run goes and how: target on the ground (x, z), top
// speed, arrival radius, frame budget. A stop condition, when given,
// replaces the arrival test (the ball keeps steering towards the target,
// e.g. to rest on a button until something has happened).
struct Leg {
    glm::vec2 target;
    float maxSpeed;
    float arriveRadius;
    int maxFrames;
};

class LevelPlaythrough : public FreshGlobalsTest {
protected:
    // Starts level `level` as the game does on its level-load frame.
    void startLevel(int level) {
        setTextureUploadEnabled(false);
        glfw2::setTimeSourceForTesting([this] { return clockSeconds(); });
        currentLevel = level;
        createLevelMap();
        ASSERT_NE(currentMap, nullptr);
        ASSERT_GT(levelGeometry.vertexCount, 0) << "collision mesh missing: build runtime_data";
        frameTime = kFrameSeconds;
        initPhysics();
        ASSERT_NE(physicsScene, nullptr);
        currentBall = gforceBall;
    }

    void TearDown() override {
        shutdownPhysics();
        delete currentMap;
        glfw2::setTimeSourceForTesting(nullptr);
    }

    // The game's reaction to a fall (or key R): physics down and up again on
    // the same level object.
    void restartLevel() {
        shutdownPhysics();
        frameTime = kFrameSeconds;
        initPhysics();
        ASSERT_NE(physicsScene, nullptr);
        currentBall = gforceBall;
    }

    double clockSeconds() const { return 100.0 + frames * static_cast<double>(kFrameSeconds); }

    // Calls per play frame of the level's button-model getter: the shadow
    // and the lit pass each draw every trigger, asking ten times per trigger.
    // Level 2's roller, wall and bridge move at each call.
    virtual int buttonModelCallsPerFrame() const { return 0; }

    // One play frame: the push, the wait (reports run here), the next step of
    // exactly 1/60 s, then the drawing's requests for the button model.
    void frame(NxActor* ball = nullptr, glm::vec2 pushDirection = glm::vec2(0.0f)) {
        if (ball && glm::length(pushDirection) > 0.0f) {
            const glm::vec2 unit = glm::normalize(pushDirection);
            glm::vec3 direction(unit.x * ball->getMass(), 0.0f, unit.y * ball->getMass());
            glm::vec3 force;
            // The play frame's push: mass x unit direction x pushScale x the
            // ball's push factor (x frameTime inside pushActor).
            pushActor(direction, ball, force, pushScale * pushFactorOf(ball));
        }
        waitForResults();
        frameTime = kFrameSeconds;
        physicsScene->simulate(frameTime);
        physicsScene->flushStream();
        const int calls = buttonModelCallsPerFrame();
        for (int i = 0; i < calls; ++i) currentMap->getButtonModel();
        ++frames;
        if (observer) observer();
    }

    void settle(int count) {
        for (int i = 0; i < count; ++i) frame();
    }

    // Three seconds untouched: the three balls come to rest on the start
    // pad, each its radius above the floor, and nothing falls by itself.
    void expectBallsSettleOnStartPad(const StartPad& pad) {
        settle(180);
        expectOnStartPad(pad, gforceBall, 1.5f);
        expectOnStartPad(pad, glowBall, 1.0f);
        expectOnStartPad(pad, stickyBall, 0.5f);
        ASSERT_EQ(currentMap->getStatus(), StatusPlaying);
    }

    // Steers the ball towards target at up to maxSpeed, pushing like a held
    // key: a full push towards the velocity it should have, or none. Returns
    // true on arrival (or when stop() turns true); false when the frame
    // budget runs out or the level leaves play first.
    bool driveTo(NxActor* ball, const Leg& leg, const std::function<bool()>& stop = nullptr) {
        for (int i = 0; i < leg.maxFrames; ++i) {
            if (stop && stop()) return true;
            const glm::vec3 p = position(ball);
            const glm::vec3 v = velocity(ball);
            const glm::vec2 toTarget = leg.target - glm::vec2(p.x, p.z);
            const float distance = glm::length(toTarget);
            if (!stop && distance < leg.arriveRadius) return true;
            glm::vec2 wanted(0.0f);
            if (distance > 1e-3f) wanted = toTarget / distance * std::min(leg.maxSpeed, 1.2f * distance);
            const glm::vec2 error = wanted - glm::vec2(v.x, v.z);
            frame(ball, glm::length(error) > 0.15f ? error : glm::vec2(0.0f));
            if (currentMap->getStatus() != StatusPlaying && !stop) return false;
        }
        return false;
    }

    // Drives through waypoints in turn; stops at the first that fails.
    bool drivePath(NxActor* ball, std::initializer_list<Leg> legs) {
        for (const Leg& leg : legs)
            if (!driveTo(ball, leg)) return false;
        return true;
    }

    std::string where(NxActor* ball) const {
        const glm::vec3 p = position(ball);
        char text[160];
        std::snprintf(text, sizeof text, "ball at (%.2f, %.2f, %.2f) after %d frames, status %d", p.x, p.y, p.z, frames,
                      currentMap ? currentMap->getStatus() : -1);
        return text;
    }

    int frames = 0;
    std::function<void()> observer;  // runs after every frame, for checks along the way
};

// The collision mesh as the loader delivers it: whole triangles, closed
// solids (every directed edge has its reverse), each solid facing outwards
// (positive signed volume) except the enclosure, which faces inwards,
// everything within |x|, |z| < 500, and every corner above the floor of the
// enclosure, which lies below the fall trigger's box (fallTriggerBottom).
inline void expectClosedSlabsInsideAnEnclosure(float fallTriggerBottom) {
    const int count = levelGeometry.vertexCount;
    ASSERT_EQ(count % 3, 0);
    ASSERT_GT(count, 0);
    const std::vector<float>& v = levelGeometry.vertices;
    const auto corner = [&](int i) { return glm::vec3(v[3 * i], v[3 * i + 1], v[3 * i + 2]); };
    // Corners compared on a 1/1000 grid.
    using Key = std::tuple<long, long, long>;
    const auto key = [](glm::vec3 p) {
        return Key(std::lround(p.x * 1000), std::lround(p.y * 1000), std::lround(p.z * 1000));
    };
    std::map<std::pair<Key, Key>, int> edges;
    // Solids: triangles joined through shared corners (union-find on corners).
    std::map<Key, Key> parent;
    std::function<Key(const Key&)> root = [&](const Key& k) -> Key {
        auto it = parent.find(k);
        if (it == parent.end() || it->second == k) return k;
        return it->second = root(it->second);
    };
    const auto join = [&](const Key& a, const Key& b) {
        parent.emplace(a, a);
        parent.emplace(b, b);
        const Key ra = root(a), rb = root(b);
        if (ra != rb) parent[ra] = rb;
    };
    float lowest = 1e30f;
    for (int t = 0; t < count; t += 3) {
        const glm::vec3 a = corner(t), b = corner(t + 1), c = corner(t + 2);
        for (const glm::vec3& p : {a, b, c}) {
            ASSERT_LT(std::fabs(p.x), 500.0f);
            ASSERT_LT(std::fabs(p.z), 500.0f);
            lowest = std::min(lowest, p.y);
        }
        ++edges[{key(a), key(b)}];
        ++edges[{key(b), key(c)}];
        ++edges[{key(c), key(a)}];
        join(key(a), key(b));
        join(key(b), key(c));
    }
    EXPECT_LT(lowest, fallTriggerBottom) << "the enclosure's floor must lie below the fall trigger";
    int unmatched = 0;
    for (const auto& [edge, uses] : edges) {
        const auto reverse = edges.find({edge.second, edge.first});
        if (reverse == edges.end() || reverse->second != uses) ++unmatched;
    }
    EXPECT_EQ(unmatched, 0);

    std::map<Key, double> solidVolume;  // signed, by the solid's root corner
    std::map<Key, float> solidLowest;
    for (int t = 0; t < count; t += 3) {
        const glm::dvec3 a(corner(t)), b(corner(t + 1)), c(corner(t + 2));
        const Key solid = root(key(corner(t)));
        solidVolume[solid] += glm::dot(a, glm::cross(b, c)) / 6.0;
        const float low = std::min({corner(t).y, corner(t + 1).y, corner(t + 2).y});
        auto it = solidLowest.find(solid);
        solidLowest[solid] = it == solidLowest.end() ? low : std::min(it->second, low);
    }
    int inward = 0;
    for (const auto& [solid, volume] : solidVolume) {
        if (volume < 0) {
            ++inward;
            EXPECT_LT(volume, -1.0e6) << "only the enclosure may face inwards";
        } else {
            EXPECT_GT(volume, 0.1);
            // Whatever stands in the level stands above the fall trigger.
            EXPECT_GT(solidLowest[solid], fallTriggerBottom + 2.0f);
        }
    }
    EXPECT_EQ(inward, 1);
    EXPECT_GE(solidVolume.size(), 2u);  // the enclosure and at least one floor solid
}

// The camera's obstacle ray hits something within maxDistance from each
// place, in every direction the orbit camera can take (pitch -20..80
// degrees). Returns the number of misses (each also reported).
inline int countCameraRayMisses(const std::vector<glm::vec3>& places, float maxDistance) {
    struct FirstHit : NxUserRaycastReport {
        bool hit = false;
        float distance = 0;
        bool handleHit(const NxRaycastHit& h) override {
            if (h.distance < 0.01f) return true;
            hit = true;
            distance = h.distance;
            return false;
        }
    };
    int misses = 0;
    for (const glm::vec3& origin : places) {
        for (int yaw = 0; yaw < 360; yaw += 15) {
            for (int pitch : {-20, 0, 30, 60, 80}) {
                const float a = glm::radians(static_cast<float>(yaw)), b = glm::radians(static_cast<float>(pitch));
                NxRay ray;
                ray.orig = NxVec3(origin.x, origin.y, origin.z);
                ray.dir = NxVec3(std::cos(a) * std::cos(b), std::sin(b), std::sin(a) * std::cos(b));
                FirstHit report;
                physicsScene->raycastAllShapes(ray, report, NxAllShapes);
                if (!report.hit || report.distance > maxDistance) {
                    ++misses;
                    ADD_FAILURE() << "no hit from (" << origin.x << ", " << origin.y << ", " << origin.z << ") yaw "
                                  << yaw << " pitch " << pitch;
                }
            }
        }
    }
    return misses;
}

// The centre of a trigger actor's box (the actor's position + (0, 2, 0)).
inline glm::vec3 triggerCentre(NxActor* trigger) {
    const NxMat34 pose = trigger->getShapes()[0]->getGlobalPose();
    return glm::vec3(pose.t.x, pose.t.y, pose.t.z);
}

}  // namespace playthrough
