// Level 2. The constructor loads the models once; init builds the triggers
// and the seven moving parts in every new scene and puts the machinery back
// to its start. The trigger report and getButtonModel move the machinery;
// every move also moves the model that stands in for the (hidden) actor.
#include "levels/map2.h"

#include <cmath>
#include <cstddef>

#include "models/models.h"
#include "platform/window/window.h"

std::vector<Sphere*> map2Models;
int map2Status = StatusPlaying;
NxActor *platformA = nullptr, *platformB = nullptr, *platformC = nullptr, *liftPlatform = nullptr,
        *movingWall = nullptr, *roller = nullptr, *sinkingBridge = nullptr;
NxActor* bridgeTrigger = nullptr;
bool platformsEnabled = false;
bool platformDirection = true;
bool wallEnabled = true;
bool wallDirection = false;
bool bridgeTimerArmed = true;
int bridgeTimerStart = 0;
float rollerAngle = 0.0f;
Map2TriggerCallback map2TriggerCallback;

namespace {

using namespace level2_layout;

const glm::vec3 buttonTriggerSize = buttonTriggerHalfExtents;

const LevelSetup setup = {
    "Map2",
    "Common\\middleMap\\schinyPhisx.fbx",
    buttonTriggerSize,
    {-159.0f, 164.0f, -100.0f},
    {28.0f, 0.0f, -134.6f},
    &map2Models,
    &map2Status,
    /*kinematicCapsule=*/true,
    /*rotatedBoxHalfExtents: triggerSize=*/nullptr,
};

// Model-list entries that follow moving parts.
constexpr std::size_t bridgeEntry = 0;
constexpr std::size_t platformAEntry = 5;
constexpr std::size_t platformBEntry = 6;
constexpr std::size_t platformCEntry = 7;
constexpr std::size_t liftEntry = 9;
constexpr std::size_t wallEntry = 10;

// Limits and steps of the machinery (world units; heights are y).
constexpr double platformStep = 0.01;
constexpr double platformTop = -3.173;
constexpr double platformBottom = -9.173;
constexpr double liftStep = 0.01;
constexpr double liftTop = -1.8;
constexpr double wallStep = 0.0008;
constexpr double wallFarZ = -97.831;   // reverses towards +z past this
constexpr double wallNearZ = -89.831;  // reverses towards -z past this
constexpr double bridgeStep = 0.00008;
constexpr double bridgeBottom = -7.0;
constexpr double bridgeDelaySeconds = 6.0;
constexpr float rollerStep = 0.00008f;  // radians per call
constexpr float rollerTilt = 1.57f;     // lays the capsule's y axis along world z

const char* const partColour = "Common\\middleMap\\schiny-boden-c.raw";
const char* const partNormal = "Common\\middleMap\\schiny-boden-n.raw";
// Scenery records in model-list order; the moving parts' models start where
// their parts start. The roller's picture turns about z on its own.
const SceneryEntry sceneryTable[] = {
    {"Common\\middleMap\\platte.fbx", "Common\\middleMap\\platte-c.raw", "Common\\middleMap\\platte-n.raw", 512, true},
    {"Common\\middleMap\\rander.fbx", "Common\\middleMap\\rander-c.raw", "Common\\middleMap\\rander-n.raw", 512, false},
    {"Common\\middleMap\\schiny-boden-textur.fbx", partColour, partNormal, 512, false},
    {"Common\\middleMap\\schinyraum.fbx", "Common\\middleMap\\schinyraum-c.raw", "Common\\middleMap\\schinyraum-n.raw",
     1024, false},
    {"Common\\middleMap\\valzer.fbx", "Common\\middleMap\\valzer.raw", "Common\\middleMap\\valzer-n.raw", 512, true,
     rollerPictureOffset, 15.0f, glm::vec3(0.0f, 0.0f, 1.0f)},
    {"Common\\middleMap\\bwTeil1.fbx", partColour, partNormal, 512, true, platformAStart},
    {"Common\\middleMap\\bwTeil1.fbx", partColour, partNormal, 512, true, platformBStart},
    {"Common\\middleMap\\bwTeil3.fbx", partColour, partNormal, 512, true, platformCStart},
    {"Common\\middleMap\\ausenwand.fbx", "Common\\middleMap\\ausenwand-c.raw", "Common\\middleMap\\ausenwand-n.raw",
     512, false},
    {"Common\\middleMap\\bwTeil5.fbx", partColour, partNormal, 512, true, liftStart},
    {"Common\\middleMap\\bwTeil6.fbx", partColour, partNormal, 512, true, wallStart},
};
constexpr std::size_t sceneryCount = sizeof(sceneryTable) / sizeof(sceneryTable[0]);
// Textures are loaded in this entry order (the outer wall last).
const std::size_t textureOrder[sceneryCount] = {0, 1, 2, 3, 4, 5, 6, 7, 9, 10, 8};

// The triggers in creation order.
const TriggerEntry triggerTable[] = {
    {pairButtonAt, buttonTriggerSize, &triggerActorName},                                             // platform pair
    {seeSawButtonAt, buttonTriggerSize, &triggerActor2Name},                                          // see-saw
    {platformSwitchAt, buttonTriggerSize, &triggerActor3Name},                                        // platform switch
    {liftButtonAt, buttonTriggerSize, &triggerActor4Name},                                            // lift
    {wallStopAt, buttonTriggerSize, &triggerActor5Name},                                              // wall stop
    {{38.0f, -2.5f, -122.0f}, {bridgeHalfExtents.x, 0.5f, bridgeHalfExtents.z}, &triggerActor6Name},  // bridge
    {{0.0f, 8.0f, -288.854f}, {10.0f, 10.0f, 10.0f}, &triggerActor7Name},                             // goal
    {fallPlaneAt, {fallPlaneHalfWidth, 1.0f, fallPlaneHalfWidth}, &triggerActor8Name},                // fall plane
};
constexpr std::size_t bridgeTriggerIndex = 5;

glm::vec3 toGlm(const NxVec3& v) { return glm::vec3(v.x, v.y, v.z); }

// Moves the model of a list entry, if the list has it.
void placeEntry(std::size_t entry, glm::vec3 position) {
    if (entry < map2Models.size()) map2Models[entry]->position = position;
}

// Moves an actor by dy in y (single-precision result) and returns its
// position from before the move.
glm::vec3 shiftY(NxActor* actor, double dy) {
    const NxVec3 before = actor->getGlobalPosition();
    actor->setGlobalPosition(NxVec3(before.x, static_cast<float>(before.y + dy), before.z));
    return toGlm(before);
}

// The platform pair rises (or sinks) one step; platform C's model follows C.
void platformPairStep() {
    if (!platformA || !platformB) return;
    const float aY = platformA->getGlobalPosition().y;
    if (platformDirection) {
        if (aY < platformTop) {
            placeEntry(platformAEntry, shiftY(platformA, platformStep));
            placeEntry(platformBEntry, shiftY(platformB, platformStep));
        } else {
            platformDirection = false;
        }
    } else {
        if (aY > platformBottom) {
            placeEntry(platformAEntry, shiftY(platformA, -platformStep));
            placeEntry(platformBEntry, shiftY(platformB, -platformStep));
        } else {
            platformDirection = true;
        }
    }
    if (platformC) placeEntry(platformCEntry, toGlm(platformC->getGlobalPosition()));
}

// The see-saw: B sinks while C rises (or back); platform A's model follows A.
void seeSawStep() {
    if (!platformB || !platformC) return;
    const float bY = platformB->getGlobalPosition().y;
    if (platformDirection) {
        if (bY > platformBottom) {
            placeEntry(platformBEntry, shiftY(platformB, -platformStep));
            placeEntry(platformCEntry, shiftY(platformC, platformStep));
        } else {
            platformDirection = false;
        }
    } else {
        if (bY < platformTop) {
            placeEntry(platformBEntry, shiftY(platformB, platformStep));
            placeEntry(platformCEntry, shiftY(platformC, -platformStep));
        } else {
            platformDirection = true;
        }
    }
    if (platformA) placeEntry(platformAEntry, toGlm(platformA->getGlobalPosition()));
}

void liftStepUp() {
    if (!liftPlatform) return;
    if (liftPlatform->getGlobalPosition().y < liftTop) placeEntry(liftEntry, shiftY(liftPlatform, liftStep));
}

// Rz(angle) * Rx(rollerTilt), row by row, in single precision.
NxMat33 rollerOrientation(float angle) {
    const float cz = std::cos(angle), sz = std::sin(angle);
    const float cx = std::cos(rollerTilt), sx = std::sin(rollerTilt);
    const float rz[3][3] = {{cz, -sz, 0}, {sz, cz, 0}, {0, 0, 1}};
    const float rx[3][3] = {{1, 0, 0}, {0, cx, -sx}, {0, sx, cx}};
    NxMat33 result;
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column) {
            float sum = 0;
            for (int k = 0; k < 3; ++k) sum += rz[row][k] * rx[k][column];
            result.m[row][column] = sum;
        }
    return result;
}

}  // namespace

void advanceMap2Movers() {
    // Roller: turned by the angle from before this step.
    const NxMat33 orientation = rollerOrientation(rollerAngle);
    rollerAngle += rollerStep;
    if (roller) roller->moveGlobalOrientation(orientation);

    // Wall: the call that reverses still steps in the old direction.
    if (wallEnabled && movingWall) {
        const NxVec3 p = movingWall->getGlobalPosition();
        double step;
        if (wallDirection) {
            if (p.z > wallNearZ) wallDirection = false;
            step = wallStep;
        } else {
            if (p.z < wallFarZ) wallDirection = true;
            step = -wallStep;
        }
        movingWall->setGlobalPosition(NxVec3(p.x, p.y, static_cast<float>(p.z + step)));
        placeEntry(wallEntry, toGlm(p));
    }

    // Bridge: sinks with its trigger once the timer has run for 6 seconds.
    if (!bridgeTimerArmed && sinkingBridge) {
        const NxVec3 q = sinkingBridge->getGlobalPosition();
        if (q.y > bridgeBottom && glfw2::glfwGetTime() - bridgeTimerStart > bridgeDelaySeconds) {
            sinkingBridge->setGlobalPosition(NxVec3(q.x, static_cast<float>(q.y - bridgeStep), q.z));
            placeEntry(bridgeEntry, glm::vec3(0.0f, q.y + 0.5f, 0.0f));
            if (bridgeTrigger) shiftY(bridgeTrigger, -bridgeStep);
        }
    }
}

Map2::Map2() : LevelBase(setup) {
    bridgeTimerStart = 0;
    wallEnabled = true;
    platformsEnabled = false;
    loadScenery(sceneryTable);
    loadButtonModel();
}

void Map2::init(NxScene* newScene, NxActor* newBall) {
    rollerAngle = 0.0f;
    triggerSize = buttonTriggerSize;
    platformDirection = true;
    wallDirection = false;
    bridgeTimerStart = 0;
    wallEnabled = true;
    platformsEnabled = false;
    bridgeTimerArmed = true;
    beginInit(newScene);
    ball = newBall;

    prepareScenery(sceneryTable, textureOrder);
    loadButtonAndCrateTextures();

    createTriggers(triggerTable, triggerActors);
    bridgeTrigger = triggerActors[bridgeTriggerIndex];

    platformB = createStaticBox(platformBStart, platformHalfExtents);
    platformA = createStaticBox(platformAStart, platformHalfExtents);
    platformC = createStaticBox(platformCStart, platformCHalfExtents);
    liftPlatform = createStaticBox(liftStart, liftHalfExtents);
    movingWall = createStaticBox(wallStart, wallHalfExtents);
    roller = createCapsule(rollerCentre, rollerRadius, rollerHeight);
    sinkingBridge = createStaticBox(bridgeCentre, bridgeHalfExtents);

    // The contact handler hears of the ball touching each moving part.
    NxActor* const parts[] = {platformA, platformB, platformC, roller, sinkingBridge, liftPlatform, movingWall};
    reportBallContacts(parts, sizeof(parts) / sizeof(parts[0]));

    registerTriggerReport(&map2TriggerCallback);
}

Sphere* Map2::getButtonModel() {
    advanceMap2Movers();
    return buttonModel;
}

void Map2TriggerCallback::handleTrigger(NxShape& triggerShape, NxShape& /*otherShape: any ball counts*/,
                                        unsigned status) {
    const char* name = stayingTriggerName(triggerShape, status);
    if (!name) return;
    if (name == triggerActorName) {
        if (platformsEnabled) platformPairStep();
    } else if (name == triggerActor2Name) {
        if (platformsEnabled) seeSawStep();
    } else if (name == triggerActor3Name) {
        platformsEnabled = true;
    } else if (name == triggerActor4Name) {
        liftStepUp();
    } else if (name == triggerActor5Name) {
        wallEnabled = false;
    } else if (name == triggerActor6Name) {
        if (bridgeTimerArmed) {
            bridgeTimerStart = static_cast<int>(glfw2::glfwGetTime());
            bridgeTimerArmed = false;
        }
    } else if (name == triggerActor7Name) {
        map2Status = StatusWon;
    } else if (name == triggerActor8Name) {
        map2Status = StatusFell;
    }
}
