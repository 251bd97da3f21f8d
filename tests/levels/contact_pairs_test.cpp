// The contact-pair flags that levels 2 and 3 set at every init: the ball given
// to init (the sticky ball) with each moving part of level 2 and each bridge
// of level 3, in the level's order, flags 14 (start, end and ongoing touch);
// nothing else, and none on a trigger.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "fake_physics.h"
#include "levels/default_map.h"
#include "levels/map2.h"
#include "levels/map3.h"

namespace {

struct PairCase {
    const char* level;
    DefaultMap* (*make)();
    std::vector<glm::vec3> parts;  // where each part was created, in the order of its pair flags
};

const PairCase pairCases[] = {
    {"level 2",
     [] { return static_cast<DefaultMap*>(new Map2()); },
     {
         {29.519f, -9.173f, -57.08f},    // platform A
         {1.521f, -3.152f, -57.08f},     // platform B
         {-18.096f, -9.152f, -65.625f},  // platform C
         {0.0f, -9.7f, -172.017f},       // roller
         {38.405f, -0.413f, -122.085f},  // sinking bridge
         {0.0f, -7.64f, -7.38f},         // lift
         {10.24f, 0.0f, -93.831f},       // wall
     }},
    {"level 3",
     [] { return static_cast<DefaultMap*>(new Map3()); },
     {
         {-203.0f, 0.0f, 148.08f},  // second bridge first
         {-203.0f, 0.0f, 114.2f},
     }},
};

TEST(ContactPairs, TheBallWithEachMovingPartInTheLevelsOrder) {
    for (const PairCase& c : pairCases) {
        SCOPED_TRACE(c.level);
        std::unique_ptr<DefaultMap> map(c.make());
        for (int start = 0; start < 2; ++start) {  // the level's start and a restart
            FakeScene scene;
            FakeActor ball;
            map->init(&scene, &ball);
            ASSERT_EQ(scene.pairFlags.size(), c.parts.size());
            for (std::size_t i = 0; i < c.parts.size(); ++i) {
                const FakeScene::PairFlagCall& call = scene.pairFlags[i];
                const int part = scene.indexOf(call.first);
                ASSERT_GE(part, 0) << i;
                const NxVec3 at = scene.recorded[static_cast<std::size_t>(part)].globalPose.t;
                EXPECT_EQ(glm::vec3(at.x, at.y, at.z), c.parts[i]) << i;
                EXPECT_EQ(scene.actor(static_cast<std::size_t>(part))->name, hiddenActorName) << "not a trigger: " << i;
                EXPECT_EQ(call.second, &ball) << i;
                EXPECT_EQ(call.flags, 14u) << i;
            }
        }
    }
}

}  // namespace
