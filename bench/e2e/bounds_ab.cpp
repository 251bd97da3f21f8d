// The draw-bounds A/B build of the game (quorvane_bounds_ab): the real game,
// with the renderer's draw bounds (render_internal.h, DrawBound) switched
// second by second. Each pair of seconds measures one bound: one second with
// every bound on, the other with that bound alone off (on first in one
// round, off first in the next); then the next bound (and, last in the
// round, all of them at once). BOUNDS_AB_ONLY=<bound> measures that one
// bound alone, pair after pair. After each pair the
// console gets one line
//   bounds-ab: <bound>-on=<fps> <bound>-off=<fps>
// so both sides of every bound are measured in the same process, the same
// scene and the same few seconds: a slow machine, or other work on it,
// weighs on both alike. The pictures are the same either way; only the work
// differs.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/start_up.h"
#include "forwarding_services.h"
#include "render/render_internal.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Measured {
    const char* name;
    unsigned bounds;  // DrawBound values switched off in the second half of the pair
};
const Measured measured[] = {
    {"skip-off-target", BoundSkipOffTarget},   {"partial-clears", BoundPartialClears},
    {"overlay-scissor", BoundOverlayScissor},  {"light-shaft-core", BoundLightShaftCore},
    {"shadow-seen-part", BoundShadowSeenPart}, {"all", AllDrawBounds},
};
constexpr int measuredCount = int(sizeof(measured) / sizeof(measured[0]));

class BoundsAbServices final : public ForwardingPlayServices {
public:
    explicit BoundsAbServices(PlayServices& game) : ForwardingPlayServices(game) {
        // BOUNDS_AB_ONLY=<bound>: pairs of that bound alone.
        const char* only = std::getenv("BOUNDS_AB_ONLY");
        for (int i = 0; only != nullptr && i < measuredCount; ++i)
            if (std::strcmp(only, measured[i].name) == 0) only_ = i;
        current_ = only_ < 0 ? 0 : only_;
        switchFor(false);
    }

    void swapBuffers() override {
        next_.swapBuffers();
        ++frames_;
        const double seconds = std::chrono::duration<double>(Clock::now() - start_).count();
        if (seconds < 1.0) return;
        // Every other round the bound is off in the first second of its
        // pair: a drift within the pair then weighs on both sides alike.
        const bool off = second_ != offFirst_;
        (off ? offFps_ : onFps_) = frames_ / seconds;
        if (second_) {
            const char* name = measured[current_].name;
            std::printf("bounds-ab: %s-on=%.2f %s-off=%.2f\n", name, onFps_, name, offFps_);
            std::fflush(stdout);
            if (only_ >= 0 || current_ == measuredCount - 1) offFirst_ = !offFirst_;
            if (only_ < 0) current_ = (current_ + 1) % measuredCount;
        }
        second_ = !second_;
        switchFor(second_ != offFirst_);
        frames_ = 0;
        start_ = Clock::now();
    }

private:
    void switchFor(bool off) {
        setDrawBoundsEnabled(true);
        if (off) setDrawBoundEnabled(DrawBound(measured[current_].bounds), false);
    }

    int frames_ = 0;
    int current_ = 0;
    int only_ = -1;
    bool second_ = false;    // the second second of the pair
    bool offFirst_ = false;  // the bound is off in the first second
    Clock::time_point start_ = Clock::now();
    double onFps_ = 0.0, offFps_ = 0.0;
};

}  // namespace

int main() {
    static BoundsAbServices alternating(playServices());
    setPlayServicesForTesting(&alternating);
    startUp();
    runGame(gameStateFrames);
    return 0;
}
