// The game's rigid-body engine (nx.h) over Bullet, single precision.
//
// What the game relies on, and how it is met here:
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
// - No Bullet type leaves this file.
#include <BulletCollision/CollisionDispatch/btInternalEdgeUtility.h>
#include <BulletCollision/CollisionDispatch/btManifoldResult.h>
#include <BulletCollision/CollisionShapes/btTriangleShape.h>
#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <utility>

#include "platform/physics/nx.h"

namespace {

// ---------------------------------------------------------------------------
// Small helpers.

bool finite(float v) { return std::isfinite(v); }
// A vector, matrix or pose counts as finite only when every component is. Game data with NaN or
// infinity is turned away by these checks before it is handed to Bullet.
bool finite(const NxVec3& v) { return finite(v.x) && finite(v.y) && finite(v.z); }
bool finite(const NxMat33& m) {
    for (const auto& row : m.m)
        for (float v : row)
            if (!finite(v)) return false;
    return true;
}
bool finite(const NxMat34& pose) { return finite(pose.M) && finite(pose.t); }

// Conversions copy component by component. NxMat33 m[r][c] becomes row r, column c of the Bullet
// matrix, so fromBt(toBt(m)) gives back the same floats.
btVector3 toBt(const NxVec3& v) { return btVector3(v.x, v.y, v.z); }
NxVec3 fromBt(const btVector3& v) { return NxVec3(v.x(), v.y(), v.z()); }

btMatrix3x3 toBt(const NxMat33& m) {
    return btMatrix3x3(m.m[0][0], m.m[0][1], m.m[0][2], m.m[1][0], m.m[1][1], m.m[1][2], m.m[2][0], m.m[2][1],
                       m.m[2][2]);
}
NxMat33 fromBt(const btMatrix3x3& b) {
    NxMat33 m;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) m.m[r][c] = b[r][c];
    return m;
}
// A pose is rotation M plus translation t, which map to the transform's basis and origin.
btTransform toBt(const NxMat34& pose) { return btTransform(toBt(pose.M), toBt(pose.t)); }
NxMat34 fromBt(const btTransform& t) {
    NxMat34 pose;
    pose.M = fromBt(t.getBasis());
    pose.t = fromBt(t.getOrigin());
    return pose;
}

// Any one of the three trigger flags makes a shape a trigger. A trigger is kept out of the body
// and the mass sum, and is tested on its own each sub-step.
constexpr unsigned kTriggerBits = NxTriggerEnter | NxTriggerLeave | NxTriggerStay;
// A manifold point this close (or closer) counts as touching, in world units.
constexpr float kTouchDistance = 0.01f;
// Rays of unbounded length find nothing in Bullet: they are cut to this.
constexpr float kMaxRayLength = 1.0e4f;
// Cooked meshes larger than this are taken for damaged streams.
constexpr std::uint32_t kMaxCookedCount = 1u << 22;
constexpr std::uint32_t kCookedMagic = 0x4D435651;  // "QVCM" in memory on little-endian hosts
constexpr std::uint32_t kCookedVersion = 1;
// Engine parameters are numbered 0 to kParameterCount - 1.
constexpr int kParameterCount = 128;

// FNV-1a over raw bytes, continued from `hash`.
std::uint32_t fnv1a(const void* data, std::size_t size, std::uint32_t hash = 2166136261u) {
    // Each byte is XORed into the hash, which is then multiplied by the FNV prime. Passing the
    // previous hash back in lets both counts and both arrays hash as one stream, which
    // cookTriangleMesh and createTriangleMesh do in the same order.
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < size; ++i) {
        hash ^= bytes[i];
        hash *= 16777619u;
    }
    return hash;
}

// Friction and restitution of a contact: the average of the two bodies'.
btScalar averageFriction(const btCollisionObject* a, const btCollisionObject* b) {
    // Installed as global hooks, so every pair in every scene uses the mean. Friction 0.5 against
    // 0.5 stays 0.5; 0.5 against 0 gives 0.25.
    return (a->getFriction() + b->getFriction()) * 0.5f;
}
btScalar averageRestitution(const btCollisionObject* a, const btCollisionObject* b) {
    return (a->getRestitution() + b->getRestitution()) * 0.5f;
}

// Smooths contacts on inner edges of triangle meshes (no bounce where two
// level triangles meet). The manifold's body 0 is the convex side, body 1 the
// mesh triangle. Bullet turns the normal of an inner-edge contact to the face
// normal but leaves the contact point where the edge test put it, off the
// ball's foot; on a rolling ball such a point sweeps into the floor and the
// solver throws the ball up. For balls the point is put back on the line
// through the centre along the corrected normal.
bool adjustMeshEdgeContact(btManifoldPoint& point, const btCollisionObjectWrapper* wrap0, int, int,
                           const btCollisionObjectWrapper* wrap1, int partId1, int index1) {
    // Only contacts against a mesh triangle are changed; every other pair keeps Bullet's point as
    // it is.
    if (wrap1->getCollisionShape()->getShapeType() != TRIANGLE_SHAPE_PROXYTYPE) return true;
    // The triangle side is passed first, so wrap1 comes before wrap0. The edge info it uses is the
    // map MeshImpl built for the mesh shape.
    btAdjustInternalEdgeContacts(point, wrap1, wrap0, partId1, index1);
    if (wrap0->getCollisionShape()->getShapeType() == SPHERE_SHAPE_PROXYTYPE) {
        const btTransform& sphereFrame = wrap0->getWorldTransform();
        const btScalar radius = static_cast<const btSphereShape*>(wrap0->getCollisionShape())->getRadius();
        const btVector3& normal = point.m_normalWorldOnB;
        // Distance along the (corrected) normal: how far the triangle's
        // nearest vertex lies below the ball's surface. With the edge's own
        // distance kept, the ball would sink until the edge test agreed.
        const auto* triangle = static_cast<const btTriangleShape*>(wrap1->getCollisionShape());
        const btTransform& meshFrame = wrap1->getWorldTransform();
        // Worked case: a ball of radius 0.5 with its centre 0.5 above a level floor, normal up.
        // Each corner lies 0.5 below the centre along the normal, so nearest is 0.5 and
        // m_distance1 is 0: a resting contact with no push.
        btScalar nearest = BT_LARGE_FLOAT;
        for (const btVector3& corner : triangle->m_vertices1)
            nearest = std::min(nearest, (sphereFrame.getOrigin() - meshFrame * corner).dot(normal));
        point.m_distance1 = nearest - radius;
        // The ball's point is its foot along the normal, and the mesh point is that foot moved
        // back by the distance. Both local points are recomputed so they match the new world
        // points.
        point.m_positionWorldOnA = sphereFrame.getOrigin() - normal * radius;
        point.m_positionWorldOnB = point.m_positionWorldOnA - normal * point.m_distance1;
        point.m_localPointA = sphereFrame.invXform(point.m_positionWorldOnA);
        point.m_localPointB = meshFrame.invXform(point.m_positionWorldOnB);
    }
    return true;
}

void installBulletCallbacks() {
    // Set once when the SDK is created. The contact hook runs only for bodies flagged
    // CF_CUSTOM_MATERIAL_CALLBACK, which createActor sets on a body made of a lone mesh.
    gContactAddedCallback = adjustMeshEdgeContact;
    gCalculateCombinedFrictionCallback = averageFriction;
    gCalculateCombinedRestitutionCallback = averageRestitution;
}

// Set through NxSetSceneCreationRefused. While it is true, createScene returns null, as it does
// for a hardware scene.
bool sceneCreationRefused = false;

class SceneImpl;
class ActorImpl;

// ---------------------------------------------------------------------------
// Triangle mesh: our own arrays, Bullet's BVH over them, internal edge info.
class MeshImpl final : public NxTriangleMesh {
public:
    // Takes validated arrays: 3 floats per vertex, 3 indices per triangle.
    MeshImpl(std::vector<float> vertices, std::vector<int> indices)
        : vertices_(std::move(vertices)), indices_(std::move(indices)) {
        // Bullet reads the two arrays in place through array_. vertices_ and indices_ are declared
        // first, so they are destroyed after array_ and shape_, and nothing here resizes them.
        btIndexedMesh part;
        part.m_numTriangles = static_cast<int>(indices_.size() / 3);
        part.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(indices_.data());
        part.m_triangleIndexStride = 3 * sizeof(int);
        part.m_numVertices = static_cast<int>(vertices_.size() / 3);
        part.m_vertexBase = reinterpret_cast<const unsigned char*>(vertices_.data());
        part.m_vertexStride = 3 * sizeof(float);
        part.m_indexType = PHY_INTEGER;
        part.m_vertexType = PHY_FLOAT;
        array_.addIndexedMesh(part, PHY_INTEGER);
        // The quantized BVH is built once here, over arrays that never change afterwards.
        shape_ = std::make_unique<btBvhTriangleMeshShape>(&array_, true, true);
        // The edge info goes into edgeInfo_ and is attached to the shape, where
        // adjustMeshEdgeContact reaches it through the triangle's parent mesh.
        btGenerateInternalEdgeInfo(shape_.get(), &edgeInfo_);
    }
    unsigned getTriangleCount() const override { return static_cast<unsigned>(indices_.size() / 3); }
    btBvhTriangleMeshShape* shape() const { return shape_.get(); }

private:
    std::vector<float> vertices_;
    std::vector<int> indices_;
    btTriangleIndexVertexArray array_;
    btTriangleInfoMap edgeInfo_;
    std::unique_ptr<btBvhTriangleMeshShape> shape_;
};

// Validates a descriptor's arrays and copies them; false on any fault.
bool copyMeshArrays(const NxTriangleMeshDesc& desc, std::vector<float>& vertices, std::vector<int>& indices) {
    // isValid bounds both counts by kMaxCookedCount and checks the strides, so count times 3 and
    // index times stride stay far inside size_t.
    if (!desc.isValid()) return false;
    vertices.resize(std::size_t(desc.numVertices) * 3);
    indices.resize(std::size_t(desc.numTriangles) * 3);
    const auto* points = static_cast<const unsigned char*>(desc.points);
    for (unsigned i = 0; i < desc.numVertices; ++i) {
        float xyz[3];
        // Each vertex is copied out by stride from possibly unaligned bytes. The stride may exceed
        // 12 for interleaved data; only the first three floats of each record are taken.
        std::memcpy(xyz, points + std::size_t(i) * desc.pointStrideBytes, sizeof xyz);
        for (int k = 0; k < 3; ++k) {
            if (!finite(xyz[k])) return false;
            vertices[std::size_t(i) * 3 + k] = xyz[k];
        }
    }
    const auto* triangles = static_cast<const unsigned char*>(desc.triangles);
    for (unsigned t = 0; t < desc.numTriangles; ++t) {
        const unsigned char* row = triangles + std::size_t(t) * desc.triangleStrideBytes;
        for (int k = 0; k < 3; ++k) {
            std::uint32_t index;
            // Indices are read as 32-bit host-order values, 4 bytes apart within a row. Each must
            // be below numVertices: with 3 vertices, an index of 3 refuses the whole mesh.
            std::memcpy(&index, row + k * 4, 4);
            if (index >= desc.numVertices) return false;
            indices[std::size_t(t) * 3 + k] = static_cast<int>(index);
        }
    }
    return true;
}

// ---------------------------------------------------------------------------
class MaterialImpl final : public NxMaterial {
public:
    // A scene has exactly one material, at index 0. Its restitution and dynamic friction setters
    // push the new values to every body.
    explicit MaterialImpl(SceneImpl* scene) : scene_(scene) {}
    void setRestitution(float value) override;
    void setStaticFriction(float value) override;
    void setDynamicFriction(float value) override;
    float getRestitution() const override { return restitution_; }
    float getStaticFriction() const override { return staticFriction_; }
    float getDynamicFriction() const override { return dynamicFriction_; }

private:
    SceneImpl* scene_;
    float restitution_ = 0;
    // The defaults are restitution 0 and both frictions 0.5. Static friction is only stored for
    // reading back; bodies take the dynamic value.
    float staticFriction_ = 0.5f;
    float dynamicFriction_ = 0.5f;
};

// ---------------------------------------------------------------------------
class ShapeImpl final : public NxShape {
public:
    ActorImpl* actor = nullptr;
    NxShapeType type = NxShapeBox;
    // The shape's world pose is the actor's current pose times local, as in getGlobalPose and
    // collectTriggers.
    btTransform local = btTransform::getIdentity();  // actor frame -> shape frame
    unsigned flags = 0;
    unsigned id = 0;                               // creation order in the scene
    std::unique_ptr<btCollisionShape> ownedShape;  // null for meshes (the mesh owns it)
    // Either ownedShape or the mesh's shared Bullet shape. For a mesh, several shapes and actors
    // may point at the same one.
    btCollisionShape* shape = nullptr;
    // Created for trigger shapes only. It gets a fresh world transform right before each
    // contactTest.
    std::unique_ptr<btCollisionObject> triggerVolume;  // triggers only, never in the world

    bool isTrigger() const { return (flags & kTriggerBits) != 0; }
    NxActor& getActor() const override;
    NxMat34 getGlobalPose() const override;
    NxShapeType getType() const override { return type; }
};

class ActorImpl final : public NxActor {
public:
    SceneImpl* scene = nullptr;
    // The id also orders pair keys: a pair is keyed by (smaller id, larger id).
    unsigned id = 0;  // creation order in the scene
    const char* name = nullptr;
    std::vector<std::unique_ptr<ShapeImpl>> shapes;
    // shapeList holds every shape as NxShape pointers, so getShapes can return one contiguous
    // array. solidShapes keeps the non-trigger shapes in creation order, which is also the order
    // of the compound's children.
    std::vector<NxShape*> shapeList;
    std::vector<ShapeImpl*> solidShapes;
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btRigidBody> body;                    // null when the actor has no solid shape
    btTransform pose = btTransform::getIdentity();        // actor frame in world
    // Set only for a lone solid shape, to that shape's local pose; the body frame is the actor
    // pose times bodyOffset. When it is the identity, the multiply is skipped, so a written pose
    // reads back as the exact floats.
    btTransform bodyOffset = btTransform::getIdentity();  // actor frame -> body frame
    bool offsetIsIdentity = true;
    bool hasBody = false;    // created with a body descriptor (dynamic or kinematic)
    bool kinematic = false;  // moved only by the game
    // The mass given in the body descriptor, or the sum from shapes and densities. It is kept
    // after raiseBodyFlag, even though Bullet's mass then becomes 0.
    float mass = 0;
    // Forces summed over addForce calls until the first sub-step of a later fetchResults applies
    // them.
    btVector3 pendingForce{0, 0, 0};
    bool forcePending = false;
    // Set while the actor sits in the scene's dirtyActors_, so it is queued at most once between
    // refreshes.
    bool aabbDirty = false;

    // Dynamic and simulated (not kinematic, not static).
    bool simulated() const { return hasBody && !kinematic && body; }
    // A simulated body is moved by Bullet, so its pose is read from the body and taken back to the
    // actor frame. Worked case: with a body offset of +1 in x, a body at x=5 gives an actor at
    // x=4. Other actors return the stored pose, which writePose keeps in step.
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
    // The orientation is kept. A static actor with a body turns kinematic on its first move, so it
    // can carry and wake what rests on it. A dynamic actor is teleported and woken.
    void setGlobalPosition(const NxVec3& position) override {
        if (!finite(position)) return;
        btTransform next = currentPose();
        next.setOrigin(toBt(position));
        if (!hasBody && body) makeKinematic();
        writePose(next);
    }
    NxMat33 getGlobalOrientation() const override { return fromBt(currentPose().getBasis()); }
    // Simulated actors ignore this, so only kinematic and static actors are steered.
    void moveGlobalOrientation(const NxMat33& rotation) override {
        if (!finite(rotation)) return;
        if (simulated()) return;  // only kinematic (and static, which turn kinematic) actors are steered
        btTransform next = currentPose();
        next.setBasis(toBt(rotation));
        if (!hasBody && body) makeKinematic();
        writePose(next);
    }
    unsigned getNbShapes() const override { return static_cast<unsigned>(shapeList.size()); }
    NxShape* const* getShapes() const override { return shapeList.data(); }
    float getMass() const override { return mass; }
    // True for any actor created with a body descriptor, kinematic ones included.
    bool isDynamic() const override { return hasBody; }
    // The force mode is ignored: every force is later applied as a central force. A call whose sum
    // would reach infinity is dropped whole, and the earlier total is kept.
    void addForce(const NxVec3& force, NxForceMode, bool wakeup) override {
        if (!simulated() || !finite(force)) return;
        const btVector3 sum = pendingForce + toBt(force);
        if (!std::isfinite(sum.x()) || !std::isfinite(sum.y()) || !std::isfinite(sum.z())) return;
        pendingForce = sum;
        forcePending = true;
        if (wakeup) body->activate(true);
    }
    void raiseBodyFlag(unsigned flag) override;
    // Only simulated actors can report sleep; kinematic and static ones return false.
    bool isSleeping() const override { return simulated() && !body->isActive(); }
    // Static actors report a zero velocity.
    NxVec3 getLinearVelocity() const override { return body && hasBody ? fromBt(body->getLinearVelocity()) : NxVec3(); }
};

NxActor& ShapeImpl::getActor() const { return *actor; }
NxMat34 ShapeImpl::getGlobalPose() const { return fromBt(actor->currentPose() * local); }

// ---------------------------------------------------------------------------
struct PairRecord {
    // When exactly one of the two actors is simulated, it is first; contact reports give the
    // actors in this order.
    ActorImpl* first = nullptr;  // the dynamic actor when there is one
    ActorImpl* second = nullptr;
    unsigned flags = 0;
    // touching is the state after the previous sub-step. touchingNow is set while the current
    // sub-step's manifolds are scanned and is then moved into touching.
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

// Raycast: every object hit, nearest point per object (and compound child).
struct RayHit {
    const btCollisionObject* object;
    // The compound child index, or -1 when the hit body is not a compound.
    int child;
    btScalar fraction;
    btVector3 normal;
};

class AllHitsCallback final : public btCollisionWorld::RayResultCallback {
public:
    explicit AllHitsCallback(NxShapesType kinds) : kinds_(kinds) {}
    std::vector<RayHit> hits;

    // Hits are filtered by actor kind before the narrow phase. Kinematic actors count as dynamic
    // because they have a body descriptor. Objects with no actor pointer are skipped.
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        const auto* actor = static_cast<const ActorImpl*>(object->getUserPointer());
        if (!actor) return false;
        const bool dynamicActor = actor->hasBody;
        if (dynamicActor && !(kinds_ & NxDynamicShapes)) return false;
        if (!dynamicActor && !(kinds_ & NxStaticShapes)) return false;
        return true;
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& result, bool normalInWorldSpace) override {
        const btCollisionObject* object = result.m_collisionObject;
        int child = -1;
        // For a compound, Bullet puts the child index in m_triangleIndex of the local shape info.
        if (object->getCollisionShape()->isCompound() && result.m_localShapeInfo)
            child = result.m_localShapeInfo->m_triangleIndex;
        btVector3 normal = normalInWorldSpace ? result.m_hitNormalLocal
                                              : object->getWorldTransform().getBasis() * result.m_hitNormalLocal;
        // One object can yield several results, for example several mesh triangles. Only the
        // smallest fraction per object and child is kept.
        for (RayHit& hit : hits) {
            if (hit.object == object && hit.child == child) {
                if (result.m_hitFraction < hit.fraction) {
                    hit.fraction = result.m_hitFraction;
                    hit.normal = normal;
                }
                return m_closestHitFraction;
            }
        }
        hits.push_back({object, child, result.m_hitFraction, normal});
        m_collisionObject = object;
        // m_collisionObject is set so the callback counts as having a hit, and the ray is never
        // shortened, so farther objects are still collected.
        return m_closestHitFraction;  // stays 1: keep collecting every hit
    }

private:
    NxShapesType kinds_;
};

// Trigger test: dynamic, simulated bodies that overlap the trigger volume.
class TriggerOverlapCallback final : public btCollisionWorld::ContactResultCallback {
public:
    explicit TriggerOverlapCallback(const btCollisionObject* volume) : volume_(volume) {}
    std::vector<std::pair<const btCollisionObject*, int>> overlaps;

    // Static and kinematic objects never fire triggers. Sleeping dynamic bodies do, since their
    // activity is not checked.
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (object->isStaticOrKinematicObject()) return false;
        const auto* actor = static_cast<const ActorImpl*>(object->getUserPointer());
        return actor && actor->simulated();
    }
    btScalar addSingleResult(btManifoldPoint& point, const btCollisionObjectWrapper* wrap0, int, int,
                             const btCollisionObjectWrapper* wrap1, int, int) override {
        // Only touching or penetrating points (distance 0 or less) count as inside.
        if (point.getDistance() > 0) return 0;
        // The volume may be either body of the pair, so the other side is picked explicitly.
        const btCollisionObjectWrapper* other = wrap0->getCollisionObject() == volume_ ? wrap1 : wrap0;
        const btCollisionObject* object = other->getCollisionObject();
        // For a compound, the wrapper's m_index is the child index, which collectTriggers maps
        // into solidShapes.
        const int child = object->getCollisionShape()->isCompound() ? other->m_index : -1;
        for (const auto& overlap : overlaps)
            if (overlap.first == object && overlap.second == child) return 0;
        overlaps.emplace_back(object, child);
        return 0;
    }

private:
    const btCollisionObject* volume_;
};

// ---------------------------------------------------------------------------
class SceneImpl final : public NxScene {
public:
    // Members are built in declaration order: configuration_, dispatcher_, broadphase_, solver_,
    // then world_. The world therefore receives fully built parts and is destroyed before them.
    explicit SceneImpl(const NxSceneDesc& desc)
        : dispatcher_(&configuration_),
          world_(&dispatcher_, &broadphase_, &solver_, &configuration_),
          material_(this),
          timestep_(desc.maxTimestep),
          maxIter_(desc.maxIter) {
        world_.setGravity(toBt(desc.gravity));
        // This enables continuous collision for bodies that have a motion threshold, which
        // setMotion gives to single-sphere bodies.
        world_.getDispatchInfo().m_useContinuous = true;
    }
    // Bodies are removed while world_ still exists; actors_ is then cleared so the bodies die
    // before the world does.
    ~SceneImpl() override {
        for (auto& actor : actors_)
            if (actor->body) world_.removeRigidBody(actor->body.get());
        actors_.clear();
    }

    NxActor* createActor(const NxActorDesc& desc) override;
    // Actors of another scene or implementation, and an actor paired with itself, are ignored. A
    // later call keeps the original order and only replaces the flags. Flags of 0 keep the record,
    // but collectContacts then skips it.
    void setActorPairFlags(NxActor& a, NxActor& b, unsigned flags) override {
        ActorImpl* first = owned(&a);
        ActorImpl* second = owned(&b);
        if (!first || !second || first == second) return;
        if (!first->simulated() && second->simulated()) std::swap(first, second);
        PairRecord& record = pairs_[key(first, second)];
        if (!record.first) {
            record.first = first;
            record.second = second;
        }
        record.flags = flags;
    }
    unsigned getActorPairFlags(NxActor& a, NxActor& b) const override {
        const ActorImpl* first = owned(&a);
        const ActorImpl* second = owned(&b);
        if (!first || !second) return 0;
        auto it = pairs_.find(key(first, second));
        return it == pairs_.end() ? 0 : it->second.flags;
    }
    unsigned getNbActors() const override { return static_cast<unsigned>(actorList_.size()); }
    NxActor** getActors() override { return actorList_.data(); }
    NxMaterial* getMaterialFromIndex(unsigned index) override { return index == 0 ? &material_ : nullptr; }
    void setUserContactReport(NxUserContactReport* report) override { contactReport_ = report; }
    void setUserTriggerReport(NxUserTriggerReport* report) override { triggerReport_ = report; }
    unsigned raycastAllShapes(const NxRay& ray, NxUserRaycastReport& report, NxShapesType shapeTypes, unsigned,
                              float maxDist, unsigned, const void*) override;
    // Time that is not positive or not finite is ignored, but the step is still marked pending.
    // The next fetchResults therefore runs, perhaps with 0 sub-steps, and clears the previous
    // reports.
    void simulate(float elapsedSeconds) override {
        if (std::isfinite(elapsedSeconds) && elapsedSeconds > 0) accumulator_ += elapsedSeconds;
        stepPending_ = true;
    }
    void flushStream() override {}
    bool fetchResults(unsigned, bool, unsigned* errorState) override;
    unsigned lastSubStepCount() const override { return lastSubSteps_; }
    void getTiming(float& maxTimestep, unsigned& maxIter) const override {
        maxTimestep = timestep_;
        maxIter = maxIter_;
    }

    // Friction and restitution of the default material on every body.
    void applyMaterial() {
        for (auto& actor : actors_)
            if (actor->body) applyMaterial(*actor->body);
    }
    void applyMaterial(btRigidBody& body) const {
        body.setFriction(material_.getDynamicFriction());
        body.setRestitution(material_.getRestitution());
    }
    // Game-written poses are queued here so their broadphase bounds are updated once, before the
    // next sub-step or ray, rather than on every write.
    void markAabbDirty(ActorImpl* actor) {
        if (actor->aabbDirty || !actor->body) return;
        actor->aabbDirty = true;
        dirtyActors_.push_back(actor);
    }
    // Called before each sub-step and each raycast, since rayTest finds objects through their
    // broadphase bounds.
    void refreshAabbs() {
        for (ActorImpl* actor : dirtyActors_) {
            world_.updateSingleAabb(actor->body.get());
            actor->aabbDirty = false;
        }
        dirtyActors_.clear();
    }
    btDiscreteDynamicsWorld& world() { return world_; }

private:
    using PairKey = std::pair<unsigned, unsigned>;
    static PairKey key(const ActorImpl* a, const ActorImpl* b) {
        return a->id < b->id ? PairKey(a->id, b->id) : PairKey(b->id, a->id);
    }
    // dynamic_cast turns away actors of other implementations, and the scene check turns away
    // other scenes' actors; both give null.
    ActorImpl* owned(NxActor* actor) const {
        auto* impl = dynamic_cast<ActorImpl*>(actor);
        return impl && impl->scene == this ? impl : nullptr;
    }
    const ActorImpl* owned(const NxActor* actor) const { return owned(const_cast<NxActor*>(actor)); }

    void runSubStep(bool first);
    void collectContacts();
    void collectTriggers();

    btDefaultCollisionConfiguration configuration_;
    btCollisionDispatcher dispatcher_;
    btDbvtBroadphase broadphase_;
    btSequentialImpulseConstraintSolver solver_;
    btDiscreteDynamicsWorld world_;
    MaterialImpl material_;
    float timestep_;
    unsigned maxIter_;
    // Kept as a double, so small frame times summed over many frames lose less than a float would.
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
    // triggerInside_ holds the overlaps after the last sub-step; collectTriggers fills
    // triggerInsideNow_ and then swaps the two.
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
    // Each entry indexes contactQueue_ or triggerQueue_, which keeps one delivery order across
    // both kinds.
    std::vector<QueuedReport> reportOrder_;
};

void MaterialImpl::setRestitution(float value) {
    if (!finite(value)) return;
    restitution_ = value;
    // Restitution and dynamic friction reach the bodies at once; static friction does not.
    scene_->applyMaterial();
}
void MaterialImpl::setStaticFriction(float value) {
    if (!finite(value)) return;
    staticFriction_ = value;
}
void MaterialImpl::setDynamicFriction(float value) {
    if (!finite(value)) return;
    dynamicFriction_ = value;
    scene_->applyMaterial();
}

void ActorImpl::writePose(const btTransform& newPose) {
    // The pose is stored even for an actor without a body, so currentPose and its trigger volumes
    // still follow it.
    pose = newPose;
    if (!body) return;
    const btTransform bodyPose = offsetIsIdentity ? newPose : newPose * bodyOffset;
    body->setWorldTransform(bodyPose);
    if (simulated()) {
        // For a simulated body, the interpolation transform is moved too, so the teleport carries
        // no motion from the old place, and the body is woken. A kinematic body's interpolation
        // transform is left at its old value, so Bullet derives a velocity from the move on the
        // next step.
        body->setInterpolationWorldTransform(bodyPose);
        body->activate(true);
    }
    scene->markAabbDirty(this);
}

void ActorImpl::makeKinematic() {
    if (!body || kinematic) return;
    kinematic = true;
    int collisionFlags = body->getCollisionFlags();
    collisionFlags &= ~btCollisionObject::CF_STATIC_OBJECT;
    collisionFlags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    body->setCollisionFlags(collisionFlags);
    // Deactivation is disabled so the body keeps being updated and keeps waking bodies that rest
    // on it.
    body->setActivationState(DISABLE_DEACTIVATION);
    // The interpolation transform is set to the current one, so the first step after the switch
    // derives no velocity from a stale transform.
    body->setInterpolationWorldTransform(body->getWorldTransform());
}

void ActorImpl::raiseBodyFlag(unsigned flag) {
    // Only raising NxBodyKinematic on a dynamic, not yet kinematic actor with a body does
    // anything.
    if (!(flag & NxBodyKinematic) || !hasBody || kinematic || !body) return;
    // A dynamic body turns kinematic: it keeps its mass (for getMass) but
    // Bullet sees it as infinitely heavy.
    btDiscreteDynamicsWorld& world = scene->world();
    // The pose is read first: once the actor is kinematic, currentPose returns the stored pose
    // instead of the body's.
    pose = currentPose();
    // The body is taken out and put back so Bullet re-adds it with its new zero mass and kinematic
    // flags.
    world.removeRigidBody(body.get());
    body->setMassProps(0, btVector3(0, 0, 0));
    body->setLinearVelocity(btVector3(0, 0, 0));
    body->setAngularVelocity(btVector3(0, 0, 0));
    body->clearForces();
    // A force queued before the switch is dropped rather than applied to a body that can no longer
    // move.
    pendingForce.setZero();
    forcePending = false;
    makeKinematic();
    world.addRigidBody(body.get());
}

// Volume of one solid shape, for masses from density.
float shapeVolume(const NxShapeDesc& desc) {
    // Box dimensions are half extents, so the volume is 8xyz: half extents 1, 1, 1 give 8. A
    // capsule is a cylinder plus one whole sphere (its two caps): r=1, h=2 gives 2π + 4π/3 ≈
    // 10.47. Meshes and planes give 0.
    switch (desc.type) {
        case NxShapeSphere: {
            const float r = static_cast<const NxSphereShapeDesc&>(desc).radius;
            return 4.0f / 3.0f * SIMD_PI * r * r * r;
        }
        case NxShapeBox: {
            const NxVec3& h = static_cast<const NxBoxShapeDesc&>(desc).dimensions;
            return 8.0f * h.x * h.y * h.z;
        }
        case NxShapeCapsule: {
            const auto& capsule = static_cast<const NxCapsuleShapeDesc&>(desc);
            const float r = capsule.radius;
            return SIMD_PI * r * r * capsule.height + 4.0f / 3.0f * SIMD_PI * r * r * r;
        }
        default:
            return 0;
    }
}

std::unique_ptr<btCollisionShape> makeBulletShape(const NxShapeDesc& desc) {
    // Boxes take half extents; capsules take radius and cylinder height. Any other type gives
    // null; a mesh uses its mesh's shape instead.
    switch (desc.type) {
        case NxShapeSphere:
            return std::make_unique<btSphereShape>(static_cast<const NxSphereShapeDesc&>(desc).radius);
        case NxShapeBox:
            return std::make_unique<btBoxShape>(toBt(static_cast<const NxBoxShapeDesc&>(desc).dimensions));
        case NxShapeCapsule: {
            const auto& capsule = static_cast<const NxCapsuleShapeDesc&>(desc);
            return std::make_unique<btCapsuleShape>(capsule.radius, capsule.height);
        }
        default:
            return nullptr;
    }
}

NxActor* SceneImpl::createActor(const NxActorDesc& desc) {
    // An invalid descriptor creates nothing and leaves the scene unchanged.
    if (!desc.isValid()) return nullptr;
    auto actor = std::make_unique<ActorImpl>();
    actor->scene = this;
    // The id is the position in actors_, so ids are unique and increasing within the scene.
    actor->id = static_cast<unsigned>(actors_.size());
    actor->name = desc.name;
    actor->pose = toBt(desc.globalPose);
    actor->hasBody = desc.body != nullptr;
    actor->kinematic = desc.body && (desc.body->flags & NxBodyKinematic);

    float volumeMass = 0;
    for (const NxShapeDesc* shapeDesc : desc.shapes) {
        auto shape = std::make_unique<ShapeImpl>();
        shape->actor = actor.get();
        shape->type = shapeDesc->type;
        shape->local = toBt(shapeDesc->localPose);
        shape->flags = shapeDesc->shapeFlags;
        // Shape ids count across the whole scene and are never reused, so trigger overlap keys
        // stay unique.
        shape->id = nextShapeId_++;
        if (shapeDesc->type == NxShapeMesh) {
            auto* mesh = static_cast<MeshImpl*>(static_cast<const NxTriangleMeshShapeDesc*>(shapeDesc)->meshData);
            shape->shape = mesh->shape();
        } else {
            shape->ownedShape = makeBulletShape(*shapeDesc);
            shape->shape = shape->ownedShape.get();
        }
        // A trigger shape gets its own collision object outside the world and adds nothing to the
        // mass.
        if (shape->isTrigger()) {
            shape->triggerVolume = std::make_unique<btCollisionObject>();
            shape->triggerVolume->setCollisionShape(shape->shape);
            triggerShapes_.push_back(shape.get());
        } else {
            actor->solidShapes.push_back(shape.get());
            // A positive shape mass wins. Otherwise the mass is actor density × shape density ×
            // volume: densities 1 and 2 on a sphere of radius 1 give 2 × 4.19 ≈ 8.38.
            volumeMass +=
                shapeDesc->mass > 0 ? shapeDesc->mass : desc.density * shapeDesc->density * shapeVolume(*shapeDesc);
        }
        actor->shapeList.push_back(shape.get());
        actor->shapes.push_back(std::move(shape));
    }

    // isValid() has made sure that a dynamic actor has a solid shape.
    if (desc.body) actor->mass = desc.body->mass > 0 ? desc.body->mass : volumeMass;

    // An actor made only of trigger shapes gets no body and is never in the world.
    if (!actor->solidShapes.empty()) {
        btCollisionShape* bodyShape = nullptr;
        bool meshInCompound = false;
        if (actor->solidShapes.size() == 1) {
            // One shape: the body frame is the shape frame, so a mesh stays
            // the object's own shape (the edge smoothing needs that).
            bodyShape = actor->solidShapes[0]->shape;
            // With one shape, the body sits at the shape's frame, so bodyOffset records that
            // shape's local pose.
            actor->bodyOffset = actor->solidShapes[0]->local;
            actor->offsetIsIdentity = actor->bodyOffset == btTransform::getIdentity();
        } else {
            actor->compound = std::make_unique<btCompoundShape>();
            for (ShapeImpl* shape : actor->solidShapes) {
                // The compound's children sit at their local poses, so the body frame is the actor
                // frame and bodyOffset stays the identity.
                actor->compound->addChildShape(shape->local, shape->shape);
                meshInCompound |= shape->type == NxShapeMesh;
            }
            bodyShape = actor->compound.get();
        }
        // Static and kinematic bodies get mass 0 and zero inertia, which Bullet treats as
        // immovable.
        const bool simulated = actor->hasBody && !actor->kinematic;
        const float bodyMass = simulated ? actor->mass : 0.0f;
        btVector3 inertia(0, 0, 0);
        if (simulated) bodyShape->calculateLocalInertia(bodyMass, inertia);
        btRigidBody::btRigidBodyConstructionInfo info(bodyMass, nullptr, bodyShape, inertia);
        info.m_startWorldTransform = actor->offsetIsIdentity ? actor->pose : actor->pose * actor->bodyOffset;
        if (desc.body) {
            info.m_linearDamping = desc.body->linearDamping;
            info.m_angularDamping = desc.body->angularDamping;
            // A negative sleep threshold selects the defaults, 0.15 linear and 0.14 angular.
            info.m_linearSleepingThreshold =
                desc.body->sleepLinearVelocity >= 0 ? desc.body->sleepLinearVelocity : 0.15f;
            info.m_angularSleepingThreshold =
                desc.body->sleepAngularVelocity >= 0 ? desc.body->sleepAngularVelocity : 0.14f;
        }
        actor->body = std::make_unique<btRigidBody>(info);
        btRigidBody& body = *actor->body;
        // The user pointer is how raycasts, contact collection and trigger tests get back to the
        // actor.
        body.setUserPointer(actor.get());
        // The material's friction and restitution are copied at creation; later changes reach the
        // body through MaterialImpl's setters.
        applyMaterial(body);
        if (actor->kinematic) {
            body.setCollisionFlags((body.getCollisionFlags() & ~btCollisionObject::CF_STATIC_OBJECT) |
                                   btCollisionObject::CF_KINEMATIC_OBJECT);
            body.setActivationState(DISABLE_DEACTIVATION);
        }
        if (simulated) {
            body.setLinearVelocity(toBt(desc.body->linearVelocity));
            body.setAngularVelocity(toBt(desc.body->angularVelocity));
            if (actor->solidShapes.size() == 1 && actor->solidShapes[0]->type == NxShapeSphere) {
                // Balls: continuous collision against thin floors, and only
                // touching contacts solved (no bounce on inner mesh edges).
                const float radius = static_cast<btSphereShape*>(bodyShape)->getRadius();
                // Continuous collision starts when the ball moves more than half its radius in one
                // step, sweeping a sphere of 0.8 times the radius. For radius 0.2, that is motion
                // past 0.1 and a swept radius of 0.16.
                body.setCcdMotionThreshold(radius * 0.5f);
                body.setCcdSweptSphereRadius(radius * 0.8f);
                body.setContactProcessingThreshold(0);
            }
        }
        // A body made of a lone mesh gets the custom material callback, so adjustMeshEdgeContact
        // smooths its edge contacts.
        if (actor->solidShapes.size() == 1 && actor->solidShapes[0]->type == NxShapeMesh && !meshInCompound)
            body.setCollisionFlags(body.getCollisionFlags() | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK);
        world_.addRigidBody(&body);
    }

    ActorImpl* result = actor.get();
    actorList_.push_back(result);
    actors_.push_back(std::move(actor));
    return result;
}

unsigned SceneImpl::raycastAllShapes(const NxRay& ray, NxUserRaycastReport& report, NxShapesType shapeTypes, unsigned,
                                     float maxDist, unsigned, const void*) {
    // A NaN or non-positive distance is refused, while an infinite one is allowed and cut below.
    if (!finite(ray.orig) || !finite(ray.dir) || std::isnan(maxDist) || maxDist <= 0) return 0;
    btVector3 direction = toBt(ray.dir);
    const btScalar length2 = direction.length2();
    // A zero or non-finite direction finds nothing.
    if (!(length2 > 0)) return 0;
    direction /= btSqrt(length2);
    // The direction is normalized above, so length is in world units: maxDist 50 stays 50, and
    // infinity becomes 10000.
    const float length = std::min(maxDist, kMaxRayLength);
    refreshAabbs();
    const btVector3 from = toBt(ray.orig);
    const btVector3 to = from + direction * length;
    AllHitsCallback callback(shapeTypes);
    world_.rayTest(from, to, callback);
    // Hits are sorted nearest first. The report may stop early, and the returned count includes
    // the hit that stopped it.
    std::sort(callback.hits.begin(), callback.hits.end(),
              [](const RayHit& a, const RayHit& b) { return a.fraction < b.fraction; });
    unsigned count = 0;
    for (const RayHit& hit : callback.hits) {
        auto* actor = static_cast<ActorImpl*>(hit.object->getUserPointer());
        // A compound child index maps straight into solidShapes, since children were added in that
        // order. A non-compound hit uses the lone solid shape.
        ShapeImpl* shape = actor->solidShapes.empty() ? nullptr : actor->solidShapes[0];
        if (hit.child >= 0 && std::size_t(hit.child) < actor->solidShapes.size()) shape = actor->solidShapes[hit.child];
        if (!shape) continue;
        NxRaycastHit record;
        record.shape = shape;
        // The fraction runs along the cut segment, so fraction 0.25 of length 40 is a distance of
        // 10.
        record.distance = hit.fraction * length;
        record.worldImpact = fromBt(from.lerp(to, hit.fraction));
        const btVector3 normal = hit.normal.length2() > 0 ? hit.normal.normalized() : hit.normal;
        record.worldNormal = fromBt(normal);
        ++count;
        if (!report.handleHit(record)) break;
    }
    return count;
}

bool SceneImpl::fetchResults(unsigned, bool, unsigned* errorState) {
    if (errorState) *errorState = 0;
    // Without a simulate since the last fetch, nothing steps and the queues keep their contents.
    if (!stepPending_) return true;
    stepPending_ = false;

    const double step = timestep_;
    unsigned count = 0;
    if (step > 0) {
        // Only whole sub-steps run, and the 1e-6 absorbs rounding that would drop one. All whole
        // steps are removed from the accumulator even past maxIter, so surplus time is lost: step
        // 1/60, maxIter 4 and 0.1 s give 6 whole steps, of which 4 run and 2 are dropped.
        const double whole = std::floor(accumulator_ / step + 1e-6);
        accumulator_ = std::max(0.0, accumulator_ - whole * step);
        count = static_cast<unsigned>(std::min<double>(whole, maxIter_));
    }
    lastSubSteps_ = count;

    // The queues are cleared on each fetch, so every fetch delivers only its own sub-steps'
    // reports.
    contactQueue_.clear();
    triggerQueue_.clear();
    reportOrder_.clear();
    for (unsigned i = 0; i < count; ++i) runSubStep(i == 0);

    // Deliver in queue order, on the caller's thread. A report may move
    // actors; that only affects the next step.
    for (const QueuedReport& entry : reportOrder_) {
        if (entry.isContact) {
            const QueuedContact& contact = contactQueue_[entry.index];
            // Contacts are queued even with no report set; they are just not delivered.
            if (!contactReport_) continue;
            NxContactPair pair;
            pair.actors[0] = contact.first;
            pair.actors[1] = contact.second;
            contactReport_->handleContact(pair, contact.event);
        } else {
            const QueuedTrigger& trigger = triggerQueue_[entry.index];
            if (triggerReport_) triggerReport_->handleTrigger(*trigger.trigger, *trigger.other, trigger.status);
        }
    }
    return true;
}

void SceneImpl::runSubStep(bool first) {
    refreshAabbs();
    // Queued forces go into the first sub-step only. Bullet clears them after that step, so later
    // sub-steps of the same fetch do not repeat them. Forces queued on an actor that is no longer
    // simulated are discarded.
    if (first) {
        for (auto& actor : actors_) {
            if (!actor->forcePending) continue;
            if (actor->simulated()) {
                actor->body->applyCentralForce(actor->pendingForce);
                actor->body->activate(true);
            }
            actor->pendingForce.setZero();
            actor->forcePending = false;
        }
    }
    // One fixed step; Bullet clears the applied forces after it.
    world_.stepSimulation(timestep_, 0, timestep_);
    collectContacts();
    collectTriggers();
}

void SceneImpl::collectContacts() {
    // With no pair records there is nothing to report, so the manifold scan is skipped.
    if (pairs_.empty()) return;
    const int manifolds = dispatcher_.getNumManifolds();
    for (int i = 0; i < manifolds; ++i) {
        btPersistentManifold* manifold = dispatcher_.getManifoldByIndexInternal(i);
        const auto* a = static_cast<const ActorImpl*>(manifold->getBody0()->getUserPointer());
        const auto* b = static_cast<const ActorImpl*>(manifold->getBody1()->getUserPointer());
        if (!a || !b || a == b) continue;
        auto it = pairs_.find(key(a, b));
        if (it == pairs_.end() || it->second.flags == 0) continue;
        for (int p = 0; p < manifold->getNumContacts(); ++p) {
            // A point within kTouchDistance counts as touching, so a body resting with a slight
            // gap still reports contact.
            if (manifold->getContactPoint(p).getDistance() <= kTouchDistance) {
                it->second.touchingNow = true;
                break;
            }
        }
    }
    // Ends first, then starts and touches, in pair order.
    for (auto& entry : pairs_) {
        PairRecord& record = entry.second;
        if (record.touching && !record.touchingNow && (record.flags & NxContactEndTouch)) {
            reportOrder_.push_back({true, contactQueue_.size()});
            contactQueue_.push_back({record.first, record.second, NxContactEndTouch});
        }
    }
    for (auto& entry : pairs_) {
        PairRecord& record = entry.second;
        if (record.touchingNow && !record.touching && (record.flags & NxContactStartTouch)) {
            reportOrder_.push_back({true, contactQueue_.size()});
            contactQueue_.push_back({record.first, record.second, NxContactStartTouch});
        }
        if (record.touchingNow && (record.flags & NxContactTouch)) {
            reportOrder_.push_back({true, contactQueue_.size()});
            contactQueue_.push_back({record.first, record.second, NxContactTouch});
        }
        // The state is carried to the next sub-step, and touchingNow is reset for its scan.
        record.touching = record.touchingNow;
        record.touchingNow = false;
    }
}

void SceneImpl::collectTriggers() {
    if (triggerShapes_.empty()) return;
    TriggerOverlaps& inside = triggerInsideNow_;
    inside.clear();
    for (ShapeImpl* trigger : triggerShapes_) {
        btCollisionObject& volume = *trigger->triggerVolume;
        // The volume's world pose is recomputed each sub-step, so a trigger on a moving actor
        // follows it.
        volume.setWorldTransform(trigger->actor->currentPose() * trigger->local);
        TriggerOverlapCallback callback(&volume);
        world_.contactTest(&volume, callback);
        for (const auto& overlap : callback.overlaps) {
            auto* actor = static_cast<ActorImpl*>(overlap.first->getUserPointer());
            // An actor's own trigger never fires on itself, and actors without solid shapes are
            // skipped.
            if (!actor || actor == trigger->actor || actor->solidShapes.empty()) continue;
            ShapeImpl* other = actor->solidShapes[0];
            if (overlap.second >= 0 && std::size_t(overlap.second) < actor->solidShapes.size())
                other = actor->solidShapes[overlap.second];
            // The key uses shape ids, so several contact points between one trigger and one shape
            // make one entry.
            inside[{trigger->id, other->id}] = {trigger, other};
        }
    }
    auto queue = [this](ShapeImpl* trigger, ShapeImpl* other, unsigned status) {
        // A status is queued only when the trigger's flags ask for it: a shape flagged only
        // NxTriggerEnter never reports stay or leave.
        if (!(trigger->flags & status)) return;
        reportOrder_.push_back({false, triggerQueue_.size()});
        triggerQueue_.push_back({trigger, other, status});
    };
    // Leaves come first, then enters, then stays. An enter is followed by a stay in the same
    // sub-step.
    for (const auto& entry : triggerInside_)
        if (!inside.count(entry.first)) queue(entry.second.first, entry.second.second, NxTriggerLeave);
    for (const auto& entry : inside)
        if (!triggerInside_.count(entry.first)) queue(entry.second.first, entry.second.second, NxTriggerEnter);
    for (const auto& entry : inside) queue(entry.second.first, entry.second.second, NxTriggerStay);
    // After the swap, triggerInside_ holds this sub-step's overlaps for the next comparison.
    triggerInside_.swap(inside);
}

// ---------------------------------------------------------------------------
class SdkImpl final : public NxPhysicsSDK {
public:
    SdkImpl() { installBulletCallbacks(); }
    ~SdkImpl() override {
        // Scenes go first, because their bodies and shapes point into the meshes' Bullet shapes.
        scenes_.clear();  // before the meshes their shapes point into
        meshes_.clear();
    }
    // The parameters only tune what a debugger would show and the skin width,
    // which this engine does not use: a valid one is kept, for reading back.
    bool setParameter(int parameter, float value) override {
        // The index must lie in 0 to 127 and the value must be finite; otherwise nothing is
        // stored.
        if (parameter < 0 || parameter >= kParameterCount || !finite(value)) return false;
        parameters_[parameter] = value;
        return true;
    }
    float getParameter(int parameter) const override {
        return parameter >= 0 && parameter < kParameterCount ? parameters_[parameter] : 0.0f;
    }
    NxScene* createScene(const NxSceneDesc& desc) override {
        // No physics hardware here: a hardware scene is always refused, and
        // the caller falls back to software as it would on a PC without one.
        if (sceneCreationRefused || desc.simType != 0 || !desc.isValid()) return nullptr;
        scenes_.push_back(std::make_unique<SceneImpl>(desc));
        return scenes_.back().get();
    }
    // An unknown scene is ignored. Destroying a scene also destroys its actors, so pointers to
    // them become invalid.
    void releaseScene(NxScene& scene) override {
        for (auto it = scenes_.begin(); it != scenes_.end(); ++it) {
            if (it->get() == &scene) {
                scenes_.erase(it);
                return;
            }
        }
    }
    NxTriangleMesh* createTriangleMesh(const NxStream& stream) override;
    NxTriangleMesh* createTriangleMeshFromDesc(const NxTriangleMeshDesc& desc) override {
        std::vector<float> vertices;
        std::vector<int> indices;
        if (!copyMeshArrays(desc, vertices, indices)) {
            std::printf("Triangle mesh refused: empty or damaged mesh description\n");
            return nullptr;
        }
        meshes_.push_back(std::make_unique<MeshImpl>(std::move(vertices), std::move(indices)));
        return meshes_.back().get();
    }
    void connectRemoteDebugger(const char* host, int port, unsigned eventMask) override {
        // No debugger of this engine exists: the request is only recorded,
        // so a frame never waits on a connection. Only the local machine is
        // accepted as a host.
        (void)eventMask;
        if (!host || port <= 0 || port > 65535) return;
        if (std::strcmp(host, "localhost") != 0 && std::strcmp(host, "127.0.0.1") != 0) return;
        remoteDebuggerPort_ = port;
    }
    int remoteDebuggerPort() const override { return remoteDebuggerPort_; }
    // The SDK deletes itself, along with its scenes and meshes; every pointer it handed out
    // becomes invalid.
    void release() override { delete this; }

private:
    std::vector<std::unique_ptr<SceneImpl>> scenes_;
    std::vector<std::unique_ptr<MeshImpl>> meshes_;
    int remoteDebuggerPort_ = 0;
    float parameters_[kParameterCount] = {};
};

// Reads `count` items of `itemSize` bytes in bounded chunks, so a short or
// lying stream fails before a huge allocation. False on a short read.
template <typename T>
bool readArray(const NxStream& stream, std::vector<T>& out, std::size_t count) {
    // The array grows by 65536 items at a time, so a stream that ends early fails after at most
    // one extra chunk instead of one huge allocation.
    constexpr std::size_t kChunk = 1 << 16;
    out.clear();
    while (out.size() < count) {
        const std::size_t n = std::min(kChunk, count - out.size());
        const std::size_t at = out.size();
        out.resize(at + n);
        // A chunk is at most 65536 items of 4 bytes, so the byte count fits the 32-bit size.
        stream.readBlock(out.data() + at, static_cast<std::uint32_t>(n * sizeof(T)));
        if (stream.failed()) return false;
    }
    return true;
}

NxTriangleMesh* SdkImpl::createTriangleMesh(const NxStream& stream) {
    auto refuse = [](const char* why) -> NxTriangleMesh* {
        std::printf("Cooked mesh refused: %s\n", why);
        return nullptr;
    };
    // The read order matches cookTriangleMesh: magic, version, both counts, vertices, indices,
    // checksum.
    const std::uint32_t magic = stream.readU32();
    if (stream.failed()) return refuse("short read");
    if (magic != kCookedMagic) return refuse("bad magic");
    const std::uint32_t version = stream.readU32();
    const std::uint32_t vertexCount = stream.readU32();
    const std::uint32_t triangleCount = stream.readU32();
    if (stream.failed()) return refuse("short read");
    if (version != kCookedVersion) return refuse("unknown version");
    // Zero counts are refused, as are counts above kMaxCookedCount.
    if (vertexCount == 0 || triangleCount == 0 || vertexCount > kMaxCookedCount || triangleCount > kMaxCookedCount)
        return refuse("counts out of range");
    std::vector<float> vertices;
    std::vector<std::uint32_t> rawIndices;
    if (!readArray(stream, vertices, std::size_t(vertexCount) * 3)) return refuse("short read");
    if (!readArray(stream, rawIndices, std::size_t(triangleCount) * 3)) return refuse("short read");
    const std::uint32_t checksum = stream.readU32();
    if (stream.failed()) return refuse("short read");
    // The hash covers the counts as read and the raw arrays, in the same order the cook writes
    // them.
    std::uint32_t hash = fnv1a(&vertexCount, 4);
    hash = fnv1a(&triangleCount, 4, hash);
    hash = fnv1a(vertices.data(), vertices.size() * sizeof(float), hash);
    hash = fnv1a(rawIndices.data(), rawIndices.size() * sizeof(std::uint32_t), hash);
    if (hash != checksum) return refuse("bad checksum");
    // The values are still checked after the checksum, since a matching checksum only shows the
    // bytes arrived unchanged.
    for (float v : vertices)
        if (!finite(v)) return refuse("non-finite vertex");
    std::vector<int> indices(rawIndices.size());
    for (std::size_t i = 0; i < rawIndices.size(); ++i) {
        if (rawIndices[i] >= vertexCount) return refuse("index out of range");
        indices[i] = static_cast<int>(rawIndices[i]);
    }
    meshes_.push_back(std::make_unique<MeshImpl>(std::move(vertices), std::move(indices)));
    return meshes_.back().get();
}

class CookingImpl final : public NxCookingInterface {
public:
    bool initCooking() override { return true; }
    // Writes: magic, version, vertex count, triangle count, vertices (3
    // floats each), indices (3 x 32-bit each), FNV-1a checksum of the counts
    // and arrays. Host byte order.
    bool cookTriangleMesh(const NxTriangleMeshDesc& desc, NxStream& stream) override {
        std::vector<float> vertices;
        std::vector<int> indices;
        if (!copyMeshArrays(desc, vertices, indices)) return false;
        const std::uint32_t vertexCount = desc.numVertices;
        const std::uint32_t triangleCount = desc.numTriangles;
        std::uint32_t hash = fnv1a(&vertexCount, 4);
        hash = fnv1a(&triangleCount, 4, hash);
        hash = fnv1a(vertices.data(), vertices.size() * sizeof(float), hash);
        // The indices are non-negative, so their int bytes match the uint32 bytes that
        // createTriangleMesh hashes.
        hash = fnv1a(indices.data(), indices.size() * sizeof(int), hash);
        stream.writeU32(kCookedMagic);
        stream.writeU32(kCookedVersion);
        stream.writeU32(vertexCount);
        stream.writeU32(triangleCount);
        stream.writeBlock(vertices.data(), static_cast<std::uint32_t>(vertices.size() * sizeof(float)));
        stream.writeBlock(indices.data(), static_cast<std::uint32_t>(indices.size() * sizeof(int)));
        stream.writeU32(hash);
        // Success depends only on the stream's own failure state after all writes.
        return !stream.failed();
    }
};

}  // namespace

// ---------------------------------------------------------------------------
// Descriptor checks.

bool NxShapeDesc::isValid() const {
    if (!finite(localPose)) return false;
    if (!finite(density) || density < 0) return false;
    if (!finite(mass) || !finite(skinWidth)) return false;
    return true;
}

bool NxSphereShapeDesc::isValid() const { return NxShapeDesc::isValid() && finite(radius) && radius > 0; }

bool NxBoxShapeDesc::isValid() const {
    return NxShapeDesc::isValid() && finite(dimensions) && dimensions.x >= 0 && dimensions.y >= 0 && dimensions.z >= 0;
}

bool NxCapsuleShapeDesc::isValid() const {
    return NxShapeDesc::isValid() && finite(radius) && radius > 0 && finite(height) && height >= 0;
}

bool NxTriangleMeshShapeDesc::isValid() const { return NxShapeDesc::isValid() && meshData != nullptr; }

bool NxBodyDesc::isValid() const {
    if (!finite(massLocalPose) || !finite(massSpaceInertia) || !finite(linearVelocity) || !finite(angularVelocity))
        return false;
    if (!finite(mass) || mass < 0) return false;
    if (massSpaceInertia.x < 0 || massSpaceInertia.y < 0 || massSpaceInertia.z < 0) return false;
    if (!finite(wakeUpCounter) || wakeUpCounter < 0) return false;
    if (!finite(linearDamping) || linearDamping < 0 || !finite(angularDamping) || angularDamping < 0) return false;
    if (solverIterationCount < 1) return false;
    return true;
}

bool NxActorDesc::isValid() const {
    if (!finite(globalPose)) return false;
    if (!finite(density) || density < 0) return false;
    if (shapes.empty()) return false;
    if (body && !body->isValid()) return false;
    const bool kinematicBody = body && (body->flags & NxBodyKinematic);
    bool solid = false;
    bool shapeMass = false;
    for (const NxShapeDesc* shape : shapes) {
        if (!shape || !shape->isValid()) return false;
        // Meshes and planes cannot move under the solver.
        if (body && !kinematicBody && (shape->type == NxShapeMesh || shape->type == NxShapePlane)) return false;
        if (!(shape->shapeFlags & kTriggerBits)) solid = true;
        if (shape->mass > 0) shapeMass = true;
    }
    if (body && !kinematicBody) {
        if (!solid) return false;
        // A dynamic actor needs a mass: given, or from a density.
        if (body->mass <= 0 && density <= 0 && !shapeMass) return false;
    }
    return true;
}

bool NxSceneDesc::isValid() const {
    // Both simType 0 and 1 pass here, but createScene accepts only 0.
    return finite(gravity) && finite(maxTimestep) && maxTimestep > 0 && maxIter >= 1 && (simType == 0 || simType == 1);
}

bool NxTriangleMeshDesc::isValid() const {
    if (numVertices == 0 || numTriangles == 0 || !points || !triangles) return false;
    if (numVertices > kMaxCookedCount || numTriangles > kMaxCookedCount) return false;
    if (pointStrideBytes < 3 * sizeof(float)) return false;
    // Non-zero flags are refused because copyMeshArrays reads only 32-bit indices.
    if (flags != 0) return false;  // only 32-bit indices are read
    if (triangleStrideBytes < 3 * sizeof(std::uint32_t)) return false;
    return true;
}

// ---------------------------------------------------------------------------
// Loader entry points.

NxPhysicsSDK* NxCreatePhysicsSDK(unsigned sdkVersion) {
    // Any other SDK version gets null.
    if (sdkVersion != NxSdkVersion) return nullptr;
    return new SdkImpl();
}

NxCookingInterface* NxGetCookingLib(unsigned sdkVersion) {
    // One cooking object is shared by every caller and lives for the whole program.
    static CookingImpl cooking;
    return sdkVersion == NxSdkVersion ? &cooking : nullptr;
}

void NxSetSceneCreationRefused(bool refuse) { sceneCreationRefused = refuse; }
