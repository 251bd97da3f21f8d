// Fake physics actors, shapes, scene and level for the renderer's tests:
// enough of the engine interface to walk a scene without Bullet.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine_stubs.h"
#include "models/sphere.h"

// A dynamic actor whose shapes are placed in the world by the test; it stands
// where its first shape stands and ignores moves.
class FakeActor : public StubActor {
public:
    explicit FakeActor(const char* actorName) { name = actorName; }
    // Adds a shape at a world position (identity rotation unless given).
    StubShape* addShape(NxShapeType type, NxVec3 position, NxMat33 rotation = NxMat33()) {
        NxMat34 pose;
        pose.M = rotation;
        pose.t = position;
        owned_.push_back(std::make_unique<StubShape>(*this, type, pose));
        shapes_.push_back(owned_.back().get());
        return owned_.back().get();
    }
    NxVec3 getGlobalPosition() const override { return shapes_.empty() ? NxVec3() : shapes_[0]->getGlobalPose().t; }
    void setGlobalPosition(const NxVec3&) override {}
    unsigned getNbShapes() const override { return unsigned(shapes_.size()); }
    NxShape* const* getShapes() const override { return shapes_.empty() ? nullptr : shapes_.data(); }

private:
    std::vector<std::unique_ptr<StubShape>> owned_;
    std::vector<NxShape*> shapes_;
};

// A scene of the actors the test adds, in the order added.
class FakeScene : public StubScene {
public:
    FakeActor* addActor(const char* name) {
        owned_.push_back(std::make_unique<FakeActor>(name));
        actors_.push_back(owned_.back().get());
        return owned_.back().get();
    }
    unsigned getNbActors() const override { return unsigned(actors_.size()); }
    NxActor** getActors() override { return actors_.data(); }

private:
    std::vector<std::unique_ptr<FakeActor>> owned_;
    std::vector<NxActor*> actors_;
};

// A level whose getters hand out fixed records and count their calls.
class FakeMap : public StubMap {
public:
    Sphere* boxModel = nullptr;
    Sphere* buttonModel = nullptr;
    Sphere* propModel = nullptr;
    std::vector<Sphere*> models;
    int boxCalls = 0, buttonCalls = 0, propCalls = 0, modelListCalls = 0;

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
