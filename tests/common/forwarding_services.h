// Play services that hand every call on to other services (usually the
// game's own, playServices() before anything is installed). A test or a
// harness derives from it and overrides only the calls it watches or
// steers; a call added to PlayServices is added here once.
#pragma once

#include "core/play_services.h"

// Each override calls the same-named method on next_ with its arguments in the same order and
// returns next_'s result unchanged, so an object of this class behaves exactly as the services it
// was built on. A derived class replaces one call and can still reach the real behaviour through
// the base, as an override that counts a call and then runs ForwardingPlayServices's version does.
// No state of its own is kept, so calls may come in any order the wrapped services accept.
class ForwardingPlayServices : public PlayServices {
public:
    // Only a reference is stored: the wrapped services must outlive this object, and the target
    // cannot be changed after construction.
    explicit ForwardingPlayServices(PlayServices& next) : next_(next) {}

    bool keyDown(int key) override { return next_.keyDown(key); }
    void swapBuffers() override { next_.swapBuffers(); }
    void setMousePosition(int x, int y) override { next_.setMousePosition(x, y); }
    void setMouseWheel(int position) override { next_.setMouseWheel(position); }
    bool windowOpen() override { return next_.windowOpen(); }
    void terminateWindow() override { next_.terminateWindow(); }

    void bindFramebuffer(unsigned framebuffer) override { next_.bindFramebuffer(framebuffer); }
    void setViewport(int x, int y, int width, int height) override { next_.setViewport(x, y, width, height); }
    // All five arguments reach next_ untouched, so a derived class that drops clears must override
    // this method itself.
    void clear(unsigned framebuffer, int width, int height, bool color, bool depth) override {
        next_.clear(framebuffer, width, height, color, depth);
    }
    void setColorMask(bool write) override { next_.setColorMask(write); }
    void cullFaces(CullSide side) override { next_.cullFaces(side); }
    void setShadowPolygonOffset(bool on) override { next_.setShadowPolygonOffset(on); }
    void setAdditiveBlend(bool on) override { next_.setAdditiveBlend(on); }
    void bindTexture(int unit, unsigned texture, bool linearFilters) override {
        next_.bindTexture(unit, texture, linearFilters);
    }
    void setWireframe(bool lines) override { next_.setWireframe(lines); }
    void reportGlError() override { next_.reportGlError(); }
    void flush() override { next_.flush(); }

    // The frame gathered by next_ comes back as next_ returned it; an override of drawAllActors
    // alone still receives that frame from the caller.
    FrameDraws gatherFrameDraws(bool glowShining) override { return next_.gatherFrameDraws(glowShining); }
    void drawAllActors(FrameDraws& frame, int pass) override { next_.drawAllActors(frame, pass); }
    void drawAllActorsFromGlowLight() override { next_.drawAllActorsFromGlowLight(); }
    void drawMesh(const Sphere& model, int pass) override { next_.drawMesh(model, pass); }
    void setLightView(glm::vec3 eye, glm::vec3 target) override { next_.setLightView(eye, target); }
    void updateShadowMatrix() override { next_.updateShadowMatrix(); }
    void updateGlowShadowMatrix(unsigned face) override { next_.updateGlowShadowMatrix(face); }
    void shutdownGraphics() override { next_.shutdownGraphics(); }

    void loadModel(Sphere* record, const char* path) override { next_.loadModel(record, path); }
    void loadColorTexture(Sphere* record, const char* path, int size) override {
        next_.loadColorTexture(record, path, size);
    }
    void loadNormalMap(Sphere* record, const char* path, int size) override { next_.loadNormalMap(record, path, size); }

    // Overriding this is how a derived class sees each physics start (including restarts); calling
    // the base afterwards keeps the real start.
    void initPhysics() override { next_.initPhysics(); }
    void shutdownPhysics() override { next_.shutdownPhysics(); }
    void waitForResults() override { next_.waitForResults(); }
    void stepPhysics() override { next_.stepPhysics(); }
    void restartFrameClock() override { next_.restartFrameClock(); }
    void pushActor(glm::vec3 direction, NxActor* actor, float scale) override {
        next_.pushActor(direction, actor, scale);
    }

    void createLevelMap() override { next_.createLevelMap(); }
    void resetLevelGeometry() override { next_.resetLevelGeometry(); }
    int levelStatus() override { return next_.levelStatus(); }

    // The source number next_ returns is what the game later passes to playLooped, pauseSource and
    // the setters below.
    unsigned loadSound(const char* name) override { return next_.loadSound(name); }
    void playLooped(unsigned source) override { next_.playLooped(source); }
    void pauseSource(unsigned source) override { next_.pauseSource(source); }
    void setSourceGain(unsigned source, float gain) override { next_.setSourceGain(source, gain); }
    void setSourcePosition(unsigned source, glm::vec3 position) override { next_.setSourcePosition(source, position); }

    void updateCamera(int width, int height) override { next_.updateCamera(width, height); }

protected:
    // Protected so a derived class can call the wrapped services directly, bypassing its own
    // overrides.
    PlayServices& next_;
};
