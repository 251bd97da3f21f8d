// Level 3: a hub with a deep shaft, a dais up a ramp and a far platform over
// two bridges. Three buttons, pressed in any order, win the level.
// Private to src/levels and its tests; the game sees DefaultMap only.
#pragma once

#include <vector>

#include <glm/glm.hpp>

#include "levels/default_map.h"
#include "platform/physics/nx.h"

class Map3 : public DefaultMap {
public:
    // Loads the ten models and places the scenery; no button is pressed yet.
    Map3();
    // Frees this object's records with their GL textures; empties map3Models
    // if it holds them.
    ~Map3() override;
    Map3(const Map3&) = delete;
    Map3& operator=(const Map3&) = delete;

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
    void setPoint(int index, float x, float y, float z) override;
    // StatusWon once all three buttons have been pressed, else map3Status.
    int getStatus() override;

    glm::vec3 point{0.0f};     // written only by setPoint
    glm::vec3 triggerSize;     // half-extents of the next createTrigger (and rotated box)
    int pointIndex = 0;        // written only by setPoint
    NxScene* scene = nullptr;  // the scene of the last init; not owned
    NxActor* ball = nullptr;   // the ball given to init (the sticky ball)
    const char* levelGeometryFile;
    NxActor* triggerActors[4] = {nullptr, nullptr, nullptr, nullptr};  // three buttons, fall plane
    Sphere* propModel = nullptr;
    Sphere* buttonModel = nullptr;  // owned
    Sphere* boxModel = nullptr;
    glm::vec3 lightPosition;  // world space
    glm::vec3 lightTarget;    // world space

private:
    std::vector<Sphere*> sceneryModels;  // owned; map3Models holds them while this is the newest level-3 object
    bool texturesLoaded = false;         // textures outlive physics restarts
};

// The trigger report of level 3: records pressed buttons and the fall.
class Map3TriggerCallback : public NxUserTriggerReport {
public:
    void handleTrigger(NxShape& triggerShape, NxShape& otherShape, unsigned status) override;
};

// Level 3's file-scope state: the trigger handler has no level object.
extern std::vector<Sphere*> map3Models;  // scenery records, load order
extern int map3Status;                   // a LevelStatus value
extern bool buttonPressed1, buttonPressed2, buttonPressed3;
extern NxActor* map3Bridges[2];
extern Map3TriggerCallback map3TriggerCallback;
