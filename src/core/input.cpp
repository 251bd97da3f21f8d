// Keyboard, mouse and wheel callbacks. They run inside the buffer swap at the
// end of a frame (the window layer polls events there); held-key controls are
// polled by the game states instead.
#include <iostream>

#include "core/globals.h"
#include "core/play_services.h"
#include "core/states.h"
#include "platform/window/window.h"

namespace {

// Cursor margin in window pixels: a step ending this close to an edge is
// dropped and the hidden cursor jumps back to the centre line.
constexpr int mouseMargin = 100;
constexpr float pitchMin = -200.0f;  // pixels (-20 degrees)
constexpr float pitchMax = 800.0f;   // pixels (80 degrees)
constexpr float nearestCamera = 3.0f;
constexpr float farthestCamera = 35.0f;

void say(const char* line) { std::cout << line << std::flush; }

void toggleFrameRate() {
    say(showFps ? "FRAMERATE OFF\n" : "FRAMERATE ON\n");
    showFps = !showFps;
}

void toggleWireframe() {
    wireframe = !wireframe;
    playServices().setWireframe(wireframe);
    say(wireframe ? "WIREFRAME ON\n" : "WIREFRAME OFF\n");
}

// F4: nearest <-> linear; from a mipmap mode to nearest.
void toggleTextureFilter() {
    if (textureFilterMode == 1) {
        textureFilterMode = 2;
        say("TEXTUR: LINEAR\n");
    } else {
        textureFilterMode = 1;
        say("TEXTUR: NEAREST\n");
    }
}

// F5: nearest or linear -> nearest-mipmap -> linear-mipmap -> linear.
void stepMipmapFilter() {
    if (textureFilterMode < 3) {
        textureFilterMode = 3;
        say("MIMPMAP: NEAREST\n");
    } else if (textureFilterMode == 3) {
        textureFilterMode = 4;
        say("MIMPMAP: LINEAR\n");
    } else {
        textureFilterMode = 2;
        say("MIPMAP: OFF\n");
        say("TEXTUR SET TO LINEAR\n");
    }
}

void enterReleased() {
    if (gameState == StateIntro) {
        if (assetsLoaded) gameState = StateEnterMenu;
    } else if (gameState == StateMenu) {
        menuEnterAction();
    }
}

}  // namespace

void onKey(int key, int action) {
    if (action != GLFW_RELEASE) return;  // one-shot actions fire on release only
    switch (key) {
        case GLFW_KEY_SPACE:
            onAbilityReleased();
            break;
        case GLFW_KEY_F2:
            toggleFrameRate();
            break;
        case GLFW_KEY_F3:
            toggleWireframe();
            break;
        case GLFW_KEY_F4:
            toggleTextureFilter();
            break;
        case GLFW_KEY_F5:
            stepMipmapFilter();
            break;
        case GLFW_KEY_ENTER:
            enterReleased();
            break;
        default:
            break;
    }
}

void onMouseMove(int x, int y) {
    PlayServices& services = playServices();
    mouseDeltaX = static_cast<int>(x - lastMouseX);
    mouseDeltaY = static_cast<int>(y - lastMouseY);

    // A pointer within mouseMargin of an edge goes back to the middle of
    // that axis, its delta dropped; each edge reached moves the pointer.
    const auto recentre = [&services, &x, &y](int& coordinate, int& delta, int windowSide) {
        coordinate = windowSide / 2;
        delta = 0;
        services.setMousePosition(x, y);
    };
    if (x >= windowWidth - mouseMargin) recentre(x, mouseDeltaX, windowWidth);
    if (x <= mouseMargin) recentre(x, mouseDeltaX, windowWidth);
    if (y >= windowHeight - mouseMargin) recentre(y, mouseDeltaY, windowHeight);
    if (y <= mouseMargin) recentre(y, mouseDeltaY, windowHeight);

    lastMouseX = static_cast<float>(x);
    lastMouseY = static_cast<float>(y);
    cameraYaw += mouseDeltaX;
    cameraPitch += mouseDeltaY;
    if (cameraPitch > pitchMax) cameraPitch = pitchMax;
    if (cameraPitch < pitchMin) cameraPitch = pitchMin;
}

void onMouseWheel(int position) {
    desiredDistance = 10.0f - static_cast<float>(position);
    // Setting the wheel back keeps the layer's counter at the clamp, so one
    // notch the other way acts at once.
    if (desiredDistance <= nearestCamera) {
        desiredDistance = nearestCamera;
        playServices().setMouseWheel(7);
    } else if (desiredDistance >= farthestCamera) {
        desiredDistance = farthestCamera;
        playServices().setMouseWheel(-25);
    }
}
