// Play services that record every call as one short text ("swap",
// "drawAllActors 1", "viewport 0 0 1024 768", ...) and do nothing else, with
// queries over the record; setLightView also keeps its eye and target, and
// terminateWindow closes the window that windowOpen reports. The queries
// (keyDown, windowOpen) are not recorded. A test folder derives from it and
// overrides the calls it records in more detail or answers from a script.
#pragma once

#include <set>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "core/play_services.h"
#include "levels/default_map.h"

class CallRecordingServices : public PlayServices {
public:
    std::vector<std::string> calls;  // in call order
    std::set<int> heldKeys;          // what keyDown answers true for
    std::vector<glm::vec3> lightViewEyes, lightViewTargets;  // setLightView's arguments, in call order
    bool windowIsOpen = true;                                // what windowOpen answers; terminateWindow clears it

    void record(const std::string& text) { calls.push_back(text); }
    static std::string num(long long value) { return std::to_string(value); }

    bool keyDown(int key) override { return heldKeys.count(key) != 0; }
    void swapBuffers() override { record("swap"); }
    void setMousePosition(int, int) override { record("setMousePosition"); }
    void setMouseWheel(int) override { record("setMouseWheel"); }
    bool windowOpen() override { return windowIsOpen; }
    void terminateWindow() override {
        record("terminateWindow");
        windowIsOpen = false;
    }

    void bindFramebuffer(unsigned framebuffer) override { record("bindFramebuffer " + num(framebuffer)); }
    void setViewport(int x, int y, int width, int height) override {
        record("viewport " + num(x) + " " + num(y) + " " + num(width) + " " + num(height));
    }
    void clear(bool color, bool depth) override {
        record(std::string("clear") + (color ? " color" : "") + (depth ? " depth" : ""));
    }
    void setColorMask(bool write) override { record(write ? "colorMask on" : "colorMask off"); }
    void cullFaces(CullSide side) override { record(side == CullSide::Front ? "cull front" : "cull back"); }
    void setShadowPolygonOffset(bool on) override { record(on ? "polygonOffset on" : "polygonOffset off"); }
    void setAdditiveBlend(bool on) override { record(on ? "additiveBlend on" : "additiveBlend off"); }
    void bindTexture(int unit, unsigned texture, bool) override {
        record("bindTexture " + num(unit) + " " + num(texture));
    }
    void setWireframe(bool) override { record("setWireframe"); }
    void reportGlError() override { record("reportGlError"); }
    void flush() override { record("flush"); }

    void drawAllActors(int pass) override { record("drawAllActors " + num(pass)); }
    void drawAllActorsFromGlowLight() override { record("drawAllActorsFromGlowLight"); }
    void drawMesh(const Sphere&, int pass) override { record("drawMesh " + num(pass)); }
    void setLightView(glm::vec3 eye, glm::vec3 target) override {
        record("setLightView");
        lightViewEyes.push_back(eye);
        lightViewTargets.push_back(target);
    }
    void updateShadowMatrix() override { record("updateShadowMatrix"); }
    void updateGlowShadowMatrix(unsigned) override { record("updateGlowShadowMatrix"); }
    void shutdownGraphics() override { record("shutdownGraphics"); }

    void loadModel(Sphere*, const char* path) override { record(std::string("loadModel ") + path); }
    void loadColorTexture(Sphere*, const char* path, int size) override {
        record(std::string("colorTexture ") + path + " " + num(size));
    }
    void loadNormalMap(Sphere*, const char* path, int size) override {
        record(std::string("normalMap ") + path + " " + num(size));
    }

    void initPhysics() override { record("initPhysics"); }
    void shutdownPhysics() override { record("shutdownPhysics"); }
    void waitForResults() override { record("wait"); }
    void stepPhysics() override { record("step"); }
    void restartFrameClock() override { record("restartFrameClock"); }
    void pushActor(glm::vec3, NxActor*, float) override { record("push"); }

    void createLevelMap() override { record("createLevelMap"); }
    void resetLevelGeometry() override { record("resetLevelGeometry"); }
    int levelStatus() override { return StatusPlaying; }

    void pauseMenuSounds() override { record("pauseMenuSounds"); }
    void startLevelMusic(int level) override { record("startLevelMusic " + num(level)); }
    void pauseLevelMusic() override { record("pauseLevelMusic"); }
    void resumeMenuSounds() override { record("resumeMenuSounds"); }

    void updateCamera(int width, int height) override { record("camera " + num(width) + " " + num(height)); }

    // ---- Queries.
    int count(const std::string& call) const {
        int n = 0;
        for (const auto& c : calls) n += c == call ? 1 : 0;
        return n;
    }
    int countPrefix(const std::string& prefix) const {
        int n = 0;
        for (const auto& c : calls) n += c.rfind(prefix, 0) == 0 ? 1 : 0;
        return n;
    }
    // Index of the first (or last) call equal to the text; -1 when absent.
    int first(const std::string& call) const {
        for (size_t i = 0; i < calls.size(); ++i)
            if (calls[i] == call) return static_cast<int>(i);
        return -1;
    }
    int last(const std::string& call) const {
        for (size_t i = calls.size(); i-- > 0;)
            if (calls[i] == call) return static_cast<int>(i);
        return -1;
    }
    // Indices of every call that starts with the prefix.
    std::vector<int> all(const std::string& prefix) const {
        std::vector<int> found;
        for (size_t i = 0; i < calls.size(); ++i)
            if (calls[i].rfind(prefix, 0) == 0) found.push_back(static_cast<int>(i));
        return found;
    }
};
