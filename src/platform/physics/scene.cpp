// Scenes and the SDK: the Bullet world of a scene, its default material and
// actor pair flags, stepping in fixed sub-steps, the SDK that owns scenes and
// meshes, and the loader entry point.
#include <algorithm>
#include <cstring>

#include "platform/physics/engine_internal.h"

namespace nx_engine {

bool sceneCreationRefused = false;

namespace {

// Friction and restitution of a contact: the average of the two bodies'.
btScalar averageFriction(const btCollisionObject* a, const btCollisionObject* b) {
    return (a->getFriction() + b->getFriction()) * 0.5f;
}
btScalar averageRestitution(const btCollisionObject* a, const btCollisionObject* b) {
    return (a->getRestitution() + b->getRestitution()) * 0.5f;
}

void installBulletCallbacks() {
    gContactAddedCallback = adjustMeshEdgeContact;
    gCalculateCombinedFrictionCallback = averageFriction;
    gCalculateCombinedRestitutionCallback = averageRestitution;
}

}  // namespace

// ---------------------------------------------------------------------------
// The default material.

void MaterialImpl::setRestitution(float value) {
    if (!finite(value)) return;
    restitution_ = value;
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

// ---------------------------------------------------------------------------
// Scenes.

SceneImpl::SceneImpl(const NxSceneDesc& desc)
    : dispatcher_(&configuration_),
      world_(&dispatcher_, &broadphase_, &solver_, &configuration_),
      material_(this),
      timestep_(desc.maxTimestep),
      maxIter_(desc.maxIter) {
    world_.setGravity(toBt(desc.gravity));
    world_.getDispatchInfo().m_useContinuous = true;
}

SceneImpl::~SceneImpl() {
    for (auto& actor : actors_)
        if (actor->body) world_.removeRigidBody(actor->body.get());
    actors_.clear();
}

void SceneImpl::setActorPairFlags(NxActor& a, NxActor& b, unsigned flags) {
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

unsigned SceneImpl::getActorPairFlags(const NxActor& a, const NxActor& b) const {
    const ActorImpl* first = owned(&a);
    const ActorImpl* second = owned(&b);
    if (!first || !second) return 0;
    auto it = pairs_.find(key(first, second));
    return it == pairs_.end() ? 0 : it->second.flags;
}

void SceneImpl::applyMaterial() {
    for (auto& actor : actors_)
        if (actor->body) applyMaterial(*actor->body);
}

void SceneImpl::applyMaterial(btRigidBody& body) const {
    body.setFriction(material_.getDynamicFriction());
    body.setRestitution(material_.getRestitution());
}

void SceneImpl::markAabbDirty(ActorImpl* actor) {
    if (actor->aabbDirty || !actor->body) return;
    actor->aabbDirty = true;
    dirtyActors_.push_back(actor);
}

void SceneImpl::refreshAabbs() {
    for (ActorImpl* actor : dirtyActors_) {
        world_.updateSingleAabb(actor->body.get());
        actor->aabbDirty = false;
    }
    dirtyActors_.clear();
}

bool SceneImpl::fetchResults(unsigned, bool, unsigned* errorState) {
    if (errorState) *errorState = 0;
    if (!stepPending_) return true;
    stepPending_ = false;

    const double step = timestep_;
    unsigned count = 0;
    if (step > 0) {
        const double whole = std::floor(accumulator_ / step + 1e-6);
        accumulator_ = std::max(0.0, accumulator_ - whole * step);
        count = static_cast<unsigned>(std::min<double>(whole, maxIter_));
    }
    lastSubSteps_ = count;

    contactQueue_.clear();
    triggerQueue_.clear();
    reportOrder_.clear();
    for (unsigned i = 0; i < count; ++i) runSubStep(i == 0);
    deliverReports();
    return true;
}

void SceneImpl::runSubStep(bool first) {
    refreshAabbs();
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

// ---------------------------------------------------------------------------
// The SDK.

SdkImpl::SdkImpl() { installBulletCallbacks(); }

SdkImpl::~SdkImpl() {
    scenes_.clear();  // before the meshes their shapes point into
    meshes_.clear();
}

// The parameters only tune what a debugger would show and the skin width,
// which this engine does not use: a valid one is kept, for reading back.
bool SdkImpl::setParameter(int parameter, float value) {
    if (parameter < 0 || parameter >= kParameterCount || !finite(value)) return false;
    parameters_[parameter] = value;
    return true;
}

NxScene* SdkImpl::createScene(const NxSceneDesc& desc) {
    // No physics hardware here: a hardware scene is always refused, and
    // the caller falls back to software as it would on a PC without one.
    if (sceneCreationRefused || desc.simType != 0 || !desc.isValid()) return nullptr;
    scenes_.push_back(std::make_unique<SceneImpl>(desc));
    return scenes_.back().get();
}

void SdkImpl::releaseScene(NxScene& scene) {
    for (auto it = scenes_.begin(); it != scenes_.end(); ++it) {
        if (it->get() == &scene) {
            scenes_.erase(it);
            return;
        }
    }
}

void SdkImpl::connectRemoteDebugger(const char* host, int port, unsigned eventMask) {
    // No debugger of this engine exists: the request is only recorded,
    // so a frame never waits on a connection. Only the local machine is
    // accepted as a host.
    (void)eventMask;
    if (!host || port <= 0 || port > 65535) return;
    if (std::strcmp(host, "localhost") != 0 && std::strcmp(host, "127.0.0.1") != 0) return;
    remoteDebuggerPort_ = port;
}

NxTriangleMesh* SdkImpl::keep(std::unique_ptr<MeshImpl> mesh) {
    if (!mesh) return nullptr;
    meshes_.push_back(std::move(mesh));
    return meshes_.back().get();
}

}  // namespace nx_engine

bool NxSceneDesc::isValid() const {
    return nx_engine::finite(gravity) && nx_engine::finite(maxTimestep) && maxTimestep > 0 && maxIter >= 1 &&
           (simType == 0 || simType == 1);
}

NxPhysicsSDK* NxCreatePhysicsSDK(unsigned sdkVersion) {
    if (sdkVersion != NxSdkVersion) return nullptr;
    return new nx_engine::SdkImpl();
}
