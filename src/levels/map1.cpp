// Level 1. The constructor loads the models once; init builds the crates,
// the three triggers and the sliding bridge in every new scene; the trigger
// report slides the bridge and sets the level status.
#include "levels/map1.h"

#include <cstddef>

#include "models/models.h"

std::vector<Sphere*> map1Models;
int map1Status = StatusPlaying;
NxActor* map1Bridge = nullptr;
Map1TriggerCallback map1TriggerCallback;

namespace {

using namespace level1_layout;

const glm::vec3 buttonTriggerSize(1.5f, 0.2f, 1.5f);
const glm::vec3 fallPlaneTriggerSize(fallPlaneHalfWidth, 1.0f, fallPlaneHalfWidth);
// Level 1 never turns its rotated box with triggerSize.
const glm::vec3 rotatedBoxHalfExtents(0.5f, 2.5f, 0.5f);

const LevelSetup setup = {
    "Map1",
    "Common\\Map01\\testK.fbx",
    {1.5f, 3.0f, 1.5f},  // init sets the button's size before any trigger
    {102.0f, 142.0f, 35.0f},
    {20.0f, 10.0f, 10.0f},
    &map1Models,
    &map1Status,
    /*kinematicCapsule=*/false,
    &rotatedBoxHalfExtents,
};

// Scenery records in model-list order. Entries 3 and 4 (the fans) use the
// colour file as normal map and turn about +y.
constexpr int textureSize = 512;
constexpr glm::vec3 up(0.0f, 1.0f, 0.0f);
const SceneryEntry sceneryTable[] = {
    {"Common\\Map01\\metall_dark.fbx", "Common\\Map01\\metall_dark.raw", "Common\\Map01\\metall_darkN.raw", textureSize,
     false},
    {"Common\\Map01\\metall_white.fbx", "Common\\Map01\\metall_white.raw", "Common\\Map01\\metall_whiteN.raw",
     textureSize, false},
    {"Common\\Map01\\sauele.fbx", "Common\\Map01\\rohre.raw", "Common\\Map01\\rohreN.raw", textureSize, false},
    {"Common\\Map01\\lol.fbx", "Common\\Map01\\rohre.raw", "Common\\Map01\\rohre.raw", textureSize, true,
     glm::vec3(19.5f, 12.0f, -60.0f), 70.0f, up},
    {"Common\\Map01\\lol.fbx", "Common\\Map01\\rohre.raw", "Common\\Map01\\rohre.raw", textureSize, true,
     glm::vec3(6.5f, 12.0f, -60.0f), 40.0f, up},
    {"Common\\Map01\\bruecke.fbx", "Common\\Map01\\metall_white.raw", "Common\\Map01\\metall_whiteN.raw", textureSize,
     true, bridgeStart},
};
constexpr std::size_t bridgeModelEntry = 5;

// Crate positions (world), in creation order; each crate is named "".
const glm::vec3 crateTable[] = {
    {50.0f, 3.0f, -40.0f}, {36.0f, 2.0f, -66.5f}, {44.0f, 3.0f, -43.0f},
    {76.0f, 9.0f, -43.0f}, {51.0f, 4.0f, -72.0f}, {41.0f, 2.0f, -33.0f},
};
const char* const crateName = "";

// The triggers in creation order.
const TriggerEntry triggerTable[] = {
    {buttonTriggerAt, buttonTriggerSize, &triggerActorName},
    {fallPlaneAt, fallPlaneTriggerSize, &triggerActor1Name},
    {goalTriggerAt, goalTriggerHalfExtents, &triggerActor2Name},
};

}  // namespace

Map1::Map1() : LevelBase(setup) {
    loadButtonModel();
    loadCrateModel();
    loadScenery(sceneryTable);
}

void Map1::init(NxScene* newScene, NxActor* /*ball: level 1 does not steer by it*/) {
    triggerSize = buttonTriggerSize;
    lightPosition = setup.lightPosition;
    beginInit(newScene);

    // Placements are reset at every start (the bridge model goes back with
    // the bridge).
    prepareScenery(sceneryTable);
    for (const glm::vec3& position : crateTable) createBox(position, crateName);
    loadButtonAndCrateTextures();

    createTriggers(triggerTable, triggerActors);
    map1Bridge = createStaticBox(bridgeStart, bridgeHalfExtents);

    registerTriggerReport(&map1TriggerCallback);
}

void Map1TriggerCallback::handleTrigger(NxShape& triggerShape, NxShape& /*otherShape: any body counts*/,
                                        unsigned status) {
    const char* name = stayingTriggerName(triggerShape, status);
    if (!name) return;
    if (name == triggerActorName) {
        if (!map1Bridge) return;
        const NxVec3 before = map1Bridge->getGlobalPosition();
        if (before.z < bridgeEndZ) {
            map1Bridge->setGlobalPosition(NxVec3(before.x, before.y, static_cast<float>(before.z + bridgeStep)));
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
