// Preparing a level's collision mesh as a level start does: cook the
// triangles, then make the engine's mesh from the cooked bytes (an in-memory
// stream, so that only the engine's work is timed; and the whole step
// through "cooked.bin"), and the from-memory route that is taken when
// "cooked.bin" cannot be used.
//
// Meshes: every generated level's collision mesh (read through the
// game's level flow from the run-time tree), a large plain grid, and meshes
// made to be costly: one triangle repeated, a fan of thin triangles about one
// centre, repeats moved by a hair (not exact repeats) and many triangles on
// one edge. Counters: triangles given and kept, and whether the engine
// refused the mesh.
//
//   build/bench/physics/mesh_prep_bench --benchmark_filter=Real   (etc.)
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <vector>

#include "core/globals.h"
#include "core/globals/level_flow.h"
#include "core/globals/level_table.h"
#include "engine_meshes.h"
#include "levels/default_map.h"
#include "models/models.h"
#include "physics/physics_world.h"
#include "platform/physics/nx.h"
#include "platform/physics/nx_testing.h"

namespace {

// Gentle hills of 2 * cells * cells triangles.
Soup grid(int cells) {
    Soup s;
    const float size = 0.5f, half = cells * size / 2;
    auto at = [](float x, float z) { return NxVec3(x, 0.3f * std::sin(x * 0.2f) * std::cos(z * 0.15f), z); };
    for (int i = 0; i < cells; ++i)
        for (int j = 0; j < cells; ++j) {
            const float x0 = -half + i * size, z0 = -half + j * size, x1 = x0 + size, z1 = z0 + size;
            s.add(at(x0, z0), at(x0, z1), at(x1, z0));
            s.add(at(x1, z0), at(x0, z1), at(x1, z1));
        }
    return s;
}

Soup copies(int count, float jitter) {
    Soup s;
    for (int i = 0; i < count; ++i) {
        const float d = jitter * float(i);
        s.add(NxVec3(0 + d, 0, 0), NxVec3(1, 0 + d, 0), NxVec3(0, 0, 1 + d));
    }
    return s;
}

// Triangles standing round one edge like the pages of a book.
Soup book(int pages) {
    Soup s;
    for (int i = 0; i < pages; ++i) {
        const float a = 3.1415926f * float(i) / float(pages);
        s.add(NxVec3(0, 0, 0), NxVec3(0, 0, 4), NxVec3(std::cos(a), std::sin(a), 2));
    }
    return s;
}

// A generated level's collision mesh, read once as the level start reads it
// (the loader's console lines are dropped).
const Soup& realLevel(int level) {
    static std::map<int, Soup> soups;
    auto found = soups.find(level);
    if (found != soups.end()) return found->second;
    Soup& s = soups[level];
    if (chdir(QV_RUNTIME_TREE) != 0) return s;
    std::fflush(stdout);
    const int console = dup(1);
    const int sink = open("/dev/null", O_WRONLY);
    dup2(sink, 1);
    setTextureUploadEnabled(false);
    currentLevel = level;
    createLevelMap();
    const std::size_t n = std::size_t(levelGeometry.vertexCount);
    s.points.assign(levelGeometry.vertices.begin(), levelGeometry.vertices.begin() + std::ptrdiff_t(n * 3));
    s.indices.assign(levelGeometry.indices.begin(), levelGeometry.indices.begin() + std::ptrdiff_t(n / 3 * 3));
    delete currentMap;
    currentMap = nullptr;
    resetLevelGeometry();
    std::fflush(stdout);
    dup2(console, 1);
    close(console);
    close(sink);
    return s;
}

// Cook, then make the mesh from the cooked bytes: one level start's engine work.
void prepare(benchmark::State& state, const Soup& soup) {
    if (soup.triangles() == 0) {
        state.SkipWithError("no mesh (build runtime_data)");
        return;
    }
    NxPhysicsSDK* sdk = NxCreatePhysicsSDK(NxSdkVersion);
    NxCookingInterface* cooking = NxGetCookingLib(NxSdkVersion);
    const NxTriangleMeshDesc desc = soup.desc();
    unsigned kept = 0;
    double visits = 0;
    bool refused = false;
    for (auto _ : state) {
        MemoryStream stream;
        cooking->cookTriangleMesh(desc, stream);
        const NxTriangleMesh* mesh = sdk->createTriangleMesh(stream);
        refused = mesh == nullptr;
        kept = mesh ? nx_testing::triangleCount(*mesh) : 0;
        visits = double(nx_testing::lastEdgeVisits(*sdk));
        state.PauseTiming();  // the SDK keeps its meshes: a fresh one per round
        sdk->release();
        sdk = NxCreatePhysicsSDK(NxSdkVersion);
        state.ResumeTiming();
    }
    sdk->release();
    state.counters["triangles"] = soup.triangles();
    state.counters["kept"] = kept;
    state.counters["refused"] = refused;
    // Edge visits per triangle kept (the preparation's cost); when refused,
    // the visits made before the preparation was cut short.
    if (kept)
        state.counters["visitsPerTriangle"] = visits / kept;
    else
        state.counters["visitsBeforeRefusal"] = visits;
}

// The from-memory route (no cooked stream).
void prepareFromMemory(benchmark::State& state, const Soup& soup) {
    NxPhysicsSDK* sdk = NxCreatePhysicsSDK(NxSdkVersion);
    const NxTriangleMeshDesc desc = soup.desc();
    bool refused = false;
    for (auto _ : state) {
        refused = sdk->createTriangleMeshFromDesc(desc) == nullptr;
        state.PauseTiming();
        sdk->release();
        sdk = NxCreatePhysicsSDK(NxSdkVersion);
        state.ResumeTiming();
    }
    sdk->release();
    state.counters["triangles"] = soup.triangles();
    state.counters["refused"] = refused;
}

// The level start's whole mesh step (createLevelMeshActor): cooked into
// "cooked.bin" in a scratch folder, read back, the static actor made.
void throughCookedFile(benchmark::State& state, const Soup& soup) {
    char folder[] = "/tmp/qv_mesh_prep_XXXXXX";
    char here[4096];
    if (!mkdtemp(folder) || !getcwd(here, sizeof here) || chdir(folder) != 0) {
        state.SkipWithError("no scratch folder");
        return;
    }
    levelGeometry = LevelGeometry();
    levelGeometry.vertices.assign(soup.points.begin(), soup.points.end());
    levelGeometry.indices.assign(soup.indices.begin(), soup.indices.end());
    levelGeometry.vertexCount = int(soup.points.size() / 3);
    std::fflush(stdout);
    const int console = dup(1);
    const int sink = open("/dev/null", O_WRONLY);
    dup2(sink, 1);  // one console line per refused round
    bool made = false;
    for (auto _ : state) {
        state.PauseTiming();
        physicsSdk = NxCreatePhysicsSDK(NxSdkVersion);
        NxSceneDesc sceneDesc;
        physicsScene = physicsSdk->createScene(sceneDesc);
        state.ResumeTiming();
        made = createLevelMeshActor() != nullptr;
        state.PauseTiming();
        physicsSdk->release();
        physicsSdk = nullptr;
        physicsScene = nullptr;
        state.ResumeTiming();
    }
    std::fflush(stdout);
    dup2(console, 1);
    close(console);
    close(sink);
    levelGeometry = LevelGeometry();
    std::remove("cooked.bin");
    if (chdir(here) != 0 || rmdir(folder) != 0) state.SkipWithError("scratch folder left behind");
    state.counters["triangles"] = soup.triangles();
    state.counters["refused"] = !made;
}

// The costly meshes that follow the levels, 1 to 4.
constexpr int costlyMeshCount = 4;
Soup costlyMesh(int which) {
    return which == 1   ? grid(408)
           : which == 2 ? copies(30000, 0.0f)
           : which == 3 ? copies(100000, 0.0f)
                        : Soup::fan(20000);
}

void BM_LevelMeshThroughCookedFile(benchmark::State& state) {
    const int which = int(state.range(0));
    throughCookedFile(state, which <= levelCount ? realLevel(which) : costlyMesh(which - levelCount));
}
// 1 to levelCount: the generated levels (1 to 3 in the game as shipped);
// then the 333k grid, 30,000 and 100,000 copies of one triangle, and the
// 20,000 fan.
BENCHMARK(BM_LevelMeshThroughCookedFile)
    ->DenseRange(1, levelCount + costlyMeshCount)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

void BM_RealLevelMesh(benchmark::State& state) { prepare(state, realLevel(int(state.range(0)))); }
BENCHMARK(BM_RealLevelMesh)->DenseRange(1, levelCount)->Unit(benchmark::kMillisecond);

// 408 x 408 cells, two triangles each: 332,928 triangles.
void BM_Grid(benchmark::State& state) { prepare(state, grid(int(state.range(0)))); }
BENCHMARK(BM_Grid)->Arg(100)->Arg(408)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_CopiesOfOneTriangle(benchmark::State& state) { prepare(state, copies(int(state.range(0)), 0.0f)); }
BENCHMARK(BM_CopiesOfOneTriangle)->Arg(30000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_CopiesMovedByAHair(benchmark::State& state) { prepare(state, copies(int(state.range(0)), 1e-6f)); }
BENCHMARK(BM_CopiesMovedByAHair)->Arg(30000)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_Fan(benchmark::State& state) { prepare(state, Soup::fan(int(state.range(0)))); }
BENCHMARK(BM_Fan)->Arg(1000)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_Book(benchmark::State& state) { prepare(state, book(int(state.range(0)))); }
BENCHMARK(BM_Book)->Arg(1000)->Arg(3000)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_FromMemory(benchmark::State& state) {
    const int which = int(state.range(0));
    prepareFromMemory(state, which == 0 ? grid(408) : which == 1 ? copies(30000, 0.0f) : Soup::fan(20000));
}
// 0: the 333k grid, 1: 30,000 copies, 2: the 20,000 fan.
BENCHMARK(BM_FromMemory)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
