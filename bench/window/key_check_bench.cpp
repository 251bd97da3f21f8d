// What checking held keys against the X server costs a frame: the window
// layer asks the server's keymap once per frame while some key is held over
// frames (a key let go while another program held the keyboard counts as
// released). One query through the real back end on a real window, and the
// layer's latch of all keys with and without a held key (the server's
// answer given, no X).
// Needs a display:  xvfb-run -a ./key_check_bench
#include <benchmark/benchmark.h>

#include <cstdio>

#include "platform/window/window.h"
#include "platform/window/window_internal.h"

namespace {

using glfw2::detail::KeyLatch;

bool openWindow() {
    static bool open = false;
    if (open) return true;
    if (!glfw2::glfwInit()) return false;
    open = glfw2::glfwOpenWindow(1024, 768, 0, 0, 0, 0, 24, 8, GLFW_WINDOW) != 0;
    return open;
}

void BM_ServerKeymapQuery(benchmark::State& state) {
    if (!openWindow()) {
        state.SkipWithError("no window (is there a display?)");
        return;
    }
    KeyLatch::KeySet down;
    for (auto _ : state) {
        if (!glfw2::detail::glfw3Backend().systemKeysDown(down)) state.SkipWithError("the server did not answer");
        benchmark::DoNotOptimize(down);
    }
}

// One frame's latch: `held` keys read as down by the library, all still down
// on the server (the query itself is measured above).
void BM_LatchAllKeys(benchmark::State& state) {
    const bool held = state.range(0) != 0;
    KeyLatch latch;
    int queries = 0;
    for (auto _ : state) {
        latch.latch([&](int key) { return held && key == 'W'; },
                    [&](KeyLatch::KeySet& down) {
                        ++queries;
                        down.set();
                        return true;
                    });
        benchmark::DoNotOptimize(latch.down('W'));
    }
    state.counters["queries_per_frame"] =
        benchmark::Counter(static_cast<double>(queries) / static_cast<double>(state.iterations()));
}

BENCHMARK(BM_ServerKeymapQuery)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LatchAllKeys)->Arg(0)->Arg(1)->ArgName("held")->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    glfw2::glfwTerminate();
    return 0;
}
