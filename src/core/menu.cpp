// The menu's control half: the enter-menu frame, the camera carousel between
// the four stops, the level-panel tilt, the level keys and the Enter actions.
// Drawing the hall is menu_scene.cpp's.
#include "core/menu.h"

#include <iostream>

#include "core/game_sounds.h"
#include "core/globals.h"
#include "core/menu_layout.h"
#include "core/play_services.h"
#include "core/states.h"
#include "levels/default_map.h"

namespace {

bool menuControlsFree() { return !menuAnimating && !panelBusy; }

// A refused level's key counts again once it is seen up, whatever the
// camera does meanwhile.
void noteLevelKeysReleased(const MenuKeys& keys) {
    for (int index = 0; index < levelCount; ++index)
        if (!keys.level[index]) levelKeyAwaitingRelease[index] = false;
}

// The level keys in table order; with several held the last one wins.
void menuLevelKeys(const MenuKeys& keys) {
    PlayServices& services = playServices();
    for (int index = 0; index < levelCount; ++index) {
        if (!keys.level[index] || levelKeyAwaitingRelease[index]) continue;
        services.shutdownPhysics();
        currentLevel = levelTable[index].number;
        services.resetLevelGeometry();
        menuLookAt = menu_layout::restLookAt;
        panelTrigger = false;
        panelBusy = false;
        gameState = StateLoadLevel;
    }
}

}  // namespace

glm::vec3 menuLightPosition(glm::vec3 eye) {
    return glm::vec3(-3.5f * (1.0f - eye.x), eye.y + 4.0f, -2.0f * (1.0f - eye.z));
}

MenuKeys pollMenuKeys() {
    PlayServices& services = playServices();
    MenuKeys keys;
    keys.a = services.keyDown('A');
    keys.d = services.keyDown('D');
    // A level's key is the digit of its number.
    for (int index = 0; index < levelCount; ++index)
        keys.level[index] = services.keyDown('0' + levelTable[index].number);
    return keys;
}

void startMenuMove(int target) {
    const int source = menuSelection;
    if (target < 0 || target > 3 || source < 0 || source > 3) return;
    menuBaseY = eyePosition.y;
    menuDelta = menuCameraStops[target] - menuCameraStops[source];
    menuSelection = target;
    menuAnimating = true;
    // The presses come down on the object only between the panel and quit stops.
    menuSwapToCrate =
        (source == MenuLevelPanel && target == MenuQuit) || (source == MenuQuit && target == MenuLevelPanel);
    if (source == MenuStart) menuObjectModel = &kugel1Model;
}

void menuMoveStep() {
    if (!menuAnimating) return;
    const int n = menuAnimFrame;
    constexpr float frames = static_cast<float>(menuMoveFrames);
    // Straight line in x and z; y rides an arc over the straight line.
    eyePosition.x += menuDelta.x / frames;
    menuBaseY += menuDelta.y / frames;
    eyePosition.y = menuBaseY + menuMoveArcHeight * menuPressFactor(n);
    eyePosition.z += menuDelta.z / frames;
    menuAnimFrame = n + 1;
    if (n + 1 >= menuMoveFrames / 2 && menuSwapToCrate) menuObjectModel = &kiste1Model;
    if (n + 1 >= menuMoveFrames) {
        menuAnimating = false;
        menuAnimFrame = 0;
        // The summed steps drift by float rounding; land on the stop exactly.
        if (menuSelection >= 0 && menuSelection <= 3) eyePosition = menuCameraStops[menuSelection];
    }
}

void menuPanelStep() {
    if (!panelTrigger) return;
    float& y = menuLookAt.y;
    if (!(y < menuPanelLookDownY) && !panelOut) {
        // Tilting down. Quarter steps are exact, so -30 is met exactly; the
        // comparison also stops a tilt that started off the quarter grid.
        y -= 0.25f;
        if (y <= menuPanelLookDownY) {
            y = menuPanelLookDownY;
            panelOut = true;
            panelBusy = false;
            panelTrigger = false;
        }
    } else {
        // Tilting back up to level.
        y += 0.25f;
        if (y >= 0.0f) {
            y = 0.0f;
            panelOut = false;
            panelBusy = false;
            panelTrigger = false;
        }
    }
}

void menuStep(const MenuKeys& keys) {
    menuCrossFade(playServices());
    noteLevelKeysReleased(keys);
    if (keys.a && menuControlsFree()) startMenuMove((menuSelection + 3) % 4);
    // Tested after A: a move that A started this frame blocks D.
    if (keys.d && menuControlsFree()) {
        std::cout << "STARTE animation \n" << std::flush;
        startMenuMove((menuSelection + 1) % 4);
    }
    if (panelTrigger) menuPanelStep();
    if (menuAnimating)
        menuMoveStep();
    else if (!panelBusy)
        menuLevelKeys(keys);
    lightPosition = menuLightPosition(eyePosition);
}

void enterMenuFrame() {
    eyePosition = menuCameraStops[MenuStart];
    lightPosition = menuLightPosition(eyePosition);
    enterMenuSounds(playServices());
    gameState = StateMenu;
}

void menuFrame() {
    menuStep(pollMenuKeys());
    drawMenuScene();
}

void menuEnterAction() {
    // A stop's action waits until the camera rests and the panel stands still.
    if (!menuControlsFree()) return;
    PlayServices& services = playServices();
    switch (menuSelection) {
        case MenuQuit:
            // The window closes at once; the frame loop ends at its next test,
            // and its shutdown then finds nothing left to release.
            services.terminateWindow();
            services.shutdownPhysics();
            services.shutdownGraphics();
            break;
        case MenuStart:
            currentLevel = levelTable[0].number;
            services.shutdownPhysics();
            menuLookAt = menu_layout::restLookAt;
            gameState = StateLoadLevel;
            break;
        case MenuResume:
            if (!levelActive) break;
            gameState = StatePlay;
            menuLookAt = menu_layout::restLookAt;
            // A level number without a level object keeps the menu light rather
            // than reading through a null pointer.
            if (currentMap) lightPosition = currentMap->getLightPosition();
            // The level's music first, then the menu's sounds paused (the intro
            // music, paused since the level started, is paused again: harmless).
            startLevelMusic(services, currentLevel);
            pauseMenuSounds(services);
            // The scene stood still in the menu: the next step covers one
            // frame, not the whole visit (nor its pushes a multiple of one).
            services.restartFrameClock();
            break;
        case MenuLevelPanel:
            panelTrigger = true;
            panelBusy = true;
            break;
        default:
            break;
    }
}
