// What every level has in common: the fields of a level object, the
// operations of the level interface that work alike in every level (the
// getters, the five actor factories, setPoint, getStatus), the models every
// level loads (button, and crate where the level has crates), its scenery
// records with their placements and textures, and the steps every init
// takes. A level class derives from LevelBase, describes itself in one
// LevelSetup and keeps its own init, tables and trigger report.
// Private to src/levels, its tests and the level table (core/globals/level_table.h);
// the game sees DefaultMap only.
#pragma once

#include <cstddef>
#include <glm/glm.hpp>
#include <vector>

#include "levels/actor_factories.h"
#include "levels/default_map.h"
#include "platform/physics/nx.h"

// What tells one level object from another beyond its init and its tables.
// Each level holds one, for the whole run.
struct LevelSetup {
    const char* source;            // "Map1": names the level in the factories' console lines
    const char* geometryFile;      // the collision mesh (game path)
    glm::vec3 triggerSizeAtStart;  // triggerSize after construction
    glm::vec3 lightPosition;       // world space
    glm::vec3 lightTarget;         // world space
    std::vector<Sphere*>* models;  // the level's file-scope model list
    int* status;                   // the level's file-scope status
    bool kinematicCapsule;         // createCapsule makes a kinematic body (levels 2 and 3) or a static actor
    // Half-extents of createRotatedBox; null: triggerSize at the call.
    const glm::vec3* rotatedBoxHalfExtents;
};

// One scenery record of a level's table: its model, textures (square, edge
// in texels) and placement.
struct SceneryEntry {
    const char* model;
    const char* colorTexture;
    const char* normalMap;
    int textureSize;
    bool translated;
    glm::vec3 position{0.0f};    // world translation, when translated
    float rotationSpeed = 0.0f;  // degrees per second about rotationAxis; 0: it stands still
    glm::vec3 rotationAxis{0.0f};
};

// One trigger of a level's table: the position given to createTrigger (the
// box sits levels::triggerShapeOffset higher), its half-extents, and the
// address of the shared name constant it is named with.
struct TriggerEntry {
    glm::vec3 position;
    glm::vec3 size;
    const char* const* name;
};

// What a level's trigger handler acts on: the name pointer of the report's
// trigger actor when the report has the stay bit (entering or leaving alone
// does nothing), null otherwise. Handlers recognise a trigger by comparing
// this pointer with the name constants, never the text.
const char* stayingTriggerName(NxShape& triggerShape, unsigned status);

class LevelBase : public DefaultMap {
public:
    // Frees this object's records with their GL textures; empties the
    // level's model list if it holds them.
    ~LevelBase() override;
    LevelBase(const LevelBase&) = delete;
    LevelBase& operator=(const LevelBase&) = delete;

    const char* getLevelGeometryFile() override;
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
    void setPoint(int index, float x, float y, float z) override;  // stored; nothing reads it
    int getStatus() override;

    glm::vec3 point{0.0f};     // written only by setPoint
    glm::vec3 triggerSize;     // half-extents of the next createTrigger
    int pointIndex = 0;        // written only by setPoint
    NxScene* scene = nullptr;  // the scene of the last init; not owned
    NxActor* ball = nullptr;   // the ball given to init, where the level keeps it (levels 2 and 3)
    const char* levelGeometryFile;
    Sphere* propModel = nullptr;
    Sphere* buttonModel = nullptr;  // owned
    Sphere* boxModel = nullptr;     // owned; the crate model, where the level has crates
    glm::vec3 lightPosition;        // world space
    glm::vec3 lightTarget;          // world space

protected:
    explicit LevelBase(const LevelSetup& setup);

    // Loads "Common\\button.fbx" into buttonModel, or the crate into boxModel.
    void loadButtonModel();
    void loadCrateModel();
    // Loads the table's model files into records of this object's own, in
    // table order, and makes them the level's model list.
    void loadScenery(const SceneryEntry* table, std::size_t count);
    template <std::size_t N>
    void loadScenery(const SceneryEntry (&table)[N]) {
        loadScenery(table, N);
    }
    // Places scenery record i as table entry i says (translation, turning).
    void placeScenery(const SceneryEntry* table, std::size_t count);
    template <std::size_t N>
    void placeScenery(const SceneryEntry (&table)[N]) {
        placeScenery(table, N);
    }
    // Each scenery record of the table, in the given entry order (null: table
    // order): placed, and its textures loaded by the first init of this
    // object only (textures are GL objects that outlive a physics restart).
    void prepareScenery(const SceneryEntry* table, std::size_t count, const std::size_t* order = nullptr);
    template <std::size_t N>
    void prepareScenery(const SceneryEntry (&table)[N], const std::size_t* order = nullptr) {
        prepareScenery(table, N, order);
    }
    // The button's textures and, where the level has crates, the crate's; by
    // the first init of this object only.
    void loadButtonAndCrateTextures();

    // The start of every init: the scene to build in, the status back to
    // StatusPlaying.
    void beginInit(NxScene* newScene);
    // Makes the table's triggers in table order through createTrigger,
    // setting triggerSize to each entry's size first, and names every
    // trigger made; actors[i] receives entry i's actor, null when the engine
    // could not make it (already reported). triggerSize keeps the last size.
    void createTriggers(const TriggerEntry* table, std::size_t count, NxActor** actors);
    template <std::size_t N>
    void createTriggers(const TriggerEntry (&table)[N], NxActor* (&actors)[N]) {
        createTriggers(table, N, actors);
    }
    // Asks the scene for contact reports between the ball and each part
    // (in the given order); nothing without a scene or a ball.
    void reportBallContacts(NxActor* const* parts, std::size_t count);
    // The end of every init: report is the scene's trigger report from now on.
    void registerTriggerReport(NxUserTriggerReport* report);

private:
    const LevelSetup& setup_;
    std::vector<Sphere*> sceneryModels_;  // owned; the level's list holds them while this is its newest object
    bool texturesLoaded_ = false;
};
