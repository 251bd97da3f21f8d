// Level start and the play frame, the change back to the menu, and the
// screen-quad set-up that every full-screen picture uses.
//
// Everything outside the game core (drawing, GL state, physics, swap, sound,
// level status) goes through playServices(), in the order below.
#include <glm/gtc/matrix_transform.hpp>
#include <iostream>

#include "core/ball_control.h"
#include "core/game_sounds.h"
#include "core/globals.h"
#include "core/globals/level_table.h"
#include "core/pass_setup.h"
#include "core/play_services.h"
#include "core/states.h"
#include "levels/default_map.h"
#include "platform/physics/nx.h"
#include "platform/window/window.h"
#include "render/renderer.h"

namespace {

constexpr double endPictureSeconds = 5.0;

// Matrices saved by setUpScreenQuad for restoreScreenQuad.
glm::mat4 savedProjection{1.0f};
glm::mat4 savedModel{1.0f};
glm::mat4 savedView{1.0f};

// Any number that is not a level shows the last level's picture.
unsigned levelPicture(int level) {
    const LevelRow* row = findLevel(level);
    return levelPictures[levelIndex(row ? *row : lastLevel())];
}

// One full-screen picture as a whole frame, into the window.
void showPictureFrame(PlayServices& services, unsigned picture) {
    setUpScreenQuad();
    drawColor = glm::vec4(1.0f);
    beginWindowPass(services);
    drawPicture(picture);
    services.swapBuffers();
    restoreScreenQuad();
}

// A level cannot be played without its object and a physics scene (the
// engine or scene could not be made), nor without its collision mesh (the
// engine refused it): the balls would fall through the floor and the level
// restart for ever. Say so and go back to the menu instead.
bool levelPlayable() {
    return currentMap != nullptr && physicsScene != nullptr && currentBall != nullptr && levelMeshActor != nullptr;
}

void leaveUnplayableLevel() {
    const char* missing = physicsScene != nullptr && currentBall != nullptr && currentMap != nullptr
                              ? "No collision mesh for level "
                              : "No physics scene for level ";
    std::cout << missing << currentLevel << ": back to the menu.\n" << std::flush;
    // The key that started it may still be down: one press, one start.
    if (const LevelRow* level = findLevel(currentLevel)) levelKeyAwaitingRelease[levelIndex(*level)] = true;
    changeToMenu();
}

void restartPhysics(PlayServices& services) {
    services.shutdownPhysics();
    services.initPhysics();
}

// The goal of a level was reached.
void endLevel(PlayServices& services) {
    if (currentLevel < lastLevel().number) {
        services.shutdownPhysics();
        ++currentLevel;
        services.resetLevelGeometry();
        gameState = StateLoadLevel;
        glowMode = false;
        pauseLevelMusic(services);
    } else if (currentLevel == lastLevel().number) {
        // Nothing but the end picture (and the callbacks inside its swaps)
        // runs for five seconds; then the menu stands at the resume stop.
        const double start = glfw2::glfwGetTime();
        pauseLevelMusic(services);
        while (glfw2::glfwGetTime() < start + endPictureSeconds) showPictureFrame(services, endPicture);
        changeToMenu();
    }
}

// The main light's depth map, from lightPosition to the level's light target.
void mainShadowPass(PlayServices& services, FrameDraws& frame) {
    drawMainShadowMap(
        services,
        [] { lightViewMatrix = glm::lookAt(lightPosition, currentMap->getLightTarget(), glm::vec3(1.0f, 0.0f, 0.0f)); },
        [&services, &frame] { services.drawAllActors(frame, PassShadow); });
}

// The light-shaft source image: black scenery, the glowing core bright
// (its draws were gathered in those colours).
void lightShaftPass(PlayServices& services, FrameDraws& frame) {
    beginColorPass(services, rayFbo, lightShaftImageSize, lightShaftImageSize);
    services.drawAllActors(frame, PassRay);
    services.bindTexture(UnitLightShaft, rayTexture);
}

// The image on screen, with the main shadow map on its unit. The viewport
// is the fixed window size the passes were made for.
void litPass(PlayServices& services, FrameDraws& frame) {
    beginWindowPass(services);
    services.bindTexture(UnitShadowMap, shadowTexture, true);
    services.drawAllActors(frame, PassLit);
}

// The frame's actor passes (frameActorPasses: depth from the main light,
// needed by the lit pass; the light-shaft source, needed by the overlay;
// the scene itself, with the camera the last frame's step placed). Every
// actor draw of them is gathered first, in their order, so the main shadow
// map knows which part of it the lit image will read; the gathered draws
// are this frame's and go with it.
void drawActorPasses(PlayServices& services) {
    FrameDraws frame = services.gatherFrameDraws(glowMode);
    for (int pass : frameActorPasses(glowMode)) {
        if (pass == PassShadow)
            mainShadowPass(services, frame);
        else if (pass == PassRay)
            lightShaftPass(services, frame);
        else if (pass == PassLit)
            litPass(services, frame);
    }
}

// The light shafts added over the lit image.
void lightShaftOverlay(PlayServices& services) {
    setUpScreenQuad(false);
    services.setAdditiveBlend(true);
    services.drawMesh(screenQuadModel, PassRayOverlay);
    services.setAdditiveBlend(false);
    restoreScreenQuad();
}

}  // namespace

void setUpScreenQuad(bool withTranslation) {
    savedProjection = projectionMatrix;
    savedModel = modelMatrix;
    savedView = viewMatrix;
    // One unit of the quad's plane per window pixel, centred.
    const float halfWidth = gameWindowWidth / 2.0f, halfHeight = gameWindowHeight / 2.0f;
    projectionMatrix = glm::ortho(-halfWidth, halfWidth, -halfHeight, halfHeight, 0.1f, 10000.0f);
    modelMatrix = glm::scale(modelMatrix, glm::vec3(1000.0f, 1.0f, 1000.0f));
    modelMatrix = glm::rotate(modelMatrix, glm::radians(270.0f), glm::vec3(0.0f, 1.0f, 0.0f));
    if (withTranslation) modelMatrix = glm::translate(modelMatrix, glm::vec3(0.0f, -100.0f, 0.0f));
    viewMatrix = glm::lookAt(glm::vec3(0.0f, 1.0f, 0.0f), glm::vec3(0.0f), glm::vec3(1.0f, 0.0f, 0.0f));
}

void restoreScreenQuad() {
    projectionMatrix = savedProjection;
    modelMatrix = savedModel;
    viewMatrix = savedView;
}

void drawPicture(unsigned picture) {
    PlayServices& services = playServices();
    services.bindTexture(UnitColorMap, picture);
    services.drawMesh(screenQuadModel, PassPicture);
}

void changeToMenu() {
    PlayServices& services = playServices();
    eyePosition = menuCameraStops[MenuResume];
    gameState = StateMenu;
    panelTrigger = false;
    panelBusy = false;
    panelOut = false;
    menuSelection = MenuResume;
    menuAnimating = false;
    pauseLevelMusic(services);
    resumeMenuSounds(services);
}

void loadLevelFrame() {
    PlayServices& services = playServices();
    pauseMenuSounds(services);
    startLevelMusic(services, currentLevel);
    // The picture stays on screen while the level is built below.
    showPictureFrame(services, levelPicture(currentLevel));
    services.createLevelMap();
    services.initPhysics();
    if (!levelPlayable()) {
        leaveUnplayableLevel();
        return;
    }
    lightPosition = currentMap->getLightPosition();
    levelActive = true;
    introVolume = 1.0;
    gameState = StatePlay;
}

void playFrame() {
    PlayServices& services = playServices();
    if (!levelPlayable()) {
        leaveUnplayableLevel();
        return;
    }

    // Input and abilities come first: their forces must be handed over
    // before the wait, to act in the step this frame starts.
    if (services.keyDown('R')) {
        restartPhysics(services);
        if (!levelPlayable()) {
            leaveUnplayableLevel();
            return;
        }
    }
    pushCurrentBall();
    chooseBall();
    // For the glowing ball this draws its six shadow faces (before the wait).
    if (services.keyDown(GLFW_KEY_SPACE)) useAbility();

    // Fetch the pending step (contact and trigger reports run here) and
    // start the next one with the time measured since the last.
    services.waitForResults();
    services.stepPhysics();

    drawActorPasses(services);
    // Light shafts on top of the lit image.
    if (glowMode) lightShaftOverlay(services);
    // Leave no render target bound as a texture into the next frame's passes.
    for (int unit : glowFaceUnits) services.bindTexture(unit, 0);
    services.bindTexture(UnitLightShaft, 0);

    const NxVec3 ball = currentBall->getGlobalPosition();
    ballPosition = glm::vec3(ball.x, ball.y, ball.z);

    services.reportGlError();
    services.flush();
    services.swapBuffers();  // window callbacks run here
    // Place the camera for the next frame (mouse and wheel of this swap included).
    services.updateCamera(windowWidth, windowHeight);

    if (services.keyDown('M')) changeToMenu();

    if (services.levelStatus() == StatusFell) {
        restartPhysics(services);  // the level's init resets its status
        glowMode = false;
        if (!levelPlayable()) {
            leaveUnplayableLevel();
            return;
        }
    }
    if (services.levelStatus() == StatusWon) endLevel(services);
}
