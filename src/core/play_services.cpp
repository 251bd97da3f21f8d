// The real play services: thin forwards to the renderer, the physics world,
// the window layer, the level flow and sound, plus the handful of GL state
// calls the game core makes itself. The only GL calls of the game core's
// play, camera and input code are here.
#include "core/play_services.h"

#include <GL/glew.h>

#include "core/globals.h"
#include "core/globals/level_flow.h"
#include "core/states.h"
#include "levels/default_map.h"
#include "models/models.h"
#include "physics/physics_world.h"
#include "platform/window/window.h"
#include "render/renderer.h"
#include "sound/sound.h"

namespace {

// The real services behind playServices(): each method forwards to the renderer, physics, window,
// level-flow or sound function of the same job, or makes the few GL state calls itself, and keeps
// no state of its own.
class GamePlayServices final : public PlayServices {
public:
    // Only GLFW_PRESS counts as held.
    bool keyDown(int key) override { return glfw2::glfwGetKey(key) == GLFW_PRESS; }
    void swapBuffers() override { glfw2::glfwSwapBuffers(); }
    void setMousePosition(int x, int y) override { glfw2::glfwSetMousePos(x, y); }
    void setMouseWheel(int position) override { glfw2::glfwSetMouseWheel(position); }
    // The window layer's GLFW_OPENED parameter; zero reads as closed.
    bool windowOpen() override { return glfw2::glfwGetWindowParam(GLFW_OPENED) != 0; }
    void terminateWindow() override { glfw2::glfwTerminate(); }

    void bindFramebuffer(unsigned framebuffer) override { ::bindFramebuffer(framebuffer); }
    void setViewport(int x, int y, int width, int height) override { glViewport(x, y, width, height); }
    // clearTarget binds the framebuffer itself, so a clear can come before or after
    // bindFramebuffer.
    void clear(unsigned framebuffer, int width, int height, bool color, bool depth) override {
        clearTarget(framebuffer, width, height, color, depth);
    }
    void setColorMask(bool write) override {
        const GLboolean value = write ? GL_TRUE : GL_FALSE;
        glColorMask(value, value, value, value);
    }
    // Only picks the face; whether culling is enabled at all is left as it stands.
    void cullFaces(CullSide side) override { glCullFace(side == CullSide::Front ? GL_FRONT : GL_BACK); }
    // The offset pushes the depth written by the shadow pass back, by a slope-scaled factor plus a
    // constant in depth units; drawMainShadowMap turns it on before its depth pass and off after.
    void setShadowPolygonOffset(bool on) override {
        if (on) {
            glEnable(GL_POLYGON_OFFSET_FILL);
            glPolygonOffset(1.01f, 2.0f);
        } else {
            glDisable(GL_POLYGON_OFFSET_FILL);
        }
    }
    // glBlendFunc's first argument scales the source colour by its alpha and GL_ONE adds the
    // destination in full, so light-shaft colour only adds.
    void setAdditiveBlend(bool on) override {
        if (on) {
            glEnable(GL_BLEND);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE);
        } else {
            // The ordinary alpha factors go back before blending is disabled, so code that later
            // enables GL_BLEND without setting factors gets normal transparency rather than
            // additive.
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            glDisable(GL_BLEND);
        }
    }
    // The unit stays active after the call, and the filters, when asked for, go to whatever
    // texture is now bound on it.
    void bindTexture(int unit, unsigned texture, bool linearFilters) override {
        glActiveTexture(GL_TEXTURE0 + unit);
        glBindTexture(GL_TEXTURE_2D, texture);
        if (linearFilters) {
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        }
    }
    void setWireframe(bool lines) override { glPolygonMode(GL_FRONT_AND_BACK, lines ? GL_LINE : GL_FILL); }
    void reportGlError() override { ::reportGlError(); }
    void flush() override { glFlush(); }

    // Returned by value: the play frame holds the draws and they end with it.
    FrameDraws gatherFrameDraws(bool glowShining) override { return ::gatherFrameDraws(glowShining); }
    void drawAllActors(FrameDraws& frame, int pass) override { ::drawAllActors(frame, pass); }
    void drawAllActorsFromGlowLight() override { ::drawAllActorsFromGlowLight(); }
    void drawMesh(const Sphere& model, int pass) override { ::drawMesh(model, pass); }
    void setLightView(glm::vec3 eye, glm::vec3 target) override {
        ::setLightView(eye.x, eye.y, eye.z, target.x, target.y, target.z);
    }
    void updateShadowMatrix() override { ::updateShadowMatrix(); }
    void updateGlowShadowMatrix(unsigned face) override { ::updateGlowShadowMatrix(face); }
    void shutdownGraphics() override { ::shutdownGraphics(); }

    void loadModel(Sphere* record, const char* path) override { ::loadModel(record, path); }
    // Textures are square: size is passed as both width and height.
    void loadColorTexture(Sphere* record, const char* path, int size) override {
        ::loadColorTexture(record, path, size, size);
    }
    void loadNormalMap(Sphere* record, const char* path, int size) override {
        ::loadNormalMap(record, path, size, size);
    }

    void initPhysics() override { ::initPhysics(); }
    void shutdownPhysics() override { ::shutdownPhysics(); }
    void waitForResults() override { ::waitForResults(); }
    void stepPhysics() override { ::stepPhysics(); }
    void restartFrameClock() override { ::restartFrameClock(); }
    // The push reports what it applied into `applied`, which is dropped here.
    void pushActor(glm::vec3 direction, NxActor* actor, float scale) override {
        glm::vec3 applied{0.0f};
        ::pushActor(direction, actor, applied, scale);
    }

    // The new map is built first; only then are the copies of the old level's model records
    // released.
    void createLevelMap() override {
        ::createLevelMap();
        ::releaseModelCopies();  // the old level's records are gone: their GPU copies with them
    }
    void resetLevelGeometry() override { ::resetLevelGeometry(); }
    // StatusPlaying while no map exists, so neither the fell nor the won branch of playFrame acts.
    int levelStatus() override { return currentMap != nullptr ? currentMap->getStatus() : StatusPlaying; }

    unsigned loadSound(const char* name) override { return ::loadSound(name); }
    void playLooped(unsigned source) override { ::playLooped(source); }
    void pauseSource(unsigned source) override { ::pauseSource(source); }
    void setSourceGain(unsigned source, float gain) override { ::setSourceGain(source, gain); }
    void setSourcePosition(unsigned source, glm::vec3 position) override {
        ::setSourcePosition(source, position.x, position.y, position.z);
    }

    void updateCamera(int width, int height) override { onWindowSize(width, height); }
};

// Not owned; null means the real services are in use.
PlayServices* installedServices = nullptr;

}  // namespace

// The real services are built on the first call; an installed replacement wins over them for as
// long as it is set.
PlayServices& playServices() {
    static GamePlayServices gameServices;
    return installedServices != nullptr ? *installedServices : gameServices;
}

// Takes effect on the next playServices() call; references already taken keep pointing at the old
// services.
void setPlayServicesForTesting(PlayServices* services) { installedServices = services; }
