// Do-nothing stand-ins for the physics engine's live objects and for the level
// interface, shared by the test folders and benchmarks that run game code
// without Bullet or a real level. Every call answers the engine's "nothing
// there" value (null, zero, identity, an empty list) and drops what it is
// given, so a folder's own fake derives from one of these and overrides only
// what its tests record or script.
#pragma once

#include <glm/glm.hpp>
#include <vector>

#include "levels/default_map.h"
#include "platform/physics/nx.h"

// A shape of a fixed type at a fixed world pose, owned by the caller, that
// names its actor (which must outlive it).
class StubShape : public NxShape {
public:
    explicit StubShape(NxActor& owner, NxShapeType type = NxShapeBox, NxMat34 pose = NxMat34())
        : owner_(owner), type_(type), pose_(pose) {}
    NxActor& getActor() const override { return owner_; }
    NxMat34 getGlobalPose() const override { return pose_; }
    NxShapeType getType() const override { return type_; }

private:
    NxActor& owner_;
    NxShapeType type_;
    NxMat34 pose_;
};

// An actor that keeps its name pointer (not a copy) and the last position
// written; otherwise without shapes and of mass 1. Forces, body flags and
// orientation moves are dropped.
class StubActor : public NxActor {
public:
    const char* name = nullptr;
    NxVec3 position;  // world space

    void setName(const char* newName) override { name = newName; }
    const char* getName() const override { return name; }
    NxVec3 getGlobalPosition() const override { return position; }
    void setGlobalPosition(const NxVec3& newPosition) override { position = newPosition; }
    void moveGlobalOrientation(const NxMat33&) override {}
    unsigned getNbShapes() const override { return 0; }
    NxShape* const* getShapes() const override { return nullptr; }
    float getMass() const override { return 1.0f; }
    void addForce(const NxVec3&, NxForceMode, bool) override {}
    void raiseBodyFlag(unsigned) override {}
};

// An empty scene: creates no actors, has no materials, drops its reports,
// hits nothing, and every step finishes at once.
class StubScene : public NxScene {
public:
    NxActor* createActor(const NxActorDesc&) override { return nullptr; }
    void setActorPairFlags(NxActor&, NxActor&, unsigned) override {}
    unsigned getNbActors() const override { return 0; }
    NxActor** getActors() override { return nullptr; }
    NxMaterial* getMaterialFromIndex(unsigned) override { return nullptr; }
    void setUserContactReport(NxUserContactReport*) override {}
    void setUserTriggerReport(NxUserTriggerReport*) override {}
    unsigned raycastAllShapes(const NxRay&, NxUserRaycastReport&, NxShapesType, unsigned, float, unsigned,
                              const void*) override {
        return 0;
    }
    void simulate(float) override {}
    void flushStream() override {}
    bool fetchResults(unsigned, bool, unsigned*) override { return true; }
    void getTiming(float& maxTimestep, unsigned& maxIter) const override {
        maxTimestep = NxDefaultMaxTimestep;
        maxIter = NxDefaultMaxIter;
    }
};

// A level with no file, no actors and no models, its light at the origin,
// forever playing.
class StubMap : public DefaultMap {
public:
    const char* getLevelGeometryFile() override { return ""; }
    void init(NxScene*, NxActor*) override {}
    NxActor* createBox(glm::vec3, const char*) override { return nullptr; }
    std::vector<Sphere*> getModels() override { return {}; }
    Sphere* getPropModel() override { return nullptr; }
    Sphere* getButtonModel() override { return nullptr; }
    Sphere* getBoxModel() override { return nullptr; }
    glm::vec3 getLightPosition() override { return glm::vec3(0.0f); }
    glm::vec3 getLightTarget() override { return glm::vec3(0.0f); }
    NxActor* createTrigger(glm::vec3) override { return nullptr; }
    NxActor* createRotatedBox(glm::vec3) override { return nullptr; }
    NxActor* createStaticBox(glm::vec3, glm::vec3) override { return nullptr; }
    NxActor* createCapsule(glm::vec3, float, float) override { return nullptr; }
    void setPoint(int, float, float, float) override {}
    int getStatus() override { return StatusPlaying; }
};
