// Level 1 played without a window: the real physics world, the real
// generated collision mesh "Common\\Map01\\testK.fbx" read through the model
// loader, Map1, and the pushes a player's keys would issue, stepped at 1/60 s.
// A simple steering controller stands in for the player.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <tuple>

#include "core/globals.h"
#include "core/level_flow.h"
#include "levels/default_map.h"
#include "levels/map1.h"
#include "models/models.h"
#include "physics/physics_world.h"

namespace {

constexpr float kFrameSeconds = 1.0f / 60.0f;

glm::vec3 position(NxActor* actor) {
    const NxVec3 p = actor->getGlobalPosition();
    return glm::vec3(p.x, p.y, p.z);
}

glm::vec3 velocity(NxActor* actor) {
    const NxVec3 v = actor->getLinearVelocity();
    return glm::vec3(v.x, v.y, v.z);
}

float pushFactor(NxActor* ball) {
    if (ball == stickyBall) return stickyFactor;
    if (ball == glowBall) return glowFactor;
    return gforceFactor;
}

class Level1Playthrough : public ::testing::Test {
protected:
    void SetUp() override {
        setTextureUploadEnabled(false);
        // The game's own level start: level object, collision mesh, physics.
        currentLevel = 1;
        levelGeometry = LevelGeometry();
        createLevelMap();
        ASSERT_NE(currentMap, nullptr);
        ASSERT_GT(levelGeometry.vertexCount, 0) << "collision mesh missing: build runtime_data";
        frameTime = kFrameSeconds;
        initPhysics();
        ASSERT_NE(physicsScene, nullptr);
    }

    void TearDown() override {
        shutdownPhysics();
        delete currentMap;
        currentMap = nullptr;
        levelGeometry = LevelGeometry();
    }

    // One play frame: the pushes, the wait (reports run here), the next step
    // of exactly 1/60 s.
    void frame(NxActor* ball = nullptr, glm::vec2 pushDirection = glm::vec2(0.0f)) {
        if (ball && glm::length(pushDirection) > 0.0f) {
            const glm::vec2 unit = glm::normalize(pushDirection);
            glm::vec3 direction(unit.x * ball->getMass(), 0.0f, unit.y * ball->getMass());
            glm::vec3 force;
            pushActor(direction, ball, force, 500.0f * pushFactor(ball));
        }
        waitForResults();
        frameTime = kFrameSeconds;
        physicsScene->simulate(frameTime);
        physicsScene->flushStream();
        ++frames;
    }

    // Steers ball towards target (x, z) at up to maxSpeed, pushing like a
    // held key: full push towards the velocity it should have, or none.
    // Stops when within arriveRadius, when stop() says so, or after maxFrames.
    bool driveTo(NxActor* ball, glm::vec2 target, float maxSpeed, float arriveRadius, int maxFrames,
                 const std::function<bool()>& stop = nullptr) {
        for (int i = 0; i < maxFrames; ++i) {
            if (stop && stop()) return true;
            const glm::vec3 p = position(ball);
            const glm::vec3 v = velocity(ball);
            const glm::vec2 toTarget = target - glm::vec2(p.x, p.z);
            const float distance = glm::length(toTarget);
            if (!stop && distance < arriveRadius) return true;
            glm::vec2 wanted(0.0f);
            if (distance > 1e-3f) wanted = toTarget / distance * std::min(maxSpeed, 1.2f * distance);
            const glm::vec2 error = wanted - glm::vec2(v.x, v.z);
            frame(ball, glm::length(error) > 0.15f ? error : glm::vec2(0.0f));
            if (currentMap->getStatus() != StatusPlaying && !stop) return false;
        }
        return false;
    }

    void settle(int count) {
        for (int i = 0; i < count; ++i) frame();
    }

    std::string where(NxActor* ball) {
        const glm::vec3 p = position(ball);
        char text[128];
        std::snprintf(text, sizeof text, "ball at (%.2f, %.2f, %.2f) after %d frames, status %d", p.x, p.y, p.z, frames,
                      currentMap->getStatus());
        return text;
    }

    int frames = 0;
};

// All three balls come to rest on the start pad; nothing falls by itself.
void expectOnStartPad(NxActor* ball, float radius) {
    const glm::vec3 p = position(ball);
    EXPECT_NEAR(p.y, radius, 0.1f);
    EXPECT_GT(p.x, -13.6f);
    EXPECT_LT(p.x, 12.0f);
    EXPECT_GT(p.z, -8.0f);
    EXPECT_LT(p.z, 8.0f);
}

TEST_F(Level1Playthrough, ButtonBridgeAndGoal) {
    // The triggers stand where the level put them, 2 above their positions.
    Map1* level = dynamic_cast<Map1*>(currentMap);
    ASSERT_NE(level, nullptr);
    const glm::vec3 triggerCentres[] = {{-14, 0.35f, -60}, {0, -28.5f, 0}, {70, -13, -76}};
    for (int i = 0; i < 3; ++i) {
        ASSERT_NE(level->triggerActors[i], nullptr);
        ASSERT_EQ(level->triggerActors[i]->getNbShapes(), 1u);
        const NxMat34 pose = level->triggerActors[i]->getShapes()[0]->getGlobalPose();
        EXPECT_NEAR(pose.t.x, triggerCentres[i].x, 1e-4f) << i;
        EXPECT_NEAR(pose.t.y, triggerCentres[i].y, 1e-4f) << i;
        EXPECT_NEAR(pose.t.z, triggerCentres[i].z, 1e-4f) << i;
    }

    settle(180);
    expectOnStartPad(gforceBall, 1.5f);
    expectOnStartPad(glowBall, 1.0f);
    expectOnStartPad(stickyBall, 0.5f);
    ASSERT_EQ(currentMap->getStatus(), StatusPlaying);

    NxActor* ball = gforceBall;
    // Round the other two balls, west onto the button spur, south along it,
    // onto the button.
    ASSERT_TRUE(driveTo(ball, {4, -4.5f}, 3, 1.0f, 600)) << where(ball);
    ASSERT_TRUE(driveTo(ball, {-21, -4.5f}, 8, 1.0f, 600)) << where(ball);
    ASSERT_TRUE(driveTo(ball, {-21, -52}, 9, 1.5f, 900)) << where(ball);
    ASSERT_TRUE(driveTo(ball, {-15.5f, -60}, 4, 0.5f, 600)) << where(ball);

    // Rest on the button until the bridge has slid out: one stay report, so
    // one step of 0.05, per simulation step.
    const auto bridgeOut = [] { return map1Bridge->getGlobalPosition().z >= -24.1f; };
    const int holdStart = frames;
    const float holdStartZ = map1Bridge->getGlobalPosition().z;
    ASSERT_TRUE(driveTo(ball, {-15.5f, -60}, 2, 0.0f, 1200, bridgeOut)) << where(ball);
    const float bridgeZ = map1Bridge->getGlobalPosition().z;
    EXPECT_NEAR((bridgeZ - holdStartZ) / 0.05f, frames - holdStart, 2.0f);
    EXPECT_NEAR((bridgeZ - -60.401f) / 0.05f, 727.0f, 1.0f);
    EXPECT_GE(bridgeZ, -24.1f);
    EXPECT_LT(bridgeZ, -24.0f);
    EXPECT_NEAR(map1Models[5]->position.z, bridgeZ - 0.05f, 1e-3f);
    settle(10);  // leaving the button moves nothing more
    EXPECT_EQ(map1Bridge->getGlobalPosition().z, bridgeZ);
    EXPECT_EQ(currentMap->getStatus(), StatusPlaying);

    // Back north, onto the pad, then south over the bridge.
    ASSERT_TRUE(driveTo(ball, {-21, -50}, 8, 1.5f, 600)) << where(ball);
    ASSERT_TRUE(driveTo(ball, {-21, 1}, 9, 1.5f, 900)) << where(ball);
    ASSERT_TRUE(driveTo(ball, {-11.35f, 3}, 4, 0.7f, 600)) << where(ball);
    ASSERT_TRUE(driveTo(ball, {-11.35f, -4}, 2, 0.5f, 600)) << where(ball);
    ASSERT_TRUE(driveTo(ball, {-11.35f, -30}, 4, 1.0f, 900)) << where(ball);
    EXPECT_NEAR(position(ball).y, 1.5f - 0.055f, 0.1f) << "on the bridge: " << where(ball);
    // East onto G1, across it, south past the crates, into the pit.
    ASSERT_TRUE(driveTo(ball, {0, -30}, 4, 1.0f, 600)) << where(ball);
    ASSERT_TRUE(driveTo(ball, {60, -30}, 10, 2.0f, 900)) << where(ball);
    ASSERT_TRUE(driveTo(ball, {70, -52}, 6, 1.5f, 900)) << where(ball);
    driveTo(ball, {70, -78}, 4, 0.5f, 900);
    for (int i = 0; i < 300 && currentMap->getStatus() == StatusPlaying; ++i) frame();
    EXPECT_EQ(currentMap->getStatus(), StatusWon) << where(ball);
    EXPECT_LT(position(ball).y, -10.0f) << where(ball);
    std::printf("level 1 won after %d frames (%.1f s of play)\n", frames, frames * kFrameSeconds);
}

TEST_F(Level1Playthrough, RollingOffTheEdgeFallsAndRestartRebuilds) {
    settle(120);
    ASSERT_EQ(currentMap->getStatus(), StatusPlaying);
    // Off the start pad through the bridge gap, into the empty slot.
    ASSERT_TRUE(driveTo(gforceBall, {4, -4.5f}, 3, 1.0f, 600)) << where(gforceBall);
    ASSERT_TRUE(driveTo(gforceBall, {-11.35f, -4.5f}, 4, 0.7f, 600)) << where(gforceBall);
    driveTo(gforceBall, {-11.35f, -30}, 4, 0.5f, 600, [] { return currentMap->getStatus() != StatusPlaying; });
    EXPECT_EQ(currentMap->getStatus(), StatusFell) << where(gforceBall);
    EXPECT_LT(position(gforceBall).y, -20.0f);

    // The game's reaction: physics down and up again on the same level object.
    Map1* level = dynamic_cast<Map1*>(currentMap);
    ASSERT_NE(level, nullptr);
    const std::vector<Sphere*> models = currentMap->getModels();
    shutdownPhysics();
    initPhysics();
    ASSERT_NE(physicsScene, nullptr);
    EXPECT_EQ(currentMap->getStatus(), StatusPlaying);
    EXPECT_EQ(currentMap->getModels(), models);
    ASSERT_NE(map1Bridge, nullptr);
    EXPECT_EQ(map1Bridge->getGlobalPosition().z, -60.401f);
    EXPECT_EQ(map1Models[5]->position, glm::vec3(-11.35f, -0.305f, -60.401f));
    settle(60);
    EXPECT_EQ(currentMap->getStatus(), StatusPlaying);
    expectOnStartPad(gforceBall, 1.5f);
}

// The collision mesh as the loader delivers it: whole triangles, closed
// solids (every directed edge has its reverse), each solid facing outwards
// (positive signed volume) except the enclosure, which faces inwards, and
// everything within |x|, |z| < 500.
TEST_F(Level1Playthrough, CollisionMeshIsClosedSlabsInsideAnEnclosure) {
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
    for (int t = 0; t < count; t += 3) {
        const glm::vec3 a = corner(t), b = corner(t + 1), c = corner(t + 2);
        for (const glm::vec3& p : {a, b, c}) {
            ASSERT_LT(std::fabs(p.x), 500.0f);
            ASSERT_LT(std::fabs(p.z), 500.0f);
        }
        ++edges[{key(a), key(b)}];
        ++edges[{key(b), key(c)}];
        ++edges[{key(c), key(a)}];
        join(key(a), key(b));
        join(key(b), key(c));
    }
    int unmatched = 0;
    for (const auto& [edge, uses] : edges) {
        const auto reverse = edges.find({edge.second, edge.first});
        if (reverse == edges.end() || reverse->second != uses) ++unmatched;
    }
    EXPECT_EQ(unmatched, 0);

    std::map<Key, double> solidVolume;  // signed, by the solid's root corner
    for (int t = 0; t < count; t += 3) {
        const glm::dvec3 a(corner(t)), b(corner(t + 1)), c(corner(t + 2));
        solidVolume[root(key(corner(t)))] += glm::dot(a, glm::cross(b, c)) / 6.0;
    }
    int inward = 0;
    for (const auto& [solid, volume] : solidVolume) {
        if (volume < 0) {
            ++inward;
            EXPECT_LT(volume, -1.0e6) << "only the enclosure may face inwards";
        } else {
            EXPECT_GT(volume, 0.1);
        }
    }
    EXPECT_EQ(inward, 1);
    EXPECT_GE(solidVolume.size(), 2u);  // the enclosure and at least one floor solid
}

// The camera's obstacle ray hits something from every place of the level in
// every direction the orbit camera can take (pitch -20..80 degrees).
TEST_F(Level1Playthrough, CameraRayAlwaysHitsSomething) {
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
    const glm::vec3 places[] = {{6, 1.5f, 4},    {-25, 1.5f, 4},  {-15.5f, 1.5f, -60}, {-11.35f, 1.5f, -30},
                                {30, 1.5f, -30}, {78, 1.5f, -88}, {0, 1.5f, -88},      {70, -12.5f, -76}};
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
                if (!report.hit || report.distance > 300.0f) {
                    ++misses;
                    ADD_FAILURE() << "no hit from (" << origin.x << ", " << origin.y << ", " << origin.z << ") yaw "
                                  << yaw << " pitch " << pitch;
                }
            }
        }
    }
    EXPECT_EQ(misses, 0);
}

}  // namespace
