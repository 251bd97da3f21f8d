// Test doubles for the menu and intro: a PlayServices that records every call
// (and, for drawMesh, which record was drawn with which model matrix), and a
// fixture that puts the menu at rest at a stop with these services installed.
#pragma once

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "core/globals.h"
#include "core/play_services.h"
#include "levels/default_map.h"

namespace menutest {

// One drawMesh call: the record drawn, the pass, and a copy of the global modelMatrix as it stood
// at that moment, so a test can tell which matrix each record was drawn with.
struct DrawCall {
    // The address of the Sphere that drawMesh received by reference; it is only good while that
    // object lives.
    const Sphere* model;
    int pass;
    glm::mat4 modelMatrix;
};

// Each override appends a fixed text to calls, so a test checks order by comparing positions with
// index. Nothing is drawn or simulated. keyDown answers from heldKeys, and levelStatus answers
// without recording anything.
class RecordingServices : public PlayServices {
public:
    std::vector<std::string> calls;
    std::vector<DrawCall> draws;
    std::set<int> heldKeys;
    // Parallel lists: each setLightView call adds one eye and one target at the same position.
    std::vector<glm::vec3> lightViewEyes, lightViewTargets;

    void record(const std::string& text) { calls.push_back(text); }
    // Counts exact matches only; for calls {"swap", "flush", "swap"}, count("swap") is 2.
    int count(const std::string& text) const {
        int n = 0;
        for (const std::string& call : calls) n += call == text ? 1 : 0;
        return n;
    }
    // Gives the position of the first exact match, or -1 when there is none; later duplicates are
    // never reported.
    int index(const std::string& text) const {
        for (std::size_t i = 0; i < calls.size(); ++i)
            if (calls[i] == text) return static_cast<int>(i);
        return -1;
    }

    // A key is down exactly while the test keeps it in heldKeys.
    bool keyDown(int key) override { return heldKeys.count(key) != 0; }
    void swapBuffers() override { record("swap"); }
    void setMousePosition(int, int) override { record("setMousePosition"); }
    void setMouseWheel(int) override { record("setMouseWheel"); }
    // The number goes into the text, so bindFramebuffer(0) records "bindFramebuffer 0", the entry
    // the intro test looks up.
    void bindFramebuffer(unsigned framebuffer) override { record("bindFramebuffer " + std::to_string(framebuffer)); }
    void setViewport(int x, int y, int width, int height) override {
        record("viewport " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(width) + " " +
               std::to_string(height));
    }
    // Builds "clear" and adds " color" and " depth" as asked: clear(true, true) gives "clear color
    // depth", and clear(false, false) gives plain "clear".
    void clear(bool color, bool depth) override {
        record(std::string("clear") + (color ? " color" : "") + (depth ? " depth" : ""));
    }
    void setColorMask(bool write) override { record(write ? "colorMask on" : "colorMask off"); }
    void cullFaces(CullSide side) override { record(side == CullSide::Front ? "cull front" : "cull back"); }
    void setShadowPolygonOffset(bool on) override { record(on ? "polygonOffset on" : "polygonOffset off"); }
    void setAdditiveBlend(bool on) override { record(on ? "additiveBlend on" : "additiveBlend off"); }
    // Records the unit and the texture; the third argument is left out of the text.
    void bindTexture(int unit, unsigned texture, bool) override {
        record("bindTexture " + std::to_string(unit) + " " + std::to_string(texture));
    }
    void setWireframe(bool) override { record("setWireframe"); }
    void reportGlError() override { record("reportGlError"); }
    void flush() override { record("flush"); }
    void drawAllActors(int pass) override { record("drawAllActors " + std::to_string(pass)); }
    // The text notes the pass, and draws keeps the model's address and the matrix copy.
    void drawMesh(const Sphere& model, int pass) override {
        record("drawMesh " + std::to_string(pass));
        draws.push_back({&model, pass, modelMatrix});
    }
    void setLightView(glm::vec3 eye, glm::vec3 target) override {
        record("setLightView");
        lightViewEyes.push_back(eye);
        lightViewTargets.push_back(target);
    }
    void updateShadowMatrix() override { record("updateShadowMatrix"); }
    void updateGlowShadowMatrix(unsigned) override { record("updateGlowShadowMatrix"); }
    void initPhysics() override { record("initPhysics"); }
    void shutdownPhysics() override { record("shutdownPhysics"); }
    // Recorded as "wait", and stepPhysics as "step"; tests must look up these short texts, not the
    // method names.
    void waitForResults() override { record("wait"); }
    void stepPhysics() override { record("step"); }
    void pushActor(glm::vec3, NxActor*, float) override { record("push"); }
    void createLevelMap() override { record("createLevelMap"); }
    void resetLevelGeometry() override { record("resetLevelGeometry"); }
    // Always StatusPlaying.
    int levelStatus() override { return StatusPlaying; }
    void pauseMenuSounds() override { record("pauseMenuSounds"); }
    void startLevelMusic(int level) override { record("startLevelMusic " + std::to_string(level)); }
    void pauseLevelMusic() override { record("pauseLevelMusic"); }
    void resumeMenuSounds() override { record("resumeMenuSounds"); }
    // For example, updateCamera(1024, 768) records "camera 1024 768".
    void updateCamera(int width, int height) override {
        record("camera " + std::to_string(width) + " " + std::to_string(height));
    }
};

// A level object that only answers its light position.
class LightOnlyMap : public DefaultMap {
public:
    // Returned as is by getLightPosition; a test may change it before the menu asks for it.
    glm::vec3 light{7.0f, 80.0f, -3.0f};
    // The creators below return nullptr, and the model getters return nothing.
    const char* getLevelGeometryFile() override { return "Common\\none.fbx"; }
    void init(NxScene*, NxActor*) override {}
    NxActor* createBox(glm::vec3, const char*) override { return nullptr; }
    std::vector<Sphere*> getModels() override { return {}; }
    Sphere* getPropModel() override { return nullptr; }
    Sphere* getButtonModel() override { return nullptr; }
    Sphere* getBoxModel() override { return nullptr; }
    glm::vec3 getLightPosition() override { return light; }
    glm::vec3 getLightTarget() override { return glm::vec3(0.0f); }
    NxActor* createTrigger(glm::vec3) override { return nullptr; }
    NxActor* createRotatedBox(glm::vec3) override { return nullptr; }
    NxActor* createStaticBox(glm::vec3, glm::vec3) override { return nullptr; }
    NxActor* createCapsule(glm::vec3, float, float) override { return nullptr; }
    void setPoint(int, float, float, float) override {}
    int getStatus() override { return StatusPlaying; }
};

// The menu at rest at a stop, the music cross-fade finished, the recording
// services installed for the test's duration.
class MenuFixture : public ::testing::Test {
protected:
    // Installed in SetUp and removed in TearDown, so no later test reaches a fixture that no
    // longer exists.
    RecordingServices services;

    void SetUp() override {
        setPlayServicesForTesting(&services);
        // Puts the menu at rest before the rest of the play state is set.
        restAt(MenuStart);
        gameState = StateMenu;
        introVolume = -0.01;
        currentLevel = 1;
        currentMap = nullptr;
        levelActive = false;
        lightPosition = glm::vec3(120.0f, 160.0f, 110.0f);
    }
    void TearDown() override {
        // Clears the services pointer and the level state so the next test starts from the same
        // ground.
        setPlayServicesForTesting(nullptr);
        currentMap = nullptr;
        levelActive = false;
    }

    // Static, so a test can move the resting menu to another stop mid-test. The eye is put exactly
    // on that stop's camera position, with no animation under way, every panel flag false, and
    // kugel1Model as the menu object. stop must be a valid index into menuCameraStops.
    static void restAt(int stop) {
        menuSelection = stop;
        eyePosition = menuCameraStops[stop];
        menuAnimating = false;
        menuAnimFrame = 0;
        menuSwapToCrate = false;
        menuLookAt = glm::vec3(1.0f, 0.0f, 1.0f);
        panelTrigger = panelBusy = panelOut = false;
        menuObjectModel = &kugel1Model;
    }
};

}  // namespace menutest
