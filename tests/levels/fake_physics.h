// Small stand-ins for the physics engine's live objects: a scene that keeps
// a copy of every actor description it is given, actors that remember their
// name pointer, position and raised flags, and shapes that point at them.
#pragma once

#include <memory>
#include <vector>

#include "platform/physics/nx.h"

class FakeActor;

class FakeShape : public NxShape {
public:
    explicit FakeShape(FakeActor& owner) : owner_(owner) {}
    NxActor& getActor() const override;
    NxMat34 getGlobalPose() const override { return NxMat34(); }
    NxShapeType getType() const override { return NxShapeBox; }

private:
    FakeActor& owner_;
};

class FakeActor : public NxActor {
public:
    FakeActor() : shape(*this) { shapes[0] = &shape; }
    void setName(const char* newName) override { name = newName; }
    const char* getName() const override { return name; }
    NxVec3 getGlobalPosition() const override { return position; }
    void setGlobalPosition(const NxVec3& newPosition) override {
        position = newPosition;
        ++moves;
    }
    NxMat33 getGlobalOrientation() const override { return NxMat33(); }
    void moveGlobalOrientation(const NxMat33&) override {}
    unsigned getNbShapes() const override { return 1; }
    NxShape* const* getShapes() const override { return shapes; }
    float getMass() const override { return 1.0f; }
    bool isDynamic() const override { return false; }
    void addForce(const NxVec3&, NxForceMode, bool) override {}
    void raiseBodyFlag(unsigned flag) override { raisedFlags |= flag; }
    NxVec3 getLinearVelocity() const override { return NxVec3(); }

    const char* name = nullptr;
    NxVec3 position;
    int moves = 0;
    unsigned raisedFlags = 0;
    FakeShape shape;
    NxShape* shapes[1];
};

inline NxActor& FakeShape::getActor() const { return owner_; }

// What the scene saw of one create-actor call, copied out of the caller's
// temporary descriptions.
struct RecordedActor {
    NxMat34 globalPose;
    bool hasBody = false;
    unsigned bodyFlags = 0;
    float bodyMass = 0;
    float density = 0;
    const char* descName = nullptr;
    std::size_t shapeCount = 0;
    NxShapeType shapeType = NxShapePlane;
    NxMat34 shapeLocalPose;
    unsigned shapeFlags = 0;
    NxVec3 boxHalfExtents;
    float capsuleRadius = 0, capsuleHeight = 0;
    unsigned capsuleFlags = 0;
};

class FakeScene : public NxScene {
public:
    NxActor* createActor(const NxActorDesc& desc) override {
        RecordedActor record;
        record.globalPose = desc.globalPose;
        record.hasBody = desc.body != nullptr;
        if (desc.body) {
            record.bodyFlags = desc.body->flags;
            record.bodyMass = desc.body->mass;
        }
        record.density = desc.density;
        record.descName = desc.name;
        record.shapeCount = desc.shapes.size();
        if (!desc.shapes.empty()) {
            const NxShapeDesc* shape = desc.shapes[0];
            record.shapeType = shape->type;
            record.shapeLocalPose = shape->localPose;
            record.shapeFlags = shape->shapeFlags;
            if (shape->type == NxShapeBox)
                record.boxHalfExtents = static_cast<const NxBoxShapeDesc*>(shape)->dimensions;
            if (shape->type == NxShapeCapsule) {
                const auto* capsule = static_cast<const NxCapsuleShapeDesc*>(shape);
                record.capsuleRadius = capsule->radius;
                record.capsuleHeight = capsule->height;
                record.capsuleFlags = capsule->flags;
            }
        }
        recorded.push_back(record);
        if (refuseActors) return nullptr;
        actors.push_back(std::make_unique<FakeActor>());
        actors.back()->position = desc.globalPose.t;
        actorPointers.push_back(actors.back().get());
        return actors.back().get();
    }
    void setActorPairFlags(NxActor&, NxActor&, unsigned) override {}
    unsigned getActorPairFlags(NxActor&, NxActor&) const override { return 0; }
    unsigned getNbActors() const override { return static_cast<unsigned>(actorPointers.size()); }
    NxActor** getActors() override { return actorPointers.data(); }
    NxMaterial* getMaterialFromIndex(unsigned) override { return nullptr; }
    void setUserContactReport(NxUserContactReport*) override {}
    void setUserTriggerReport(NxUserTriggerReport* report) override { triggerReport = report; }
    unsigned raycastAllShapes(const NxRay&, NxUserRaycastReport&, NxShapesType, unsigned, float, unsigned,
                              const void*) override {
        return 0;
    }
    void simulate(float) override {}
    void flushStream() override {}
    bool fetchResults(unsigned, bool, unsigned*) override { return true; }
    unsigned lastSubStepCount() const override { return 0; }

    FakeActor* actor(std::size_t index) { return actors.at(index).get(); }

    bool refuseActors = false;  // createActor answers null (engine failure)
    std::vector<RecordedActor> recorded;
    std::vector<std::unique_ptr<FakeActor>> actors;
    std::vector<NxActor*> actorPointers;
    NxUserTriggerReport* triggerReport = nullptr;
};
