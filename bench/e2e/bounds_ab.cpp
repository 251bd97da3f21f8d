// The draw-bounds A/B build of the game (quorvane_bounds_ab): the real game,
// with the renderer's draw bounds (culling of draws that land off their
// target, partial clears of the shadow targets, the light-shaft overlay's
// scissor) switched on for one second and off for the next, in turn. After
// each pair of seconds the console gets one line
//   bounds-ab: on=<fps> off=<fps>
// so both settings are measured in the same process, the same scene and
// the same minute: a slow machine or a long session weighs on both alike.
// The pictures are the same either way; only the work differs.
#include <chrono>
#include <cstdio>

#include "core/start_up.h"
#include "forwarding_services.h"
#include "render/render_internal.h"

namespace {

using Clock = std::chrono::steady_clock;

class BoundsAbServices final : public ForwardingPlayServices {
public:
    explicit BoundsAbServices(PlayServices& game) : ForwardingPlayServices(game) {}

    void swapBuffers() override {
        next_.swapBuffers();
        ++frames_;
        const double seconds = std::chrono::duration<double>(Clock::now() - start_).count();
        if (seconds < 1.0) return;
        const bool on = drawBoundsEnabled();
        (on ? onFps_ : offFps_) = frames_ / seconds;
        if (!on) {
            std::printf("bounds-ab: on=%.2f off=%.2f\n", onFps_, offFps_);
            std::fflush(stdout);
        }
        setDrawBoundsEnabled(!on);
        frames_ = 0;
        start_ = Clock::now();
    }

private:
    int frames_ = 0;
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
