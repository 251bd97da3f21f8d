// How long the WAV reader takes: a music loop of the game's size (3.2 s mono
// 16-bit, 141 KB), and a file whose data sits behind a thousand small chunks.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "sound/waves.h"
#include "wav_fixture.h"

using namespace wavfixture;

namespace {

struct Files {
    std::string folder = makeTempFolder("qv_wavbench_");
    std::string music = folder + "/music.wav";
    std::string chunky = folder + "/chunky.wav";
    std::size_t musicBytes = 0;  // the whole music file, header included
    Files() {
        const Bytes musicFile = pcm16Wave(tone(440.0, 3.2));
        musicBytes = musicFile.size();
        writeFile(music, musicFile);
        std::vector<Chunk> chunks;
        for (int index = 0; index < 1000; ++index) chunks.push_back(chunk("junk", pattern(index % 5 + 1)));
        chunks.push_back(chunk("fmt ", pcm16Format()));
        chunks.push_back(chunk("data", pattern(2000)));
        writeFile(chunky, riff(chunks));
    }
    ~Files() { std::system(("rm -rf " + folder).c_str()); }
};

const Files& files() {
    static Files made;
    return made;
}

void loadAndDelete(benchmark::State& state, const std::string& path) {
    CWaves waves;
    for (auto _ : state) {
        int id = -1;
        if (waves.loadWave(path.c_str(), &id) != WaveOk) {
            state.SkipWithError("load failed");
            break;
        }
        benchmark::DoNotOptimize(waves.getWave(id)->data.get());
        waves.deleteWave(id);
    }
}

void BM_LoadMusicLoop(benchmark::State& state) {
    loadAndDelete(state, files().music);
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(files().musicBytes));
}
BENCHMARK(BM_LoadMusicLoop);

void BM_LoadBehindThousandChunks(benchmark::State& state) { loadAndDelete(state, files().chunky); }
BENCHMARK(BM_LoadBehindThousandChunks);

}  // namespace

BENCHMARK_MAIN();
