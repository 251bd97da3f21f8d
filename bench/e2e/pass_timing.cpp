// The pass-timing build of the game (quorvane_profile): the real game, with
// the GL queue drained (glFinish) at the end of every pass and around the
// buffer swap, so that each pass's own work on the rasteriser is measured.
// A pass runs from binding its target (or from the first draw of another
// kind on the same target) to the next such point; its clear is part of it.
// Once a second the console gets one line
//   pass-times: frame=<ms> <target>:<pass>=<ms> ... swap=<ms> other=<ms>
// in milliseconds per frame over that second. <target> is window,
// shadow-map, glow-face (the six together), light-shaft or fbo<N>; <pass>
// is what was drawn there first: shadow, glow-shadow, lit, ray, overlay,
// picture, or clear when nothing was. "other" is the rest of the frame
// (input, physics, the camera).
//
// Draining the queue once per pass stops the rasteriser from overlapping
// one pass with the next, so this build runs a little slower than the real
// game: compare passes with each other, frame rates with the plain build.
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
        case PassShadow:
            return "shadow";
        case PassLit:
            return "lit";
        case PassRay:
            return "ray";
        case PassRayOverlay:
            return "overlay";
        case PassPicture:
            return "picture";
        default:
            return "unknown";
    }
}

class TimingServices final : public ForwardingPlayServices {
public:
    explicit TimingServices(PlayServices& game) : ForwardingPlayServices(game) {}

    void swapBuffers() override {
        endPass();
        const Clock::time_point start = Clock::now();
        next_.swapBuffers();
        glFinish();
        add("swap", millisecondsSince(start));
        ++frames_;
        report();
    }
    void bindFramebuffer(unsigned framebuffer) override {
        endPass();
        target_ = targetName(framebuffer);
        beginPass();
        next_.bindFramebuffer(framebuffer);
    }
    void drawAllActors(FrameDraws& frame, int pass) override {
        drawing(passName(pass));
        next_.drawAllActors(frame, pass);
    }
    void drawAllActorsFromGlowLight() override {
        drawing("glow-shadow");
        next_.drawAllActorsFromGlowLight();
    }
    void drawMesh(const Sphere& model, int pass) override {
        drawing(passName(pass));
        next_.drawMesh(model, pass);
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

    void beginPass() {
        passOpen_ = true;
        pass_.clear();
        passStart_ = Clock::now();
    }
    // A draw of another kind than the pass's first ends that pass here.
    void drawing(const char* pass) {
        if (!passOpen_) beginPass();
        if (!pass_.empty() && pass_ != pass) {
            endPass();
            beginPass();
        }
        pass_ = pass;
    }
    void endPass() {
        if (!passOpen_) return;
        glFinish();
        add(target_ + ":" + (pass_.empty() ? "clear" : pass_), millisecondsSince(passStart_));
        passOpen_ = false;
    }
    void add(const std::string& name, double milliseconds) {
        times_[name] += milliseconds;
        timedTotal_ += milliseconds;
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
    std::string pass_;  // the pass now timed ("" before its first draw)
    bool passOpen_ = false;
    Clock::time_point passStart_;
    std::map<std::string, double> times_;  // milliseconds this second, by target and pass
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
