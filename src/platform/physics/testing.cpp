// The read-backs and the switch of nx_testing.h, over the engine's own objects.
#include "platform/physics/engine_internal.h"
#include "platform/physics/nx_testing.h"

namespace nx_testing {

namespace {

using nx_engine::ActorImpl;
using nx_engine::MaterialImpl;
using nx_engine::MeshImpl;
using nx_engine::SceneImpl;
using nx_engine::SdkImpl;

// The engine's object behind an interface answers through `read`; any other
// object answers `otherwise`.
template <typename Impl, typename Interface, typename Value>
Value readBack(const Interface& object, Value (Impl::*read)() const, Value otherwise) {
    // The cast finds the engine's own object behind the interface. An object of any other class
    // gets the fallback, and no reader is called on it.
    const auto* impl = dynamic_cast<const Impl*>(&object);
    return impl ? (impl->*read)() : otherwise;
}

}  // namespace

// Sets the flag that SdkImpl::createScene checks first. While it is true, every createScene
// returns nullptr, whatever the description holds.
void setSceneCreationRefused(bool refuse) { nx_engine::sceneCreationRefused = refuse; }

float parameter(const NxPhysicsSDK& sdk, int parameter) {
    // This is a direct cast rather than readBack, because getParameter takes an argument and
    // readBack only calls readers that take none.
    const auto* impl = dynamic_cast<const SdkImpl*>(&sdk);
    return impl ? impl->getParameter(parameter) : 0.0f;
}

int remoteDebuggerPort(const NxPhysicsSDK& sdk) { return readBack(sdk, &SdkImpl::remoteDebuggerPort, 0); }

// This is the count the last fetchResults ran: floor(accumulator / timestep), capped at maxIter.
// With 0.05 accumulated, a 0.02 step and maxIter 1, it reads 1, yet two steps were taken off the
// accumulator.
unsigned lastSubStepCount(const NxScene& scene) { return readBack(scene, &SceneImpl::lastSubStepCount, 0u); }

unsigned actorPairFlags(const NxScene& scene, const NxActor& a, const NxActor& b) {
    // This also takes arguments, so it casts directly; an actor the scene does not own reads 0.
    const auto* impl = dynamic_cast<const SceneImpl*>(&scene);
    return impl ? impl->getActorPairFlags(a, b) : 0;
}

bool isDynamic(const NxActor& actor) { return readBack(actor, &ActorImpl::isDynamic, false); }

bool isSleeping(const NxActor& actor) { return readBack(actor, &ActorImpl::isSleeping, false); }

NxVec3 linearVelocity(const NxActor& actor) { return readBack(actor, &ActorImpl::getLinearVelocity, NxVec3()); }

NxMat33 globalOrientation(const NxActor& actor) { return readBack(actor, &ActorImpl::getGlobalOrientation, NxMat33()); }

// Restitution and dynamic friction are what applyMaterial copies onto every body; static friction
// is only stored.
float restitution(const NxMaterial& material) { return readBack(material, &MaterialImpl::getRestitution, 0.0f); }

float staticFriction(const NxMaterial& material) { return readBack(material, &MaterialImpl::getStaticFriction, 0.0f); }

float dynamicFriction(const NxMaterial& material) {
    return readBack(material, &MaterialImpl::getDynamicFriction, 0.0f);
}

unsigned triangleCount(const NxTriangleMesh& mesh) { return readBack(mesh, &MeshImpl::getTriangleCount, 0u); }

std::uint64_t lastEdgeVisits(const NxPhysicsSDK& sdk) {
    // Value is deduced from both the reader and the fallback, so the fallback must have the
    // reader's exact type; a plain 0 would not compile.
    return readBack(sdk, &SdkImpl::lastEdgeVisits, std::uint64_t(0));
}

}  // namespace nx_testing
