// Level flow: the level object for the level number and the collision
// geometry arrays built from the loader's corner list.
#include "core/globals/level_flow.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <typeinfo>
#include <vector>

#include "core/globals.h"
#include "core/globals/level_table.h"
#include "fresh_globals.h"
#include "levels/default_map.h"
#include "levels/map1.h"
#include "levels/map2.h"
#include "levels/map3.h"

namespace {

class LevelFlowTest : public FreshGlobalsTest {
protected:
    void TearDown() override { delete currentMap; }
};

TEST_F(LevelFlowTest, BuildTurnsCornersIntoVerticesAndIdentityIndices) {
    struct Case {
        std::size_t values;  // length of coords
        int vertexCount;
    };
    // Lengths that are not a multiple of three drop the trailing values.
    const Case cases[] = {{0, 0}, {2, 0}, {3, 1}, {9, 3}, {10, 3}, {11, 3}, {12, 4}, {3000, 1000}};
    for (const Case& c : cases) {
        levelGeometry = LevelGeometry();
        for (std::size_t i = 0; i < c.values; ++i) levelGeometry.coords.push_back(0.1 * double(i) - 7.0);
        const std::size_t capacity = levelGeometry.coords.capacity();
        buildLevelGeometryArrays();
        ASSERT_EQ(levelGeometry.vertexCount, c.vertexCount) << c.values;
        ASSERT_EQ(levelGeometry.vertices.size(), std::size_t(c.vertexCount) * 3) << c.values;
        ASSERT_EQ(levelGeometry.indices.size(), std::size_t(c.vertexCount)) << c.values;
        for (int i = 0; i < c.vertexCount * 3; ++i)
            EXPECT_EQ(levelGeometry.vertices[i], static_cast<float>(0.1 * double(i) - 7.0)) << "corner order";
        for (int i = 0; i < c.vertexCount; ++i) EXPECT_EQ(levelGeometry.indices[i], i);
        EXPECT_TRUE(levelGeometry.coords.empty()) << c.values;
        EXPECT_EQ(levelGeometry.coords.capacity(), capacity) << "storage kept";
    }
}

TEST_F(LevelFlowTest, RebuildReplacesTheArrays) {
    levelGeometry.coords.assign(12, 1.0);
    buildLevelGeometryArrays();
    levelGeometry.coords.assign(6, 2.0);
    buildLevelGeometryArrays();
    EXPECT_EQ(levelGeometry.vertexCount, 2);
    EXPECT_EQ(levelGeometry.vertices.size(), 6u);
    EXPECT_EQ(levelGeometry.indices.size(), 2u);
    EXPECT_EQ(levelGeometry.vertices[5], 2.0f);
}

TEST_F(LevelFlowTest, ResetEmptiesTheRecordAndReleasesCoords) {
    levelGeometry.coords.assign(300, 1.0);
    buildLevelGeometryArrays();
    levelGeometry.coords.assign(30, 1.0);
    resetLevelGeometry();
    EXPECT_TRUE(levelGeometry.coords.empty());
    EXPECT_EQ(levelGeometry.coords.capacity(), 0u);
    EXPECT_EQ(levelGeometry.vertexCount, 0);
    EXPECT_TRUE(levelGeometry.vertices.empty());
    EXPECT_TRUE(levelGeometry.indices.empty());
}

TEST_F(LevelFlowTest, UnknownLevelNumberChangesNothing) {
    levelGeometry.coords.assign(9, 3.0);
    buildLevelGeometryArrays();
    for (int level : {0, levelCount + 1, -1}) {
        currentLevel = level;
        createLevelMap();
        EXPECT_EQ(currentMap, nullptr) << level;
        EXPECT_EQ(levelGeometry.vertexCount, 3) << level;
    }
}

TEST_F(LevelFlowTest, MissingCollisionFileGivesAnEmptyMesh) {
    levelGeometry.coords.assign(9, 3.0);
    buildLevelGeometryArrays();
    testing::internal::CaptureStdout();
    loadLevelGeometry("Common\\NoSuchFolder\\missing.fbx");
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(levelGeometry.vertexCount, 0);
    EXPECT_TRUE(levelGeometry.vertices.empty());
    EXPECT_TRUE(levelGeometry.coords.empty());
    loadLevelGeometry(nullptr);  // no path: nothing loaded, still consistent
    EXPECT_EQ(levelGeometry.vertexCount, 0);
}

// The level table against the three levels the game ships: number, loading
// picture, music, and the level class its factory makes with that level's
// collision file. This is the one place that knows how many levels there
// are; everything else walks the table.
TEST_F(LevelFlowTest, LevelTableHoldsTheLevelsTheGameShips) {
    struct Expected {
        int number;
        const char* pictureFile;
        const char* musicFile;
        const std::type_info& levelClass;
        const char* geometryFile;
    };
    const Expected expected[] = {
        {1, "Common\\lvl1.tga", "lvl1.wav", typeid(Map1), "Common\\Map01\\testK.fbx"},
        {2, "Common\\lvl2.tga", "lvl2.wav", typeid(Map2), "Common\\middleMap\\schinyPhisx.fbx"},
        {3, "Common\\lvl3.tga", "lvl3.wav", typeid(Map3), "Common\\Map03\\kollision.fbx"},
    };
    ASSERT_EQ(levelCount, static_cast<int>(std::size(expected))) << "a level added or gone: give it its row here";
    for (int i = 0; i < levelCount; ++i) {
        const Expected& e = expected[i];
        const LevelRow& row = levelTable[i];
        SCOPED_TRACE(e.number);
        EXPECT_EQ(row.number, e.number);
        EXPECT_STREQ(row.pictureFile, e.pictureFile);
        EXPECT_STREQ(row.musicFile, e.musicFile);
        testing::internal::CaptureStdout();  // the constructor loads its models
        std::unique_ptr<DefaultMap> level(row.create());
        testing::internal::GetCapturedStdout();
        ASSERT_NE(level, nullptr);
        EXPECT_EQ(typeid(*level), e.levelClass);
        EXPECT_STREQ(level->getLevelGeometryFile(), e.geometryFile);
    }
}

// What the game relies on in any table: the levels are numbered 1, 2, 3...
// in table order (a goal raises currentLevel by one, a level's key is the
// digit of its number), each row is found by its number and owns its entry
// of the per-level storage, and its picture and music are its own.
TEST_F(LevelFlowTest, LevelTableRowsAreNumberedInOrderAndFoundByNumber) {
    ASSERT_GE(levelCount, 1);
    ASSERT_LE(levelCount, 9) << "a level's menu key is one digit";
    EXPECT_EQ(std::size(levelPictures), std::size_t(levelCount));
    EXPECT_EQ(std::size(levelMusic), std::size_t(levelCount));
    std::set<std::string> files;
    for (int i = 0; i < levelCount; ++i) {
        const LevelRow& row = levelTable[i];
        SCOPED_TRACE(row.number);
        EXPECT_EQ(row.number, i + 1);
        EXPECT_EQ(findLevel(row.number), &row);
        EXPECT_EQ(levelIndex(row), i);
        EXPECT_TRUE(files.insert(row.pictureFile).second) << "a picture of its own";
        EXPECT_TRUE(files.insert(row.musicFile).second) << "a music of its own";
        EXPECT_NE(row.create, nullptr);
    }
    for (int number : {0, -1, levelCount + 1, 99}) EXPECT_EQ(findLevel(number), nullptr) << number;
    EXPECT_EQ(&lastLevel(), &levelTable[levelCount - 1]);
}

// The benchmarks that tour every level read the level numbers from the
// table's source: they get the table's numbers, in its order.
TEST_F(LevelFlowTest, BenchmarksReadTheLevelNumbersOfTheTable) {
    std::string expected;
    for (const LevelRow& row : levelTable) expected += (expected.empty() ? "" : " ") + std::to_string(row.number);
    const std::string command = "bash -c '. \"" QV_SOURCE_ROOT "/bench/level_numbers.sh\" && level_numbers'";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe)) output += buffer;
    EXPECT_EQ(pclose(pipe), 0) << output;
    EXPECT_EQ(output, expected + "\n");
}

TEST_F(LevelFlowTest, NoLevelObjectHasNoModels) { EXPECT_TRUE(collectMapModels().empty()); }

// With the generated run-time tree in the working directory: a real level.
TEST_F(LevelFlowTest, LevelOneIsCreatedAndItsMeshLoadedEveryTime) {
    struct stat info;
    if (stat("Common/Map01/testK.fbx", &info) != 0) GTEST_SKIP() << "no run-time data in the working directory";
    testing::internal::CaptureStdout();  // the constructor loads its models
    createLevelMap();
    testing::internal::GetCapturedStdout();
    DefaultMap* first = currentMap;
    ASSERT_NE(first, nullptr);
    const int vertexCount = levelGeometry.vertexCount;
    EXPECT_GT(vertexCount, 0);
    EXPECT_TRUE(levelGeometry.coords.empty());
    EXPECT_EQ(collectMapModels().size(), 6u);

    // Playing level 1 again: a fresh object replaces the first.
    resetLevelGeometry();
    testing::internal::CaptureStdout();
    createLevelMap();
    testing::internal::GetCapturedStdout();
    EXPECT_NE(currentMap, nullptr);
    EXPECT_NE(currentMap, first);
    EXPECT_EQ(levelGeometry.vertexCount, vertexCount);
}

}  // namespace
