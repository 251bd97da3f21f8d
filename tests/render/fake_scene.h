// Fake physics actors, shapes, scene and level for the renderer's tests:
// enough of the engine interface to walk a scene without Bullet.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "levels/default_map.h"
#include "models/sphere.h"
#include "platform/physics/nx.h"

class FakeActor;

class FakeShape : public NxShape {
public:
    FakeShape(FakeActor* owner, NxShapeType type, NxMat34 pose) : owner_(owner), type_(type), pose_(pose) {}
    NxActor& getActor() const override;
    NxMat34 getGlobalPose() const override { return pose_; }
    NxShapeType getType() const override { return type_; }

private:
    FakeActor* owner_;
    NxShapeType type_;
    NxMat34 pose_;
};

class FakeActor : public NxActor {
public:
    explicit FakeActor(const char* name) : name_(name) {}
    // Adds a shape at a world position (identity rotation unless given).
    FakeShape* addShape(NxShapeType type, NxVec3 position, NxMat33 rotation = NxMat33()) {
        NxMat34 pose;
        pose.M = rotation;
        pose.t = position;
        owned_.push_back(std::make_unique<FakeShape>(this, type, pose));
        shapes_.push_back(owned_.back().get());
        return owned_.back().get();
    }
    void setName(const char* name) override { name_ = name; }
    const char* getName() const override { return name_; }
    NxVec3 getGlobalPosition() const override { return shapes_.empty() ? NxVec3() : shapes_[0]->getGlobalPose().t; }
    void setGlobalPosition(const NxVec3&) override {}
    NxMat33 getGlobalOrientation() const override { return NxMat33(); }
    void moveGlobalOrientation(const NxMat33&) override {}
    unsigned getNbShapes() const override { return unsigned(shapes_.size()); }
    NxShape* const* getShapes() const override { return shapes_.empty() ? nullptr : shapes_.data(); }
    float getMass() const override { return 1.0f; }
    bool isDynamic() const override { return true; }
    void addForce(const NxVec3&, NxForceMode, bool) override {}
    void raiseBodyFlag(unsigned) override {}
    NxVec3 getLinearVelocity() const override { return NxVec3(); }

private:
    const char* name_;
    std::vector<std::unique_ptr<FakeShape>> owned_;
    std::vector<NxShape*> shapes_;
};

inline NxActor& FakeShape::getActor() const { return *owner_; }

class FakeScene : public NxScene {
public:
    FakeActor* addActor(const char* name) {
        owned_.push_back(std::make_unique<FakeActor>(name));
        actors_.push_back(owned_.back().get());
        return owned_.back().get();
    }
    NxActor* createActor(const NxActorDesc&) override { return nullptr; }
    void setActorPairFlags(NxActor&, NxActor&, unsigned) override {}
    unsigned getActorPairFlags(NxActor&, NxActor&) const override { return 0; }
    unsigned getNbActors() const override { return unsigned(actors_.size()); }
    NxActor** getActors() override { return actors_.data(); }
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
    unsigned lastSubStepCount() const override { return 0; }

private:
    std::vector<std::unique_ptr<FakeActor>> owned_;
    std::vector<NxActor*> actors_;
};

// A level whose getters hand out fixed records and count their calls.
class FakeMap : public DefaultMap {
public:
    Sphere* boxModel = nullptr;
    Sphere* buttonModel = nullptr;
    Sphere* propModel = nullptr;
    std::vector<Sphere*> models;
    int boxCalls = 0, buttonCalls = 0, propCalls = 0, modelListCalls = 0;

    const char* getLevelGeometryFile() override { return ""; }
    void init(NxScene*, NxActor*) override {}
    NxActor* createBox(glm::vec3, const char*) override { return nullptr; }
    std::vector<Sphere*> getModels() override {
        ++modelListCalls;
        return models;
    }
    Sphere* getPropModel() override {
        ++propCalls;
        return propModel;
    }
    Sphere* getButtonModel() override {
        ++buttonCalls;
        return buttonModel;
    }
    Sphere* getBoxModel() override {
        ++boxCalls;
        return boxModel;
    }
    glm::vec3 getLightPosition() override { return glm::vec3(0.0f); }
    glm::vec3 getLightTarget() override { return glm::vec3(0.0f); }
    NxActor* createTrigger(glm::vec3) override { return nullptr; }
    NxActor* createRotatedBox(glm::vec3) override { return nullptr; }
    NxActor* createStaticBox(glm::vec3, glm::vec3) override { return nullptr; }
    NxActor* createCapsule(glm::vec3, float, float) override { return nullptr; }
    void setPoint(int, float, float, float) override {}
    int getStatus() override { return StatusPlaying; }
};

// A record with n triangles' worth of arrays (every array present).
inline void fillRecord(Sphere& record, int vertexCount) {
    record.vertexCount = vertexCount;
    record.vertexArray.assign(size_t(vertexCount) * 4, 1.0f);
    record.normalArray.assign(size_t(vertexCount) * 3, 0.0f);
    record.texCoordArray.assign(size_t(vertexCount) * 2, 0.0f);
    record.tangentArray.assign(size_t(vertexCount) * 3, 0.0f);
    record.binormalArray.assign(size_t(vertexCount) * 3, 0.0f);
    record.basisNormalArray.assign(size_t(vertexCount) * 3, 0.0f);
    record.indexArray.resize(size_t(vertexCount));
    for (int i = 0; i < vertexCount; ++i) record.indexArray[size_t(i)] = std::uint32_t(i);
    ++record.revision;
}
