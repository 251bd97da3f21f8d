// No sound device: "Failed to initialize OpenAL" and one line saying why and
// that the game plays in silence, then every sound step of the game (through
// its own play services) runs quietly: no line blames a sound file that is
// fine.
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

std::string silenceLines(const std::string& why) {
    return "Failed to initialize OpenAL\nNo sound: " + why + "; the game plays in silence.\n";
}

TEST(NoSoundDevice, MissingLibraryMeansSilence) {
    std::vector<std::string> levelMusicFiles;
    for (const LevelRow& level : levelTable) levelMusicFiles.push_back(level.musicFile);
    const std::string folder = wavfixture::makeGameSoundFolder("qv_silent_", levelMusicFiles);
    ASSERT_EQ(chdir(folder.c_str()), 0);

    EXPECT_EQ(captured([] { initAudio("/nonexistent/libopenal.so.1"); }),
              silenceLines("the OpenAL library cannot be loaded"));
    EXPECT_EQ(waveLoader, nullptr);
    EXPECT_EQ(soundEntryPoints(), nullptr);

    // The files exist and are fine; without a device nothing can hold them,
    // and start-up has said so once.
    PlayServices& game = playServices();
    EXPECT_EQ(captured([] { startUpMusic(playServices()); }), "");
    EXPECT_EQ(introMusic, 0u);
    for (unsigned music : levelMusic) EXPECT_EQ(music, 0u);
    playLooped(introMusic);
    EXPECT_EQ(captured([] { enterMenuSounds(playServices()); }), "");
    for (const MenuSoundRow& sound : menuSoundTable) EXPECT_EQ(*sound.source, 0u);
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
    EXPECT_EQ(captured([] { initAudio(); }), silenceLines("OpenAL finds no sound device"));
    EXPECT_EQ(waveLoader, nullptr);
    EXPECT_EQ(soundEntryPoints(), nullptr);
    unsigned source = 1;
    EXPECT_EQ(captured([] { loadSound("intro.wav"); }), "");
    source = loadSound("intro.wav");
    EXPECT_EQ(source, 0u);
}

}  // namespace

int main(int argc, char** argv) {
    // Read once, when OpenAL Soft first starts: a driver list with no driver
    // that exists, as on a machine without a sound card.
    setenv("ALSOFT_DRIVERS", "qv_no_such_driver", 1);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
