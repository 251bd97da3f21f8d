// Level 3. The constructor loads and places the models once; init builds
// the three buttons, the fall plane and the two bridges in every new scene.
// Pressed buttons stay pressed across restarts of the same level object.
#include "levels/map3.h"

#include <cstddef>

#include "levels/actor_factories.h"
#include "models/models.h"

std::vector<Sphere*> map3Models;
int map3Status = StatusPlaying;
bool buttonPressed1 = false, buttonPressed2 = false, buttonPressed3 = false;
NxActor* map3Bridges[2] = {nullptr, nullptr};
Map3TriggerCallback map3TriggerCallback;

namespace {

const char* const levelSource = "Map3";

const glm::vec3 lightPositionStart(32.0f, 130.0f, -97.0f);
const glm::vec3 lightTargetStart(-240.0f, -50.0f, 20.0f);
const glm::vec3 buttonTriggerSize(1.5f, 1.0f, 1.5f);
const glm::vec3 fallPlaneTriggerSize(fallPlaneHalfWidth, 1.0f, fallPlaneHalfWidth);
// The scenery files are modelled 80 units east and 5 up of the collision mesh.
const glm::vec3 sceneryOffset(-80.0f, -5.0f, 0.0f);
const glm::vec3 bridgeHalfExtents(26.0f, 0.565f, 11.15f);
const glm::vec3 bridgePositions[2] = {{-203.0f, 0.0f, 114.2f}, {-203.0f, 0.0f, 148.08f}};

struct SceneryEntry {
    const char* model;
    const char* colorTexture;
    const char* normalMap;
    int textureSize;     // texels, square
    glm::vec3 position;  // world translation
};
const SceneryEntry sceneryTable[] = {
    {"Common\\Map03\\boden.fbx", "Common\\Map03\\1024boden.raw", "Common\\Map03\\1024bodenN.raw", 1024,
     sceneryOffset},
    {"Common\\Map03\\grundsteine.fbx", "Common\\Map03\\grundsteine.raw", "Common\\Map03\\grundsteineN.raw", 512,
     sceneryOffset},
    {"Common\\Map03\\mauer.fbx", "Common\\Map03\\mauer.raw", "Common\\Map03\\mauerN.raw", 512, sceneryOffset},
    {"Common\\Map03\\saeule.fbx", "Common\\Map03\\saeule.raw", "Common\\Map03\\saeuleN.raw", 512, sceneryOffset},
    {"Common\\Map03\\sockel.fbx", "Common\\Map03\\1024sockel.raw", "Common\\Map03\\1024sockelN.raw", 1024,
     sceneryOffset},
    {"Common\\Map03\\holz.fbx", "Common\\Map03\\holz.raw", "Common\\Map03\\holzN.raw", 512, sceneryOffset},
    {"Common\\Map03\\kisten.fbx", "Common\\Map03\\kisten.raw", "Common\\Map03\\kistenN.raw", 512, sceneryOffset},
    {"Common\\Map03\\bruecke.fbx", "Common\\Map03\\holz.raw", "Common\\Map03\\holzN.raw", 512, bridgePositions[0]},
    {"Common\\Map03\\bruecke.fbx", "Common\\Map03\\holz.raw", "Common\\Map03\\holzN.raw", 512, bridgePositions[1]},
};

// The triggers in creation order.
const levels::TriggerEntry triggerTable[] = {
    {{-200.0f, -136.0f, -27.5f}, buttonTriggerSize, &triggerActorName},
    {{-352.5f, 3.8f, 12.3f}, buttonTriggerSize, &triggerActor2Name},
    {{-205.7f, -1.8f, 190.6f}, buttonTriggerSize, &triggerActor3Name},
    {{0.0f, -150.0f, 0.0f}, fallPlaneTriggerSize, &triggerActor8Name},
};

}  // namespace

Map3::Map3()
    : triggerSize(1.5f, 0.2f, 1.5f),
      levelGeometryFile("Common\\Map03\\kollision.fbx"),
      lightPosition(lightPositionStart),
      lightTarget(lightTargetStart) {
    map3Status = StatusPlaying;
    buttonPressed1 = buttonPressed2 = buttonPressed3 = false;
    for (const SceneryEntry& entry : sceneryTable) {
        Sphere* record = levels::newLoadedModel(entry.model);
        record->translated = true;
        record->position = entry.position;
        sceneryModels.push_back(record);
    }
    map3Models = sceneryModels;
    buttonModel = levels::newLoadedModel("Common\\button.fbx");
}

Map3::~Map3() {
    if (map3Models == sceneryModels) map3Models.clear();
    for (Sphere* record : sceneryModels) deleteModel(record);
    deleteModel(buttonModel);
}

const char* Map3::getLevelGeometryFile() { return levelGeometryFile; }

void Map3::init(NxScene* newScene, NxActor* newBall) {
    triggerSize = buttonTriggerSize;
    map3Status = StatusPlaying;  // the button flags are kept
    scene = newScene;
    ball = newBall;

    if (!texturesLoaded) {
        for (std::size_t i = 0; i < sceneryModels.size(); ++i) {
            const SceneryEntry& entry = sceneryTable[i];
            loadColorTexture(sceneryModels[i], entry.colorTexture, entry.textureSize, entry.textureSize);
            loadNormalMap(sceneryModels[i], entry.normalMap, entry.textureSize, entry.textureSize);
        }
        levels::loadButtonTextures(buttonModel);
        texturesLoaded = true;
    }

    levels::createNamedTriggers(*this, triggerSize, triggerTable, triggerActors);

    for (int i = 0; i < 2; ++i) map3Bridges[i] = createStaticBox(bridgePositions[i], bridgeHalfExtents);

    // The contact handler hears of the ball touching a bridge (second first).
    if (scene && ball) {
        for (int i = 1; i >= 0; --i)
            if (map3Bridges[i]) scene->setActorPairFlags(*map3Bridges[i], *ball, NxContactAllTouchEvents);
    }

    if (scene) scene->setUserTriggerReport(&map3TriggerCallback);
}

NxActor* Map3::createBox(glm::vec3 position, const char* name) {
    return levels::createCrateActor(scene, position, name, levelSource);
}

std::vector<Sphere*> Map3::getModels() { return map3Models; }
Sphere* Map3::getPropModel() { return propModel; }
Sphere* Map3::getButtonModel() { return buttonModel; }
Sphere* Map3::getBoxModel() { return boxModel; }
glm::vec3 Map3::getLightPosition() { return lightPosition; }
glm::vec3 Map3::getLightTarget() { return lightTarget; }

NxActor* Map3::createTrigger(glm::vec3 position) {
    return levels::createTriggerActor(scene, position, triggerSize, levelSource);
}

NxActor* Map3::createRotatedBox(glm::vec3 position) {
    return levels::createRotatedBoxActor(scene, position, triggerSize, levelSource);
}

NxActor* Map3::createStaticBox(glm::vec3 position, glm::vec3 halfExtents) {
    return levels::createStaticBoxActor(scene, position, halfExtents, levelSource);
}

NxActor* Map3::createCapsule(glm::vec3 position, float radius, float height) {
    return levels::createCapsuleActor(scene, position, radius, height, /*kinematic=*/true, levelSource);
}

void Map3::setPoint(int index, float x, float y, float z) {
    pointIndex = index;
    point = glm::vec3(x, y, z);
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
    if (!(status & NxTriggerStay)) return;  // entering or leaving alone does nothing
    const char* name = triggerShape.getActor().getName();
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
