// The engine's own parts, shared by its files and by nothing else: the live
// objects behind nx.h (meshes, materials, shapes, actors, scenes, the SDK)
// and the small conversions they all use. This is the only header with Bullet
// types; it is included by the .cpp files of this folder only (Bullet's
// include path is private to the engine library).
//
// What the game relies on, and how it is met:
// - simulate only records time; fetchResults runs whole fixed sub-steps of
//   maxTimestep (at most maxIter, the rest of a long frame is dropped) and
//   then delivers the queued contact and trigger reports on the caller's
//   thread. No report ever runs inside simulate.
// - Forces are accumulated per actor and handed to Bullet in the first
//   sub-step that runs, then cleared: a push issued on a frame that runs no
//   sub-step is kept for the next one, and never multiplied.
// - Poses are read and written straight on the collision objects (no motion
//   states), so a position read returns the floats last written.
// - Static actors moved by the game turn kinematic (deactivation off) so they
//   carry and wake what rests on them.
// - Trigger shapes are not in the Bullet world: each sub-step they are tested
//   with contactTest against dynamic bodies only (sleeping ones too).
//
// Files: mesh.cpp (triangle meshes, the cooked format, the cooking library),
// actor.cpp (actors, shapes, the shape, body and actor descriptor checks),
// scene.cpp (scenes, stepping, the default material, the SDK), reports.cpp
// (contacts, triggers, raycasts), testing.cpp (the read-backs of nx_testing.h).
// Each descriptor check and loader entry point stands with what it makes.
#pragma once

#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/physics/nx.h"

namespace nx_engine {

// ---------------------------------------------------------------------------
// Small helpers.

inline bool finite(float v) { return std::isfinite(v); }
inline bool finite(const NxVec3& v) { return finite(v.x) && finite(v.y) && finite(v.z); }
inline bool finite(const NxMat33& m) {
    for (const auto& row : m.m)
        for (float v : row)
            if (!finite(v)) return false;
    return true;
}
inline bool finite(const NxMat34& pose) { return finite(pose.M) && finite(pose.t); }

inline btVector3 toBt(const NxVec3& v) { return btVector3(v.x, v.y, v.z); }
inline NxVec3 fromBt(const btVector3& v) { return NxVec3(v.x(), v.y(), v.z()); }

inline btMatrix3x3 toBt(const NxMat33& m) {
    return btMatrix3x3(m.m[0][0], m.m[0][1], m.m[0][2], m.m[1][0], m.m[1][1], m.m[1][2], m.m[2][0], m.m[2][1],
                       m.m[2][2]);
}
inline NxMat33 fromBt(const btMatrix3x3& b) {
    NxMat33 m;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) m.m[r][c] = b[r][c];
    return m;
}
inline btTransform toBt(const NxMat34& pose) { return btTransform(toBt(pose.M), toBt(pose.t)); }
inline NxMat34 fromBt(const btTransform& t) {
    NxMat34 pose;
    pose.M = fromBt(t.getBasis());
    pose.t = fromBt(t.getOrigin());
    return pose;
}

constexpr unsigned kTriggerBits = NxTriggerEnter | NxTriggerLeave | NxTriggerStay;
// Meshes with more vertices or triangles than this are refused (a cooked
// stream that claims more is taken for a damaged one).
constexpr std::uint32_t kMaxCookedCount = 1u << 22;

class SceneImpl;
class ActorImpl;

// ---------------------------------------------------------------------------
// Triangle meshes (mesh.cpp).

// A mesh's arrays as the engine keeps them: 3 floats per vertex, 3 indices
// per triangle.
struct MeshArrays {
    std::vector<float> vertices;
    std::vector<int> indices;
};

// Our own arrays, Bullet's BVH over them and (once prepared) the internal
// edge info.
class MeshImpl final : public NxTriangleMesh {
public:
    // Takes checked arrays (every vertex finite, every index in range) and
    // builds the BVH.
    explicit MeshImpl(MeshArrays arrays);
    // Bullet's internal-edge info, which the contact smoothing reads. Its
    // cost is its visits: from every triangle, each other triangle whose
    // bounding box overlaps its own (as the BVH reports them). Returns the
    // visits made; once they pass `limit` the rest is skipped (the answer is
    // then above `limit`, and the mesh not fit for use).
    std::uint64_t prepareEdges(std::uint64_t limit);
    // Read back by tests (nx_testing.h).
    unsigned getTriangleCount() const { return static_cast<unsigned>(arrays_.indices.size() / 3); }
    btBvhTriangleMeshShape* shape() const { return shape_.get(); }

private:
    // Bullet's mesh shape, whose triangle queries are counted (and cut
    // short) while the edges are prepared.
    class CountedShape final : public btBvhTriangleMeshShape {
    public:
        using btBvhTriangleMeshShape::btBvhTriangleMeshShape;
        void processAllTriangles(btTriangleCallback* callback, const btVector3& low,
                                 const btVector3& high) const override;
        bool counting = false;
        std::uint64_t limit = 0;
        mutable std::uint64_t visits = 0, queries = 0;
    };

    MeshArrays arrays_;
    btTriangleIndexVertexArray array_;
    btTriangleInfoMap edgeInfo_;
    std::unique_ptr<btBvhTriangleMeshShape> shape_;
};

// Drops the triangles that add nothing to a mesh: those whose corners span
// no area (two in one place, or all three on one line) and repeats of an
// earlier triangle (the same three corners in the same turning order, from
// any corner; the other turning order is the other face). The order of the
// rest and every vertex stay as they were. Returns how many were dropped.
std::size_t dropFlatAndRepeatedTriangles(MeshArrays& arrays);
// The most edge visits (MeshImpl::prepareEdges) a mesh of this many
// triangles may cost.
std::uint64_t edgeVisitBudget(std::size_t triangles);

// What the last mesh creation made of a sound mesh (both empty for a damaged
// input).
struct MeshReport {
    std::string refusal;           // why it was refused, in a few words; empty when it was not
    std::uint64_t edgeVisits = 0;  // what its edge preparation cost, also when cut short
};
// A mesh built straight from a descriptor, its flat and repeated triangles
// dropped first; null (and a console line) for an empty or damaged one.
std::unique_ptr<MeshImpl> meshFromDesc(const NxTriangleMeshDesc& desc, MeshReport& report);
// A mesh read from a cooked stream; null (and a console line) for a damaged one.
std::unique_ptr<MeshImpl> meshFromCookedStream(const NxStream& stream, MeshReport& report);
// Both also give null, without a line, for a sound mesh that keeps no
// triangle with an area or whose edges would cost more visits than its
// budget; the report then says why.

// Bullet's contact-added callback: smooths contacts on inner mesh edges.
bool adjustMeshEdgeContact(btManifoldPoint& point, const btCollisionObjectWrapper* wrap0, int partId0, int index0,
                           const btCollisionObjectWrapper* wrap1, int partId1, int index1);

// ---------------------------------------------------------------------------
// The scene's default material (scene.cpp), shapes and actors (actor.cpp).

class MaterialImpl final : public NxMaterial {
public:
    explicit MaterialImpl(SceneImpl* scene) : scene_(scene) {}
    void setRestitution(float value) override;
    void setStaticFriction(float value) override;
    void setDynamicFriction(float value) override;
    // Read by the scene, and by tests (nx_testing.h).
    float getRestitution() const { return restitution_; }
    float getStaticFriction() const { return staticFriction_; }
    float getDynamicFriction() const { return dynamicFriction_; }

private:
    SceneImpl* scene_;
    float restitution_ = 0;
    float staticFriction_ = 0.5f;
    float dynamicFriction_ = 0.5f;
};

class ShapeImpl final : public NxShape {
public:
    ActorImpl* actor = nullptr;
    NxShapeType type = NxShapeBox;
    btTransform local = btTransform::getIdentity();  // actor frame -> shape frame
    unsigned flags = 0;
    unsigned id = 0;                               // creation order in the scene
    std::unique_ptr<btCollisionShape> ownedShape;  // null for meshes (the mesh owns it)
    btCollisionShape* shape = nullptr;
    std::unique_ptr<btCollisionObject> triggerVolume;  // triggers only, never in the world

    bool isTrigger() const { return (flags & kTriggerBits) != 0; }
    NxActor& getActor() const override;
    NxMat34 getGlobalPose() const override;
    NxShapeType getType() const override { return type; }
};

class ActorImpl final : public NxActor {
public:
    SceneImpl* scene = nullptr;
    unsigned id = 0;  // creation order in the scene
    const char* name = nullptr;
    std::vector<std::unique_ptr<ShapeImpl>> shapes;
    std::vector<NxShape*> shapeList;
    std::vector<ShapeImpl*> solidShapes;
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btRigidBody> body;                    // null when the actor has no solid shape
    btTransform pose = btTransform::getIdentity();        // actor frame in world
    btTransform bodyOffset = btTransform::getIdentity();  // actor frame -> body frame
    bool offsetIsIdentity = true;
    bool hasBody = false;    // created with a body descriptor (dynamic or kinematic)
    bool kinematic = false;  // moved only by the game
    float mass = 0;
    btVector3 pendingForce{0, 0, 0};
    bool forcePending = false;
    bool aabbDirty = false;

    // Dynamic and simulated (not kinematic, not static).
    bool simulated() const { return hasBody && !kinematic && body; }
    btTransform currentPose() const {
        if (!simulated()) return pose;
        if (offsetIsIdentity) return body->getWorldTransform();
        return body->getWorldTransform() * bodyOffset.inverse();
    }
    void writePose(const btTransform& newPose);
    void makeKinematic();

    void setName(const char* newName) override { name = newName; }
    const char* getName() const override { return name; }
    NxVec3 getGlobalPosition() const override { return fromBt(currentPose().getOrigin()); }
    void setGlobalPosition(const NxVec3& position) override;
    void moveGlobalOrientation(const NxMat33& rotation) override;
    unsigned getNbShapes() const override { return static_cast<unsigned>(shapeList.size()); }
    NxShape* const* getShapes() const override { return shapeList.data(); }
    float getMass() const override { return mass; }
    void addForce(const NxVec3& force, NxForceMode mode, bool wakeup) override;
    void raiseBodyFlag(unsigned flag) override;

    // Read back by tests (nx_testing.h).
    NxMat33 getGlobalOrientation() const { return fromBt(currentPose().getBasis()); }
    bool isDynamic() const { return hasBody; }
    bool isSleeping() const { return simulated() && !body->isActive(); }
    NxVec3 getLinearVelocity() const { return body && hasBody ? fromBt(body->getLinearVelocity()) : NxVec3(); }
};

// ---------------------------------------------------------------------------
// Scenes (scene.cpp; contacts, triggers and raycasts in reports.cpp).

struct PairRecord {
    ActorImpl* first = nullptr;  // the dynamic actor when there is one
    ActorImpl* second = nullptr;
    unsigned flags = 0;
    bool touching = false;
    bool touchingNow = false;
};

struct QueuedContact {
    ActorImpl* first;
    ActorImpl* second;
    unsigned event;
};

struct QueuedTrigger {
    ShapeImpl* trigger;
    ShapeImpl* other;
    unsigned status;
};

class SceneImpl final : public NxScene {
public:
    explicit SceneImpl(const NxSceneDesc& desc);
    ~SceneImpl() override;

    NxActor* createActor(const NxActorDesc& desc) override;
    void setActorPairFlags(NxActor& a, NxActor& b, unsigned flags) override;
    // Read back by tests (nx_testing.h).
    unsigned getActorPairFlags(const NxActor& a, const NxActor& b) const;
    unsigned lastSubStepCount() const { return lastSubSteps_; }
    unsigned getNbActors() const override { return static_cast<unsigned>(actorList_.size()); }
    NxActor** getActors() override { return actorList_.data(); }
    NxMaterial* getMaterialFromIndex(unsigned index) override { return index == 0 ? &material_ : nullptr; }
    void setUserContactReport(NxUserContactReport* report) override { contactReport_ = report; }
    void setUserTriggerReport(NxUserTriggerReport* report) override { triggerReport_ = report; }
    unsigned raycastAllShapes(const NxRay& ray, NxUserRaycastReport& report, NxShapesType shapeTypes, unsigned,
                              float maxDist, unsigned, const void*) override;
    void simulate(float elapsedSeconds) override {
        if (std::isfinite(elapsedSeconds) && elapsedSeconds > 0) accumulator_ += elapsedSeconds;
        stepPending_ = true;
    }
    void flushStream() override {}
    bool fetchResults(unsigned, bool, unsigned* errorState) override;
    void getTiming(float& maxTimestep, unsigned& maxIter) const override {
        maxTimestep = timestep_;
        maxIter = maxIter_;
    }

    // Friction and restitution of the default material on every body.
    void applyMaterial();
    void applyMaterial(btRigidBody& body) const;
    void markAabbDirty(ActorImpl* actor);
    void refreshAabbs();
    btDiscreteDynamicsWorld& world() { return world_; }

private:
    using PairKey = std::pair<unsigned, unsigned>;
    static PairKey key(const ActorImpl* a, const ActorImpl* b) {
        return a->id < b->id ? PairKey(a->id, b->id) : PairKey(b->id, a->id);
    }
    ActorImpl* owned(NxActor* actor) const {
        auto* impl = dynamic_cast<ActorImpl*>(actor);
        return impl && impl->scene == this ? impl : nullptr;
    }
    const ActorImpl* owned(const NxActor* actor) const { return owned(const_cast<NxActor*>(actor)); }

    // createActor's steps (actor.cpp).
    std::unique_ptr<ActorImpl> newActor(const NxActorDesc& desc);
    float addShapes(ActorImpl& actor, const NxActorDesc& desc);  // the mass the solid shapes' volumes give
    void addBody(ActorImpl& actor, const NxActorDesc& desc);

    void runSubStep(bool first);
    void collectContacts();
    void collectTriggers();
    void deliverReports();

    btDefaultCollisionConfiguration configuration_;
    btCollisionDispatcher dispatcher_;
    btDbvtBroadphase broadphase_;
    btSequentialImpulseConstraintSolver solver_;
    btDiscreteDynamicsWorld world_;
    MaterialImpl material_;
    float timestep_;
    unsigned maxIter_;
    double accumulator_ = 0;
    bool stepPending_ = false;
    unsigned lastSubSteps_ = 0;

    std::vector<std::unique_ptr<ActorImpl>> actors_;
    std::vector<NxActor*> actorList_;
    std::vector<ShapeImpl*> triggerShapes_;
    std::vector<ActorImpl*> dirtyActors_;
    unsigned nextShapeId_ = 0;
    std::map<PairKey, PairRecord> pairs_;
    // (trigger shape id, other shape id) -> the two shapes: the overlaps of
    // the last sub-step, and those of the running one (kept to reuse).
    using TriggerOverlaps = std::map<std::pair<unsigned, unsigned>, std::pair<ShapeImpl*, ShapeImpl*>>;
    TriggerOverlaps triggerInside_;
    TriggerOverlaps triggerInsideNow_;

    NxUserContactReport* contactReport_ = nullptr;
    NxUserTriggerReport* triggerReport_ = nullptr;
    std::vector<QueuedContact> contactQueue_;
    std::vector<QueuedTrigger> triggerQueue_;
    // Reports are delivered in the order they were queued: contacts and
    // triggers of sub-step 1, then of sub-step 2, ...
    struct QueuedReport {
        bool isContact;
        std::size_t index;
    };
    std::vector<QueuedReport> reportOrder_;
};

// ---------------------------------------------------------------------------
// The SDK (scene.cpp).

// Engine parameters are numbered 0 to kParameterCount - 1.
constexpr int kParameterCount = 128;

class SdkImpl final : public NxPhysicsSDK {
public:
    SdkImpl();
    ~SdkImpl() override;
    bool setParameter(int parameter, float value) override;
    // Read back by tests (nx_testing.h).
    float getParameter(int parameter) const {
        return parameter >= 0 && parameter < kParameterCount ? parameters_[parameter] : 0.0f;
    }
    int remoteDebuggerPort() const { return remoteDebuggerPort_; }
    std::uint64_t lastEdgeVisits() const { return meshReport_.edgeVisits; }
    NxScene* createScene(const NxSceneDesc& desc) override;
    void releaseScene(NxScene& scene) override;
    NxTriangleMesh* createTriangleMesh(const NxStream& stream) override {
        return keep(meshFromCookedStream(stream, meshReport_));
    }
    NxTriangleMesh* createTriangleMeshFromDesc(const NxTriangleMeshDesc& desc) override {
        return keep(meshFromDesc(desc, meshReport_));
    }
    const char* getMeshRefusal() const override {
        return meshReport_.refusal.empty() ? nullptr : meshReport_.refusal.c_str();
    }
    void connectRemoteDebugger(const char* host, int port, unsigned eventMask) override;
    void release() override { delete this; }

private:
    // Keeps a mesh for the SDK's life; null stays null.
    NxTriangleMesh* keep(std::unique_ptr<MeshImpl> mesh);

    std::vector<std::unique_ptr<SceneImpl>> scenes_;
    std::vector<std::unique_ptr<MeshImpl>> meshes_;
    MeshReport meshReport_;
    int remoteDebuggerPort_ = 0;
    float parameters_[kParameterCount] = {};
};

// While set, every createScene answers null (nx_testing::setSceneCreationRefused).
extern bool sceneCreationRefused;

}  // namespace nx_engine
