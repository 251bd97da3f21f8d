// The game core's window onto everything outside it during intro, menu, level
// start, play and shutdown: GL state, drawing, model loading, physics, window,
// level status and sound. The game states, ball control, camera, input
// callbacks and the frame loop's exit test and shutdown call these and nothing
// else of those subsystems, so a test can put a recording fake in place of the
// real implementation and check the order of the calls.
#pragma once

#include <glm/glm.hpp>

#include "render/renderer.h"

class NxActor;
struct Sphere;

// Which faces the rasteriser drops.
enum class CullSide { Front, Back };

class PlayServices {
public:
    virtual ~PlayServices() = default;

    // ---- Window layer.
    // True while the key (2.x code, letters as upper-case ASCII) is held.
    virtual bool keyDown(int key) = 0;
    // Shows the frame; the window callbacks run inside.
    virtual void swapBuffers() = 0;
    // Moves the (hidden) cursor, window pixels.
    virtual void setMousePosition(int x, int y) = 0;
    // Sets the window layer's accumulated wheel position.
    virtual void setMouseWheel(int position) = 0;
    // False once the window has been closed or the window layer shut down.
    virtual bool windowOpen() = 0;
    // Shuts the window layer down (the window and its context go); a second call does nothing.
    virtual void terminateWindow() = 0;

    // ---- GL state (all valid in a core-profile context).
    virtual void bindFramebuffer(unsigned framebuffer) = 0;  // 0: the window
    virtual void setViewport(int x, int y, int width, int height) = 0;
    // Binds the framebuffer and clears it; width x height: its size (the
    // window's, or the render target's).
    virtual void clear(unsigned framebuffer, int width, int height, bool color, bool depth) = 0;
    virtual void setColorMask(bool write) = 0;  // all four channels
    virtual void cullFaces(CullSide side) = 0;
    // Polygon-offset fill on with factor 1.01 and units 2.0, or off.
    virtual void setShadowPolygonOffset(bool on) = 0;
    // On: blending with GL_SRC_ALPHA, GL_ONE. Off: factors back to
    // GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, blending off.
    virtual void setAdditiveBlend(bool on) = 0;
    // Makes the unit active and binds the 2D texture there (0 unbinds);
    // linearFilters also sets both filters of that texture to GL_LINEAR.
    virtual void bindTexture(int unit, unsigned texture, bool linearFilters = false) = 0;
    // Front and back faces drawn as lines (true) or filled (false).
    virtual void setWireframe(bool lines) = 0;
    virtual void reportGlError() = 0;
    virtual void flush() = 0;

    // ---- Renderer.
    // A play frame's actor draws, gathered for its passes before they draw
    // (renderer.h); the frame owns the result and drops it at its end.
    virtual FrameDraws gatherFrameDraws(bool glowShining) = 0;
    // Every actor in one pass, from the draws the frame gathered for it.
    virtual void drawAllActors(FrameDraws& frame, int pass) = 0;
    // Every actor into one glow-light depth map (PassShadow without the
    // glowing ball's own core, which holds the light).
    virtual void drawAllActorsFromGlowLight() = 0;
    virtual void drawMesh(const Sphere& model, int pass) = 0;
    // lightViewMatrix = look-at from eye to target, up (0, 1, 0); world space.
    virtual void setLightView(glm::vec3 eye, glm::vec3 target) = 0;
    virtual void updateShadowMatrix() = 0;
    virtual void updateGlowShadowMatrix(unsigned face) = 0;
    // Deletes the shaders and programs (finds nothing to delete through once
    // the window layer is down) and shuts the window layer down again.
    virtual void shutdownGraphics() = 0;

    // ---- Models and textures (game paths; sizes in texels, square).
    virtual void loadModel(Sphere* record, const char* path) = 0;
    virtual void loadColorTexture(Sphere* record, const char* path, int size) = 0;
    virtual void loadNormalMap(Sphere* record, const char* path, int size) = 0;

    // ---- Physics world.
    virtual void initPhysics() = 0;
    virtual void shutdownPhysics() = 0;
    virtual void waitForResults() = 0;
    virtual void stepPhysics() = 0;
    // The next step measures its time from now (play starts or resumes).
    virtual void restartFrameClock() = 0;
    // Adds direction * scale * frameTime to the actor (world space, force mode).
    virtual void pushActor(glm::vec3 direction, NxActor* actor, float scale) = 0;

    // ---- Level flow.
    virtual void createLevelMap() = 0;
    virtual void resetLevelGeometry() = 0;
    // currentMap's status (a LevelStatus value); StatusPlaying without a level.
    virtual int levelStatus() = 0;

    // ---- Sound: OpenAL sources; every call on source 0 does nothing.
    // "Media\\" + name into a new buffer and source; the source (0 without a
    // device), whether or not the file loaded.
    virtual unsigned loadSound(const char* name) = 0;
    // Looping on, then play.
    virtual void playLooped(unsigned source) = 0;
    virtual void pauseSource(unsigned source) = 0;
    // A gain below zero is taken as 0.
    virtual void setSourceGain(unsigned source, float gain) = 0;
    virtual void setSourcePosition(unsigned source, glm::vec3 position) = 0;  // world space

    // ---- Game core.
    // The camera step after a swap (onWindowSize with the window size).
    virtual void updateCamera(int width, int height) = 0;
};

// The services in use: the real ones unless a test installed its own.
PlayServices& playServices();
// Installs a replacement (not owned; must outlive its use); nullptr restores
// the real services.
void setPlayServicesForTesting(PlayServices* services);
