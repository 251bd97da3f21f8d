// Test doubles for the menu and intro: a PlayServices that records every call
// (and, for drawMesh, which record was drawn with which model matrix; for the
// loads, into which record), and a
// fixture that puts the menu at rest at a stop with these services installed.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "core/globals.h"
#include "engine_stubs.h"
#include "fresh_globals.h"
#include "recording_services.h"

namespace menutest {

struct DrawCall {
    const Sphere* model;
    int pass;
    glm::mat4 modelMatrix;
};

class RecordingServices : public CallRecordingServices {
public:
    std::vector<DrawCall> draws;

    int index(const std::string& text) const { return first(text); }

    void drawMesh(const Sphere& model, int pass) override {
        CallRecordingServices::drawMesh(model, pass);
        draws.push_back({&model, pass, modelMatrix});
    }

    // Every model and texture load: the record, and the recorded call text.
    std::vector<std::pair<const Sphere*, std::string>> loads;
    void loadModel(Sphere* record, const char* path) override {
        CallRecordingServices::loadModel(record, path);
        loads.emplace_back(record, calls.back());
    }
    void loadColorTexture(Sphere* record, const char* path, int size) override {
        CallRecordingServices::loadColorTexture(record, path, size);
        loads.emplace_back(record, calls.back());
    }
    void loadNormalMap(Sphere* record, const char* path, int size) override {
        CallRecordingServices::loadNormalMap(record, path, size);
        loads.emplace_back(record, calls.back());
    }
};

// A level object that only answers its light position.
class LightOnlyMap : public StubMap {
public:
    glm::vec3 light{7.0f, 80.0f, -3.0f};
    const char* getLevelGeometryFile() override { return "Common\\none.fbx"; }
    glm::vec3 getLightPosition() override { return light; }
};

// A freshly started game's state with the menu at rest at a stop, the music
// cross-fade finished, the recording services installed for the test's
// duration.
class MenuFixture : public FreshGlobalsTest {
protected:
    RecordingServices services;

    void SetUp() override {
        setPlayServicesForTesting(&services);
        restAt(MenuStart);
        gameState = StateMenu;
        introVolume = -0.01;
    }
    void TearDown() override { setPlayServicesForTesting(nullptr); }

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
