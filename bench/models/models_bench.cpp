// Time to load level 1's eight models and their textures the way the level
// does at its start: model files into records, then colour and normal maps
// (the colour loader builds the tangent space). GL upload is off, so this is
// the CPU side: file reading, FBX parsing, draw arrays, tangent space.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "models/models.h"
#include "platform/fbx/fbx_reading.h"

namespace {

struct LevelModel {
    const char* model;
    const char* colour;
    const char* normal;
    int side;
};

// The button, the crate and the six scenery entries of level 1.
const LevelModel levelOne[] = {
    {"Common\\button.fbx", "Common\\button.raw", "Common\\glowN.raw", 128},
    {"Common\\kiste1.fbx", "Common\\holzkiste.raw", "Common\\holzkisteN.raw", 256},
    {"Common\\Map01\\metall_dark.fbx", "Common\\Map01\\metall_dark.raw", "Common\\Map01\\metall_darkN.raw", 512},
    {"Common\\Map01\\metall_white.fbx", "Common\\Map01\\metall_white.raw", "Common\\Map01\\metall_whiteN.raw", 512},
    {"Common\\Map01\\sauele.fbx", "Common\\Map01\\rohre.raw", "Common\\Map01\\rohreN.raw", 512},
    {"Common\\Map01\\lol.fbx", "Common\\Map01\\rohre.raw", "Common\\Map01\\rohre.raw", 512},
    {"Common\\Map01\\lol.fbx", "Common\\Map01\\rohre.raw", "Common\\Map01\\rohre.raw", 512},
    {"Common\\Map01\\bruecke.fbx", "Common\\Map01\\metall_white.raw", "Common\\Map01\\metall_whiteN.raw", 512},
};

// Sends the loaders' console lines to /dev/null while the timer runs, so the
// terminal's speed is not measured.
class QuietStdout {
public:
    QuietStdout() {
        std::fflush(stdout);
        saved = dup(STDOUT_FILENO);
        const int sink = open("/dev/null", O_WRONLY);
        dup2(sink, STDOUT_FILENO);
        close(sink);
    }
    ~QuietStdout() {
        std::fflush(stdout);
        dup2(saved, STDOUT_FILENO);
        close(saved);
    }

private:
    int saved = -1;
};

void loadLevelOne(benchmark::State& state) {
    setTextureUploadEnabled(false);
    std::size_t vertices = 0;
    QuietStdout quiet;
    for (auto _ : state) {
        std::vector<Sphere> records(std::size(levelOne));
        for (std::size_t i = 0; i < records.size(); ++i) {
            const LevelModel& entry = levelOne[i];
            loadModel(&records[i], entry.model);
            loadColorTexture(&records[i], entry.colour, entry.side, entry.side);
            loadNormalMap(&records[i], entry.normal, entry.side, entry.side);
        }
        vertices = 0;
        for (const Sphere& record : records) vertices += static_cast<std::size_t>(record.vertexCount);
        benchmark::DoNotOptimize(records.data());
    }
    state.counters["vertices"] = static_cast<double>(vertices);
}
BENCHMARK(loadLevelOne)->Unit(benchmark::kMillisecond);

// Every model file of the run-time tree loaded once, read through the
// reader process (argument 1, as the game does) or with Assimp in this
// process (argument 0): the cost of the guard around Assimp. The reader is
// started before the timer runs, as the game starts it at its first load.
void loadEveryModel(benchmark::State& state) {
    std::vector<std::string> models;
    for (const auto& entry : std::filesystem::recursive_directory_iterator("Common"))
        if (entry.path().extension() == ".fbx") models.push_back(entry.path().string());
    fbx::setIsolatedReading(state.range(0) != 0);
    QuietStdout quiet;
    Sphere warmUp;
    loadModel(&warmUp, models.front().c_str());
    for (auto _ : state) {
        for (const std::string& model : models) {
            Sphere record;
            loadModel(&record, model.c_str());
            benchmark::DoNotOptimize(record.vertexCount);
        }
    }
    fbx::setIsolatedReading(true);
    state.counters["files"] = static_cast<double>(models.size());
}
BENCHMARK(loadEveryModel)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    // The game's paths are relative to its run-time tree.
    if (!std::filesystem::exists("Common")) std::filesystem::current_path(QV_RUNTIME_TREE);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
