// Test doubles for the game core's play code: a recording PlayServices, a
// ball actor that captures its forces, a scene that hands scripted hits to
// the camera's raycast report, and a level that answers scripted statuses.
#pragma once

#include <deque>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/globals.h"
#include "core/play_services.h"
#include "levels/default_map.h"
#include "physics/physics_world.h"
#include "platform/physics/nx.h"
#include "platform/window/window.h"

namespace qvtest {

// Each force passed to addForce is kept, in call order, in forces; the force mode and the bool
// argument are dropped. Position and mass are plain fields that tests set. The actor reports no
// shapes, a default-constructed orientation, zero velocity and always dynamic.
class FakeActor : public NxActor {
public:
    NxVec3 position;
    float mass = 1.0f;
    std::vector<NxVec3> forces;
    const char* name = nullptr;

    void setName(const char* newName) override { name = newName; }
    const char* getName() const override { return name; }
    NxVec3 getGlobalPosition() const override { return position; }
    void setGlobalPosition(const NxVec3& p) override { position = p; }
    NxMat33 getGlobalOrientation() const override { return NxMat33(); }
    void moveGlobalOrientation(const NxMat33&) override {}
    unsigned getNbShapes() const override { return 0; }
    NxShape* const* getShapes() const override { return nullptr; }
    float getMass() const override { return mass; }
    bool isDynamic() const override { return true; }
    // Only the vector is kept, so tests compare the game's pushes by value and order through
    // toGlm.
    void addForce(const NxVec3& force, NxForceMode, bool) override { forces.push_back(force); }
    void raiseBodyFlag(unsigned) override {}
    NxVec3 getLinearVelocity() const override { return NxVec3(); }
};

// A scene whose raycast hands each scripted hit distance to the report,
// nearest first, until the report answers false.
class FakeScene : public NxScene {
public:
    std::vector<float> hitDistances;
    std::vector<NxRay> rays;

    NxActor* createActor(const NxActorDesc&) override { return nullptr; }
    void setActorPairFlags(NxActor&, NxActor&, unsigned) override {}
    unsigned getActorPairFlags(NxActor&, NxActor&) const override { return 0; }
    unsigned getNbActors() const override { return 0; }
    NxActor** getActors() override { return nullptr; }
    NxMaterial* getMaterialFromIndex(unsigned) override { return nullptr; }
    void setUserContactReport(NxUserContactReport*) override {}
    void setUserTriggerReport(NxUserTriggerReport*) override {}
    // Every hit is offered in the order stored in hitDistances, so tests must store them ascending
    // to get the nearest-first order. The shape type, groups, distance and other filters are
    // ignored. With {2, 5, 9} and a report that answers false at 5, the result is 2 and 9 is never
    // offered.
    unsigned raycastAllShapes(const NxRay& ray, NxUserRaycastReport& report, NxShapesType, unsigned, float, unsigned,
                              const void*) override {
        // The ray is recorded even when hitDistances is empty and the result is 0.
        rays.push_back(ray);
        unsigned count = 0;
        for (float distance : hitDistances) {
            NxRaycastHit hit;
            hit.distance = distance;
            // The count is raised before handleHit, so the hit that ends the walk is still
            // counted.
            ++count;
            if (!report.handleHit(hit)) break;
        }
        return count;
    }
    void simulate(float) override {}
    void flushStream() override {}
    bool fetchResults(unsigned, bool, unsigned*) override { return true; }
    unsigned lastSubStepCount() const override { return 0; }
};

// Every factory here returns nullptr and the model getters return null or an empty list, so the
// code under test must get through a level start without real actors. getStatus is fixed, so
// scripted statuses go through RecordingServices::levelStatus instead.
class FakeMap : public DefaultMap {
public:
    // Returned by getLightPosition and getLightTarget; tests may move them before the light view
    // is set.
    glm::vec3 lightPosition{1.0f, 50.0f, 2.0f};
    glm::vec3 lightTarget{0.0f, 0.0f, 0.0f};

    const char* getLevelGeometryFile() override { return "Common\\fake.fbx"; }
    void init(NxScene*, NxActor*) override {}
    NxActor* createBox(glm::vec3, const char*) override { return nullptr; }
    std::vector<Sphere*> getModels() override { return {}; }
    Sphere* getPropModel() override { return nullptr; }
    Sphere* getButtonModel() override { return nullptr; }
    Sphere* getBoxModel() override { return nullptr; }
    glm::vec3 getLightPosition() override { return lightPosition; }
    glm::vec3 getLightTarget() override { return lightTarget; }
    NxActor* createTrigger(glm::vec3) override { return nullptr; }
    NxActor* createRotatedBox(glm::vec3) override { return nullptr; }
    NxActor* createStaticBox(glm::vec3, glm::vec3) override { return nullptr; }
    NxActor* createCapsule(glm::vec3, float, float) override { return nullptr; }
    void setPoint(int, float, float, float) override {}
    int getStatus() override { return StatusPlaying; }
};

// Records every call as one text ("wait", "drawAllActors 1", "bindTexture 10 0", ...).
class RecordingServices : public PlayServices {
public:
    // One text per service call, in call order: the call's name, then its integer arguments in
    // decimal, separated by spaces.
    std::vector<std::string> calls;
    // keyDown is true only for keys in this set; tests insert and erase keys between frames.
    std::set<int> heldKeys;
    std::deque<int> statuses;        // answers of levelStatus, then StatusPlaying
    NxScene* sceneAfterInit = nullptr;  // what initPhysics leaves in physicsScene
    double* clock = nullptr;         // advanced by secondsPerSwap at every swap
    double secondsPerSwap = 0.0;
    std::vector<glm::vec3> lightViewTargets;

    void record(const std::string& text) { calls.push_back(text); }

    bool keyDown(int key) override { return heldKeys.count(key) != 0; }
    void swapBuffers() override {
        record("swap");
        // In CoreFixture, clock points at the fixture's now, which the time source also reads.
        // Each swap therefore moves game time: three swaps at 0.5 starting from 100 leave 101.5.
        if (clock != nullptr) *clock += secondsPerSwap;
    }
    void setMousePosition(int x, int y) override { record("setMousePosition " + num(x) + " " + num(y)); }
    void setMouseWheel(int position) override { record("setMouseWheel " + num(position)); }

    void bindFramebuffer(unsigned framebuffer) override { record("bindFramebuffer " + num(framebuffer)); }
    void setViewport(int x, int y, int width, int height) override {
        record("viewport " + num(x) + " " + num(y) + " " + num(width) + " " + num(height));
    }
    // Both flags false records just "clear".
    void clear(bool color, bool depth) override { record(std::string("clear") + (color ? " color" : "") + (depth ? " depth" : "")); }
    void setColorMask(bool write) override { record(write ? "colorMask on" : "colorMask off"); }
    void cullFaces(CullSide side) override { record(side == CullSide::Front ? "cull front" : "cull back"); }
    void setShadowPolygonOffset(bool on) override { record(on ? "polygonOffset on" : "polygonOffset off"); }
    void setAdditiveBlend(bool on) override { record(on ? "additiveBlend on" : "additiveBlend off"); }
    // For example, unit 0, texture 10 with linear filters records "bindTexture 0 10 linear".
    void bindTexture(int unit, unsigned texture, bool linearFilters) override {
        record("bindTexture " + num(unit) + " " + num(texture) + (linearFilters ? " linear" : ""));
    }
    void setWireframe(bool lines) override { record(lines ? "wireframe on" : "wireframe off"); }
    void reportGlError() override { record("reportGlError"); }
    void flush() override { record("flush"); }

    void drawAllActors(int pass) override { record("drawAllActors " + num(pass)); }
    void drawMesh(const Sphere&, int pass) override { record("drawMesh " + num(pass)); }
    // Only the target is kept, in lightViewTargets; the eye argument is dropped.
    void setLightView(glm::vec3, glm::vec3 target) override {
        record("setLightView");
        lightViewTargets.push_back(target);
    }
    void updateShadowMatrix() override { record("updateShadowMatrix"); }
    void updateGlowShadowMatrix(unsigned face) override { record("updateGlowShadowMatrix " + num(face)); }

    // Like a physics restart, this puts currentBall back on gforceBall. A test that left the glow
    // or sticky ball selected sees the heavy ball again after init. physicsScene becomes
    // sceneAfterInit, which CoreFixture sets to the same fake scene.
    void initPhysics() override {
        record("initPhysics");
        physicsScene = sceneAfterInit;
        currentBall = gforceBall;
    }
    // Only the scene pointer is cleared; the ball pointers keep their actors.
    void shutdownPhysics() override {
        record("shutdownPhysics");
        physicsScene = nullptr;
    }
    void waitForResults() override { record("wait"); }
    void stepPhysics() override { record("step"); }
    // The real push, so the forces reaching the actor are the game's own.
    void pushActor(glm::vec3 direction, NxActor* actor, float scale) override {
        record("push");
        // ::pushActor fills this vector; its contents are dropped here, and tests read the forces
        // from FakeActor::forces.
        glm::vec3 applied{0.0f};
        ::pushActor(direction, actor, applied, scale);
    }

    void createLevelMap() override { record("createLevelMap"); }
    void resetLevelGeometry() override { record("resetLevelGeometry"); }
    // Each call records "status", even when the queue is empty. With two queued values, the first
    // two calls return them in order, and every later call returns StatusPlaying.
    int levelStatus() override {
        record("status");
        if (statuses.empty()) return StatusPlaying;
        const int status = statuses.front();
        statuses.pop_front();
        return status;
    }

    void pauseMenuSounds() override { record("pauseMenuSounds"); }
    void startLevelMusic(int level) override { record("startLevelMusic " + num(level)); }
    void pauseLevelMusic() override { record("pauseLevelMusic"); }
    void resumeMenuSounds() override { record("resumeMenuSounds"); }

    void updateCamera(int width, int height) override { record("camera " + num(width) + " " + num(height)); }

    // ---- Queries for the tests.
    int count(const std::string& call) const {
        int n = 0;
        for (const auto& c : calls) n += c == call ? 1 : 0;
        return n;
    }
    // rfind(prefix, 0) == 0 is a starts-with test, so "bindTexture " counts every bind. An empty
    // prefix counts every call.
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
    // The post-decrement in the condition walks from size - 1 down to 0 without wrapping the
    // unsigned index, and it returns -1 at once when calls is empty.
    int last(const std::string& call) const {
        for (size_t i = calls.size(); i-- > 0;)
            if (calls[i] == call) return static_cast<int>(i);
        return -1;
    }
    // Indexes come out ascending, so tests can check that one group of calls comes before another.
    std::vector<int> all(const std::string& prefix) const {
        std::vector<int> found;
        for (size_t i = 0; i < calls.size(); ++i)
            if (calls[i].rfind(prefix, 0) == 0) found.push_back(static_cast<int>(i));
        return found;
    }

    // Taking long long lets int and unsigned arguments both widen without changing sign, so an
    // unsigned framebuffer or face number prints as its own value.
    static std::string num(long long value) { return std::to_string(value); }
};

// Puts the game-wide state that play, ball control, camera and input touch
// back to its load values, with three fake balls in a fake scene of a fake
// level and the recording services installed. The clock reads `now`.
class CoreFixture : public ::testing::Test {
protected:
    RecordingServices services;
    FakeScene scene;
    FakeMap map;
    // SetUp gives them masses 2, 1 and 0.5 and distinct positions, so a push and its resulting
    // force can be traced to one ball.
    FakeActor heavy, glowing, sticky;
    // Both the game's time source and the swap clock read this value. Tests can move time
    // directly, or through swaps.
    double now = 100.0;

    // The game state is global and lives across tests in one process, so every field the play code
    // reads is reset here before each test.
    void SetUp() override {
        heavy.mass = 2.0f;
        glowing.mass = 1.0f;
        sticky.mass = 0.5f;
        heavy.position = NxVec3(0, 1, 0);
        glowing.position = NxVec3(3, 1, 4);
        sticky.position = NxVec3(-6, 1, 8);
        gforceBall = &heavy;
        glowBall = &glowing;
        stickyBall = &sticky;
        currentBall = gforceBall;
        physicsScene = &scene;
        currentMap = &map;
        services.sceneAfterInit = &scene;
        services.clock = &now;
        setPlayServicesForTesting(&services);
        // The lambda reads now at each call, not a copy taken here, so later changes to now are
        // seen.
        glfw2::setTimeSourceForTesting([this] { return now; });

        gameState = StatePlay;
        currentLevel = 1;
        levelActive = true;
        glowMode = false;
        stickFlag = false;
        stickyCountdown = 0;
        lastLiftTime = 0;
        gforceStrength = 150.0f;
        stickyFactor = gforceFactor = glowFactor = 1.0f;
        frameTime = 0.01f;
        glowLightPosition = glm::vec3(4, 8, 3);
        glowLightColor = glm::vec4(0, 0, 0, 1);
        glowAmbientColor = glm::vec4(0.3f, 0.3f, 0, 1);
        lightProjectionMatrix = glm::mat4(1.0f);
        lightViewMatrix = glm::mat4(1.0f);
        projectionMatrix = glm::mat4(1.0f);
        viewMatrix = glm::mat4(1.0f);
        modelMatrix = glm::mat4(1.0f);
        cameraYaw = 0;
        cameraPitch = 0;
        desiredDistance = 10.0f;
        currentDistance = 10.0f;
        cameraOffset = glm::vec3(10, 10, 10);
        ballPosition = glm::vec3(0.0f);
        eyePosition = glm::vec3(32.1f, -8.2f, 4.8f);
        windowWidth = 1024;
        windowHeight = 768;
        lastMouseX = lastMouseY = 0;
        mouseDeltaX = mouseDeltaY = 0;
        textureFilterMode = 2;
        wireframe = false;
        showFps = false;
        assetsLoaded = false;
        menuSelection = MenuStart;
        panelTrigger = panelBusy = panelOut = false;
        menuAnimating = false;
    }

    // Runs before the fixture's members are destroyed, and clears each global pointer into them,
    // so later code does not reach a destroyed fake.
    void TearDown() override {
        setPlayServicesForTesting(nullptr);
        glfw2::setTimeSourceForTesting(nullptr);
        physicsScene = nullptr;
        currentMap = nullptr;
        gforceBall = glowBall = stickyBall = currentBall = nullptr;
    }
};

// Turns an actor's position or recorded force into the glm type the game state uses, for
// comparisons in tests.
inline glm::vec3 toGlm(const NxVec3& v) { return {v.x, v.y, v.z}; }

}  // namespace qvtest
