// Actors and their shapes: creation from descriptors (shapes, mass, the
// Bullet body), poses, forces, kinematic moves, and the descriptor checks.
#include <cmath>

#include "platform/physics/engine_internal.h"

namespace nx_engine {

namespace {

// Volume of one solid shape, for masses from density.
float shapeVolume(const NxShapeDesc& desc) {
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

// A shape of the actor, as the descriptor gives it; a mesh stays owned by its mesh.
std::unique_ptr<ShapeImpl> newShape(ActorImpl& actor, const NxShapeDesc& desc, unsigned id) {
    auto shape = std::make_unique<ShapeImpl>();
    shape->actor = &actor;
    shape->type = desc.type;
    shape->local = toBt(desc.localPose);
    shape->flags = desc.shapeFlags;
    shape->id = id;
    if (desc.type == NxShapeMesh) {
        auto* mesh = static_cast<MeshImpl*>(static_cast<const NxTriangleMeshShapeDesc&>(desc).meshData);
        shape->shape = mesh->shape();
    } else {
        shape->ownedShape = makeBulletShape(desc);
        shape->shape = shape->ownedShape.get();
    }
    return shape;
}

// The body's shape. One solid shape: the body frame is the shape frame, so a
// mesh stays the object's own shape (the edge smoothing needs that). Several:
// a compound in the actor frame.
btCollisionShape& bodyShape(ActorImpl& actor) {
    if (actor.solidShapes.size() == 1) {
        actor.bodyOffset = actor.solidShapes[0]->local;
        actor.offsetIsIdentity = actor.bodyOffset == btTransform::getIdentity();
        return *actor.solidShapes[0]->shape;
    }
    actor.compound = std::make_unique<btCompoundShape>();
    for (ShapeImpl* shape : actor.solidShapes) actor.compound->addChildShape(shape->local, shape->shape);
    return *actor.compound;
}

// Mass, inertia, start pose, damping and sleeping thresholds of the body.
// Static and kinematic bodies have mass 0: Bullet does not move them.
btRigidBody::btRigidBodyConstructionInfo bodyInfo(const ActorImpl& actor, btCollisionShape& shape,
                                                  const NxBodyDesc* body) {
    const bool simulated = actor.hasBody && !actor.kinematic;
    const float bodyMass = simulated ? actor.mass : 0.0f;
    btVector3 inertia(0, 0, 0);
    if (simulated) shape.calculateLocalInertia(bodyMass, inertia);
    btRigidBody::btRigidBodyConstructionInfo info(bodyMass, nullptr, &shape, inertia);
    info.m_startWorldTransform = actor.offsetIsIdentity ? actor.pose : actor.pose * actor.bodyOffset;
    if (body) {
        info.m_linearDamping = body->linearDamping;
        info.m_angularDamping = body->angularDamping;
        info.m_linearSleepingThreshold = body->sleepLinearVelocity >= 0 ? body->sleepLinearVelocity : 0.15f;
        info.m_angularSleepingThreshold = body->sleepAngularVelocity >= 0 ? body->sleepAngularVelocity : 0.14f;
    }
    return info;
}

// Moved only by the game: Bullet must not put it to sleep.
void turnKinematic(btRigidBody& body) {
    body.setCollisionFlags((body.getCollisionFlags() & ~btCollisionObject::CF_STATIC_OBJECT) |
                           btCollisionObject::CF_KINEMATIC_OBJECT);
    body.setActivationState(DISABLE_DEACTIVATION);
}

// A simulated body's start velocities; balls get continuous collision against
// thin floors, and only touching contacts solved (no bounce on inner mesh edges).
void setMotion(btRigidBody& body, const ActorImpl& actor, const NxBodyDesc& desc) {
    body.setLinearVelocity(toBt(desc.linearVelocity));
    body.setAngularVelocity(toBt(desc.angularVelocity));
    if (actor.solidShapes.size() == 1 && actor.solidShapes[0]->type == NxShapeSphere) {
        const float radius = static_cast<const btSphereShape*>(actor.solidShapes[0]->shape)->getRadius();
        body.setCcdMotionThreshold(radius * 0.5f);
        body.setCcdSweptSphereRadius(radius * 0.8f);
        body.setContactProcessingThreshold(0);
    }
}

}  // namespace

// ---------------------------------------------------------------------------
// Shapes and actors.

NxActor& ShapeImpl::getActor() const { return *actor; }
NxMat34 ShapeImpl::getGlobalPose() const { return fromBt(actor->currentPose() * local); }

void ActorImpl::setGlobalPosition(const NxVec3& position) {
    if (!finite(position)) return;
    btTransform next = currentPose();
    next.setOrigin(toBt(position));
    if (!hasBody && body) makeKinematic();
    writePose(next);
}

void ActorImpl::moveGlobalOrientation(const NxMat33& rotation) {
    if (!finite(rotation)) return;
    if (simulated()) return;  // only kinematic (and static, which turn kinematic) actors are steered
    btTransform next = currentPose();
    next.setBasis(toBt(rotation));
    if (!hasBody && body) makeKinematic();
    writePose(next);
}

void ActorImpl::addForce(const NxVec3& force, NxForceMode, bool wakeup) {
    if (!simulated() || !finite(force)) return;
    const btVector3 sum = pendingForce + toBt(force);
    if (!std::isfinite(sum.x()) || !std::isfinite(sum.y()) || !std::isfinite(sum.z())) return;
    pendingForce = sum;
    forcePending = true;
    if (wakeup) body->activate(true);
}

void ActorImpl::writePose(const btTransform& newPose) {
    pose = newPose;
    if (!body) return;
    const btTransform bodyPose = offsetIsIdentity ? newPose : newPose * bodyOffset;
    body->setWorldTransform(bodyPose);
    if (simulated()) {
        body->setInterpolationWorldTransform(bodyPose);
        body->activate(true);
    }
    scene->markAabbDirty(this);
}

void ActorImpl::makeKinematic() {
    if (!body || kinematic) return;
    kinematic = true;
    turnKinematic(*body);
    body->setInterpolationWorldTransform(body->getWorldTransform());
}

void ActorImpl::raiseBodyFlag(unsigned flag) {
    if (!(flag & NxBodyKinematic) || !hasBody || kinematic || !body) return;
    // A dynamic body turns kinematic: it keeps its mass (for getMass) but
    // Bullet sees it as infinitely heavy.
    btDiscreteDynamicsWorld& world = scene->world();
    pose = currentPose();
    world.removeRigidBody(body.get());
    body->setMassProps(0, btVector3(0, 0, 0));
    body->setLinearVelocity(btVector3(0, 0, 0));
    body->setAngularVelocity(btVector3(0, 0, 0));
    body->clearForces();
    pendingForce.setZero();
    forcePending = false;
    makeKinematic();
    world.addRigidBody(body.get());
}

// ---------------------------------------------------------------------------
// Creation, in steps: the actor record, its shapes (and the mass their
// volumes give), then one Bullet body that carries all its solid shapes.

NxActor* SceneImpl::createActor(const NxActorDesc& desc) {
    if (!desc.isValid()) return nullptr;
    std::unique_ptr<ActorImpl> actor = newActor(desc);
    const float volumeMass = addShapes(*actor, desc);
    // isValid() has made sure that a dynamic actor has a solid shape.
    if (desc.body) actor->mass = desc.body->mass > 0 ? desc.body->mass : volumeMass;
    if (!actor->solidShapes.empty()) addBody(*actor, desc);
    ActorImpl* result = actor.get();
    actorList_.push_back(result);
    actors_.push_back(std::move(actor));
    return result;
}

std::unique_ptr<ActorImpl> SceneImpl::newActor(const NxActorDesc& desc) {
    auto actor = std::make_unique<ActorImpl>();
    actor->scene = this;
    actor->id = static_cast<unsigned>(actors_.size());
    actor->name = desc.name;
    actor->pose = toBt(desc.globalPose);
    actor->hasBody = desc.body != nullptr;
    actor->kinematic = desc.body && (desc.body->flags & NxBodyKinematic);
    return actor;
}

float SceneImpl::addShapes(ActorImpl& actor, const NxActorDesc& desc) {
    float volumeMass = 0;
    for (const NxShapeDesc* shapeDesc : desc.shapes) {
        std::unique_ptr<ShapeImpl> shape = newShape(actor, *shapeDesc, nextShapeId_++);
        if (shape->isTrigger()) {
            shape->triggerVolume = std::make_unique<btCollisionObject>();
            shape->triggerVolume->setCollisionShape(shape->shape);
            triggerShapes_.push_back(shape.get());
        } else {
            actor.solidShapes.push_back(shape.get());
            volumeMass +=
                shapeDesc->mass > 0 ? shapeDesc->mass : desc.density * shapeDesc->density * shapeVolume(*shapeDesc);
        }
        actor.shapeList.push_back(shape.get());
        actor.shapes.push_back(std::move(shape));
    }
    return volumeMass;
}

void SceneImpl::addBody(ActorImpl& actor, const NxActorDesc& desc) {
    btCollisionShape& shape = bodyShape(actor);
    actor.body = std::make_unique<btRigidBody>(bodyInfo(actor, shape, desc.body));
    btRigidBody& body = *actor.body;
    body.setUserPointer(&actor);
    applyMaterial(body);
    if (actor.kinematic) turnKinematic(body);
    if (actor.simulated()) setMotion(body, actor, *desc.body);
    // A lone mesh is the object's own shape: its contacts get the edge smoothing.
    if (actor.solidShapes.size() == 1 && actor.solidShapes[0]->type == NxShapeMesh)
        body.setCollisionFlags(body.getCollisionFlags() | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK);
    world_.addRigidBody(&body);
}

}  // namespace nx_engine

// ---------------------------------------------------------------------------
// Descriptor checks.

using nx_engine::finite;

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
        if (!(shape->shapeFlags & nx_engine::kTriggerBits)) solid = true;
        if (shape->mass > 0) shapeMass = true;
    }
    if (body && !kinematicBody) {
        if (!solid) return false;
        // A dynamic actor needs a mass: given, or from a density.
        if (body->mass <= 0 && density <= 0 && !shapeMass) return false;
    }
    return true;
}
