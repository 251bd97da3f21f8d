// The glowing ball's light in the real Level 1: the game's own start-up
// steps, the generated models and textures, the level start, and the real
// play frame with every pass. Only the keys come from the test: 2 to steer
// the glowing ball, Space to make it shine. Pixels are read from the back
// buffer inside the frame: the lit image before the light-shaft overlay is
// added, and the whole frame before its swap.
//
// Checked: the floor next to the shining ball turns yellow, a ball beside
// it throws a shadow away from it, the light shows no seam where two of
// its six shadow faces meet, and the light-shaft overlay streaks out
// around the core.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <set>
#include <vector>

#include "core/globals.h"
#include "core/intro.h"
#include "core/play_services.h"
#include "core/start_up.h"
#include "core/states.h"
#include "forwarding_services.h"
#include "frame_capture.h"
#include "models/models.h"
#include "physics/physics_world.h"
#include "pin_loaded_libraries.h"
#include "platform/physics/nx.h"
#include "platform/window/window.h"
#include "render/mesh_draw_internal.h"
#include "render/render_internal.h"
#include "render/renderer.h"

namespace {

using frame_capture::Frame;
using frame_capture::kHeight;
using frame_capture::kWidth;
using frame_capture::lightShaftImage;

struct Rgb {
    double r, g, b;
};

// The game's services with the keys held by the test, and what the window
// showed: the whole frame before the swap, and the lit image alone (before
// the light-shaft overlay, if one was drawn). While `isolateOverlay` is
// set, the overlay is then drawn once more on black (`overlayAlone`). While `glowLightOff` (`mainLightOff`) is set, the
// lit pass draws with the glow light's (the main light's) colour black,
// everything else as the game has it: the difference of two frames is then
// one light's own light.
class SteeredServices : public ForwardingPlayServices {
public:
    explicit SteeredServices(PlayServices& game) : ForwardingPlayServices(game) {}
    std::set<int> heldKeys;
    bool glowLightOff = false, mainLightOff = false, isolateOverlay = false;
    bool physicsStill = false;  // no step is fetched or started: the scene stands still
    bool cameraHeld = false;    // no camera step: the next frame is drawn from where the last one was
    Frame beforeSwap, litImage, overlayAlone;

    bool keyDown(int key) override { return heldKeys.count(key) != 0; }
    void waitForResults() override {
        if (!physicsStill) next_.waitForResults();
    }
    void stepPhysics() override {
        if (!physicsStill) next_.stepPhysics();
    }
    void updateCamera(int width, int height) override {
        if (!cameraHeld) next_.updateCamera(width, height);
    }
    void swapBuffers() override {
        beforeSwap.read();
        if (!overlayDrawn_) litImage = beforeSwap;
        overlayDrawn_ = false;
        next_.swapBuffers();
    }
    void drawAllActors(FrameDraws& frame, int pass) override {
        const glm::vec4 glowColour = glowLightColor, mainColour = lightColor;
        if (pass == PassLit && glowLightOff) glowLightColor = glm::vec4(0, 0, 0, 1);
        if (pass == PassLit && mainLightOff) lightColor = glm::vec4(0, 0, 0, 1);
        next_.drawAllActors(frame, pass);
        glowLightColor = glowColour;
        lightColor = mainColour;
    }
    void drawMesh(const Sphere& model, int pass) override {
        if (pass == PassRayOverlay) {
            litImage.read();
            overlayDrawn_ = true;
        }
        next_.drawMesh(model, pass);
        if (pass == PassRayOverlay && isolateOverlay) {
            next_.clear(0, gameWindowWidth, gameWindowHeight, true, true);
            next_.drawMesh(model, pass);
            overlayAlone.read();
        }
    }

private:
    bool overlayDrawn_ = false;
};

SteeredServices* services = nullptr;

// The game's own start-up, then the intro's model loading and Level 1's
// load frame. The window layer's size callback places the first
// viewport and camera.
class GlowLevelEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        startUp();
        loadIntroAssets();
        pinLoadedLibraries();

        services = new SteeredServices(playServices());
        setPlayServicesForTesting(services);
        currentLevel = 1;
        gameState = StateLoadLevel;
        loadLevelFrame();
    }
    void TearDown() override {
        setPlayServicesForTesting(nullptr);
        delete services;
        services = nullptr;
        shutdownPhysics();
    }
};

const auto* environment = ::testing::AddGlobalTestEnvironment(new GlowLevelEnvironment);

// The scene of every case, on Level 1's start pad (floor at y 0), world
// space. Directions on the floor are given in degrees from +x towards -z
// around the glowing ball's foot. The shell's three rings stand along the
// axes, so their own thin shadows run out along 0, 90, 180 and 270 degrees;
// the seams between the light's four side faces lie along the diagonals.
// The heavy and the sticky ball stand clear of both, and the camera looks
// down from 202.5 degrees, across the heavy ball's line.
glm::vec3 floorAround(float degrees, float distance) {
    const float a = glm::radians(degrees);
    return glm::vec3(std::cos(a) * distance, 0.0f, -std::sin(a) * distance);
}

const glm::vec3 kGlowing(0, 1, 0);

// The loaded core model's radius (its vertices lie around its origin).
float glowCoreRadius() {
    float radius = 0.0f;
    const std::vector<float>& v = glowCoreModel.vertexArray;
    for (size_t i = 0; i + 2 < v.size(); i += 4)
        radius = std::max(radius, glm::length(glm::vec3(v[i], v[i + 1], v[i + 2])));
    return radius;
}
constexpr float kHeavyDegrees = 112.5f, kHeavyDistance = 4.0f;
constexpr float kStickyDegrees = 22.5f, kStickyDistance = 5.0f;

void placeBall(NxActor* ball, glm::vec3 at) { ball->setGlobalPosition(NxVec3(at.x, at.y, at.z)); }

class GlowLevelTest : public ::testing::Test {
protected:
    glm::mat4 view{1.0f}, projection{1.0f};

    void SetUp() override {
        ASSERT_NE(physicsScene, nullptr) << "Level 1 did not start";
        ASSERT_EQ(gameState, StatePlay);
        placeBall(glowBall, kGlowing);
        placeBall(gforceBall, floorAround(kHeavyDegrees, kHeavyDistance) + glm::vec3(0, 1.5f, 0));
        placeBall(stickyBall, floorAround(kStickyDegrees, kStickyDistance) + glm::vec3(0, 0.5f, 0));
        // Mouse travel in pixels: half a degree of yaw per pixel (315 ->
        // 157.5 degrees from +x towards +z), a tenth of a degree of pitch
        // per pixel (700 -> the eye 0.94 of the distance above the ball).
        cameraYaw = 315.0f;
        cameraPitch = 700.0f;
        desiredDistance = 12.0f;
        currentDistance = 12.0f;
        services->glowLightOff = false;
        services->mainLightOff = false;
        services->isolateOverlay = false;
        services->physicsStill = false;
    }

    // Plays frames with the keys held; the last frame's pixels stay in the
    // services. The camera follows the ball one frame late, so a few frames
    // run before the one that is read.
    void playFrames(std::set<int> keys, int frames = 3) {
        services->heldKeys = keys;
        for (int i = 0; i < frames; ++i) {
            view = viewMatrix;
            projection = projectionMatrix;
            playFrame();
        }
        ASSERT_EQ(gameState, StatePlay);
    }

    glm::vec2 pixelOf(glm::vec3 world) const {
        glm::vec3 window = glm::project(world, view, projection, glm::vec4(0, 0, kWidth, kHeight));
        return glm::vec2(window);
    }
    // The colour around a world point's pixel, 5 x 5 pixels by default.
    Rgb colourAt(const Frame& frame, glm::vec3 world, int reach = 2) const {
        return colourAtPixel(frame, pixelOf(world), reach);
    }
    static Rgb colourAtPixel(const Frame& frame, glm::vec2 pixel, int reach = 2) {
        const int x = int(std::lround(pixel.x)), y = int(std::lround(pixel.y));
        EXPECT_TRUE(x > 2 && x < kWidth - 3 && y > 2 && y < kHeight - 3) << "off screen: " << x << ", " << y;
        return {frame.channel(x, y, 0, reach), frame.channel(x, y, 1, reach), frame.channel(x, y, 2, reach)};
    }

    // The glow light's own light at floor spots: the same shining frame
    // with and without the light's colour, red channel. With the main light
    // off as well, the unlit frame is the ambient light alone.
    struct GlowLight {
        Frame lit, unlit;
    };
    GlowLight glowLightFrames(bool mainLightOff = false) {
        GlowLight frames;
        services->mainLightOff = mainLightOff;
        playFrames({'2', GLFW_KEY_SPACE});
        frames.lit = services->litImage;
        services->glowLightOff = true;
        playFrames({'2', GLFW_KEY_SPACE});
        services->glowLightOff = false;
        services->mainLightOff = false;
        frames.unlit = services->litImage;
        return frames;
    }
    double lightAt(const GlowLight& frames, glm::vec3 spot, int reach = 2) const {
        return colourAt(frames.lit, spot, reach).r - colourAt(frames.unlit, spot, reach).r;
    }
};

TEST_F(GlowLevelTest, TheFloorNextToTheShiningBallTurnsYellow) {
    playFrames({'2'});
    const Frame dark = services->litImage;
    playFrames({'2', GLFW_KEY_SPACE});
    const Frame shining = services->litImage;
    ASSERT_TRUE(glowMode);

    // 1.5 units out on three of the diagonals, where two of the light's
    // shadow faces meet (the fourth lies behind the ball from the camera).
    for (float degrees : {135.0f, 225.0f, 315.0f}) {
        SCOPED_TRACE(degrees);
        const glm::vec3 spot = floorAround(degrees, 1.5f);
        const Rgb off = colourAt(dark, spot), on = colourAt(shining, spot);
        EXPECT_GT(on.r - off.r, 8) << "red " << off.r << " -> " << on.r;
        EXPECT_GT(on.g - off.g, 8) << "green " << off.g << " -> " << on.g;
        EXPECT_NEAR(on.b, off.b, 1.5) << "blue " << off.b << " -> " << on.b;
    }
}

TEST_F(GlowLevelTest, BallsThrowTheirShadowsAwayFromTheShiningBall) {
    const GlowLight frames = glowLightFrames();
    // Per ball: the floor just behind it as seen from the light, the same
    // spot mirrored across the x axis, and the floor between the two balls.
    const struct {
        const char* ball;
        float degrees, distance, behind, between;
    } cases[] = {
        {"heavy", kHeavyDegrees, kHeavyDistance, 6.0f, 2.0f},
        {"sticky", kStickyDegrees, kStickyDistance, 6.0f, 3.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ball);
        const double behind = lightAt(frames, floorAround(c.degrees, c.behind));
        const double mirrored = lightAt(frames, floorAround(-c.degrees, c.behind));
        const double between = lightAt(frames, floorAround(c.degrees, c.between));
        EXPECT_GT(mirrored, 5) << "no glow light on the open floor";
        EXPECT_LE(behind, 1.5) << "no shadow behind the ball (open floor: " << mirrored << ")";
        EXPECT_GT(between, 12) << "the floor between the balls is dark";
    }
}

TEST_F(GlowLevelTest, NoSeamWhereTwoShadowFacesMeet) {
    const GlowLight frames = glowLightFrames();
    // Floor spots where two of the light's faces meet: on the diagonals
    // between two side faces, and 1.25 units out where the downward face
    // meets a side face (the light is 1 unit above the floor). The glow
    // light's share of the unlit colour at the seam must match its share a
    // few degrees to either side, at the same distance from the light. Read
    // pixel by pixel (a line along the seam may be one pixel wide); the
    // floor texture cancels out of the share.
    const struct {
        float degrees, distance;
    } seams[] = {{225, 2}, {225, 3}, {315, 2}, {315, 3}, {216.87f, 1.25f}, {233.13f, 1.25f}, {306.87f, 1.25f}};
    auto share = [&](float degrees, float distance) {
        const glm::vec3 spot = floorAround(degrees, distance);
        return lightAt(frames, spot, 0) / std::max(colourAt(frames.unlit, spot, 0).r, 1.0);
    };
    auto meanShare = [&](float from, float to, float distance) {
        double sum = 0;
        int n = 0;
        for (float degrees = from; degrees <= to; degrees += 0.25f, ++n) sum += share(degrees, distance);
        return sum / n;
    };
    auto leastShare = [&](float from, float to, float distance) {
        double least = 1e9;
        for (float degrees = from; degrees <= to; degrees += 0.1f) least = std::min(least, share(degrees, distance));
        return least;
    };
    for (const auto& c : seams) {
        SCOPED_TRACE(::testing::Message() << c.degrees << " degrees, " << c.distance << " units out");
        const double at = leastShare(c.degrees - 1, c.degrees + 1, c.distance);
        const double left = meanShare(c.degrees - 8, c.degrees - 4, c.distance);
        const double right = meanShare(c.degrees + 4, c.degrees + 8, c.distance);
        EXPECT_GT(std::min(left, right), 0.1) << "no glow light here";
        EXPECT_GT(at, 0.7 * std::min(left, right)) << "a dark line along the seam";
    }
}

TEST_F(GlowLevelTest, LightShaftsStreakOutAroundTheCore) {
    services->isolateOverlay = true;
    playFrames({'2', GLFW_KEY_SPACE});
    const Frame& overlay = services->overlayAlone;
    ASSERT_FALSE(overlay.empty()) << "no light-shaft overlay drawn";
    // The core's centre and radius in window pixels.
    const glm::vec3 centre = kGlowing;
    const glm::vec3 side = glm::normalize(glm::cross(eyePosition - centre, glm::vec3(0, 1, 0)));
    const glm::vec2 middle = pixelOf(centre);
    const float radius = glm::length(pixelOf(centre + side * glowCoreRadius()) - middle);
    ASSERT_GT(radius, 5.0f);
    // What the overlay adds on a circle twice the core's radius out: light
    // all round, cut into rays by the shell's rings in front of the core.
    std::vector<double> added;
    for (int step = 0; step < 72; ++step) {
        const float a = glm::radians(5.0f * float(step));
        const glm::vec2 pixel = middle + 2.0f * radius * glm::vec2(std::cos(a), std::sin(a));
        added.push_back(colourAtPixel(overlay, pixel).r);
    }
    // Rays: the circle passes through separate dark sectors, where a ring
    // crosses the core (a plain halo, or a halo clipped on one side, has
    // one at most).
    const double brightest = *std::max_element(added.begin(), added.end());
    EXPECT_GT(brightest, 20) << "no light shafts around the core";
    int darkSectors = 0;
    for (size_t i = 0; i < added.size(); ++i) {
        const bool dark = added[i] < 0.7 * brightest;
        const bool darkBefore = added[(i + added.size() - 1) % added.size()] < 0.7 * brightest;
        if (dark && !darkBefore) ++darkSectors;
    }
    EXPECT_GE(darkSectors, 2) << "a halo without rays (brightest " << brightest << ")";
}

// The overlay smears the light-shaft image towards the core: for the
// pixel at uv (the quad covers the window), 12 samples from uv towards the
// core c, each 0.9 / 12 of the way further, weighted 1, 0.88, 0.88^2 ...,
// their sum times 0.55 / 12 * 4. Worked here on the CPU from the image the
// frame drew, with the image's linear filter and wrap, for a grid of pixels
// around the core: the shader, which reads only the samples that can fall
// on the core's part of the image, must give the same.
TEST_F(GlowLevelTest, OverlayIsTheSmearOfTheLightShaftImage) {
    services->isolateOverlay = true;
    playFrames({'2', GLFW_KEY_SPACE});
    const Frame& overlay = services->overlayAlone;
    ASSERT_FALSE(overlay.empty()) << "no light-shaft overlay drawn";
    const std::vector<unsigned char> image = lightShaftImage();
    const int size = lightShaftImageSize;
    auto texel = [&](int x, int y, int c) {
        x = ((x % size) + size) % size;  // the image repeats
        y = ((y % size) + size) % size;
        return image[(size_t(y) * size + size_t(x)) * 3 + size_t(c)] / 255.0;
    };
    auto filtered = [&](glm::dvec2 at, int c) {
        const double tx = at.x * size - 0.5, ty = at.y * size - 0.5;
        const int x0 = int(std::floor(tx)), y0 = int(std::floor(ty));
        const double fx = tx - x0, fy = ty - y0;
        return (texel(x0, y0, c) * (1 - fx) + texel(x0 + 1, y0, c) * fx) * (1 - fy) +
               (texel(x0, y0 + 1, c) * (1 - fx) + texel(x0 + 1, y0 + 1, c) * fx) * fy;
    };
    const glm::dvec2 core = glm::dvec2(lightShaftImagePoint(glowLightPosition));
    const glm::vec2 corePixel = glm::vec2(core) * glm::vec2(kWidth, kHeight);
    int lit = 0, checked = 0;
    for (int y = int(corePixel.y) - 150; y <= int(corePixel.y) + 150; y += 5)
        for (int x = int(corePixel.x) - 150; x <= int(corePixel.x) + 150; x += 5) {
            if (x < 0 || y < 0 || x >= kWidth || y >= kHeight) continue;
            const glm::dvec2 uv((x + 0.5) / kWidth, (y + 0.5) / kHeight);
            const glm::dvec2 step = (uv - core) * (0.9 / 12);
            glm::dvec2 position = uv;
            double weight = 1.0, sum = 0.0;
            for (int i = 0; i < 12; ++i) {
                sum += filtered(position, 0) * weight;
                weight *= 0.88;
                position -= step;
            }
            const double expected = std::min(1.0, sum * (0.55 / 12) * 4) * 255.0;
            const double shown = overlay.channel(x, y, 0, 0);
            ++checked;
            lit += expected > 8;
            EXPECT_NEAR(shown, expected, 3.0) << "pixel " << x << ", " << y;
        }
    EXPECT_GT(lit, 100) << "too few pixels with light shafts to tell (" << checked << " checked)";
}

// The renderer skips draws that land off their target, clears a shadow map
// only where the last frame drew into it, draws the light-shaft image's
// scenery only where the core lands and the overlay only where the image
// can add light. None of it may change a pixel: the same still scene,
// drawn once that way and once with whole clears and every draw, must give
// the same frame and the same light-shaft image. Each view first plays a few frames
// with the balls elsewhere, so that the shadow maps hold depth from another
// place when the compared frame clears them.
TEST_F(GlowLevelTest, BoundedDrawsAndClearsLeaveEveryPixelAsItWas) {
    glfw2::setTimeSourceForTesting([] { return 12.5; });  // the scenery's turning parts stand still
    const struct {
        const char* view;
        float yaw, pitch, distance;
        glm::vec3 glowing;
        bool shining;
    } views[] = {
        {"start view, shining", 315, 700, 12, kGlowing, true},
        {"close by, shining", 300, 300, 3, kGlowing, true},
        {"far and low, shining", 200, 100, 35, glm::vec3(-8, 1, 5), true},
        {"looking down, shining", 40, 790, 20, glm::vec3(6, 1, -4), true},
        {"eye inside the core's box, shining", 315, 700, 0.3f, kGlowing, true},
        {"start view, dark", 315, 700, 12, kGlowing, false},
    };
    for (const auto& v : views) {
        SCOPED_TRACE(v.view);
        cameraYaw = v.yaw;
        cameraPitch = v.pitch;
        desiredDistance = currentDistance = v.distance;
        const std::set<int> keys = v.shining ? std::set<int>{'2', GLFW_KEY_SPACE} : std::set<int>{'2'};
        placeBall(glowBall, v.glowing + glm::vec3(5, 0, 5));
        placeBall(gforceBall, glm::vec3(-10, 1.5f, -6));
        playFrames(keys, 4);
        placeBall(glowBall, v.glowing);
        placeBall(gforceBall, v.glowing + floorAround(kHeavyDegrees, kHeavyDistance) + glm::vec3(0, 0.5f, 0));
        placeBall(stickyBall, v.glowing + floorAround(kStickyDegrees, kStickyDistance) + glm::vec3(0, -0.5f, 0));
        services->physicsStill = true;
        // The camera moves towards the view on the still scene. Where
        // something stands between the ball and the eye it needs more
        // steps than these (the eye is pulled in front of it, then creeps
        // back out): it is held for the two compared frames, settled or
        // not, so that both are drawn from one place.
        playFrames(keys, 2);
        services->cameraHeld = true;
        const glm::mat4 view = viewMatrix;
        playFrames(keys, 1);
        const Frame bounded = services->beforeSwap;
        const std::vector<unsigned char> boundedImage = lightShaftImage();
        setDrawBoundsEnabled(false);
        playFrames(keys, 1);
        setDrawBoundsEnabled(true);
        const Frame full = services->beforeSwap;
        const std::vector<unsigned char> fullImage = lightShaftImage();
        services->cameraHeld = false;
        ASSERT_TRUE(viewMatrix == view) << "the camera moved between the compared frames";
        services->physicsStill = false;
        ASSERT_EQ(bounded.rgba.size(), full.rgba.size());
        EXPECT_EQ(frame_capture::differingPixels(bounded, full), 0u)
            << "pixels that differ from the whole clears and draws";
        EXPECT_EQ(frame_capture::differingTexels(boundedImage, fullImage), 0u)
            << "light-shaft texels that differ from the whole clears and draws";
    }
    glfw2::setTimeSourceForTesting(nullptr);
}

}  // namespace
