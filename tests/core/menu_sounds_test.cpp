// The game's sound steps as the services see them: which sources load, play,
// pause, at which gains and positions, for start-up, the enter-menu frame,
// the menu's music cross-fade and the level keys. Worked values from the
// start-up and menu Parts; the recorder names each source by its global.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/globals.h"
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

// Start-up: the five musics in this order, then gain 0.3 on the level
// musics 3, 1 and 2; the intro and menu music keep their gain, nothing plays.
TEST_F(MenuFixture, StartUpLoadsTheFiveMusicsAndLowersTheLevelMusics) {
    services.nextLoadedSource = 51;
    services.startUpMusic();
    const std::vector<std::string> calls = {"loadSound intro.wav", "loadSound menu.wav", "loadSound lvl1.wav",
                                            "loadSound lvl2.wav",  "loadSound lvl3.wav", "gain level3Music",
                                            "gain level1Music",    "gain level2Music"};
    EXPECT_EQ(services.calls, calls);
    EXPECT_EQ(introMusic, 51u);
    EXPECT_EQ(menuMusic, 52u);
    EXPECT_EQ(level1Music, 53u);
    EXPECT_EQ(level2Music, 54u);
    EXPECT_EQ(level3Music, 55u);
    for (const auto& gain : services.gains) EXPECT_EQ(gain.value.x, 0.3f) << gain.source;
}

// The enter-menu frame: the menu music looping at gain 0; four sources of
// "machine_1.wav" and four of "transformer-1.wav", each its own; machines
// at (+-15, 0, +-15), transformers 20 above them; all eight looping, the
// machines first, each then at gain 0.2.
TEST_F(MenuFixture, EnterMenuFrameStartsTheMenuMusicSilentAndTheEightMachines) {
    gameState = StateEnterMenu;
    enterMenuFrame();
    ASSERT_GE(services.calls.size(), 2u);
    EXPECT_EQ(services.calls[0], "playLooped menuMusic");
    EXPECT_EQ(services.calls[1], "gain menuMusic");
    ASSERT_FALSE(services.gains.empty());
    EXPECT_EQ(services.gains[0].value.x, 0.0f);

    EXPECT_EQ(services.count("loadSound machine_1.wav"), 4);
    EXPECT_EQ(services.count("loadSound transformer-1.wav"), 4);
    EXPECT_LT(services.last("loadSound machine_1.wav"), services.first("loadSound transformer-1.wav"));
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            if (i != j) {
                EXPECT_NE(machineSounds[i], machineSounds[j]);
                EXPECT_NE(transformerSounds[i], transformerSounds[j]);
            }
            EXPECT_NE(machineSounds[i], transformerSounds[j]);
        }
    }

    const glm::vec3 spots[4] = {{15, 0, 15}, {15, 0, -15}, {-15, 0, 15}, {-15, 0, -15}};
    ASSERT_EQ(services.positions.size(), 8u);
    for (int i = 0; i < 4; ++i) {
        int machinePlaced = 0, transformerPlaced = 0;
        for (const auto& position : services.positions) {
            if (position.source == machineSounds[i]) {
                EXPECT_EQ(position.value, spots[i]) << i;
                ++machinePlaced;
            }
            if (position.source == transformerSounds[i]) {
                EXPECT_EQ(position.value, spots[i] + glm::vec3(0, 20, 0)) << i;
                ++transformerPlaced;
            }
        }
        EXPECT_EQ(machinePlaced, 1) << i;
        EXPECT_EQ(transformerPlaced, 1) << i;
    }

    // Looping and playing, machines first; each then at 0.2.
    const std::vector<std::string> plays = soundsteps::eachMachineSound("playLooped");
    const int firstPlay = services.first(plays[0]);
    EXPECT_TRUE(services.runAt(firstPlay, plays));
    for (const char* kind : {"machineSounds", "transformerSounds"}) {
        for (int i = 0; i < 4; ++i) {
            const std::string name = std::string(kind) + "[" + std::to_string(i) + "]";
            const unsigned source = std::string(kind) == "machineSounds" ? machineSounds[i] : transformerSounds[i];
            EXPECT_EQ(gainsOf(services, source), std::vector<float>{0.2f}) << name;
            EXPECT_GT(services.first("gain " + name), services.first("playLooped " + name)) << name;
        }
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
    for (int level : {1, 2, 3}) {
        services.calls.clear();
        services.startLevelMusic(level);
        EXPECT_EQ(services.calls, std::vector<std::string>{"playLooped level" + std::to_string(level) + "Music"});
    }
    services.calls.clear();
    services.startLevelMusic(0);
    services.startLevelMusic(4);
    EXPECT_TRUE(services.calls.empty());
    services.pauseLevelMusic();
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
