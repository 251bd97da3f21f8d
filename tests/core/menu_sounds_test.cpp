// The game's sound steps as the services see them: which sources load, play,
// pause, at which gains and positions, for start-up, the enter-menu frame,
// the menu's music cross-fade and the level keys, with worked values written
// out by hand; the recorder names each source by its global.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "core/game_sounds.h"
#include "core/globals.h"
#include "core/globals/level_table.h"
#include "core/menu.h"
#include "core/play_services.h"
#include "core/states.h"
#include "menu_fakes.h"

namespace {

using menutest::MenuFixture;

// The gains a source received, in call order.
std::vector<float> gainsOf(const menutest::RecordingServices& services, unsigned source) {
    std::vector<float> found;
    for (const auto& gain : services.gains)
        if (gain.source == source) found.push_back(gain.value.x);
    return found;
}

// Start-up: the intro and menu music, then each level's music in table
// order; then gain 0.3 on the last level's music and on the others in
// order. The intro and menu music keep their gain, nothing plays.
TEST_F(MenuFixture, StartUpLoadsTheMusicsAndLowersTheLevelMusics) {
    services.nextLoadedSource = 51;
    startUpMusic(services);
    std::vector<std::string> calls = {"loadSound intro.wav", "loadSound menu.wav"};
    for (const LevelRow& level : levelTable) calls.push_back(std::string("loadSound ") + level.musicFile);
    calls.push_back("gain " + levelMusicName(lastLevel()));
    for (int index = 0; index + 1 < levelCount; ++index) calls.push_back("gain " + levelMusicName(levelTable[index]));
    EXPECT_EQ(services.calls, calls);
    EXPECT_EQ(introMusic, 51u);
    EXPECT_EQ(menuMusic, 52u);
    for (int index = 0; index < levelCount; ++index) EXPECT_EQ(levelMusic[index], 53u + index) << index;
    ASSERT_EQ(services.gains.size(), std::size_t(levelCount));
    for (const auto& gain : services.gains) EXPECT_EQ(gain.value.x, 0.3f) << gain.source;
}

// The menu hall's sounds as the game places them: four sources of
// "machine_1.wav" at (+-15, 0, +-15), then four of "transformer-1.wav" 20
// above them, each at gain 0.2.
TEST(MenuSoundTable, HoldsTheHallsMachinesThenTransformers) {
    const glm::vec3 spots[4] = {{15, 0, 15}, {15, 0, -15}, {-15, 0, 15}, {-15, 0, -15}};
    for (int i = 0; i < 4; ++i) {
        const MenuSoundRow& machine = menuSoundTable[i];
        const MenuSoundRow& transformer = menuSoundTable[4 + i];
        SCOPED_TRACE(i);
        EXPECT_EQ(machine.source, &machineSounds[i]);
        EXPECT_STREQ(machine.file, "machine_1.wav");
        EXPECT_EQ(machine.position, spots[i]);
        EXPECT_EQ(machine.gain, 0.2f);
        EXPECT_EQ(transformer.source, &transformerSounds[i]);
        EXPECT_STREQ(transformer.file, "transformer-1.wav");
        EXPECT_EQ(transformer.position, spots[i] + glm::vec3(0, 20, 0));
        EXPECT_EQ(transformer.gain, 0.2f);
    }
}

// The enter-menu frame: the menu music looping at gain 0; then the hall's
// sounds, walking their table: each loaded into a source of its own, each
// placed, each looping and playing, each at its gain.
TEST_F(MenuFixture, EnterMenuFrameStartsTheMenuMusicSilentAndTheHallsSounds) {
    gameState = StateEnterMenu;
    enterMenuFrame();
    std::vector<std::string> calls = {"playLooped menuMusic", "gain menuMusic"};
    for (const MenuSoundRow& sound : menuSoundTable) calls.push_back(std::string("loadSound ") + sound.file);
    for (const char* step : {"position", "playLooped", "gain"})
        calls = soundsteps::join(calls, soundsteps::eachMachineSound(step));
    EXPECT_EQ(services.calls, calls);
    ASSERT_FALSE(services.gains.empty());
    EXPECT_EQ(services.gains[0].value.x, 0.0f);

    std::set<unsigned> sources;
    ASSERT_EQ(services.positions.size(), std::size_t(menuSoundCount));
    ASSERT_EQ(services.gains.size(), std::size_t(menuSoundCount) + 1);
    for (int row = 0; row < menuSoundCount; ++row) {
        const MenuSoundRow& sound = menuSoundTable[row];
        SCOPED_TRACE(row);
        EXPECT_TRUE(sources.insert(*sound.source).second) << "a source of its own";
        EXPECT_EQ(services.positions[row].source, *sound.source);
        EXPECT_EQ(services.positions[row].value, sound.position);
        EXPECT_EQ(gainsOf(services, *sound.source), std::vector<float>{sound.gain});
    }
    EXPECT_EQ(gameState, StateMenu);
}

// The cross-fade, one step per menu frame from introVolume 1.0: frame k sets
// the intro music to 1 - 0.01 (k - 1) and the menu music to 0.01 k. The
// 100th leaves introVolume a hair below zero; from the 101st on the intro
// gets that (a gain at or just under zero) and is paused, every frame, and
// the menu music stays at full gain.
TEST_F(MenuFixture, CrossFadeHandsTheGainsFromTheIntroToTheMenuMusicIn100Frames) {
    introVolume = 1.0;
    struct Frame {
        int frame;
        float intro, menu;
    };
    const Frame worked[] = {
        {1, 1.0f, 0.01f}, {2, 0.99f, 0.02f}, {50, 0.51f, 0.5f}, {99, 0.02f, 0.99f}, {100, 0.01f, 1.0f}};
    int frame = 0;
    for (const Frame& w : worked) {
        while (frame < w.frame) {
            services.gains.clear();
            services.calls.clear();
            menuStep(MenuKeys{});
            ++frame;
        }
        SCOPED_TRACE(w.frame);
        ASSERT_EQ(gainsOf(services, introMusic).size(), 1u);
        ASSERT_EQ(gainsOf(services, menuMusic).size(), 1u);
        EXPECT_NEAR(gainsOf(services, introMusic)[0], w.intro, 1e-5f);
        EXPECT_NEAR(gainsOf(services, menuMusic)[0], w.menu, 1e-5f);
        EXPECT_EQ(services.count("pause introMusic"), 0);
    }
    for (int after = 101; after <= 103; ++after) {
        services.gains.clear();
        services.calls.clear();
        menuStep(MenuKeys{});
        SCOPED_TRACE(after);
        ASSERT_EQ(gainsOf(services, introMusic).size(), 1u);
        EXPECT_LE(gainsOf(services, introMusic)[0], 0.0f);
        EXPECT_GT(gainsOf(services, introMusic)[0], -1e-6f);
        EXPECT_TRUE(gainsOf(services, menuMusic).empty());
        EXPECT_GT(services.first("pause introMusic"), services.first("gain introMusic"));
    }
}

// A level key: nothing of the sounds changes in the menu frame itself (the
// load frame pauses them); a number that is no level starts no music.
TEST_F(MenuFixture, LevelMusicFollowsTheLevelTable) {
    for (const LevelRow& level : levelTable) {
        services.calls.clear();
        startLevelMusic(services, level.number);
        EXPECT_EQ(services.calls,
                  std::vector<std::string>{"playLooped level" + std::to_string(level.number) + "Music"});
    }
    services.calls.clear();
    startLevelMusic(services, 0);
    startLevelMusic(services, levelCount + 1);
    EXPECT_TRUE(services.calls.empty());
    pauseLevelMusic(services);
    EXPECT_EQ(services.calls, soundsteps::pauseLevelMusic());

    services.calls.clear();
    MenuKeys keys;
    keys.level[1] = true;
    menuStep(keys);
    EXPECT_EQ(gameState, StateLoadLevel);
    EXPECT_EQ(currentLevel, 2);
    EXPECT_EQ(services.countPrefix("playLooped"), 0);
    EXPECT_EQ(services.countPrefix("pause level"), 0);
    EXPECT_EQ(services.countPrefix("pause machineSounds"), 0);
}

}  // namespace
