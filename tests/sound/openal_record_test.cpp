// Listening to the game's sound: OpenAL Soft's wave-file driver records the
// mix, and the intro music must be audible in it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "sound/sound.h"
#include "wav_fixture.h"

namespace {

std::string folder;

// The recorded mix: float32 samples of the file's data chunk, as far as the
// driver has written them (its sizes stay 0xFFFFFFFF while the device is open).
std::vector<float> recordedSamples(const std::string& path) {
    std::vector<float> samples;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return samples;
    std::vector<unsigned char> bytes;
    unsigned char block[4096];
    for (std::size_t got; (got = std::fread(block, 1, sizeof(block), file)) > 0;)
        bytes.insert(bytes.end(), block, block + got);
    std::fclose(file);
    std::size_t at = 12;
    while (at + 8 <= bytes.size() && std::memcmp(&bytes[at], "data", 4) != 0) {
        const std::uint32_t size = bytes[at + 4] | (bytes[at + 5] << 8) | (bytes[at + 6] << 16) |
                                   (static_cast<std::uint32_t>(bytes[at + 7]) << 24);
        at += 8 + static_cast<std::size_t>(size);
    }
    for (std::size_t sample = at + 8; sample + 4 <= bytes.size(); sample += 4) {
        float value = 0.0f;
        std::memcpy(&value, &bytes[sample], 4);
        samples.push_back(value);
    }
    return samples;
}

TEST(RecordedSound, IntroMusicIsAudible) {
    ASSERT_EQ(chdir(folder.c_str()), 0);
    initAudio();
    ASSERT_NE(soundEntryPoints(), nullptr) << "the wave-file driver did not open";
    ::testing::internal::CaptureStdout();
    const unsigned introMusic = loadSound("intro.wav");
    ::testing::internal::GetCapturedStdout();
    ASSERT_NE(introMusic, 0u);
    playLooped(introMusic);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));

    const std::vector<float> samples = recordedSamples(folder + "/mix.wav");
    ASSERT_GT(samples.size(), 4410u) << "less than 50 ms recorded";
    double energy = 0.0;
    float loudest = 0.0f;
    for (float sample : samples) {
        energy += static_cast<double>(sample) * sample;
        loudest = std::max(loudest, std::fabs(sample));
    }
    const double rms = std::sqrt(energy / static_cast<double>(samples.size()));
    EXPECT_GT(loudest, 0.05f);
    EXPECT_GT(rms, 0.01);
}

}  // namespace

int main(int argc, char** argv) {
    // Before OpenAL Soft starts: its configuration names the wave driver and
    // the file it records to.
    folder = wavfixture::makeGameSoundFolder("qv_rec_");
    const std::string config = folder + "/alsoft.conf";
    std::FILE* file = std::fopen(config.c_str(), "w");
    if (file != nullptr) {
        std::fprintf(file, "[general]\ndrivers=wave\n[wave]\nfile=%s/mix.wav\n", folder.c_str());
        std::fclose(file);
    }
    setenv("ALSOFT_CONF", config.c_str(), 1);
    unsetenv("ALSOFT_DRIVERS");  // the test runner's "null" would win over the file
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    std::system(("rm -rf " + folder).c_str());
    return result;
}
