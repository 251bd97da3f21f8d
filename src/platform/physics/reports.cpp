// What a scene reports to the game: contact events of flagged actor pairs and
// trigger events, queued during the sub-steps and delivered in order once the
// step is fetched, and the hits of a raycast.
#include <algorithm>

#include "platform/physics/engine_internal.h"

namespace nx_engine {

namespace {

// A manifold point this close (or closer) counts as touching, in world units.
constexpr float kTouchDistance = 0.01f;
// Rays of unbounded length find nothing in Bullet: they are cut to this.
constexpr float kMaxRayLength = 1.0e4f;

// Raycast: every object hit, nearest point per object (and compound child).
struct RayHit {
    const btCollisionObject* object;
    // Index of the compound child that was hit, taken from the local shape info's triangle index;
    // -1 when the object's shape is not compound or the hit came without shape info.
    int child;
    // Position along the cut ray, 0 at the origin and 1 at its far end.
    btScalar fraction;
    btVector3 normal;
};

// Collects one RayHit per object and child rather than only the closest, so the caller can sort
// them and hand out every hit nearest first.
class AllHitsCallback final : public btCollisionWorld::RayResultCallback {
public:
    explicit AllHitsCallback(NxShapesType kinds) : kinds_(kinds) {}
    std::vector<RayHit> hits;

    // An object whose user pointer holds no ActorImpl is never hit. Actors with a body count as
    // dynamic shapes, the rest as static: NxAllShapes (3) lets both through, NxStaticShapes (1)
    // only actors without a body.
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
        // The child index is only taken for compound shapes; other shapes keep -1, so all their
        // hits merge into one entry.
        if (object->getCollisionShape()->isCompound() && result.m_localShapeInfo)
            child = result.m_localShapeInfo->m_triangleIndex;
        // Bullet may give the normal in the object's local frame; the object's rotation brings it
        // into world space.
        btVector3 normal = normalInWorldSpace ? result.m_hitNormalLocal
                                              : object->getWorldTransform().getBasis() * result.m_hitNormalLocal;
        // A second hit on the same object and child only replaces the stored fraction and normal
        // when it is nearer.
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
        // Setting m_collisionObject makes hasHit() report true once anything was stored.
        m_collisionObject = object;
        return m_closestHitFraction;  // stays 1: keep collecting every hit
    }

private:
    NxShapesType kinds_;
};

// Trigger test: dynamic, simulated bodies that overlap the trigger volume.
class TriggerOverlapCallback final : public btCollisionWorld::ContactResultCallback {
public:
    // volume_ is the trigger's own collision object; it tells which side of a contact is the other
    // body.
    explicit TriggerOverlapCallback(const btCollisionObject* volume) : volume_(volume) {}
    std::vector<std::pair<const btCollisionObject*, int>> overlaps;

    // Static and kinematic objects never count as being inside a trigger, nor do objects without
    // an actor or whose actor is not simulated().
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (object->isStaticOrKinematicObject()) return false;
        const auto* actor = static_cast<const ActorImpl*>(object->getUserPointer());
        return actor && actor->simulated();
    }
    btScalar addSingleResult(btManifoldPoint& point, const btCollisionObjectWrapper* wrap0, int, int,
                             const btCollisionObjectWrapper* wrap1, int, int) override {
        // Only points at zero or negative distance (touching or penetrating) count as overlap.
        if (point.getDistance() > 0) return 0;
        // The volume may arrive as either wrapper; the other one is the body that overlaps it.
        const btCollisionObjectWrapper* other = wrap0->getCollisionObject() == volume_ ? wrap1 : wrap0;
        const btCollisionObject* object = other->getCollisionObject();
        // For a compound body the wrapper's m_index names the child, later used to pick the
        // matching solid shape.
        const int child = object->getCollisionShape()->isCompound() ? other->m_index : -1;
        // Many manifold points may report the same object and child; each pair is kept once.
        for (const auto& overlap : overlaps)
            if (overlap.first == object && overlap.second == child) return 0;
        overlaps.emplace_back(object, child);
        return 0;
    }

private:
    const btCollisionObject* volume_;
};

}  // namespace

// Group masks, hint flags and groupsMask are not read: only shapeTypes and maxDist narrow the
// cast. A non-finite origin or direction, or a NaN, zero or negative maxDist, gives 0 hits and no
// report call.
unsigned SceneImpl::raycastAllShapes(const NxRay& ray, NxUserRaycastReport& report, NxShapesType shapeTypes, unsigned,
                                     float maxDist, unsigned, const void*) {
    if (!finite(ray.orig) || !finite(ray.dir) || std::isnan(maxDist) || maxDist <= 0) return 0;
    btVector3 direction = toBt(ray.dir);
    const btScalar length2 = direction.length2();
    if (!(length2 > 0)) return 0;
    // A unit direction makes fraction times length a distance in world units. Example: dir (0,0,2)
    // and maxDist 5 give direction (0,0,1), and a hit at fraction 0.4 lies 2 away.
    direction /= btSqrt(length2);
    // The default FLT_MAX becomes 1e4, so a hit at fraction 0.25 lies 2500 away.
    const float length = std::min(maxDist, kMaxRayLength);
    refreshAabbs();
    const btVector3 from = toBt(ray.orig);
    const btVector3 to = from + direction * length;
    AllHitsCallback callback(shapeTypes);
    world_.rayTest(from, to, callback);
    // Sorted nearest first, as the report contract asks; std::sort is not stable, so hits at equal
    // fractions come in no fixed order.
    std::sort(callback.hits.begin(), callback.hits.end(),
              [](const RayHit& a, const RayHit& b) { return a.fraction < b.fraction; });
    unsigned count = 0;
    for (const RayHit& hit : callback.hits) {
        auto* actor = static_cast<ActorImpl*>(hit.object->getUserPointer());
        // needsCollision let through only objects with an actor, so actor is non-null here. A
        // valid child index picks that solid shape, otherwise the first one; an actor with no
        // solid shapes is skipped and not counted.
        ShapeImpl* shape = actor->solidShapes.empty() ? nullptr : actor->solidShapes[0];
        if (hit.child >= 0 && std::size_t(hit.child) < actor->solidShapes.size()) shape = actor->solidShapes[hit.child];
        if (!shape) continue;
        NxRaycastHit record;
        record.shape = shape;
        record.distance = hit.fraction * length;
        record.worldImpact = fromBt(from.lerp(to, hit.fraction));
        // A zero normal is passed on as it is, since normalizing it would divide by zero.
        const btVector3 normal = hit.normal.length2() > 0 ? hit.normal.normalized() : hit.normal;
        record.worldNormal = fromBt(normal);
        // The count includes the hit for which handleHit answered false.
        ++count;
        if (!report.handleHit(record)) break;
    }
    return count;
}

// Deliver in queue order, on the caller's thread. A report may move actors;
// that only affects the next step.
void SceneImpl::deliverReports() {
    // reportOrder_ interleaves contacts and triggers as indices into their two queues, so delivery
    // keeps the order in which events were queued across sub-steps. Entries whose report object is
    // unset are skipped.
    for (const QueuedReport& entry : reportOrder_) {
        if (entry.isContact) {
            const QueuedContact& contact = contactQueue_[entry.index];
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
}

void SceneImpl::collectContacts() {
    // Only pairs given flags through setActorPairFlags are watched; with none, nothing is scanned
    // or queued.
    if (pairs_.empty()) return;
    const int manifolds = dispatcher_.getNumManifolds();
    for (int i = 0; i < manifolds; ++i) {
        btPersistentManifold* manifold = dispatcher_.getManifoldByIndexInternal(i);
        const auto* a = static_cast<const ActorImpl*>(manifold->getBody0()->getUserPointer());
        const auto* b = static_cast<const ActorImpl*>(manifold->getBody1()->getUserPointer());
        // Manifolds with an object that has no actor, or between two parts of one actor, are
        // ignored.
        if (!a || !b || a == b) continue;
        auto it = pairs_.find(key(a, b));
        if (it == pairs_.end() || it->second.flags == 0) continue;
        for (int p = 0; p < manifold->getNumContacts(); ++p) {
            // One point within kTouchDistance is enough to mark the pair as touching for this
            // pass.
            if (manifold->getContactPoint(p).getDistance() <= kTouchDistance) {
                it->second.touchingNow = true;
                break;
            }
        }
    }
    // Ends first, then starts and touches, in pair order.
    for (auto& entry : pairs_) {
        PairRecord& record = entry.second;
        // An end is queued when the pair touched in the previous pass and touches no more.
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
        // Touch is queued on every pass while the pair touches, so a pair with all flags (14) that
        // starts touching gets start then touch in the same pass.
        if (record.touchingNow && (record.flags & NxContactTouch)) {
            reportOrder_.push_back({true, contactQueue_.size()});
            contactQueue_.push_back({record.first, record.second, NxContactTouch});
        }
        // touching carries this pass into the next; clearing touchingNow lets the next pass start
        // from not touching.
        record.touching = record.touchingNow;
        record.touchingNow = false;
    }
}

// Places each trigger's volume at its actor's current pose times its local pose and tests which
// bodies overlap it. Results are keyed by trigger and other shape id, so each pair appears once
// per pass.
void SceneImpl::collectTriggers() {
    if (triggerShapes_.empty()) return;
    TriggerOverlaps& inside = triggerInsideNow_;
    inside.clear();
    for (ShapeImpl* trigger : triggerShapes_) {
        btCollisionObject& volume = *trigger->triggerVolume;
        volume.setWorldTransform(trigger->actor->currentPose() * trigger->local);
        TriggerOverlapCallback callback(&volume);
        world_.contactTest(&volume, callback);
        for (const auto& overlap : callback.overlaps) {
            auto* actor = static_cast<ActorImpl*>(overlap.first->getUserPointer());
            // The trigger's own actor and actors without solid shapes never enter it.
            if (!actor || actor == trigger->actor || actor->solidShapes.empty()) continue;
            ShapeImpl* other = actor->solidShapes[0];
            if (overlap.second >= 0 && std::size_t(overlap.second) < actor->solidShapes.size())
                other = actor->solidShapes[overlap.second];
            inside[{trigger->id, other->id}] = {trigger, other};
        }
    }
    auto queue = [this](ShapeImpl* trigger, ShapeImpl* other, unsigned status) {
        // Only statuses enabled in the trigger shape's flags are queued (Enter 1, Leave 2, Stay
        // 4).
        if (!(trigger->flags & status)) return;
        reportOrder_.push_back({false, triggerQueue_.size()});
        triggerQueue_.push_back({trigger, other, status});
    };
    // Leaves first, then enters, then a stay for every current pair, so a body entering gets Enter
    // and Stay in the same pass.
    for (const auto& entry : triggerInside_)
        if (!inside.count(entry.first)) queue(entry.second.first, entry.second.second, NxTriggerLeave);
    for (const auto& entry : inside)
        if (!triggerInside_.count(entry.first)) queue(entry.second.first, entry.second.second, NxTriggerEnter);
    for (const auto& entry : inside) queue(entry.second.first, entry.second.second, NxTriggerStay);
    // The current set becomes the previous one; the old contents become the buffer that the next
    // call clears and refills.
    triggerInside_.swap(inside);
}

}  // namespace nx_engine
