// Level objects and their GL textures in a real context: every level start
// replaces the level object, and the replaced object's textures must go with
// it (a level's textures with their mipmaps weigh 20 to 40 MB).
#include <GL/glew.h>
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <set>
#include <vector>

#include "core/globals.h"
#include "core/globals/level_flow.h"
#include "fresh_globals.h"
#include "levels/default_map.h"
#include "models/models.h"
#include "physics/physics_world.h"
#include "profile_window.h"

namespace {

class GlfwEnvironment : public ::testing::Environment {
public:
    void TearDown() override { glfwTerminate(); }
};
const auto* const glfwEnvironment = ::testing::AddGlobalTestEnvironment(new GlfwEnvironment);

// The records a level object draws: its scenery, button, crate and prop models.
std::vector<const Sphere*> levelRecords(DefaultMap& level) {
    std::vector<const Sphere*> records;
    for (const Sphere* record : level.getModels()) records.push_back(record);
    for (const Sphere* record : {level.getButtonModel(), level.getBoxModel(), level.getPropModel()})
        if (record) records.push_back(record);
    return records;
}

// Every texture name the level object's records hold.
std::set<GLuint> levelTextureNames(DefaultMap& level) {
    std::set<GLuint> names;
    for (const Sphere* record : levelRecords(level))
        for (GLuint name : {record->colorTexture, record->normalTexture})
            if (name != 0) names.insert(name);
    return names;
}

// Runs a step that loads models and textures with the loaders' console lines
// held back; the checks around it print as usual.
template <class Step>
void quietly(Step step) {
    ::testing::internal::CaptureStdout();
    step();
    ::testing::internal::GetCapturedStdout();
}

// Live texture names among 1 .. highest.
int liveTextureCount(GLuint highest) {
    int live = 0;
    for (GLuint name = 1; name <= highest; ++name) live += glIsTexture(name) ? 1 : 0;
    return live;
}

class LevelTextures : public FreshGlobalsTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(makeContextCurrentWithGlew(profileWindow(true, 64, "level textures test")));
        setTextureUploadEnabled(true);
    }
    void TearDown() override {
        shutdownPhysics();
        delete currentMap;
    }
    // A level start as the game makes it: a new level object, its collision
    // mesh, and the physics start in which the level's init loads its textures.
    static void startLevel(int level) {
        shutdownPhysics();
        currentLevel = level;
        resetLevelGeometry();
        createLevelMap();
        initPhysics();
    }
};

TEST_F(LevelTextures, ReplacingALevelObjectLeavesNoTextureOfItBehind) {
    const int liveBefore = liveTextureCount(4096);
    GLuint highest = 0;
    // Each start replaces the level before it: the same level again, then
    // every level by another, and a restart with R (physics only) in between.
    std::vector<int> starts = {levelTable[0].number};
    for (const LevelRow& row : levelTable) starts.push_back(row.number);
    starts.push_back(levelTable[0].number);
    std::set<GLuint> previous;
    for (int level : starts) {
        quietly([level] { startLevel(level); });
        ASSERT_NE(currentMap, nullptr);
        // Nothing of the replaced level lives on, checked before the new
        // level's textures could take over freed names.
        for (GLuint name : previous) EXPECT_FALSE(glIsTexture(name)) << "level " << level << ", texture " << name;

        // Every record the level draws has a colour texture and a normal map
        // of its own (releasing a record deletes them), all live.
        const std::vector<const Sphere*> records = levelRecords(*currentMap);
        std::set<GLuint> names = levelTextureNames(*currentMap);
        ASSERT_FALSE(records.empty()) << "level " << level;
        for (std::size_t i = 0; i < records.size(); ++i) {
            EXPECT_NE(records[i]->colorTexture, 0u) << "level " << level << ", record " << i;
            EXPECT_NE(records[i]->normalTexture, 0u) << "level " << level << ", record " << i;
        }
        ASSERT_EQ(names.size(), 2 * records.size()) << "level " << level << ": no texture shared between records";
        for (GLuint name : names) EXPECT_TRUE(glIsTexture(name)) << "level " << level << ", texture " << name;
        highest = std::max(highest, *names.rbegin());
        // A restart keeps the level object and loads no texture again.
        quietly([] {
            shutdownPhysics();
            initPhysics();
        });
        EXPECT_EQ(levelTextureNames(*currentMap), names) << "level " << level;
        EXPECT_EQ(liveTextureCount(highest + 64), liveBefore + static_cast<int>(names.size())) << "level " << level;
        previous = names;
    }
    // Freeing the last level object leaves the context as it was.
    quietly([] {
        shutdownPhysics();
        delete currentMap;
        currentMap = nullptr;
    });
    for (GLuint name : previous) EXPECT_FALSE(glIsTexture(name)) << "texture " << name;
    EXPECT_EQ(liveTextureCount(highest + 64), liveBefore);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(LevelTextures, ReleasingARecordDeletesItsTexturesAndClearsTheNames) {
    ::testing::internal::CaptureStdout();
    Sphere* record = new Sphere();
    record->positions = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    buildMeshArrays(record);
    loadColorTexture(record, "Common\\button.raw", 128, 128);
    loadNormalMap(record, "Common\\glowN.raw", 128, 128);
    ::testing::internal::GetCapturedStdout();
    const GLuint color = record->colorTexture, normal = record->normalTexture;
    ASSERT_NE(color, 0u);
    ASSERT_NE(normal, 0u);
    ASSERT_TRUE(glIsTexture(color) && glIsTexture(normal));

    releaseModelTextures(record);
    EXPECT_FALSE(glIsTexture(color));
    EXPECT_FALSE(glIsTexture(normal));
    EXPECT_EQ(record->colorTexture, 0u);
    EXPECT_EQ(record->normalTexture, 0u);
    releaseModelTextures(record);  // a second release deletes nothing
    deleteModel(record);
    deleteModel(nullptr);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace
