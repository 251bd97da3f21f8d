// Small stand-ins for the physics engine's live objects: a scene that keeps
// a copy of every actor description it is given and every pair-flag call,
// actors that remember their name pointer, position, orientation moves and
// raised flags, and shapes that point at them.
#pragma once

#include <gtest/gtest.h>

#include <glm/glm.hpp>
#include <memory>
#include <string>
#include <vector>

#include "engine_stubs.h"

// Static, with one box shape, placed where it was created; counts its
// moves and collects the body flags raised on it.
class FakeActor : public StubActor {
public:
    FakeActor() : shape(*this) { shapes[0] = &shape; }
    void setGlobalPosition(const NxVec3& newPosition) override {
        position = newPosition;
        ++moves;
    }
    unsigned getNbShapes() const override { return 1; }
    NxShape* const* getShapes() const override { return shapes; }
    void raiseBodyFlag(unsigned flag) override { raisedFlags |= flag; }
    void moveGlobalOrientation(const NxMat33& rotation) override { orientations.push_back(rotation); }

    int moves = 0;
    std::vector<NxMat33> orientations;  // every kinematic orientation move, in order
    unsigned raisedFlags = 0;
    StubShape shape;
    NxShape* shapes[1];
};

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

class FakeScene : public StubScene {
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
    unsigned getNbActors() const override { return static_cast<unsigned>(actorPointers.size()); }
    NxActor** getActors() override { return actorPointers.data(); }
    void setUserTriggerReport(NxUserTriggerReport* report) override { triggerReport = report; }
    void setActorPairFlags(NxActor& a, NxActor& b, unsigned flags) override { pairFlags.push_back({&a, &b, flags}); }

    FakeActor* actor(std::size_t index) { return actors.at(index).get(); }
    // Creation index of an actor of this scene; -1 for any other.
    int indexOf(const NxActor* actor) const {
        for (std::size_t i = 0; i < actorPointers.size(); ++i)
            if (actorPointers[i] == actor) return static_cast<int>(i);
        return -1;
    }

    bool refuseActors = false;  // createActor answers null (engine failure)
    std::vector<RecordedActor> recorded;
    std::vector<std::unique_ptr<FakeActor>> actors;
    std::vector<NxActor*> actorPointers;
    NxUserTriggerReport* triggerReport = nullptr;
    struct PairFlagCall {
        NxActor* first;
        NxActor* second;
        unsigned flags;
    };
    std::vector<PairFlagCall> pairFlags;  // every setActorPairFlags, in order
};

// One actor as a level's init asks for it: the position given to the factory
// (world space), its box half-extents (for a capsule: radius, height, 0) and
// its name constant.
struct ExpectedActor {
    glm::vec3 position;
    glm::vec3 size;
    const char* name;
};

// Checks the scene's actors from index `first` on against the rows, in order.
inline void expectActors(const FakeScene& scene, std::size_t first, const std::vector<ExpectedActor>& rows) {
    ASSERT_GE(scene.recorded.size(), first + rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const RecordedActor& actor = scene.recorded[first + i];
        const std::string where = "actor " + std::to_string(first + i);
        const NxVec3 t = actor.globalPose.t;
        EXPECT_EQ(glm::vec3(t.x, t.y, t.z), rows[i].position) << where;
        const glm::vec3 size = actor.shapeType == NxShapeCapsule
                                   ? glm::vec3(actor.capsuleRadius, actor.capsuleHeight, 0.0f)
                                   : glm::vec3(actor.boxHalfExtents.x, actor.boxHalfExtents.y, actor.boxHalfExtents.z);
        EXPECT_EQ(size, rows[i].size) << where;
        EXPECT_EQ(scene.actors[first + i]->name, rows[i].name) << where;  // the very constant
    }
}
