// Sound on a real OpenAL Soft device that plays into nothing (the null
// driver, chosen in main): loading, the console lines, and the game's sound
// steps (core/game_sounds.cpp) through the game's own play services, as the
// menu and the levels use them.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>
#include <vector>

#include "core/game_sounds.h"
#include "core/globals.h"
#include "core/play_services.h"
#include "platform/openal/openal.h"
#include "sound/sound.h"
#include "sound/waves.h"
#include "unopenable_files.h"
#include "wav_fixture.h"

using namespace wavfixture;

namespace {

std::string folder;

// The level table's music files, for the test's sound folder.
std::vector<std::string> levelMusicFiles() {
    std::vector<std::string> files;
    for (const LevelRow& level : levelTable) files.push_back(level.musicFile);
    return files;
}

class OpenalNull : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        folder = makeGameSoundFolder("qv_al_", levelMusicFiles());
        ASSERT_EQ(chdir(folder.c_str()), 0);
        ::testing::internal::CaptureStdout();
        initAudio();
        std::fflush(stdout);
        initOutput = ::testing::internal::GetCapturedStdout();
    }
    static void TearDownTestSuite() { std::system(("rm -rf " + folder).c_str()); }

    const AudioEntryPoints& al() { return *soundEntryPoints(); }

    // loadSound with its console output.
    unsigned load(const std::string& name, std::string* output) {
        ::testing::internal::CaptureStdout();
        const unsigned source = loadSound(name.c_str());
        std::fflush(stdout);
        *output = ::testing::internal::GetCapturedStdout();
        return source;
    }
    int bufferSize(unsigned source) {
        ALint buffer = 0, size = -1;
        al().alGetSourcei(source, AL_BUFFER, &buffer);
        al().alGetBufferi(static_cast<ALuint>(buffer), AL_SIZE, &size);
        return size;
    }
    int state(unsigned source) {
        ALint value = 0;
        al().alGetSourcei(source, AL_SOURCE_STATE, &value);
        return value;
    }
    bool looping(unsigned source) {
        ALint value = 0;
        al().alGetSourcei(source, AL_LOOPING, &value);
        return value == AL_TRUE;
    }
    float gain(unsigned source) {
        ALfloat value = -1.0f;
        al().alGetSourcef(source, AL_GAIN, &value);
        return value;
    }

    static std::string initOutput;
};
std::string OpenalNull::initOutput;

std::string sourceLine(unsigned source) { return "SOURCE IN GETSOURCE !!" + std::to_string(source) + "\n"; }

TEST_F(OpenalNull, StartsQuietlyWithAContext) {
    EXPECT_EQ(initOutput, "");
    ASSERT_NE(waveLoader, nullptr);
    ASSERT_NE(soundEntryPoints(), nullptr);
    EXPECT_NE(al().alcGetCurrentContext(), nullptr);
    EXPECT_EQ(openalModule, nullptr);  // the device list let go; the device stays
}

TEST_F(OpenalNull, LoadedBufferHoldsTheWholeData) {
    std::string output;
    const unsigned source = load("lvl2.wav", &output);
    ASSERT_NE(source, 0u);
    EXPECT_EQ(output, sourceLine(source));
    EXPECT_EQ(bufferSize(source), static_cast<int>(tone(1.0, 0.25).size() * 2));
    ALint buffer = 0, frequency = 0;
    al().alGetSourcei(source, AL_BUFFER, &buffer);
    al().alGetBufferi(static_cast<ALuint>(buffer), AL_FREQUENCY, &frequency);
    EXPECT_EQ(frequency, 22050);
    EXPECT_EQ(waveLoader->heldCount(), 0);
}

TEST_F(OpenalNull, FailedLoadsPrintOneLineAndGiveASilentSource) {
    // "Failed to load " has no line end: the source line ends the line.
    std::string output;
    const unsigned missing = load("nope.wav", &output);
    ASSERT_NE(missing, 0u);
    EXPECT_EQ(output, "Failed to load Media\\nope.wav" + sourceLine(missing));
    EXPECT_EQ(bufferSize(missing), 0);

    // 24-bit stereo has no OpenAL format.
    writeFile(folder + "/Media/wide.wav",
              riff({chunk("fmt ", formatBody(1, 2, 22050, 24)), chunk("data", pattern(600))}));
    const unsigned wide = load("wide.wav", &output);
    EXPECT_EQ(output, "Failed to load Media\\wide.wav" + sourceLine(wide));
    EXPECT_EQ(bufferSize(wide), 0);

    // A data size that runs past the end of the file.
    writeFile(folder + "/Media/short.wav",
              riff({chunk("fmt ", pcm16Format()), chunkWithSize("data", pattern(10), 0xFFFFFFFFu)}));
    const unsigned cut = load("short.wav", &output);
    EXPECT_EQ(output, "Failed to load Media\\short.wav" + sourceLine(cut));
    EXPECT_EQ(waveLoader->heldCount(), 0);

    // A folder of a sound's name: there, but not a file; the line says so.
    ASSERT_EQ(mkdir((folder + "/Media/folder.wav").c_str(), 0755), 0);
    const unsigned notAFile = load("folder.wav", &output);
    EXPECT_EQ(output, "Failed to load Media\\folder.wav (not a regular file) " + sourceLine(notAFile));
    EXPECT_EQ(bufferSize(notAFile), 0);

    // Waves that read well but that OpenAL refuses to take into a buffer: no
    // sample rate, and 16-bit data of an odd number of bytes.
    writeFile(folder + "/Media/still.wav", riff({chunk("fmt ", pcm16Format(1, 0)), chunk("data", pattern(600))}));
    const unsigned still = load("still.wav", &output);
    EXPECT_EQ(output, "Failed to load Media\\still.wav" + sourceLine(still));
    EXPECT_EQ(bufferSize(still), 0);
    writeFile(folder + "/Media/odd.wav", riff({chunk("fmt ", pcm16Format()), chunk("data", pattern(601))}));
    const unsigned odd = load("odd.wav", &output);
    EXPECT_EQ(output, "Failed to load Media\\odd.wav" + sourceLine(odd));
    EXPECT_EQ(bufferSize(odd), 0);
    EXPECT_EQ(waveLoader->heldCount(), 0);
    EXPECT_EQ(al().alGetError(), AL_NO_ERROR);  // the refusals were read, not left behind
}

// A sound that is there but cannot be opened names the cause in its line;
// one that is not there keeps the plain line.
TEST_F(OpenalNull, AFileThatCannotBeOpenedIsNamedWithItsCause) {
    const std::string path = folder + "/Media/sub/tone.wav";
    const std::vector<unsigned char> wave = pcm16Wave(tone(300.0, 0.1));
    for (const UnopenableCase& c : unopenableCases()) {
        SCOPED_TRACE(c.name);
        restoreFolderOf(path);
        makeUnopenable(c, path, std::string(wave.begin(), wave.end()));
        ::testing::internal::CaptureStdout();
        unsigned source = 0;
        {
            UnopenableScope scope(c);
            source = loadSound("sub/tone.wav");
        }
        std::fflush(stdout);
        const std::string output = ::testing::internal::GetCapturedStdout();
        const std::string cause = c.kind == Unopenable::Missing ? "" : std::string(" (") + c.cause + ") ";
        EXPECT_EQ(output, "Failed to load Media\\sub/tone.wav" + cause + sourceLine(source));
        EXPECT_EQ(bufferSize(source), 0);
    }
    EXPECT_EQ(waveLoader->heldCount(), 0);
}

TEST_F(OpenalNull, SoundPathIsBoundedBy260Characters) {
    // "Media\" + name: 259 characters load, 260 do not fit the buffer.
    const std::string fits = std::string(249, 'a') + ".wav";
    const std::string tooLong = std::string(250, 'a') + ".wav";
    writeFile(folder + "/Media/" + fits, pcm16Wave(tone(300.0, 0.1)));
    writeFile(folder + "/Media/" + tooLong, pcm16Wave(tone(300.0, 0.1)));
    std::string output;
    const unsigned loaded = load(fits, &output);
    EXPECT_EQ(output, sourceLine(loaded));
    EXPECT_GT(bufferSize(loaded), 0);
    const unsigned refused = load(tooLong, &output);
    EXPECT_EQ(output, "Failed to load Media\\" + tooLong + sourceLine(refused));
    EXPECT_EQ(bufferSize(refused), 0);
    const unsigned huge = load(std::string(5000, 'b'), &output);
    EXPECT_EQ(output.size(), std::string("Failed to load Media\\").size() + 5000 + sourceLine(huge).size());
}

// The sounds through a whole run: start-up, menu entry, cross-fade, a level,
// back to the menu.
TEST_F(OpenalNull, GameSoundStepsInOrder) {
    PlayServices& game = playServices();
    ::testing::internal::CaptureStdout();
    startUpMusic(game);
    std::fflush(stdout);
    const std::string startOutput = ::testing::internal::GetCapturedStdout();
    std::vector<unsigned> musics = {introMusic, menuMusic};
    musics.insert(musics.end(), std::begin(levelMusic), std::end(levelMusic));
    std::string expectedOutput;
    for (unsigned music : musics) {
        ASSERT_NE(music, 0u);
        expectedOutput += sourceLine(music);
        EXPECT_EQ(state(music), AL_INITIAL);
    }
    EXPECT_EQ(startOutput, expectedOutput);
    EXPECT_FLOAT_EQ(gain(introMusic), 1.0f);
    EXPECT_FLOAT_EQ(gain(menuMusic), 1.0f);
    for (unsigned music : levelMusic) EXPECT_FLOAT_EQ(gain(music), 0.3f);

    playLooped(introMusic);
    EXPECT_EQ(state(introMusic), AL_PLAYING);
    EXPECT_TRUE(looping(introMusic));

    ::testing::internal::CaptureStdout();
    enterMenuSounds(game);
    std::fflush(stdout);
    ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(state(menuMusic), AL_PLAYING);
    EXPECT_TRUE(looping(menuMusic));
    EXPECT_FLOAT_EQ(gain(menuMusic), 0.0f);
    const float spots[4][2] = {{15, 15}, {15, -15}, {-15, 15}, {-15, -15}};
    for (int index = 0; index < 4; ++index) {
        for (unsigned source : {machineSounds[index], transformerSounds[index]}) {
            ASSERT_NE(source, 0u);
            EXPECT_EQ(state(source), AL_PLAYING);
            EXPECT_TRUE(looping(source));
            EXPECT_FLOAT_EQ(gain(source), 0.2f);
            EXPECT_GT(bufferSize(source), 0);
        }
        ALfloat position[3] = {};
        al().alGetSourcefv(machineSounds[index], AL_POSITION, position);
        EXPECT_EQ(position[0], spots[index][0]);
        EXPECT_EQ(position[1], 0.0f);
        EXPECT_EQ(position[2], spots[index][1]);
        al().alGetSourcefv(transformerSounds[index], AL_POSITION, position);
        EXPECT_EQ(position[0], spots[index][0]);
        EXPECT_EQ(position[1], 20.0f);
        EXPECT_EQ(position[2], spots[index][1]);
    }
    EXPECT_NE(machineSounds[0], machineSounds[1]);

    // The cross-fade: 100 frames down to a hair below zero, then the intro
    // pauses; no frame hands OpenAL a negative gain.
    introVolume = 1.0;
    al().alGetError();
    for (int frame = 1; frame <= 100; ++frame) {
        menuCrossFade(game);
        ASSERT_EQ(al().alGetError(), AL_NO_ERROR) << "frame " << frame;
        EXPECT_NEAR(gain(menuMusic), 1.0 - introVolume, 1e-6);
    }
    EXPECT_LT(introVolume, 0.0);
    EXPECT_NEAR(gain(introMusic), 0.01f, 1e-6);
    EXPECT_NEAR(gain(menuMusic), 1.0f, 1e-6);
    EXPECT_EQ(state(introMusic), AL_PLAYING);
    menuCrossFade(game);
    EXPECT_EQ(al().alGetError(), AL_NO_ERROR);
    EXPECT_EQ(gain(introMusic), 0.0f);
    EXPECT_EQ(state(introMusic), AL_PAUSED);

    // Level start.
    playLooped(introMusic);
    pauseMenuSounds(game);
    for (unsigned source :
         {machineSounds[0], machineSounds[1], machineSounds[2], machineSounds[3], transformerSounds[0],
          transformerSounds[1], transformerSounds[2], transformerSounds[3], menuMusic, introMusic}) {
        EXPECT_EQ(state(source), AL_PAUSED) << source;
    }
    const unsigned level2Music = levelMusic[levelIndex(*findLevel(2))];
    startLevelMusic(game, 2);
    EXPECT_EQ(state(level2Music), AL_PLAYING);
    EXPECT_TRUE(looping(level2Music));
    startLevelMusic(game, levelCount + 1);  // no such level: nothing starts
    for (unsigned music : levelMusic) {
        if (music == level2Music) continue;
        EXPECT_EQ(state(music), AL_INITIAL) << music;
    }

    // Back to the menu.
    pauseLevelMusic(game);
    EXPECT_EQ(state(level2Music), AL_PAUSED);
    resumeMenuSounds(game);
    for (unsigned source :
         {machineSounds[0], machineSounds[1], machineSounds[2], machineSounds[3], transformerSounds[0],
          transformerSounds[1], transformerSounds[2], transformerSounds[3], menuMusic}) {
        EXPECT_EQ(state(source), AL_PLAYING) << source;
        EXPECT_TRUE(looping(source)) << source;
    }
    EXPECT_EQ(state(introMusic), AL_PAUSED);
    EXPECT_EQ(al().alGetError(), AL_NO_ERROR);
}

TEST_F(OpenalNull, WrappersIgnoreSourceZeroAndNegativeGains) {
    std::string output;
    const unsigned source = load("menu.wav", &output);
    setSourceGain(source, -0.5f);
    EXPECT_EQ(gain(source), 0.0f);
    al().alGetError();
    pauseSource(0);
    playSource(0);
    setSourceLooping(0, true);
    setSourceGain(0, 1.0f);
    setSourcePosition(0, 1.0f, 2.0f, 3.0f);
    EXPECT_EQ(al().alGetError(), AL_NO_ERROR);
}

}  // namespace

int main(int argc, char** argv) {
    // Read once, when OpenAL Soft first starts: the null driver, which plays
    // into nothing, whatever sound hardware the machine has.
    setenv("ALSOFT_DRIVERS", "null", 1);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
