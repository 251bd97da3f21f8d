// The sounds the data generator writes into the run-time tree: the formats
// the game and OpenAL need, full-scale effects, and loops without a click.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/globals/level_table.h"
#include "sound/waves.h"

namespace {

struct SoundCase {
    std::string path;
    bool effect;  // placed in 3D: mono and at full scale
};

// The intro and menu music, each level's music from the level table, and
// the menu hall's two machine sounds.
std::vector<SoundCase> gameSounds() {
    std::vector<SoundCase> sounds = {{"Media\\intro.wav", false}, {"Media\\menu.wav", false}};
    for (const LevelRow& level : levelTable) sounds.push_back({std::string("Media\\") + level.musicFile, false});
    sounds.push_back({"Media\\machine_1.wav", true});
    sounds.push_back({"Media\\transformer-1.wav", true});
    return sounds;
}

std::vector<int> samplesOf(const WaveRecord& wave) {
    std::vector<int> samples(wave.dataSize / 2);
    for (std::size_t index = 0; index < samples.size(); ++index) {
        samples[index] = static_cast<std::int16_t>(wave.data[2 * index] | (wave.data[2 * index + 1] << 8));
    }
    return samples;
}

TEST(GeneratedSounds, PlayableLoopsOfTheRightKind) {
    CWaves waves;
    for (const SoundCase& each : gameSounds()) {
        SCOPED_TRACE(each.path);
        int id = -1;
        ASSERT_EQ(waves.loadWave(each.path.c_str(), &id), WaveOk);
        const WaveRecord& wave = *waves.getWave(id);
        EXPECT_EQ(wave.type, WaveTypePcm);
        EXPECT_EQ(wave.format.bitsPerSample, 16);
        EXPECT_EQ(wave.format.samplesPerSecond, 22050u);
        const std::vector<int> samples = samplesOf(wave);
        const int channels = wave.format.channels;
        ASSERT_GE(channels, 1);
        const double seconds = static_cast<double>(samples.size()) / channels / 22050.0;
        EXPECT_GE(seconds, 1.0);
        EXPECT_LE(seconds, 6.0);

        int peak = 0, largestStep = 0;
        for (std::size_t index = 0; index < samples.size(); ++index) {
            peak = std::max(peak, std::abs(samples[index]));
            if (index + channels < samples.size()) {
                largestStep = std::max(largestStep, std::abs(samples[index + channels] - samples[index]));
            }
        }
        // Looping: the jump from the last frame back to the first is no bigger
        // than the steps inside the sound.
        for (int channel = 0; channel < channels; ++channel) {
            const int wrap = std::abs(samples[static_cast<std::size_t>(channel)] -
                                      samples[samples.size() - static_cast<std::size_t>(channels - channel)]);
            EXPECT_LE(wrap, largestStep);
        }
        if (each.effect) {
            EXPECT_EQ(channels, 1);
            EXPECT_GE(peak, 32000);
        } else {
            EXPECT_GT(peak, 8000);
        }
        waves.deleteWave(id);
    }
}

// Two different tunes agree on hardly any sample.
bool differentTunes(const std::vector<int>& a, const std::vector<int>& b) {
    std::size_t same = 0;
    for (std::size_t index = 0; index < std::min(a.size(), b.size()); ++index) same += a[index] == b[index] ? 1 : 0;
    return same < std::min(a.size(), b.size()) / 10;
}

TEST(GeneratedSounds, IntroAndMenuDiffer) {
    CWaves waves;
    int intro = -1, menu = -1;
    ASSERT_EQ(waves.loadWave("Media\\intro.wav", &intro), WaveOk);
    ASSERT_EQ(waves.loadWave("Media\\menu.wav", &menu), WaveOk);
    EXPECT_TRUE(differentTunes(samplesOf(*waves.getWave(intro)), samplesOf(*waves.getWave(menu))));
}

// Every level plays a tune of its own, neither the intro's, the menu's nor
// another level's.
TEST(GeneratedSounds, EachLevelHasATuneOfItsOwn) {
    std::vector<std::string> paths = {"Media\\intro.wav", "Media\\menu.wav"};
    for (const LevelRow& level : levelTable) paths.push_back(std::string("Media\\") + level.musicFile);
    CWaves waves;
    std::vector<std::vector<int>> tunes;
    for (const std::string& path : paths) {
        int id = -1;
        ASSERT_EQ(waves.loadWave(path.c_str(), &id), WaveOk) << path;
        tunes.push_back(samplesOf(*waves.getWave(id)));
        waves.deleteWave(id);
    }
    for (std::size_t level = 2; level < tunes.size(); ++level)
        for (std::size_t other = 0; other < level; ++other)
            EXPECT_TRUE(differentTunes(tunes[level], tunes[other])) << paths[level] << " and " << paths[other];
}

}  // namespace
