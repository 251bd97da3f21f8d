// No sound device: one console line at start-up, then every sound step of
// the game (through its own play services) runs and the game plays on in
// silence.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/game_sounds.h"
#include "core/globals.h"
#include "core/play_services.h"
#include "sound/sound.h"
#include "wav_fixture.h"

namespace {

std::string captured(void (*step)()) {
    ::testing::internal::CaptureStdout();
    step();
    std::fflush(stdout);
    return ::testing::internal::GetCapturedStdout();
}

std::string failedLine(const char* name) {
    return std::string("Failed to load Media\\") + name + "SOURCE IN GETSOURCE !!0\n";
}

TEST(NoSoundDevice, MissingLibraryMeansSilence) {
    std::vector<std::string> levelMusicFiles;
    for (const LevelRow& level : levelTable) levelMusicFiles.push_back(level.musicFile);
    const std::string folder = wavfixture::makeGameSoundFolder("qv_silent_", levelMusicFiles);
    ASSERT_EQ(chdir(folder.c_str()), 0);

    EXPECT_EQ(captured([] { initAudio("/nonexistent/libopenal.so.1"); }), "Failed to initialize OpenAL\n");
    EXPECT_EQ(waveLoader, nullptr);
    EXPECT_EQ(soundEntryPoints(), nullptr);

    // The files exist, but without a device nothing can hold them.
    PlayServices& game = playServices();
    std::string musicLines = failedLine("intro.wav") + failedLine("menu.wav");
    for (const LevelRow& level : levelTable) musicLines += failedLine(level.musicFile);
    EXPECT_EQ(captured([] { startUpMusic(playServices()); }), musicLines);
    EXPECT_EQ(introMusic, 0u);
    for (unsigned music : levelMusic) EXPECT_EQ(music, 0u);
    playLooped(introMusic);
    std::string menuLines;
    for (const MenuSoundRow& sound : menuSoundTable) menuLines += failedLine(sound.file);
    EXPECT_EQ(captured([] { enterMenuSounds(playServices()); }), menuLines);
    introVolume = 1.0;
    for (int frame = 0; frame < 150; ++frame) menuCrossFade(game);
    EXPECT_LT(introVolume, 0.0);
    EXPECT_EQ(captured([] {
                  PlayServices& steps = playServices();
                  pauseMenuSounds(steps);
                  startLevelMusic(steps, 1);
                  pauseLevelMusic(steps);
                  resumeMenuSounds(steps);
              }),
              "");
    EXPECT_FALSE(loadWaveIntoBuffer("Media\\intro.wav", 1));
    std::system(("rm -rf " + folder).c_str());
}

// OpenAL Soft itself present, but no driver it can open.
TEST(NoSoundDevice, NoWorkingDriverMeansSilence) {
    EXPECT_EQ(captured([] { initAudio(); }), "Failed to initialize OpenAL\n");
    EXPECT_EQ(waveLoader, nullptr);
    EXPECT_EQ(soundEntryPoints(), nullptr);
    EXPECT_EQ(captured([] { loadSound("intro.wav"); }), failedLine("intro.wav"));
}

}  // namespace

int main(int argc, char** argv) {
    // Read once, when OpenAL Soft first starts: a driver list with no driver
    // that exists, as on a machine without a sound card.
    setenv("ALSOFT_DRIVERS", "qv_no_such_driver", 1);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
