// The generator's level table against the game's, and what the generated
// pictures say about the levels (the menu's level panel, the end picture).
#include <gtest/gtest.h>

#include <string>

#include "core/globals/level_table.h"
#include "levels.h"

namespace {

// Row N of the generator's table is level N of the game's: its loading
// picture and its music are the files the game's row names.
TEST(GeneratedLevels, AreTheGamesLevelsInTheGamesOrder) {
    const std::vector<datagen::GeneratedLevel>& generated = datagen::generatedLevels();
    ASSERT_EQ(generated.size(), std::size_t(levelCount));
    for (int i = 0; i < levelCount; ++i) {
        SCOPED_TRACE(levelTable[i].number);
        EXPECT_EQ(std::string(generated[i].picture.path), levelTable[i].pictureFile);
        EXPECT_EQ(std::string(generated[i].music.path), std::string("Media\\") + levelTable[i].musicFile);
        EXPECT_NE(generated[i].generate, nullptr);
    }
}

// The shipped game's lines, and the same lines for other counts of levels.
TEST(GeneratedLevels, PicturesNameEveryLevelKey) {
    struct Case {
        int count;
        const char* keys;
        const char* prompt;
        const char* done;
    };
    const Case cases[] = {
        {3, "1 2 3", "PRESS 1, 2 OR 3", "ALL THREE LEVELS DONE"},
        {1, "1", "PRESS 1", "THE LEVEL DONE"},
        {2, "1 2", "PRESS 1 OR 2", "ALL TWO LEVELS DONE"},
        {4, "1 2 3 4", "PRESS 1, 2, 3 OR 4", "ALL FOUR LEVELS DONE"},
        {9, "1 2 3 4 5 6 7 8 9", "PRESS 1, 2, 3, 4, 5, 6, 7, 8 OR 9", "ALL NINE LEVELS DONE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        EXPECT_EQ(datagen::levelKeysLine(c.count), c.keys);
        EXPECT_EQ(datagen::levelKeysPrompt(c.count), c.prompt);
        EXPECT_EQ(datagen::allLevelsDoneLine(c.count), c.done);
    }
}

}  // namespace
