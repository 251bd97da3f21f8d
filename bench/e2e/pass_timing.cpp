// The pass-timing build of the game (quorvane_profile): the real game, with
// every clear, every draw and the swap of the play services timed. The GL
// queue is drained (glFinish) before and after each of them, so the time in
// between is that call's own work on the rasteriser, and the rest of the
// frame is left as "other". Once a second the console gets one line
//   pass-times: frame=<ms> <call>.<target>=<ms> ... other=<ms>
// with milliseconds per frame over that second. <call> is clear, swap or
// draw-<pass>; <target> is where the call drew: window, shadow-map,
// glow-face, light-shaft or fbo<N>.
//
// Draining the queue stops the rasteriser from overlapping one call with the
// next, so the frame rate of this build is below the real game's: compare
// passes with each other, frame rates only with the plain build.
#include <GL/glew.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <string>

#include "core/start_up.h"
#include "forwarding_services.h"
#include "render/renderer.h"

namespace {

using Clock = std::chrono::steady_clock;

double millisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

const char* passName(int pass) {
    switch (pass) {
    case PassShadow: return "shadow";
    case PassLit: return "lit";
    case PassRay: return "ray";
    case PassRayOverlay: return "overlay";
    case PassPicture: return "picture";
    default: return "unknown";
    }
}

class TimingServices final : public ForwardingPlayServices {
public:
    explicit TimingServices(PlayServices& game) : ForwardingPlayServices(game) {}

    void swapBuffers() override {
        timed("swap", [&] { next_.swapBuffers(); });
        ++frames_;
        report();
    }
    void bindFramebuffer(unsigned framebuffer) override {
        target_ = targetName(framebuffer);
        next_.bindFramebuffer(framebuffer);
    }
    void clear(bool color, bool depth) override {
        timed("clear." + target_, [&] { next_.clear(color, depth); });
    }
    void drawAllActors(int pass) override {
        timed(std::string("draw-") + passName(pass) + "." + target_, [&] { next_.drawAllActors(pass); });
    }
    void drawAllActorsFromGlowLight() override {
        timed("draw-glow-shadow." + target_, [&] { next_.drawAllActorsFromGlowLight(); });
    }
    void drawMesh(const Sphere& model, int pass) override {
        timed(std::string("draw-") + passName(pass) + "." + target_, [&] { next_.drawMesh(model, pass); });
    }

private:
    static std::string targetName(unsigned framebuffer) {
        if (framebuffer == 0) return "window";
        if (framebuffer == shadowFbo) return "shadow-map";
        if (framebuffer == rayFbo) return "light-shaft";
        for (unsigned face : glowShadowFbo)
            if (framebuffer == face) return "glow-face";
        return "fbo" + std::to_string(framebuffer);
    }

    template <typename Call>
    void timed(const std::string& name, Call call) {
        glFinish();
        const Clock::time_point start = Clock::now();
        call();
        glFinish();
        const double spent = millisecondsSince(start);
        times_[name] += spent;
        timedTotal_ += spent;
    }

    void report() {
        const double second = millisecondsSince(secondStart_);
        if (second < 1000.0 || frames_ == 0) return;
        std::printf("pass-times: frame=%.2f", second / frames_);
        for (const auto& [name, milliseconds] : times_) std::printf(" %s=%.2f", name.c_str(), milliseconds / frames_);
        std::printf(" other=%.2f\n", (second - timedTotal_) / frames_);
        std::fflush(stdout);
        times_.clear();
        timedTotal_ = 0.0;
        frames_ = 0;
        secondStart_ = Clock::now();
    }

    std::string target_ = "window";
    std::map<std::string, double> times_;  // milliseconds this second, by call and target
    double timedTotal_ = 0.0;
    int frames_ = 0;
    Clock::time_point secondStart_ = Clock::now();
};

}  // namespace

int main() {
    static TimingServices timing(playServices());
    setPlayServicesForTesting(&timing);
    startUp();
    runGame(gameStateFrames);
    return 0;
}
