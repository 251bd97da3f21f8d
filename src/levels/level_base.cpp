// The common part of every level: fields, getters, factories, models
// and the steps of every init.
#include "levels/level_base.h"

#include "models/models.h"

namespace {

const char* const buttonModelFile = "Common\\button.fbx";
const char* const crateModelFile = "Common\\kiste1.fbx";
constexpr int buttonTextureSize = 128;
constexpr int crateTextureSize = 256;

// Allocates a record and loads the model file into it; the caller owns the record, and this object
// frees its records in the destructor with deleteModel.
Sphere* newLoadedModel(const char* path) {
    Sphere* record = new Sphere();
    loadModel(record, path);
    return record;
}

// Sets only what the entry asks for and never clears a flag, so a record keeps the translation or
// turning it was given before; a rotationSpeed of 0 leaves its turning fields untouched.
void place(Sphere* record, const SceneryEntry& entry) {
    if (entry.translated) {
        record->translated = true;
        record->position = entry.position;
    }
    if (entry.rotationSpeed != 0.0f) {
        record->rotating = true;
        record->rotationAxis = entry.rotationAxis;
        record->rotationSpeed = entry.rotationSpeed;
    }
}

}  // namespace

// Entering or leaving without the stay bit gives null, so a handler acts only while a body stays
// in the trigger.
const char* stayingTriggerName(NxShape& triggerShape, unsigned status) {
    if (!(status & NxTriggerStay)) return nullptr;
    return triggerShape.getActor().getName();
}

// setup_ keeps a reference to setup, so the LevelSetup must outlive this object; the levels pass
// namespace-scope constants.
LevelBase::LevelBase(const LevelSetup& setup)
    : triggerSize(setup.triggerSizeAtStart),
      levelGeometryFile(setup.geometryFile),
      lightPosition(setup.lightPosition),
      lightTarget(setup.lightTarget),
      setup_(setup) {
    *setup_.status = StatusPlaying;
}

LevelBase::~LevelBase() {
    // The list may already hold a newer object's records of the same level;
    // only our own list is dropped, so it never points at freed records.
    if (*setup_.models == sceneryModels_) setup_.models->clear();
    for (Sphere* record : sceneryModels_) deleteModel(record);
    deleteModel(buttonModel);
    deleteModel(boxModel);
}

void LevelBase::loadButtonModel() { buttonModel = newLoadedModel(buttonModelFile); }

void LevelBase::loadCrateModel() { boxModel = newLoadedModel(crateModelFile); }

// Appends to the records already held, then copies the pointers into the level's list; for
// example, Map1's six entries give six records, and map1Models then holds those six pointers.
void LevelBase::loadScenery(const SceneryEntry* table, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) sceneryModels_.push_back(newLoadedModel(table[i].model));
    // The newest object's records are the level's model list.
    *setup_.models = sceneryModels_;
}

// Stops at the shorter of the table and the records, so a table longer than what was loaded places
// nothing past the last record.
void LevelBase::placeScenery(const SceneryEntry* table, std::size_t count) {
    for (std::size_t i = 0; i < count && i < sceneryModels_.size(); ++i) place(sceneryModels_[i], table[i]);
}

// order[k] names the entry handled k-th; for example, Map2's order gives k=8 → entry 9 and k=10 →
// entry 8. Indices past the table or the records are skipped, so that index is never read.
void LevelBase::prepareScenery(const SceneryEntry* table, std::size_t count, const std::size_t* order) {
    for (std::size_t k = 0; k < count; ++k) {
        const std::size_t i = order ? order[k] : k;
        if (i >= count || i >= sceneryModels_.size()) continue;
        const SceneryEntry& entry = table[i];
        Sphere* record = sceneryModels_[i];
        place(record, entry);
        // texturesLoaded_ is set by loadButtonAndCrateTextures, so prepareScenery must run before
        // it in an init; called after it, the scenery would get no textures.
        if (!texturesLoaded_) {
            loadColorTexture(record, entry.colorTexture, entry.textureSize, entry.textureSize);
            loadNormalMap(record, entry.normalMap, entry.textureSize, entry.textureSize);
        }
    }
}

void LevelBase::loadButtonAndCrateTextures() {
    if (texturesLoaded_) return;
    loadColorTexture(buttonModel, "Common\\button.raw", buttonTextureSize, buttonTextureSize);
    loadNormalMap(buttonModel, "Common\\glowN.raw", buttonTextureSize, buttonTextureSize);
    // Levels without crates never call loadCrateModel, so boxModel stays null and only the button
    // is textured.
    if (boxModel) {
        loadColorTexture(boxModel, "Common\\holzkiste.raw", crateTextureSize, crateTextureSize);
        loadNormalMap(boxModel, "Common\\holzkisteN.raw", crateTextureSize, crateTextureSize);
    }
    texturesLoaded_ = true;
}

void LevelBase::createTriggers(const TriggerEntry* table, std::size_t count, NxActor** actors) {
    for (std::size_t i = 0; i < count; ++i) {
        // createTrigger reads triggerSize, so it is set before each call.
        triggerSize = table[i].size;
        actors[i] = createTrigger(table[i].position);
        // A trigger the engine could not make is left out (already reported).
        if (actors[i]) actors[i]->setName(*table[i].name);
    }
}

void LevelBase::beginInit(NxScene* newScene) {
    scene = newScene;
    *setup_.status = StatusPlaying;
}

void LevelBase::reportBallContacts(NxActor* const* parts, std::size_t count) {
    if (!scene || !ball) return;
    // Parts the engine could not make are null and are skipped.
    for (std::size_t i = 0; i < count; ++i)
        if (parts[i]) scene->setActorPairFlags(*parts[i], *ball, NxContactAllTouchEvents);
}

void LevelBase::registerTriggerReport(NxUserTriggerReport* report) {
    if (scene) scene->setUserTriggerReport(report);
}

const char* LevelBase::getLevelGeometryFile() { return levelGeometryFile; }

NxActor* LevelBase::createBox(glm::vec3 position, const char* name) {
    return levels::createCrateActor(scene, position, name, setup_.source);
}

// Returns a copy of the level's list, which holds the records of the newest object of this level.
std::vector<Sphere*> LevelBase::getModels() { return *setup_.models; }
Sphere* LevelBase::getPropModel() { return propModel; }
Sphere* LevelBase::getButtonModel() { return buttonModel; }
Sphere* LevelBase::getBoxModel() { return boxModel; }
glm::vec3 LevelBase::getLightPosition() { return lightPosition; }
glm::vec3 LevelBase::getLightTarget() { return lightTarget; }

NxActor* LevelBase::createTrigger(glm::vec3 position) {
    return levels::createTriggerActor(scene, position, triggerSize, setup_.source);
}

NxActor* LevelBase::createRotatedBox(glm::vec3 position) {
    // Map1 gives fixed half-extents; Map2 gives none, so its rotated box takes whatever
    // triggerSize the last createTriggers left.
    const glm::vec3 halfExtents = setup_.rotatedBoxHalfExtents ? *setup_.rotatedBoxHalfExtents : triggerSize;
    return levels::createRotatedBoxActor(scene, position, halfExtents, setup_.source);
}

NxActor* LevelBase::createStaticBox(glm::vec3 position, glm::vec3 halfExtents) {
    return levels::createStaticBoxActor(scene, position, halfExtents, setup_.source);
}

NxActor* LevelBase::createCapsule(glm::vec3 position, float radius, float height) {
    return levels::createCapsuleActor(scene, position, radius, height, setup_.kinematicCapsule, setup_.source);
}

void LevelBase::setPoint(int index, float x, float y, float z) {
    pointIndex = index;
    point = glm::vec3(x, y, z);
}

// Reads the level's file-scope status, which beginInit resets and the trigger handlers set to fell
// or won.
int LevelBase::getStatus() { return *setup_.status; }
