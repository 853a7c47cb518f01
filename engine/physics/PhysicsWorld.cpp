// The physics world, in the order of its step:
//   Membership      Add, Remove, MarkShapeChanged, MarkBodyChanged
//   Queries         the ray callback, Raycast, RaycastAll
//   Step 1          shapes and membership (UpdateStructure)
//   Step 2          poses in (SyncPoses)
//   Step 3          wheels and forces (DriveWheels, ApplyForces)
//   Step 4..5       Bullet's step and poses out (WriteBack)
//   Step 6          triggers (UpdateTriggers)
#include "engine/physics/PhysicsWorld.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/physics/BulletGlue.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/TriggerListener.h"
#include "engine/physics/WheelCollider.h"

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h> // ray cast flags

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace engine {

using detail::BodyEntry;
using detail::ColliderEntry;
using detail::FromBt;
using detail::ToBt;
using detail::WorldPose;

namespace {

// Rays longer than this lose Bullet's single precision.
constexpr float LongestRay = 1e5f;

// A touching pair with at least one trigger in it, remembered from one step to the next. The
// smaller id is a, the larger b, and UpdateTriggers keeps its list ordered by a, then b. The Refs
// let an exit message be sent, or dropped, after the colliders' entries are gone.
struct Overlap {
    uint64_t a { 0 };
    uint64_t b { 0 };
    Ref<Collider> colliderA;
    Ref<Collider> colliderB;
    bool operator<(const Overlap& o) const { return a != o.a ? a < o.a : b < o.b; }
    bool operator==(const Overlap& o) const { return a == o.a && b == o.b; }
};

// Finds the collider behind a Bullet object. A collider's own object carries its ColliderEntry, so
// the child index does not matter. A body carries its BodyEntry and the index picks the part,
// which works because RebuildBody fills members and the compound in the same order. The result is
// null for a null object, another user index, or an index out of range such as the -1 of a hit
// without a child.
ColliderEntry* Resolve(const btCollisionObject* object, int childIndex)
{
    if (!object) {
        return nullptr;
    }
    if (object->getUserIndex() == detail::ColliderObject) {
        return static_cast<ColliderEntry*>(object->getUserPointer());
    }
    auto* body = static_cast<BodyEntry*>(object->getUserPointer());
    if (object->getUserIndex() != detail::BodyObject || !body || childIndex < 0
        || childIndex >= static_cast<int>(body->members.size())) {
        return nullptr;
    }
    return body->members[static_cast<size_t>(childIndex)];
}

struct RawHit {
    float fraction;
    btVector3 normal;
    ColliderEntry* entry;
};

// One ray through Bullet, filtered by layer, by trigger and by the body the
// caller stands on (a wheel's own car). Parts of a body are told apart by
// the child index Bullet passes for compound shapes.
struct RayQuery : btCollisionWorld::RayResultCallback {
    uint32_t mask { AllLayers };
    bool hitTriggers { false };
    bool all { false };
    const BodyEntry* ignoreBody { nullptr };
    std::vector<RawHit> hits;

    // NOTE: Bullet's default cast against convex shapes misses a large box's
    // face by millimetres, enough to rock a car on its springs; the GJK cast
    // meets it exactly.
    RayQuery() { m_flags = btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest; }

    // The ignored body also hides colliders that are attached to it without being parts, so a
    // wheel's ray passes through a door mesh on its own car.
    bool Accepts(const ColliderEntry& e) const
    {
        if (ignoreBody && e.attachedBody == ignoreBody) {
            return false;
        }
        if (e.collider->IsTrigger() && !hitTriggers) {
            return false;
        }
        return (mask & LayerBit(e.collider->Owner().Layer())) != 0;
    }

    // The early test, on whole Bullet objects. A collider's own object can be judged in full here.
    // A body may have parts on different layers, so it is turned away only when it is the ignored
    // one; its parts are judged one by one in addSingleResult.
    bool needsCollision(btBroadphaseProxy* proxy) const override
    {
        auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (object->getUserIndex() == detail::ColliderObject) {
            return Accepts(*static_cast<const ColliderEntry*>(object->getUserPointer()));
        }
        return !(ignoreBody && object->getUserPointer() == ignoreBody);
    }

    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override
    {
        // Bullet marks a compound's child with shape part -1 and puts the child's index in
        // m_triangleIndex. In other cases that field can be a triangle's number, which must not be
        // taken for a part.
        const int child = r.m_localShapeInfo && r.m_localShapeInfo->m_shapePart == -1 ? r.m_localShapeInfo->m_triangleIndex : -1;
        ColliderEntry* e = Resolve(r.m_collisionObject, child);
        // Returning the fraction unchanged leaves the ray as long as it was, so a rejected part
        // does not hide an accepted one behind it.
        if (!e || !Accepts(*e)) {
            return m_closestHitFraction;
        }
        btVector3 normal = normalInWorldSpace ? r.m_hitNormalLocal
                                              : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        // With `all` the closest fraction stays at its starting 1, so hits beyond the first still
        // come in, in no set order. Otherwise each accepted hit cuts the ray short and Bullet goes
        // on to report only nearer ones: after hits at 0.6 and then 0.3, the list holds just the
        // one at 0.3.
        if (all) {
            hits.push_back({ r.m_hitFraction, normal, e });
            return m_closestHitFraction;
        }
        m_closestHitFraction = r.m_hitFraction;
        m_collisionObject = r.m_collisionObject;
        hits.assign(1, { r.m_hitFraction, normal, e });
        return r.m_hitFraction;
    }
};

// Mass that a push along `dir` at `relative` (from the centre of mass) meets.
float EffectiveMass(const btRigidBody& body, const btVector3& relative, const btVector3& dir)
{
    // A push off the centre also turns the body, and that turn moves the pushed point along `dir`
    // as well, so the point gives way more easily. With inverse mass 0.001 a push through the
    // centre meets 1 / 0.001 = 1000; if the turning adds 0.003, it meets 1 / 0.004 = 250.
    const btVector3 turn = body.getInvInertiaTensorWorld() * relative.cross(dir);
    const float denominator = body.getInvMass() + dir.dot(turn.cross(relative));
    return denominator > 0.0f ? 1.0f / denominator : 0.0f;
}

}

struct PhysicsWorld::Impl {
    // The dynamics world uses the four objects before it, so it is declared last of them: members
    // are destroyed in reverse order and it has to go first.
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher { &configuration };
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world { &dispatcher, &broadphase, &solver, &configuration };

    // Bodies' members, byId, the components and Bullet's user pointers all hold raw pointers to
    // these entries. Each entry has its own allocation, so the pointers stay good when a list
    // grows or loses an element.
    std::vector<std::unique_ptr<ColliderEntry>> colliders;
    std::vector<std::unique_ptr<BodyEntry>> bodies;
    std::vector<WheelCollider*> wheels;
    std::unordered_map<uint64_t, ColliderEntry*> byId;
    // Ids only go up and are not handed out again. A collider that leaves and comes back gets a
    // new one, so an old overlap cannot be mistaken for a new one.
    uint64_t nextId { 1 };
    bool structureDirty { true };
    std::vector<Overlap> overlaps;
    // Old shapes kept until the compounds that point at them are rebuilt.
    std::vector<detail::ShapeBuild> retired;

    ~Impl() { Clear(); }

    void Clear()
    {
        // Everything leaves the Bullet world before any entry is freed, since that world keeps raw
        // pointers to the objects. With registeredIn_ at null, a component that lives longer finds
        // nothing to leave in its OnDisable. A second call, as when the destructor follows
        // Shutdown, meets empty lists.
        for (auto& e : colliders) {
            TakeOut(*e);
            e->collider->entry_ = nullptr;
            e->collider->registeredIn_ = nullptr;
        }
        for (auto& b : bodies) {
            TakeOut(*b);
            b->rigidbody->entry_ = nullptr;
            b->rigidbody->registeredIn_ = nullptr;
        }
        for (auto* w : wheels) {
            w->registeredIn_ = nullptr;
        }
        colliders.clear();
        bodies.clear();
        wheels.clear();
        byId.clear();
        overlaps.clear();
    }

    void TakeOut(ColliderEntry& e)
    {
        if (e.inWorld) {
            world.removeCollisionObject(e.object.get());
            e.inWorld = false;
        }
    }

    void TakeOut(BodyEntry& b)
    {
        if (b.inWorld) {
            world.removeRigidBody(b.body.get());
            b.inWorld = false;
        }
    }

    // A collider that is not part of a body never collides with the body it
    // belongs to (a car's door mesh against the car).
    void SetIgnored(ColliderEntry& e, const btCollisionObject* ignored)
    {
        if (!e.object) {
            return;
        }
        // Only this method fills the object's ignore list and it keeps at most one entry there, so
        // slot 0 is the whole of it.
        const btCollisionObject* current = e.object->getNumObjectsWithoutCollision() > 0 ? e.object->getObjectWithoutCollision(0) : nullptr;
        if (current == ignored) {
            return;
        }
        if (current) {
            e.object->setIgnoreCollisionCheck(current, false);
        }
        if (ignored) {
            e.object->setIgnoreCollisionCheck(ignored, true);
        }
    }

    static BodyEntry* BodyFor(const SceneObject& object)
    {
        // A Rigidbody that is not a member of the physics world has no entry, and the object then
        // counts as having no body.
        auto* rb = Rigidbody::NearestTo(object);
        return rb ? rb->entry_ : nullptr;
    }

    // Step 1.
    void UpdateStructure()
    {
        // The version stamp is the cheap test: while it stands still, the scale cannot have
        // changed and no pose is computed. When it differs, the shape is still rebuilt only for a
        // new scale or a dirty shape, so plain movement costs no rebuild.
        for (auto& e : colliders) {
            const uint64_t stamp = e->collider->GetTransform().ChainVersion();
            if (!e->shapeDirty && stamp == e->scaleStamp) {
                continue;
            }
            e->scaleStamp = stamp;
            const Vec3 scale = detail::ComputeWorldPose(e->collider->GetTransform()).scale;
            if (e->shapeDirty || scale != e->builtScale) {
                Rebuild(*e, scale);
            }
        }
        // This must follow the shape loop, because a rebuild can leave a collider with or without
        // a shape and so change whether it is a part. It must also come before the bodies, which
        // gather their parts from the member flags set here.
        if (structureDirty) {
            structureDirty = false;
            AssignMembers();
        }
        for (auto& b : bodies) {
            if (b->dirty) {
                RebuildBody(*b);
            }
        }
        // Colliders outside a compound come after the bodies, because the object to ignore is the
        // body's btRigidBody, which RebuildBody creates on its first run.
        for (auto& e : colliders) {
            if (!e->member) {
                PlaceOwnObject(*e);
            }
        }
        // By now each compound that held an old shape has been rebuilt and each separate object
        // has its new one, so nothing points at the old shapes any more.
        retired.clear();
    }

    void Rebuild(ColliderEntry& e, Vec3 scale)
    {
        // The old shape is kept, not freed, as the body's compound may still point at it until
        // RebuildBody runs later in the same step.
        retired.push_back(std::move(e.built));
        e.built = e.collider->BuildShape(scale);
        e.builtScale = scale;
        e.shapeDirty = false;
        if (e.member) {
            e.attachedBody->dirty = true;
        }
        // A new shape may need other collision algorithms: Bullet forgets
        // the object's pairs when it leaves the world.
        TakeOut(e);
        structureDirty = true;
    }

    void AssignMembers()
    {
        for (auto& e : colliders) {
            BodyEntry* body = BodyFor(e->collider->Owner());
            // A part needs a body, a shape, a convex form and must not be a trigger. A collider
            // that fails one of these still records the body it is attached to: the separate
            // object then ignores that body, and the wheels' rays ignore the collider.
            const bool member = body && e->built.shape && !e->collider->IsTrigger() && e->collider->IsConvex();
            if (body == e->attachedBody && member == e->member) {
                continue;
            }
            // The body that loses the part has to be rebuilt as well as the one that gains it. A
            // collider moved from one body to another marks both dirty.
            if (e->member && e->attachedBody) {
                e->attachedBody->dirty = true;
            }
            e->attachedBody = body;
            e->member = member;
            e->childIndex = -1;
            if (member) {
                body->dirty = true;
                TakeOut(*e);
            }
        }
    }

    void RebuildBody(BodyEntry& b)
    {
        b.dirty = false;
        // The body is out of the world while its shape, mass and flags change, because Bullet
        // reads these when it files the body on adding it.
        TakeOut(b);
        Rigidbody& rb = *b.rigidbody;
        const WorldPose pose = detail::ComputeWorldPose(rb.GetTransform());
        // Bullet takes a shape's origin as the centre of mass, so the compound is built around com
        // and not around the transform. With the transform at (10, 0, 0), centerOfMass_ (0, -0.5,
        // 0) and a part at (10, 1, 0), unturned and unscaled, com is (10, -0.5, 0) and the part's
        // offset (0, 1.5, 0). WriteBack takes the same shift off again.
        const Vec3 com = pose.position + pose.rotation * (pose.scale * rb.centerOfMass_);
        const Quat inverse = glm::inverse(pose.rotation);

        // Parts keep the order of the colliders' list, so child indices stay stable between rebuilds.
        b.members.clear();
        auto compound = std::make_unique<btCompoundShape>(true, 4);
        for (auto& e : colliders) {
            if (!e->member || e->attachedBody != &b) {
                continue;
            }
            Vec3 position;
            Quat rotation;
            e->collider->GetWorldPose(position, rotation);
            e->childIndex = static_cast<int>(b.members.size());
            compound->addChildShape(ToBt(inverse * (position - com), inverse * rotation), e->built.shape.get());
            b.members.push_back(e.get());
        }
        // Mass 0 is Bullet's mark for a body that forces and collisions cannot move, which is what
        // a kinematic one needs.
        const float mass = rb.isKinematic_ ? 0.0f : rb.mass_;
        btVector3 inertia(0.0f, 0.0f, 0.0f);
        if (mass > 0.0f) {
            compound->calculateLocalInertia(mass, inertia);
            // A body without parts still turns, as a small ball would.
            if (inertia.isZero()) {
                inertia.setValue(0.1f * mass, 0.1f * mass, 0.1f * mass);
            }
        }
        // The Bullet body is made once and kept through later rebuilds, which swap its shape and
        // mass but leave its velocity alone. Only a new one takes its velocities from the
        // component.
        if (!b.body) {
            btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, compound.get(), inertia);
            b.body = std::make_unique<btRigidBody>(info);
            b.body->setUserPointer(&b);
            b.body->setUserIndex(detail::BodyObject);
            b.body->setLinearVelocity(ToBt(rb.velocity_));
            b.body->setAngularVelocity(ToBt(rb.angularVelocity_));
        } else {
            b.body->setCollisionShape(compound.get());
            b.body->setMassProps(mass, inertia);
        }
        // This assignment frees the old compound, so it has to come after setCollisionShape has
        // pointed the body at the new one.
        b.compound = std::move(compound);
        b.body->updateInertiaTensor();
        b.body->setWorldTransform(ToBt(com, pose.rotation));
        b.body->setInterpolationWorldTransform(b.body->getWorldTransform());
        int flags = b.body->getCollisionFlags() & ~(btCollisionObject::CF_KINEMATIC_OBJECT);
        if (rb.isKinematic_) {
            flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
        }
        b.body->setCollisionFlags(flags);
        b.body->forceActivationState(rb.isKinematic_ ? DISABLE_DEACTIVATION : ACTIVE_TAG);
        b.body->setFlags(rb.useGravity_ ? 0 : BT_DISABLE_WORLD_GRAVITY);
        if (rb.isKinematic_) {
            world.addRigidBody(b.body.get(), btBroadphaseProxy::KinematicFilter,
                               btBroadphaseProxy::AllFilter ^ (btBroadphaseProxy::StaticFilter | btBroadphaseProxy::KinematicFilter));
        } else {
            world.addRigidBody(b.body.get(), btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
        }
        // With the flag set, Bullet leaves the body's gravity as it is on adding, so a value from
        // the time when gravity was in use would go on pulling. It is cleared by hand.
        if (!rb.useGravity_) {
            b.body->setGravity(btVector3(0.0f, 0.0f, 0.0f));
        }
        b.inWorld = true;
        // The poses just built in are noted as known, so SyncPoses finds nothing to move later in
        // the same step.
        b.synced = pose;
        b.poseKnown = true;
        for (auto* m : b.members) {
            m->synced = detail::ComputeWorldPose(m->collider->GetTransform());
            m->poseKnown = true;
        }
    }

    void PlaceOwnObject(ColliderEntry& e)
    {
        if (!e.built.shape) {
            TakeOut(e);
            return;
        }
        if (!e.object) {
            e.object = std::make_unique<btCollisionObject>();
            e.object->setUserPointer(&e);
            e.object->setUserIndex(detail::ColliderObject);
        }
        // Shape, flags and filter groups are set only on the way in. A change to one of them
        // therefore takes effect only if the object was taken out first, as Rebuild does.
        if (!e.inWorld) {
            const bool trigger = e.collider->IsTrigger();
            e.object->setCollisionShape(e.built.shape.get());
            e.object->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT | (trigger ? btCollisionObject::CF_NO_CONTACT_RESPONSE : 0));
            // Fixed colliders never meet one another; triggers meet everything.
            if (trigger) {
                // Bullet skips a pair when both of its objects are inactive. A trigger kept awake
                // goes on touching a body that has fallen asleep inside it, so no false exit is
                // reported.
                e.object->setActivationState(DISABLE_DEACTIVATION);
                world.addCollisionObject(e.object.get(), btBroadphaseProxy::SensorTrigger, btBroadphaseProxy::AllFilter);
            } else {
                world.addCollisionObject(e.object.get(), btBroadphaseProxy::StaticFilter,
                                         btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
            }
            e.inWorld = true;
            // The object's transform is still the default one or an old one. Forgetting the pose
            // makes SyncPoses place it before Bullet steps.
            e.poseKnown = false;
        }
        SetIgnored(e, e.attachedBody && e.attachedBody->body ? e.attachedBody->body.get() : nullptr);
    }

    // Step 2.
    void SyncPoses()
    {
        for (auto& e : colliders) {
            if (!e->inWorld) {
                continue;
            }
            // Two tests save work here. An unchanged stamp skips the pose altogether; a changed
            // stamp with the same resulting pose skips the update of Bullet's object and its box.
            const uint64_t stamp = e->collider->GetTransform().ChainVersion();
            if (e->poseKnown && stamp == e->poseStamp) {
                continue;
            }
            e->poseStamp = stamp;
            const WorldPose pose = detail::ComputeWorldPose(e->collider->GetTransform());
            if (e->poseKnown && detail::SamePose(pose, e->synced)) {
                continue;
            }
            e->synced = pose;
            e->poseKnown = true;
            e->object->setWorldTransform(ToBt(pose.position + pose.rotation * (pose.scale * e->collider->LocalCenter()), pose.rotation));
            // The broad phase works from the stored bounding box, so the box has to follow the
            // object, or pairs at the new place would be missed.
            world.updateSingleAabb(e->object.get());
        }
        for (auto& b : bodies) {
            if (!b->inWorld) {
                continue;
            }
            SyncBody(*b);
        }
    }

    void SyncBody(BodyEntry& b)
    {
        Rigidbody& rb = *b.rigidbody;
        const WorldPose pose = detail::ComputeWorldPose(rb.GetTransform());
        const Quat inverse = glm::inverse(pose.rotation);
        const Vec3 com = pose.position + pose.rotation * (pose.scale * rb.centerOfMass_);
        // Parts that moved on the body (an opened door) move in its shape.
        bool partsMoved = false;
        // A driving car changes the world pose of each of its parts, so a changed pose alone
        // proves nothing. The part's place relative to the body is worked out and compared with
        // the one already in the compound.
        for (auto* m : b.members) {
            const WorldPose part = detail::ComputeWorldPose(m->collider->GetTransform());
            if (m->poseKnown && detail::SamePose(part, m->synced)) {
                continue;
            }
            m->synced = part;
            m->poseKnown = true;
            // The body's own moves move every part with it: only a part's
            // move relative to the body changes the shape.
            Vec3 position;
            Quat rotation;
            m->collider->GetWorldPose(position, rotation);
            const btTransform relative = ToBt(inverse * (position - com), inverse * rotation);
            const btTransform& had = b.compound->getChildTransform(m->childIndex);
            // The limit on the squared distance, 1e-10, allows 1e-5 of rounding in position. The
            // rotations are compared through the absolute dot product because q and -q are the
            // same turn: both 1 and -1 count as equal.
            if ((relative.getOrigin() - had.getOrigin()).length2() > 1e-10f
                || std::abs(std::abs(relative.getRotation().dot(had.getRotation())) - 1.0f) > 1e-6f) {
                b.compound->updateChildTransform(m->childIndex, relative, false);
                partsMoved = true;
            }
        }
        if (partsMoved) {
            // updateChildTransform was told not to recompute the bounds, so that several moved
            // parts cost one recalculation here.
            b.compound->recalculateLocalAabb();
            world.updateSingleAabb(b.body.get());
        }
        // WriteBack leaves in `synced` the pose it wrote, so Bullet's own movement ends here. Only
        // a transform changed from elsewhere gets past this line and places the body anew.
        if (b.poseKnown && detail::SamePose(pose, b.synced)) {
            return;
        }
        b.synced = pose;
        b.poseKnown = true;
        b.body->setWorldTransform(ToBt(com, pose.rotation));
        b.body->setInterpolationWorldTransform(b.body->getWorldTransform());
        // A sleeping body that was moved must wake, or it could hang in the air at its new place.
        if (!rb.isKinematic_) {
            b.body->activate(true);
        }
        world.updateSingleAabb(b.body.get());
    }

    // Step 3.
    RayQuery CastDown(Vec3 from, Vec3 to, const BodyEntry* own)
    {
        // The query keeps its defaults: all layers, no triggers, nearest hit only. The list it
        // returns therefore has one hit or none.
        RayQuery query;
        query.ignoreBody = own;
        world.rayTest(ToBt(from), ToBt(to), query);
        return query;
    }

    void DriveWheels(float dt)
    {
        struct Contact {
            WheelCollider* wheel;
            BodyEntry* body;
            RawHit hit;
            bool grounded;
        };
        // Two passes are needed because each wheel takes a share of its body's grip work, and that
        // share depends on how many wheels found ground. The count is complete only when all rays
        // are cast.
        std::vector<Contact> contacts;
        contacts.reserve(wheels.size());
        for (auto& b : bodies) {
            b->groundedWheels = 0;
        }
        // Pass 1: the rays.
        for (auto* w : wheels) {
            BodyEntry* body = BodyFor(w->Owner());
            // Without a body that forces can move, the wheel is only marked as off the ground; its
            // spin and extension stay as they were.
            if (!body || !body->body || body->rigidbody->isKinematic_) {
                w->grounded_ = false;
                continue;
            }
            const WorldPose pose = detail::ComputeWorldPose(w->GetTransform());
            const Vec3 up = pose.rotation * Math::Up;
            // The ray starts at the wheel's transform and reaches the bottom of the tyre at full
            // extension: a travel of 0.3 and a radius of 0.4 give 0.7. Negative settings count as
            // zero.
            const float reach = std::max(w->suspensionDistance, 0.0f) + std::max(w->radius, 0.0f);
            RayQuery query = CastDown(pose.position, pose.position - up * reach, body);
            const bool grounded = !query.hits.empty();
            if (grounded) {
                ++body->groundedWheels;
            }
            contacts.push_back({ w, body, grounded ? query.hits[0] : RawHit {}, grounded });
        }
        // Pass 2: suspension, grip and the wheel's turn.
        for (auto& c : contacts) {
            WheelCollider& w = *c.wheel;
            btRigidBody& body = *c.body->body;
            const WorldPose pose = detail::ComputeWorldPose(w.GetTransform());
            const Vec3 up = pose.rotation * Math::Up;
            const float radius = std::max(w.radius, 1e-3f);
            const float travel = std::max(w.suspensionDistance, 0.0f);
            // The inertia of a solid disc, half the mass times the radius squared: mass 20 and
            // radius 0.4 give 1.6. The lower limits on radius and inertia keep the divisions below
            // from meeting zero.
            const float inertia = std::max(0.5f * w.mass * radius * radius, 1e-3f);
            // Limits the speed of the tyre's rim to 50, whatever the radius; with a radius of 0.4
            // that is a spin of 125 radians per second.
            const float spinCap = 50.0f / radius;
            // Bullet's sleep would freeze a car on its springs mid-bounce:
            // a body on wheels stays awake.
            body.activate(true);
            w.extensionKnown_ = true;
            if (!c.grounded) {
                w.grounded_ = false;
                w.extension_ = travel;
                w.hit_ = WheelHit {};
                // In the air only the wheel itself turns: motor, then brake towards a stop.
                float omega = w.angularVelocity_ + w.motorTorque / inertia * dt;
                const float brake = std::max(w.brakeTorque, 0.0f) / inertia * dt;
                // The brake takes spin away but stops at zero and cannot turn the wheel backwards:
                // a spin of 10 with a brake worth 15 ends at 0, and one of -10 likewise.
                omega = omega > 0.0f ? std::max(omega - brake, 0.0f) : std::min(omega + brake, 0.0f);
                w.angularVelocity_ = std::clamp(omega, -spinCap, spinCap);
                w.spinDegrees_ = Math::Repeat(w.spinDegrees_ + w.angularVelocity_ * dt * Math::Rad2Deg, 360.0f);
                continue;
            }
            const float reach = travel + radius;
            const float distance = c.hit.fraction * reach;
            const Vec3 point = pose.position - up * distance;
            Vec3 normal = glm::normalize(FromBt(c.hit.normal));
            // The spring's present length, from the transform to the wheel's centre. With a travel
            // of 0.3, a radius of 0.4 and a hit at fraction 0.8, the distance is 0.56 and the
            // extension 0.16. Ground closer than the radius gives 0.
            w.extension_ = std::clamp(distance - radius, 0.0f, travel);

            const btVector3 relative = ToBt(point) - body.getCenterOfMassPosition();
            const Vec3 pointVelocity = FromBt(body.getVelocityInLocalPoint(relative));
            // Measured from full extension, so in the same example it is 0.7 - 0.56 = 0.14. Unlike
            // the extension it is not clamped: ground closer than the radius goes on raising the
            // load.
            const float compression = travel + radius - distance;
            const float compressionSpeed = -glm::dot(pointVelocity, up);
            // A spring of 30000 compressed by 0.14 gives 4200, and a damper of 4000 adds 2000
            // while the wheel closes on the ground at 0.5. While it moves away the damper's part
            // is negative, and the lower limit of zero keeps the suspension from pulling the body
            // down.
            const float load = std::max(w.suspensionSpring.spring * compression + w.suspensionSpring.damper * compressionSpeed, 0.0f);

            // The tyre's axes on the ground: forward turned by the steering, and right.
            const Quat steer = pose.rotation * Math::AngleAxis(w.steerAngle, Math::Up);
            Vec3 forward = steer * Math::Forward;
            // Taking out the part along the normal lays the direction flat on the ground. If the
            // wheel points straight into the surface nothing is left to normalize, and the
            // unflattened direction is used.
            forward -= normal * glm::dot(forward, normal);
            forward = glm::length(forward) > Math::Epsilon ? glm::normalize(forward) : steer * Math::Forward;
            const Vec3 right = glm::cross(normal, forward);
            const float along = glm::dot(pointVelocity, forward);
            const float across = glm::dot(pointVelocity, right);
            const float share = 1.0f / static_cast<float>(std::max(c.body->groundedWheels, 1));

            // Across: cancel the sideways speed within the grip.
            const float sideGrip = std::max(w.sidewaysFriction.stiffness, 0.0f) * load;
            // The force that would end the sideways speed in one step, split among the wheels on
            // the ground so that together they do not overshoot. A speed of 2, an effective mass
            // of 1000, a step of 0.02 and four wheels give -25000; with stiffness 1 and a load of
            // 4200 the tyre passes on only -4200.
            const float sideWanted = -across * EffectiveMass(body, relative, ToBt(right)) / dt * share;
            const float side = std::clamp(sideWanted, -sideGrip, sideGrip);
            // Along: the motor, and the brake up to what stops the wheel's share.
            const float rollGrip = std::max(w.forwardFriction.stiffness, 0.0f) * load;
            const float brakeMost = std::max(w.brakeTorque, 0.0f) / radius;
            const float stop = -along * EffectiveMass(body, relative, ToBt(forward)) / dt * share;
            // The brake's part is the stopping force, held within what the brake can give. It
            // opposes the motion and fades to zero with the speed, so braking does not push a
            // standing car backwards.
            const float wanted = w.motorTorque / radius + std::clamp(stop, -brakeMost, brakeMost);
            const float roll = std::clamp(wanted, -rollGrip, rollGrip);

            // applyForce only gathers the force until Bullet steps. Each wheel therefore reads the
            // same body velocity, whatever its place in the list.
            body.applyForce(ToBt(up * load + right * side + forward * roll), relative);

            // The tyre rolls with the ground while it grips; what the grip
            // could not pass spins it up, or a brake past the grip locks it.
            float surplus = w.angularVelocity_ * radius - along;
            if (std::abs(wanted) <= rollGrip) {
                surplus = 0.0f;
            } else if (w.brakeTorque > 0.0f && std::abs(w.motorTorque) < std::abs(wanted - w.motorTorque)) {
                surplus = -along;
            } else {
                // Force the ground did not take, times the radius, is torque left for the wheel;
                // over inertia and times dt it is spin, and times the radius again it is rim
                // speed. With 800 left over, radius 0.4, inertia 1.6 and a step of 0.02, the rim
                // gains 1.6.
                surplus = std::clamp(surplus + (wanted - roll) * radius * radius / inertia * dt, -50.0f, 50.0f);
            }
            // Speed along the ground plus surplus is the speed of the rim. At 10 with no surplus
            // and a radius of 0.4 the wheel turns at 25; a surplus of -10 gives 0, a locked wheel.
            w.angularVelocity_ = std::clamp((along + surplus) / radius, -spinCap, spinCap);
            w.spinDegrees_ = Math::Repeat(w.spinDegrees_ + w.angularVelocity_ * dt * Math::Rad2Deg, 360.0f);

            // Slip is a ratio to the ground speed, and the lower limit of 1 keeps it finite near a
            // standstill: a surplus of 2 is a slip of 0.2 at speed 10 and of 2 at rest.
            const float floor = std::max(std::abs(along), 1.0f);
            w.grounded_ = true;
            w.hit_.point = point;
            w.hit_.normal = normal;
            w.hit_.forwardDir = forward;
            w.hit_.sidewaysDir = right;
            w.hit_.force = load;
            w.hit_.forwardSlip = surplus / floor;
            w.hit_.sidewaysSlip = across / floor;
            w.hit_.collider = c.hit.entry->collider;
        }
    }

    void ApplyForces()
    {
        for (auto& b : bodies) {
            Rigidbody& rb = *b->rigidbody;
            // Bodies without a pending force are left alone so that they can stay asleep. The sums
            // are cleared below for each body, even one that could not use them, so a force lasts
            // one step and does not pile up.
            if (b->body && !rb.isKinematic_ && (rb.force_ != Vec3(0.0f) || rb.torque_ != Vec3(0.0f))) {
                b->body->applyCentralForce(ToBt(rb.force_));
                b->body->applyTorque(ToBt(rb.torque_));
                b->body->activate(true);
            }
            rb.force_ = Vec3(0.0f);
            rb.torque_ = Vec3(0.0f);
        }
    }

    // Step 5.
    void WriteBack()
    {
        for (auto& b : bodies) {
            Rigidbody& rb = *b->rigidbody;
            // Kinematic bodies are moved by their transforms, not the other way round, and a
            // sleeping body has not moved.
            if (!b->inWorld || rb.isKinematic_ || !b->body->isActive()) {
                continue;
            }
            const btTransform& t = b->body->getWorldTransform();
            const Quat rotation = FromBt(t.getRotation());
            // Goes back from the centre of mass to the transform's own position. A centre at (10,
            // -0.5, 0) with centerOfMass_ (0, -0.5, 0), unturned and unscaled, gives (10, 0, 0).
            const Vec3 position = FromBt(t.getOrigin()) - rotation * (b->synced.scale * rb.centerOfMass_);
            auto& transform = rb.GetTransform();
            transform.SetPositionAndRotation(position, rotation);
            // The pose is read back from the transform, not copied from Bullet, so that rounding
            // on the way through a parent is in it too. Otherwise SyncBody could take the
            // difference for a move made by hand.
            b->synced = detail::ComputeWorldPose(transform);
            b->poseKnown = true;
        }
    }

    // Step 6. Pass 1 lists the touching pairs with a trigger in them; pass 2
    // compares them with the last step's; pass 3 tells the listeners.
    void UpdateTriggers()
    {
        std::vector<std::pair<uint64_t, uint64_t>> touching;
        const int manifolds = dispatcher.getNumManifolds();
        for (int i = 0; i < manifolds; ++i) {
            const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
            const auto* o0 = m->getBody0();
            const auto* o1 = m->getBody1();
            const bool trigger0 = o0->getUserIndex() == detail::ColliderObject && static_cast<ColliderEntry*>(o0->getUserPointer())->collider->IsTrigger();
            const bool trigger1 = o1->getUserIndex() == detail::ColliderObject && static_cast<ColliderEntry*>(o1->getUserPointer())->collider->IsTrigger();
            if (!trigger0 && !trigger1) {
                continue;
            }
            for (int k = 0; k < m->getNumContacts(); ++k) {
                const btManifoldPoint& p = m->getContactPoint(k);
                // Bullet also keeps contact points for shapes that are close but still apart; a
                // positive distance is such a gap and not a touch.
                if (p.getDistance() > 0.0f) {
                    continue;
                }
                ColliderEntry* a = Resolve(o0, p.m_index0);
                ColliderEntry* b = Resolve(o1, p.m_index1);
                if (a && b && a != b) {
                    // The smaller id goes first, so a pair has one form whichever way round Bullet
                    // lists it. Parts of a body count singly, and the many contacts of one pair
                    // fold into one entry in the sort and unique below.
                    touching.emplace_back(std::min(a->id, b->id), std::max(a->id, b->id));
                }
            }
        }
        std::sort(touching.begin(), touching.end());
        touching.erase(std::unique(touching.begin(), touching.end()), touching.end());

        struct Message {
            Ref<Collider> receiver;
            Ref<Collider> other;
            bool enter;
        };
        std::vector<Message> messages;
        std::vector<Overlap> now;
        now.reserve(touching.size());
        size_t old = 0;
        // Both lists are sorted, so one walk through them finds the differences. With (1,4) and
        // (2,3) from the last step and (2,3) and (2,5) now, (1,4) exits, (2,3) is carried over
        // without a message and (2,5) enters. The new list is filled in the same order, ready for
        // the next step.
        for (auto& [a, b] : touching) {
            while (old < overlaps.size() && (overlaps[old].a < a || (overlaps[old].a == a && overlaps[old].b < b))) {
                Exit(overlaps[old++], messages);
            }
            if (old < overlaps.size() && overlaps[old].a == a && overlaps[old].b == b) {
                now.push_back(std::move(overlaps[old++]));
                continue;
            }
            Overlap o { a, b, byId[a]->collider, byId[b]->collider };
            messages.push_back({ o.colliderA, o.colliderB, true });
            messages.push_back({ o.colliderB, o.colliderA, true });
            now.push_back(std::move(o));
        }
        while (old < overlaps.size()) {
            Exit(overlaps[old++], messages);
        }
        // The new state is in place before any listener runs, because a listener may add, disable
        // or destroy colliders. For the same reason the messages hold Refs and not entries.
        overlaps = std::move(now);

        for (auto& message : messages) {
            Deliver(message.receiver, message.other, message.enter);
        }
    }

    template<typename Messages>
    void Exit(const Overlap& o, Messages& messages)
    {
        messages.push_back({ o.colliderA, o.colliderB, false });
        messages.push_back({ o.colliderB, o.colliderA, false });
    }

    static void Deliver(const Ref<Collider>& receiver, const Ref<Collider>& other, bool enter)
    {
        Collider* to = receiver.Get();
        // A receiver that is gone or disabled hears nothing, not even the exit. If the other
        // collider was only disabled, the exit still arrives, since its Ref can be followed.
        if (!to || !to->IsActiveAndEnabled() || !other) {
            return;
        }
        // The collider's object hears it, and so does its body's object
        // when that is another (a trigger volume on a child of a camera).
        std::vector<Ref<Component>> listeners;
        auto collect = [&listeners](SceneObject& object) {
            for (size_t i = 0; i < object.ComponentCount(); ++i) {
                Component* c = object.ComponentAt(i);
                if (dynamic_cast<TriggerListener*>(c)) {
                    listeners.emplace_back(c);
                }
            }
        };
        collect(to->Owner());
        if (Rigidbody* body = to->AttachedRigidbody(); body && &body->Owner() != &to->Owner()) {
            collect(body->Owner());
        }
        // The listeners are gathered before the first call, as a callback may change the object's
        // components. Each is looked up again just before its turn, for an earlier one may have
        // ended it, disabled it or destroyed the other collider.
        for (auto& ref : listeners) {
            Component* c = ref.Get();
            Collider* with = other.Get();
            if (!c || !with || !c->IsActiveAndEnabled()) {
                continue;
            }
            auto* listener = dynamic_cast<TriggerListener*>(c);
            if (enter) {
                listener->OnTriggerEnter(*with);
            } else {
                listener->OnTriggerExit(*with);
            }
        }
    }
};

PhysicsWorld::PhysicsWorld()
    : impl_(std::make_unique<Impl>())
{
    impl_->world.setGravity(ToBt(gravity_));
}

PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::Shutdown() { impl_->Clear(); }

void PhysicsWorld::SetGravity(Vec3 gravity)
{
    gravity_ = gravity;
    impl_->world.setGravity(ToBt(gravity));
    // Bullet hands a new world gravity only to bodies that are awake. This loop reaches the
    // sleeping ones too, so they fall the right way once something wakes them.
    for (auto& b : impl_->bodies) {
        if (b->body && b->rigidbody->useGravity_) {
            b->body->setGravity(ToBt(gravity));
        }
    }
}

btDiscreteDynamicsWorld& PhysicsWorld::Native() { return impl_->world; }

// Runs one fixed step. The order matters: shapes and bodies must exist before poses are set, wheel
// rays need the current poses, and forces must be in before Bullet steps. Triggers come last, so
// listeners see transforms that are already written back. A step of zero or less does nothing,
// which also keeps the wheels from dividing by zero.
void PhysicsWorld::PhysicsStep(float fixedDeltaTime)
{
    if (fixedDeltaTime <= 0.0f) {
        return;
    }
    Impl& i = *impl_;
    i.UpdateStructure();
    i.SyncPoses();
    i.DriveWheels(fixedDeltaTime);
    i.ApplyForces();
    // No sub-steps: one Bullet step of exactly the frame loop's fixed step.
    i.world.stepSimulation(fixedDeltaTime, 0);
    i.WriteBack();
    i.UpdateTriggers();
}

// Membership.

void PhysicsWorld::Add(Collider& collider)
{
    if (collider.registeredIn_) {
        return;
    }
    // Only the entry is made here. The shape and the Bullet object follow in the next PhysicsStep,
    // so a ray cast before that does not meet the new collider.
    auto e = std::make_unique<ColliderEntry>();
    e->collider = &collider;
    e->id = impl_->nextId++;
    collider.entry_ = e.get();
    collider.registeredIn_ = this;
    impl_->byId[e->id] = e.get();
    impl_->colliders.push_back(std::move(e));
    impl_->structureDirty = true;
}

void PhysicsWorld::Remove(Collider& collider)
{
    Impl& i = *impl_;
    ColliderEntry* e = collider.entry_;
    if (!e) {
        return;
    }
    i.TakeOut(*e);
    BodyEntry* body = e->member ? e->attachedBody : nullptr;
    i.byId.erase(e->id);
    auto it = std::find_if(i.colliders.begin(), i.colliders.end(), [e](auto& p) { return p.get() == e; });
    // Keeps the entry and its shape alive to the end of the method, because the body's compound
    // points at the shape until RebuildBody has replaced it. The entry is already off the list by
    // then, so the rebuild leaves it out. Its overlaps stay and end as exits in the next step.
    std::unique_ptr<ColliderEntry> gone = std::move(*it);
    i.colliders.erase(it);
    collider.entry_ = nullptr;
    collider.registeredIn_ = nullptr;
    // The body's compound points at the part's shape: it is rebuilt now,
    // before any query can walk it.
    if (body) {
        e->member = false;
        i.RebuildBody(*body);
    }
    i.structureDirty = true;
}

void PhysicsWorld::Add(Rigidbody& body)
{
    if (body.registeredIn_) {
        return;
    }
    auto b = std::make_unique<BodyEntry>();
    b->rigidbody = &body;
    body.entry_ = b.get();
    body.registeredIn_ = this;
    impl_->bodies.push_back(std::move(b));
    impl_->structureDirty = true;
}

void PhysicsWorld::Remove(Rigidbody& body)
{
    Impl& i = *impl_;
    BodyEntry* b = body.entry_;
    if (!b) {
        return;
    }
    // What it leaves behind takes its own objects at the next step.
    for (auto& e : i.colliders) {
        if (e->attachedBody != b) {
            continue;
        }
        // The ignore list holds a raw pointer to the body's Bullet object, so it is emptied before
        // that object is freed further down.
        i.SetIgnored(*e, nullptr);
        e->attachedBody = nullptr;
        e->member = false;
        e->childIndex = -1;
    }
    if (b->body) {
        // The velocities are saved in the component. RebuildBody gives them to the next Bullet
        // body, so a body that is disabled and enabled again goes on with its old motion.
        body.velocity_ = FromBt(b->body->getLinearVelocity());
        body.angularVelocity_ = FromBt(b->body->getAngularVelocity());
    }
    i.TakeOut(*b);
    auto it = std::find_if(i.bodies.begin(), i.bodies.end(), [b](auto& p) { return p.get() == b; });
    i.bodies.erase(it);
    body.entry_ = nullptr;
    body.registeredIn_ = nullptr;
    i.structureDirty = true;
}

void PhysicsWorld::Add(WheelCollider& wheel)
{
    if (!wheel.registeredIn_) {
        wheel.registeredIn_ = this;
        impl_->wheels.push_back(&wheel);
    }
}

void PhysicsWorld::Remove(WheelCollider& wheel)
{
    auto& wheels = impl_->wheels;
    wheels.erase(std::remove(wheels.begin(), wheels.end(), &wheel), wheels.end());
    wheel.registeredIn_ = nullptr;
}

void PhysicsWorld::MarkShapeChanged(Collider& collider)
{
    // Only a mark is set, so several changes between two steps cost one rebuild. Until the next
    // step, queries still meet the old shape. A collider outside the world needs no mark, as it
    // gets a new entry when it joins.
    if (collider.entry_) {
        collider.entry_->shapeDirty = true;
    }
}

void PhysicsWorld::MarkBodyChanged(Rigidbody& body)
{
    if (body.entry_) {
        body.entry_->dirty = true;
    }
}

// Queries.

namespace {

// The hits of one ray, nearest first: the nearest alone unless `all`.
std::vector<RaycastHit> Cast(btDiscreteDynamicsWorld& world, const Ray& ray, float maxDistance, uint32_t layerMask,
                             bool hitTriggers, bool all)
{
    std::vector<RaycastHit> out;
    const float len = glm::length(ray.direction);
    // Written as negated comparisons so that NaN fails them too. Such a ray, or one with no usable
    // direction, hits nothing.
    if (!(maxDistance > 0.0f) || !(len > Math::Epsilon) || !std::isfinite(len)) {
        return out;
    }
    const float length = std::min(maxDistance, LongestRay);
    const btVector3 from = ToBt(ray.origin);
    // The direction is brought to unit length, so distances are in world units however long it
    // was. A direction of (0, 0, 2) with length 10 ends 10 away from the origin, and a hit at
    // fraction 0.25 has the distance 2.5.
    const btVector3 to = ToBt(ray.origin + ray.direction / len * length);
    RayQuery query;
    query.mask = layerMask;
    query.hitTriggers = hitTriggers;
    query.all = all;
    world.rayTest(from, to, query);
    std::sort(query.hits.begin(), query.hits.end(), [](const RawHit& a, const RawHit& b) { return a.fraction < b.fraction; });
    for (auto& raw : query.hits) {
        RaycastHit& hit = out.emplace_back();
        hit.point = FromBt(from.lerp(to, raw.fraction));
        hit.normal = glm::normalize(FromBt(raw.normal));
        hit.distance = raw.fraction * length;
        hit.collider = raw.entry->collider;
    }
    return out;
}

}

// On a miss `hit` keeps what it held, so its contents mean something only after true.
bool PhysicsWorld::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance, uint32_t layerMask, bool hitTriggers) const
{
    auto hits = Cast(impl_->world, ray, maxDistance, layerMask, hitTriggers, false);
    if (hits.empty()) {
        return false;
    }
    hit = std::move(hits.front());
    return true;
}

std::vector<RaycastHit> PhysicsWorld::RaycastAll(const Ray& ray, float maxDistance, uint32_t layerMask, bool hitTriggers) const
{
    return Cast(impl_->world, ray, maxDistance, layerMask, hitTriggers, true);
}

}
