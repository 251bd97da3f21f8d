// Level 3. The constructor loads and places the models once; init builds
// the three buttons, the fall plane and the two bridges in every new scene.
// Pressed buttons stay pressed across restarts of the same level object.
#include "levels/map3.h"

#include <cstddef>

#include "models/models.h"

std::vector<Sphere*> map3Models;
int map3Status = StatusPlaying;
bool buttonPressed1 = false, buttonPressed2 = false, buttonPressed3 = false;
NxActor* map3Bridges[2] = {nullptr, nullptr};
Map3TriggerCallback map3TriggerCallback;

namespace {

using namespace level3_layout;

const glm::vec3 buttonTriggerSize(1.5f, 1.0f, 1.5f);
const glm::vec3 fallPlaneTriggerSize(fallPlaneHalfWidth, 1.0f, fallPlaneHalfWidth);

const LevelSetup setup = {
    "Map3",
    "Common\\Map03\\kollision.fbx",
    {1.5f, 0.2f, 1.5f},
    {32.0f, 130.0f, -97.0f},
    {-240.0f, -50.0f, 20.0f},
    &map3Models,
    &map3Status,
    /*kinematicCapsule=*/true,
    /*rotatedBoxHalfExtents: triggerSize=*/nullptr,
};

// Scenery records in model-list order: the scenery files around the
// collision mesh, then one bridge model at each bridge.
const SceneryEntry sceneryTable[] = {
    {"Common\\Map03\\boden.fbx", "Common\\Map03\\1024boden.raw", "Common\\Map03\\1024bodenN.raw", 1024, true,
     sceneryOffset},
    {"Common\\Map03\\grundsteine.fbx", "Common\\Map03\\grundsteine.raw", "Common\\Map03\\grundsteineN.raw", 512, true,
     sceneryOffset},
    {"Common\\Map03\\mauer.fbx", "Common\\Map03\\mauer.raw", "Common\\Map03\\mauerN.raw", 512, true, sceneryOffset},
    {"Common\\Map03\\saeule.fbx", "Common\\Map03\\saeule.raw", "Common\\Map03\\saeuleN.raw", 512, true, sceneryOffset},
    {"Common\\Map03\\sockel.fbx", "Common\\Map03\\1024sockel.raw", "Common\\Map03\\1024sockelN.raw", 1024, true,
     sceneryOffset},
    {"Common\\Map03\\holz.fbx", "Common\\Map03\\holz.raw", "Common\\Map03\\holzN.raw", 512, true, sceneryOffset},
    {"Common\\Map03\\kisten.fbx", "Common\\Map03\\kisten.raw", "Common\\Map03\\kistenN.raw", 512, true, sceneryOffset},
    {"Common\\Map03\\bruecke.fbx", "Common\\Map03\\holz.raw", "Common\\Map03\\holzN.raw", 512, true, bridgeCentres[0]},
    {"Common\\Map03\\bruecke.fbx", "Common\\Map03\\holz.raw", "Common\\Map03\\holzN.raw", 512, true, bridgeCentres[1]},
};

// The triggers in creation order.
const TriggerEntry triggerTable[] = {
    {buttonTriggersAt[0], buttonTriggerSize, &triggerActorName},
    {buttonTriggersAt[1], buttonTriggerSize, &triggerActor2Name},
    {buttonTriggersAt[2], buttonTriggerSize, &triggerActor3Name},
    {fallPlaneAt, fallPlaneTriggerSize, &triggerActor8Name},
};

}  // namespace

Map3::Map3() : LevelBase(setup) {
    buttonPressed1 = buttonPressed2 = buttonPressed3 = false;
    loadScenery(sceneryTable);
    placeScenery(sceneryTable);
    loadButtonModel();
}

void Map3::init(NxScene* newScene, NxActor* newBall) {
    triggerSize = buttonTriggerSize;
    beginInit(newScene);  // the button flags are kept
    ball = newBall;

    prepareScenery(sceneryTable);
    loadButtonAndCrateTextures();

    createTriggers(triggerTable, triggerActors);
    for (int i = 0; i < 2; ++i) map3Bridges[i] = createStaticBox(bridgeCentres[i], bridgeHalfExtents);

    // The contact handler hears of the ball touching a bridge (second first).
    NxActor* const bridges[] = {map3Bridges[1], map3Bridges[0]};
    reportBallContacts(bridges, 2);

    registerTriggerReport(&map3TriggerCallback);
}

int Map3::getStatus() {
    if (buttonPressed1 && buttonPressed2 && buttonPressed3) {
        map3Status = StatusWon;
        return StatusWon;
    }
    return map3Status;
}

void Map3TriggerCallback::handleTrigger(NxShape& triggerShape, NxShape& /*otherShape: any ball counts*/,
                                        unsigned status) {
    const char* name = stayingTriggerName(triggerShape, status);
    if (!name) return;
    if (name == triggerActorName) {
        buttonPressed1 = true;
    } else if (name == triggerActor2Name) {
        buttonPressed2 = true;
    } else if (name == triggerActor3Name) {
        buttonPressed3 = true;
    } else if (name == triggerActor8Name) {
        map3Status = StatusFell;
    }
}
