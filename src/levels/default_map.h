// The level interface: what the game core, the physics start-up and the
// actor drawing ask of the current level. Each level class (Map1, Map2, ...)
// implements it (through LevelBase, levels/level_base.h); the level table,
// core/globals/level_table.h, makes them.
#pragma once

#include <glm/glm.hpp>
#include <vector>

class NxActor;
class NxScene;
struct Sphere;

// What getStatus answers.
enum LevelStatus : int {
    StatusPlaying = 0,
    StatusFell = 1,  // restart the level
    StatusWon = 2,   // next level (after the last level: end picture, then menu)
};

// Trigger names. One definition each: the trigger handlers recognise a
// trigger by comparing its actor's name pointer with these.
extern const char* const triggerActorName;   // "TriggerActor"
extern const char* const triggerActor1Name;  // "TriggerActor1"
extern const char* const triggerActor2Name;  // "TriggerActor2"
extern const char* const triggerActor3Name;  // "TriggerActor3"
extern const char* const triggerActor4Name;  // "TriggerActor4"
extern const char* const triggerActor5Name;  // "TriggerActor5"
extern const char* const triggerActor6Name;  // "TriggerActor6"
extern const char* const triggerActor7Name;  // "TriggerActor7"
extern const char* const triggerActor8Name;  // "TriggerActor8"
// Name of the static boxes and capsules that are never drawn.
extern const char* const hiddenActorName;  // "do_not_render_me_please"
// Half-width of every level's fall plane.
constexpr float fallPlaneHalfWidth = 500.0f;

class DefaultMap {
public:
    // Path of the collision-mesh file; a literal that lives for the whole run.
    virtual const char* getLevelGeometryFile() = 0;
    // Builds the level's actors and triggers in a fresh scene; ball is the sticky ball.
    virtual void init(NxScene* scene, NxActor* ball) = 0;
    // A dynamic crate; name must live for the whole run.
    virtual NxActor* createBox(glm::vec3 position, const char* name) = 0;
    // A copy of the level's scenery list (world-placed records).
    virtual std::vector<Sphere*> getModels() = 0;
    virtual Sphere* getPropModel() = 0;
    // The model drawn at triggers (level 2 also advances its machinery here).
    virtual Sphere* getButtonModel() = 0;
    virtual Sphere* getBoxModel() = 0;
    virtual glm::vec3 getLightPosition() = 0;  // world space
    virtual glm::vec3 getLightTarget() = 0;    // world space
    // A static trigger box of half-extents triggerSize, centred 2 above position.
    virtual NxActor* createTrigger(glm::vec3 position) = 0;
    virtual NxActor* createRotatedBox(glm::vec3 position) = 0;
    virtual NxActor* createStaticBox(glm::vec3 position, glm::vec3 halfExtents) = 0;
    virtual NxActor* createCapsule(glm::vec3 position, float radius, float height) = 0;
    virtual void setPoint(int index, float x, float y, float z) = 0;
    virtual int getStatus() = 0;  // a LevelStatus value
    // Lets the game core free a replaced level object and its models.
    virtual ~DefaultMap() = default;
};
