// Level 1: a start pad, a button spur, a sliding bridge and the goal pit.
// Private to src/levels and its tests; the game sees DefaultMap only.
#pragma once

#include <glm/glm.hpp>
#include <vector>

#include "levels/default_map.h"
#include "platform/physics/nx.h"

// Bridge travel: the box starts at map1BridgeStart and moves map1BridgeStep
// in +z per "stay" report on the button while its z is below map1BridgeEndZ
// (world units).
const glm::vec3 map1BridgeStart(-11.35f, -0.305f, -60.401f);
const glm::vec3 map1BridgeHalfExtents(2.25f, 0.25f, 16.0f);
constexpr double map1BridgeStep = 0.05;
constexpr double map1BridgeEndZ = -24.1;

class Map1 : public DefaultMap {
public:
    // Loads the eight models; fills map1Models with this object's six records.
    Map1();
    // Frees this object's eight records with their GL textures; empties
    // map1Models if it holds them.
    ~Map1() override;
    Map1(const Map1&) = delete;
    Map1& operator=(const Map1&) = delete;

    const char* getLevelGeometryFile() override;
    void init(NxScene* scene, NxActor* ball) override;
    NxActor* createBox(glm::vec3 position, const char* name) override;
    std::vector<Sphere*> getModels() override;
    Sphere* getPropModel() override;
    Sphere* getButtonModel() override;
    Sphere* getBoxModel() override;
    glm::vec3 getLightPosition() override;
    glm::vec3 getLightTarget() override;
    NxActor* createTrigger(glm::vec3 position) override;
    NxActor* createRotatedBox(glm::vec3 position) override;
    NxActor* createStaticBox(glm::vec3 position, glm::vec3 halfExtents) override;
    NxActor* createCapsule(glm::vec3 position, float radius, float height) override;
    void setPoint(int index, float x, float y, float z) override;  // level 1 ignores it
    int getStatus() override;

    NxScene* scene = nullptr;  // the scene of the last init; not owned
    const char* levelGeometryFile;
    glm::vec3 triggerSize;                                    // half-extents of the next createTrigger
    NxActor* triggerActors[3] = {nullptr, nullptr, nullptr};  // button, fall plane, goal; null if not made
    Sphere* propModel = nullptr;
    Sphere* buttonModel = nullptr;  // owned
    Sphere* boxModel = nullptr;     // owned
    glm::vec3 lightPosition;        // world space
    glm::vec3 lightTarget;          // world space

private:
    // The six scenery records this object made (owned); map1Models holds the
    // same pointers while this is the newest level-1 object.
    std::vector<Sphere*> sceneryModels;
    // Textures are GL objects that outlive a physics restart: the first init
    // of this object loads them, later ones only reset placements.
    bool texturesLoaded = false;
};

// The trigger report of level 1: slides the bridge while something stays on
// the button, sets the status at the fall plane and at the goal.
class Map1TriggerCallback : public NxUserTriggerReport {
public:
    void handleTrigger(NxShape& triggerShape, NxShape& otherShape, unsigned status) override;
};

// Level 1's file-scope state: the trigger handler has no level object.
extern std::vector<Sphere*> map1Models;  // scenery records, load order; entry 5 is the bridge
extern int map1Status;                   // a LevelStatus value
extern NxActor* map1Bridge;              // the sliding bridge of the current scene, or null
extern Map1TriggerCallback map1TriggerCallback;
