// Cost of one play frame at 1024x768 with 4x multisampling: a scene about
// the size of level 1 (~6k triangles: a gridded floor slab, crates, a
// trigger, the three balls), every pass, the glow light shining with its
// six faces. Reports milliseconds per pass as counters.
#include <GL/glew.h>
#include <GLFW/glfw3.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include "render/render_internal.h"
#include "render_scene.h"

namespace {

using namespace render_test;
using Clock = std::chrono::steady_clock;

// Shared by both benchmarks: the window and context open once and stay open for the whole process,
// so the second benchmark reuses the first one's shaders and render targets.
GLFWwindow* window = nullptr;

// Requests a 3.2 core context with four samples at 1024x768. The swap interval is 0, so buffer
// swaps do not wait for the display and the "swap" counter measures only the exchange.
bool openContext() {
    if (window != nullptr) return true;
    if (!glfwInit()) return false;
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 2);
    glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
    glfwWindowHint(GLFW_SAMPLES, 4);
    glfwWindowHint(GLFW_RESIZABLE, GLFW_FALSE);
    window = glfwCreateWindow(1024, 768, "render bench", nullptr, nullptr);
    if (window == nullptr) return false;
    glfwMakeContextCurrent(window);
    glfwSwapInterval(0);
    glewExperimental = GL_TRUE;
    if (glewInit() != GLEW_OK) return false;
    // Drains any error flags raised during setup, so the glGetError check after the timed frames
    // sees only errors from drawing.
    while (glGetError() != GL_NO_ERROR) {
    }
    glEnable(GL_CULL_FACE);
    glEnable(GL_DEPTH_TEST);
    buildShaderPrograms();
    loadFramebufferEntryPoints();
    createCubeShadowTarget();
    createShadowTarget();
    // One depth target per glow face, one for each of the six directions the glow light renders.
    for (int face = 0; face < 6; ++face) createGlowShadowTarget(face);
    createRayTarget();
    std::printf("GL: %s on %s\n", glGetString(GL_VERSION), glGetString(GL_RENDERER));
    return true;
}

// Level 1's footprint: a 110 x 100 floor, a pit wall, crates, a trigger, the balls.
struct LevelScene : PlayScene {
    Sphere wall;
    LevelScene() {
        gforceBallModel = glowCoreModel = stickyBallModel = Sphere();
        addGridSlab(level, glm::vec3(20, -0.5f, -40), glm::vec3(55, 0.5f, 50), 50);  // 5000 + 10 triangles
        addBox(level, glm::vec3(70, -7, -76), glm::vec3(8, 7, 0.5f));
        addBox(crate, glm::vec3(0), glm::vec3(2.1f));
        addBox(button, glm::vec3(0, -0.3f, 0), glm::vec3(1.5f, 0.5f, 1.5f));
        addBox(prop, glm::vec3(0), glm::vec3(1));
        makeScreenQuad(screenQuad);
        // 64x64 RGB checkerboard in 8-texel squares: a texel is 200 when x/8 + y/8 is odd and 90
        // otherwise, so (8,0) gives 200 and (8,8) gives 90.
        std::vector<unsigned char> checks(64 * 64 * 3);
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
                for (int c = 0; c < 3; ++c) checks[size_t((y * 64 + x) * 3 + c)] = ((x / 8 + y / 8) % 2) ? 200 : 90;
        level.colorTexture = crate.colorTexture = makeTexture(64, 64, checks, true);
        std::vector<unsigned char> flat(64 * 64 * 3);
        // Every texel is (128,128,255), the usual normal-map encoding of a normal pointing
        // straight out of the surface.
        for (size_t i = 0; i < flat.size(); i += 3) flat[i] = 128, flat[i + 1] = 128, flat[i + 2] = 255;
        level.normalTexture = crate.normalTexture = makeTexture(64, 64, flat, true);
        level.normalMapFlat = crate.normalMapFlat = normalMapTexelsAreFlat(flat.data(), 64 * 64);
        // The unnamed first actor carries the level mesh. The ten crates follow in two rows of
        // five at x = 10 + 5*(i%5), z = -50 - 6*(i/5), so crate 7 sits at (20, 2.1, -56).
        scene.addActor(nullptr)->addShape(NxShapeMesh, NxVec3());
        for (int i = 0; i < 10; ++i)
            scene.addActor("crate")->addShape(NxShapeBox,
                                              NxVec3(10.0f + 5.0f * float(i % 5), 2.1f, -50.0f - 6.0f * float(i / 5)));
        scene.addActor("TriggerActor")->addShape(NxShapeBox, NxVec3(-14, 0, -60));
        gforceBall = scene.addActor(nullptr);
        static_cast<FakeActor*>(gforceBall)->addShape(NxShapeSphere, NxVec3(4, 1.5f, 0));
        glowBall = scene.addActor(nullptr);
        static_cast<FakeActor*>(glowBall)->addShape(NxShapeSphere, NxVec3(0, 1, 3));
        stickyBall = scene.addActor(nullptr);
        static_cast<FakeActor*>(stickyBall)->addShape(NxShapeSphere, NxVec3(0, 0.5f, 6));
        addSphere(gforceBallModel, 1.5f, 16, 8);
        addSphere(glowCoreModel, 0.3f, 16, 8);
        addSphere(stickyBallModel, 0.5f, 16, 8);
        lightTarget = glm::vec3(10, 0, -40);
        useAsCurrent();
    }
    // Divides the summed vertex counts by three, and counts the crate mesh ten times, once per
    // crate actor.
    int triangles() const {
        return (level.vertexCount + 10 * crate.vertexCount + button.vertexCount + gforceBallModel.vertexCount +
                glowCoreModel.vertexCount + stickyBallModel.vertexCount) /
               3;
    }
};

// Builds a fresh scene and sets the shared render globals. It draws one untimed warm-up frame,
// then charges each timed frame's time to its passes.
void playFrame(benchmark::State& state, bool glow) {
    if (!openContext()) {
        state.SkipWithError("no GL context");
        return;
    }
    LevelScene play;
    lightPosition = glm::vec3(120, 160, 110);
    // When QV_FILTER_MODE is set, its atoi value replaces textureFilterMode; non-numeric text
    // gives 0.
    if (const char* mode = std::getenv("QV_FILTER_MODE")) textureFilterMode = std::atoi(mode);
    glowMode = glow;
    glowLightPosition = glm::vec3(0, 1, 3);
    glowLightColor = glow ? glm::vec4(1, 1, 0, 1) : glm::vec4(0, 0, 0, 1);
    eyePosition = glm::vec3(0, 12, 22);
    viewMatrix = glm::lookAt(eyePosition, glm::vec3(5, 0, -20), glm::vec3(0, 1, 0));
    projectionMatrix = glm::perspective(glm::radians(60.0f), 1024.0f / 768.0f, 0.1f, 10000.0f);

    // Running totals in seconds per pass name across all iterations. At the end each becomes
    // milliseconds per frame: 6 s of "shadow" over 3000 iterations reports "shadow ms" = 2.
    std::map<std::string, double> passSeconds;
    Clock::time_point mark;
    // Charges the time since the last mark to the named pass, then moves the mark. glFinish makes
    // the interval include the GPU's work, not just the issuing of commands.
    auto onPass = [&](const char* name) {
        glFinish();  // the pass is done when the rasteriser is
        Clock::time_point now = Clock::now();
        passSeconds[name] += std::chrono::duration<double>(now - mark).count();
        mark = now;
    };
    drawPlayFrame(play, glow, glow);  // warm-up: uploads and the first shadow map
    glFinish();
    for (auto _ : state) {
        // The mark restarts each frame, so the first pass is timed from the frame's start. "swap"
        // collects everything after the last onPass: the buffer swap and its finish.
        mark = Clock::now();
        drawPlayFrame(play, glow, glow, onPass);
        glfwSwapBuffers(window);
        glFinish();
        passSeconds["swap"] += std::chrono::duration<double>(Clock::now() - mark).count();
    }
    for (const auto& [name, seconds] : passSeconds)
        state.counters[name + " ms"] = benchmark::Counter(seconds * 1000.0 / double(state.iterations()));
    state.counters["triangles"] = play.triangles();
    // Checked once after all iterations, so an error in any frame marks the whole result as
    // skipped.
    if (glGetError() != GL_NO_ERROR) state.SkipWithError("GL error during the frame");
    // Nulls the shared globals so none is left pointing into play, which is destroyed on return,
    // before the next benchmark builds its own scene.
    currentMap = nullptr;
    physicsScene = nullptr;
    gforceBall = glowBall = stickyBall = nullptr;
}

void BM_PlayFrameGlowShining(benchmark::State& state) { playFrame(state, true); }
void BM_PlayFrameGlowOff(benchmark::State& state) { playFrame(state, false); }

// Uses wall-clock time over at least three seconds, because most of the work runs on the GPU,
// where the thread's CPU time would miss it.
BENCHMARK(BM_PlayFrameGlowShining)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);
BENCHMARK(BM_PlayFrameGlowOff)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

}  // namespace

BENCHMARK_MAIN();
