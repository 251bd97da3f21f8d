// The intro: timed splash pictures on black, the press-Enter strip, and the
// one frame twelve seconds in that loads every model start-up left out.
#include "core/intro.h"

#include <glm/gtc/matrix_transform.hpp>

#include "core/globals.h"
#include "core/play_services.h"
#include "core/states.h"
#include "platform/window/window.h"
#include "render/renderer.h"

namespace {

// Brightness change of the timed pictures and of the strip, per frame.
constexpr double pictureFadeStep = 0.006;
constexpr double pulseStep = 0.01;

// Seconds since the end of start-up, read anew at every call.
double introSeconds() { return glfw2::glfwGetTime() - introStartTime; }

// One menu-hall record: its model, then its colour map and normal map
// (square, sizes in texels). The big press reads its normal map first.
struct HallAsset {
    Sphere* model;
    const char* modelFile;
    const char* colorFile;
    int colorSize;
    const char* normalFile;
    int normalSize;
    bool normalMapFirst;
};

const HallAsset hallAssets[] = {
    {&grossePresseModel, "Common\\Presse\\grossePresse.fbx", "Common\\Presse\\grossepresse.raw", 1024,
     "Common\\Presse\\grossepresseN2.raw", 1024, true},
    {&kleinePresse2Model, "Common\\Presse\\kleinePresse2.fbx", "Common\\Presse\\grossepresse.raw", 1024,
     "Common\\Presse\\grossepresseN2.raw", 1024, false},
    {&kleinesRadModel, "Common\\Presse\\kleinesRad.fbx", "Common\\Presse\\rad.raw", 512, "Common\\Presse\\radN.raw",
     512, false},
    {&waende2Model, "Common\\Presse\\waende2.fbx", "Common\\Presse\\wand.raw", 512, "Common\\Presse\\wandN.raw", 512,
     false},
    {&podestInnenModel, "Common\\Presse\\podest_innen.fbx", "Common\\Presse\\podest_innen.raw", 512,
     "Common\\Presse\\podest_innenN2.raw", 512, false},
    {&podModel, "Common\\Presse\\pod.fbx", "Common\\Presse\\podest.raw", 1024, "Common\\Presse\\podestN.raw", 1024,
     false},
    {&enginesModel, "Common\\Presse\\engines.fbx", "Common\\Presse\\engine.raw", 1024, "Common\\Presse\\engineN2.raw",
     1024, false},
    {&engineoben1Model, "Common\\Presse\\engineoben1.fbx", "Common\\Presse\\engine.raw", 1024,
     "Common\\Presse\\engineN2.raw", 1024, false},
    {&textlolModel, "Common\\Presse\\textlol.fbx", "Common\\Presse\\lol.raw", 256, "Common\\Presse\\lolN.raw", 256,
     false},
    {&energyModel, "Common\\Presse\\energy.fbx", "Common\\Presse\\engine.raw", 1024, "Common\\Presse\\engineN2.raw",
     1024, false},
    {&scheibeModel, "Common\\Presse\\scheibe.fbx", "Common\\Presse\\scheibe2.raw", 1024,
     "Common\\Presse\\scheibeN2.raw", 1024, false},
    {&selectModel, "Common\\Presse\\select.fbx", "Common\\Presse\\selectLVL1.raw", 512, "Common\\Presse\\lolN.raw", 256,
     false},
    {&kiste1Model, "Common\\Presse\\kiste1.fbx", "Common\\Presse\\crushed.raw", 512, "Common\\Presse\\crushedN.raw",
     512, false},
    {&kugel1Model, "Common\\Presse\\kugel1.fbx", "Common\\Presse\\crushed.raw", 512, "Common\\Presse\\crushedN.raw",
     512, false},
};

}  // namespace

unsigned introPictureStep() {
    unsigned picture = 0;
    if (introSeconds() > 3.71 && introSeconds() < 7.1) {
        if (pictureFade > 0) pictureFade -= pictureFadeStep;
        picture = logoPicture;
    }
    if (introSeconds() > 7.1 && introSeconds() < 7.2) pictureFade = 1.0;
    if (introSeconds() > 7.15 && introSeconds() < 10) {
        if (pictureFade > 0) pictureFade -= pictureFadeStep;
        picture = presentsPicture;
    }
    if (introSeconds() > 10.1) {
        if (pictureFade < 1) pictureFade += pictureFadeStep;
        picture = introPicture;
    }
    return picture;
}

void introPulseStep() {
    if (!assetsLoaded) return;
    if (!pulseFalling) {
        pressEnterPulse += pulseStep;
        if (pressEnterPulse > 1.0) pulseFalling = true;
    } else {
        pressEnterPulse -= pulseStep;
        if (pressEnterPulse < 0.1) pulseFalling = false;
    }
}

void loadIntroAssets() {
    PlayServices& services = playServices();
    // Balls first: models, then their 128 x 128 textures. The glowing core
    // gets none (only the shadow and light-shaft passes draw it).
    services.loadModel(&stickyBallModel, "Common\\sticky.fbx");
    services.loadModel(&gforceBallModel, "Common\\Gforce.fbx");
    services.loadModel(&glowBallModel, "Common\\glowv1.fbx");
    services.loadModel(&glowCoreModel, "Common\\gkern.fbx");
    services.loadColorTexture(&glowBallModel, "Common\\glow.raw", 128);
    services.loadNormalMap(&glowBallModel, "Common\\glowN.raw", 128);
    services.loadColorTexture(&gforceBallModel, "Common\\gforce.raw", 128);
    services.loadNormalMap(&gforceBallModel, "Common\\glowN.raw", 128);
    services.loadColorTexture(&stickyBallModel, "Common\\sticky.raw", 128);
    services.loadNormalMap(&stickyBallModel, "Common\\stickyN.raw", 128);

    // The menu hall, each model followed by its two textures.
    for (const HallAsset& asset : hallAssets) {
        services.loadModel(asset.model, asset.modelFile);
        if (asset.normalMapFirst) {
            services.loadNormalMap(asset.model, asset.normalFile, asset.normalSize);
            services.loadColorTexture(asset.model, asset.colorFile, asset.colorSize);
        } else {
            services.loadColorTexture(asset.model, asset.colorFile, asset.colorSize);
            services.loadNormalMap(asset.model, asset.normalFile, asset.normalSize);
        }
    }
    menuObjectModel = &kugel1Model;
    assetsLoaded = true;
}

void introFrame() {
    PlayServices& services = playServices();
    services.bindFramebuffer(0);
    services.clear(0, gameWindowWidth, gameWindowHeight, true, true);
    setUpScreenQuad();

    // Timed pictures, tinted by the fade as it stood when the frame began.
    const float fade = static_cast<float>(pictureFade);
    drawColor = glm::vec4(fade, fade, fade, 1.0f);
    const unsigned picture = introPictureStep();
    if (picture != 0) drawPicture(picture);

    // The strip: a narrow band of the screen quad below the pictures.
    modelMatrix = glm::translate(glm::scale(modelMatrix, glm::vec3(0.15f, 1.0f, 0.06f)), glm::vec3(0.0f, 10.0f, 4.0f));

    // The one loading frame; the previous frame stays on screen meanwhile.
    if (!assetsLoaded && introSeconds() > introLoadTime) loadIntroAssets();

    // Additive: at brightness 0 the strip leaves the black screen untouched.
    const float pulse = static_cast<float>(pressEnterPulse);
    drawColor = glm::vec4(pulse, pulse, pulse, 1.0f);
    services.setAdditiveBlend(true);
    drawPicture(pressEnterPicture);
    services.setAdditiveBlend(false);

    introPulseStep();

    restoreScreenQuad();
    services.swapBuffers();
    services.updateCamera(windowWidth, windowHeight);
}
