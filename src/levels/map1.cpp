// Level 1. The constructor loads the models once; init builds the crates,
// the three triggers and the sliding bridge in every new scene; the trigger
// report slides the bridge and sets the level status.
#include "levels/map1.h"

#include <cstddef>

#include "levels/actor_factories.h"
#include "models/models.h"

std::vector<Sphere*> map1Models;
int map1Status = StatusPlaying;
NxActor* map1Bridge = nullptr;
Map1TriggerCallback map1TriggerCallback;

namespace {

const char* const levelSource = "Map1";

const glm::vec3 lightPositionStart(102.0f, 142.0f, 35.0f);
const glm::vec3 lightTargetStart(20.0f, 10.0f, 10.0f);
const glm::vec3 buttonTriggerSize(1.5f, 0.2f, 1.5f);
const glm::vec3 fallPlaneTriggerSize(fallPlaneHalfWidth, 1.0f, fallPlaneHalfWidth);
const glm::vec3 goalTriggerSize(5.0f, 1.0f, 5.0f);
// Level 1 never turns its rotated box with triggerSize.
const glm::vec3 rotatedBoxHalfExtents(0.5f, 2.5f, 0.5f);

// Scenery records in model-list order, with their textures (square, edge in
// texels) and placement. Entries 3 and 4 use the colour file as normal map.
struct SceneryEntry {
    const char* model;
    const char* colorTexture;
    const char* normalMap;
    bool rotating;
    glm::vec3 position;   // world space, used when translated
    float rotationSpeed;  // degrees per second about +y
    bool translated;
};
constexpr int sceneryTextureSize = 512;
const SceneryEntry sceneryTable[] = {
    {"Common\\Map01\\metall_dark.fbx", "Common\\Map01\\metall_dark.raw", "Common\\Map01\\metall_darkN.raw", false,
     glm::vec3(0.0f), 0.0f, false},
    {"Common\\Map01\\metall_white.fbx", "Common\\Map01\\metall_white.raw", "Common\\Map01\\metall_whiteN.raw", false,
     glm::vec3(0.0f), 0.0f, false},
    {"Common\\Map01\\sauele.fbx", "Common\\Map01\\rohre.raw", "Common\\Map01\\rohreN.raw", false, glm::vec3(0.0f), 0.0f,
     false},
    {"Common\\Map01\\lol.fbx", "Common\\Map01\\rohre.raw", "Common\\Map01\\rohre.raw", true,
     glm::vec3(19.5f, 12.0f, -60.0f), 70.0f, true},
    {"Common\\Map01\\lol.fbx", "Common\\Map01\\rohre.raw", "Common\\Map01\\rohre.raw", true,
     glm::vec3(6.5f, 12.0f, -60.0f), 40.0f, true},
    {"Common\\Map01\\bruecke.fbx", "Common\\Map01\\metall_white.raw", "Common\\Map01\\metall_whiteN.raw", false,
     map1BridgeStart, 0.0f, true},
};
constexpr std::size_t sceneryCount = sizeof(sceneryTable) / sizeof(sceneryTable[0]);
constexpr std::size_t bridgeModelEntry = 5;

// Crate positions (world), in creation order; each crate is named "".
const glm::vec3 crateTable[] = {
    {50.0f, 3.0f, -40.0f}, {36.0f, 2.0f, -66.5f}, {44.0f, 3.0f, -43.0f},
    {76.0f, 9.0f, -43.0f}, {51.0f, 4.0f, -72.0f}, {41.0f, 2.0f, -33.0f},
};
const char* const crateName = "";

// The triggers in creation order.
const levels::TriggerEntry triggerTable[] = {
    {{-14.0f, -1.65f, -60.0f}, buttonTriggerSize, &triggerActorName},
    {{0.0f, -30.5f, 0.0f}, fallPlaneTriggerSize, &triggerActor1Name},
    {{70.0f, -15.0f, -76.0f}, goalTriggerSize, &triggerActor2Name},
};

}  // namespace

Map1::Map1()
    : levelGeometryFile("Common\\Map01\\testK.fbx"),
      triggerSize(1.5f, 3.0f, 1.5f),  // init sets the button's size before any trigger
      lightPosition(lightPositionStart),
      lightTarget(lightTargetStart) {
    map1Status = StatusPlaying;
    buttonModel = levels::newLoadedModel("Common\\button.fbx");
    boxModel = levels::newLoadedModel("Common\\kiste1.fbx");
    for (const SceneryEntry& entry : sceneryTable) sceneryModels.push_back(levels::newLoadedModel(entry.model));
    // The newest level-1 object's records are the level's model list.
    map1Models = sceneryModels;
}

Map1::~Map1() {
    // map1Models may already hold a newer level-1 object's records; only our
    // own list is dropped, so it never points at freed records.
    if (map1Models == sceneryModels) map1Models.clear();
    for (Sphere* record : sceneryModels) deleteModel(record);
    deleteModel(buttonModel);
    deleteModel(boxModel);
}

const char* Map1::getLevelGeometryFile() { return levelGeometryFile; }

void Map1::init(NxScene* newScene, NxActor* /*ball: level 1 does not steer by it*/) {
    triggerSize = buttonTriggerSize;
    lightPosition = lightPositionStart;
    map1Status = StatusPlaying;
    scene = newScene;

    // Scenery placements are reset at every start (the bridge model goes back
    // with the bridge); textures are loaded by the first init only.
    for (std::size_t i = 0; i < sceneryCount && i < sceneryModels.size(); ++i) {
        const SceneryEntry& entry = sceneryTable[i];
        Sphere* record = sceneryModels[i];
        if (entry.rotating) {
            record->rotating = true;
            record->rotationAxis = glm::vec3(0.0f, 1.0f, 0.0f);
            record->rotationSpeed = entry.rotationSpeed;
        }
        if (entry.translated) {
            record->translated = true;
            record->position = entry.position;
        }
        if (!texturesLoaded) {
            loadColorTexture(record, entry.colorTexture, sceneryTextureSize, sceneryTextureSize);
            loadNormalMap(record, entry.normalMap, sceneryTextureSize, sceneryTextureSize);
        }
    }

    for (const glm::vec3& position : crateTable) createBox(position, crateName);

    if (!texturesLoaded) {
        levels::loadButtonTextures(buttonModel);
        loadColorTexture(boxModel, "Common\\holzkiste.raw", 256, 256);
        loadNormalMap(boxModel, "Common\\holzkisteN.raw", 256, 256);
        texturesLoaded = true;
    }

    levels::createNamedTriggers(*this, triggerSize, triggerTable, triggerActors);

    map1Bridge = createStaticBox(map1BridgeStart, map1BridgeHalfExtents);

    if (scene) scene->setUserTriggerReport(&map1TriggerCallback);
}

NxActor* Map1::createBox(glm::vec3 position, const char* name) {
    return levels::createCrateActor(scene, position, name, levelSource);
}

std::vector<Sphere*> Map1::getModels() { return map1Models; }
Sphere* Map1::getPropModel() { return propModel; }
Sphere* Map1::getButtonModel() { return buttonModel; }
Sphere* Map1::getBoxModel() { return boxModel; }
glm::vec3 Map1::getLightPosition() { return lightPosition; }
glm::vec3 Map1::getLightTarget() { return lightTarget; }

NxActor* Map1::createTrigger(glm::vec3 position) {
    return levels::createTriggerActor(scene, position, triggerSize, levelSource);
}

NxActor* Map1::createRotatedBox(glm::vec3 position) {
    return levels::createRotatedBoxActor(scene, position, rotatedBoxHalfExtents, levelSource);
}

NxActor* Map1::createStaticBox(glm::vec3 position, glm::vec3 halfExtents) {
    return levels::createStaticBoxActor(scene, position, halfExtents, levelSource);
}

NxActor* Map1::createCapsule(glm::vec3 position, float radius, float height) {
    return levels::createCapsuleActor(scene, position, radius, height, /*kinematic=*/false, levelSource);
}

void Map1::setPoint(int, float, float, float) {}

int Map1::getStatus() { return map1Status; }

void Map1TriggerCallback::handleTrigger(NxShape& triggerShape, NxShape& /*otherShape: any body counts*/,
                                        unsigned status) {
    if (!(status & NxTriggerStay)) return;  // entering or leaving alone does nothing
    // Recognised by pointer: the very constant the trigger was named with.
    const char* name = triggerShape.getActor().getName();
    if (name == triggerActorName) {
        if (!map1Bridge) return;
        const NxVec3 before = map1Bridge->getGlobalPosition();
        if (before.z < map1BridgeEndZ) {
            map1Bridge->setGlobalPosition(NxVec3(before.x, before.y, static_cast<float>(before.z + map1BridgeStep)));
            // The bridge model shows the position read before the move.
            if (map1Models.size() > bridgeModelEntry)
                map1Models[bridgeModelEntry]->position = glm::vec3(before.x, before.y, before.z);
        }
    } else if (name == triggerActor1Name) {
        map1Status = StatusFell;
    } else if (name == triggerActor2Name) {
        map1Status = StatusWon;
    }
}
