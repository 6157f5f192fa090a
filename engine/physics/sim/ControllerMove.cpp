#include "engine/physics/sim/ControllerMove.h"

#include <LinearMath/btAabbUtil2.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace wf {

namespace {

constexpr float kMinMove = 1e-5f;
constexpr int kSideIterations = 4;
constexpr int kDownIterations = 3;
constexpr int kRecoveryIterations = 4;
/// Contacts this far below zero distance count as overlap to resolve.
constexpr float kPenetrationSlop = 1e-4f;
constexpr float kDegreesToRadians = 3.14159265358979f / 180.0f;

/// Whether `o` (with record `theirs`, or none) stops the controller `self` (record `mine`).
bool blocks(const btCollisionObject* o, const ColliderRecord* theirs, const btCollisionObject* self,
            const ColliderRecord* mine) {
    if (o == self) return false;
    // A record's triggers are the objects it made without contact response.
    if (theirs ? theirs->desc.isTrigger
               : (o->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE) != 0)
        return false;
    return !(mine && theirs && mine->desc.group != 0 && mine->desc.group == theirs->desc.group);
}

/// Keeps the nearest hit of a sweep among the candidates, which the gather already chose.
struct SweepCallback : btCollisionWorld::ConvexResultCallback {
    explicit SweepCallback(const btVector3& dir) : dir(dir) {}
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
        btVector3 n = normalInWorldSpace
                          ? r.m_hitNormalLocal
                          : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        // Touching something the move slides along or leaves is no hit; counting it would
        // stall every move along a wall or off the floor.
        if (n.dot(dir) > -1e-3f) return m_closestHitFraction;
        m_closestHitFraction = r.m_hitFraction;
        object = r.m_hitCollisionObject;
        normal = n;
        point = r.m_hitPointLocal;
        triangle = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        return r.m_hitFraction;
    }
    btVector3 dir;
    const btCollisionObject* object = nullptr;
    btVector3 normal{0, 0, 0};
    btVector3 point{0, 0, 0};
    int triangle = -1;
};

/// Keeps the deepest overlap of the capsule; with a stamp, only with colliders that moved or
/// appeared since then (nothing else can have come to overlap a resting controller). Bullet's
/// contact tests report to it for the shapes the controller's own test does not cover.
struct RecoveryOverlapCallback : btCollisionWorld::ContactResultCallback {
    RecoveryOverlapCallback(const btCollisionObject* self, std::uint64_t since) : self(self), since(since) {}
    bool fresh(const SweepCandidates::Candidate& c) const { return !c.record || c.record->stamp > since; }
    /// Asks Bullet for the contacts of the capsule with candidate `c`.
    void test(btCollisionWorld& world, const SweepCandidates::Candidate& c) {
        current = &c;
        // Bullet's test takes the objects mutable but only reads them.
        world.contactPairTest(const_cast<btCollisionObject*>(self), const_cast<btCollisionObject*>(c.object),
                              *this);
    }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                             const btCollisionObjectWrapper*, int, int) override {
        // The normal points from the second object towards the first.
        consider(*current, cp.getDistance(),
                 w0->getCollisionObject() == self ? cp.m_normalWorldOnB : -cp.m_normalWorldOnB);
        return 0;
    }
    void consider(const SweepCandidates::Candidate& c, float d, const btVector3& n) {
        // Equally deep overlaps go to the first in a fixed order, whatever order the candidates
        // come in.
        if (d < depth || (d == depth && deepest && c.id < deepest->id)) {
            depth = d;
            deepest = &c;
            normal = n;
        }
    }
    const btCollisionObject* self;
    std::uint64_t since;
    const SweepCandidates::Candidate* current = nullptr;
    float depth = -kPenetrationSlop;
    const SweepCandidates::Candidate* deepest = nullptr;
    btVector3 normal{0, 0, 0};
};

btVector3 closestOnTriangle(const btVector3& p, const btVector3& a, const btVector3& b, const btVector3& c) {
    btVector3 ab = b - a, ac = c - a, ap = p - a;
    float d1 = ab.dot(ap), d2 = ac.dot(ap);
    if (d1 <= 0 && d2 <= 0) return a;
    btVector3 bp = p - b;
    float d3 = ab.dot(bp), d4 = ac.dot(bp);
    if (d3 >= 0 && d4 <= d3) return b;
    float vc = d1 * d4 - d3 * d2;
    if (vc <= 0 && d1 >= 0 && d3 <= 0) return a + ab * (d1 / (d1 - d3));
    btVector3 cp = p - c;
    float d5 = ab.dot(cp), d6 = ac.dot(cp);
    if (d6 >= 0 && d5 <= d6) return c;
    float vb = d5 * d2 - d1 * d6;
    if (vb <= 0 && d2 >= 0 && d6 <= 0) return a + ac * (d2 / (d2 - d6));
    float va = d3 * d6 - d5 * d4;
    if (va <= 0 && d4 - d3 >= 0 && d5 - d6 >= 0) return b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)));
    float denom = 1 / (va + vb + vc);
    return a + ab * (vb * denom) + ac * (vc * denom);
}

/// Closest points of segments p1q1 and p2q2.
void closestOnSegments(const btVector3& p1, const btVector3& q1, const btVector3& p2, const btVector3& q2,
                       btVector3& c1, btVector3& c2) {
    btVector3 d1 = q1 - p1, d2 = q2 - p2, r = p1 - p2;
    float a = d1.dot(d1), e = d2.dot(d2), f = d2.dot(r);
    float s = 0, t = 0;
    const float eps = 1e-12f;
    if (a <= eps) {
        t = e > eps ? std::clamp(f / e, 0.0f, 1.0f) : 0.0f;
    } else {
        float c = d1.dot(r);
        if (e <= eps) {
            s = std::clamp(-c / a, 0.0f, 1.0f);
        } else {
            float b = d1.dot(d2), denom = a * e - b * b;
            s = denom > eps ? std::clamp((b * f - c * e) / denom, 0.0f, 1.0f) : 0.0f;
            t = (b * s + f) / e;
            if (t < 0) {
                t = 0;
                s = std::clamp(-c / a, 0.0f, 1.0f);
            } else if (t > 1) {
                t = 1;
                s = std::clamp((b - c) / a, 0.0f, 1.0f);
            }
        }
    }
    c1 = p1 + d1 * s;
    c2 = p2 + d2 * t;
}

/// Distance between segment pq and triangle t (unit normal n), with the closest points. When
/// they do not cross, the closest pair involves an end of the segment or an edge of the triangle.
float segmentTriangleDistance(const btVector3& p, const btVector3& q, const btVector3* t, const btVector3& n,
                              btVector3& onSegment, btVector3& onTriangle) {
    float dp = n.dot(p - t[0]), dq = n.dot(q - t[0]);
    if (dp * dq <= 0 && dp != dq) {
        btVector3 x = p + (q - p) * (dp / (dp - dq));
        if (n.dot((t[1] - t[0]).cross(x - t[0])) >= 0 && n.dot((t[2] - t[1]).cross(x - t[1])) >= 0 &&
            n.dot((t[0] - t[2]).cross(x - t[2])) >= 0) {
            onSegment = onTriangle = x;
            return 0;
        }
    }
    float best = BT_LARGE_FLOAT;
    auto consider = [&](const btVector3& a, const btVector3& b) {
        float d = (a - b).length2();
        if (d < best) {
            best = d;
            onSegment = a;
            onTriangle = b;
        }
    };
    consider(p, closestOnTriangle(p, t[0], t[1], t[2]));
    consider(q, closestOnTriangle(q, t[0], t[1], t[2]));
    for (int i = 0; i < 3; ++i) {
        btVector3 a(0, 0, 0), b(0, 0, 0);
        closestOnSegments(p, q, t[i], t[(i + 1) % 3], a, b);
        consider(a, b);
    }
    return std::sqrt(best);
}

/// Sweeps gathered mesh triangles with the capsule by conservative advancement on the exact
/// segment–triangle distance. Under translation that distance is convex in time, so each step
/// lands short of the contact, never past it. Triangles whose plane the capsule cannot reach
/// during the move are skipped first: on terrain that is nearly all of them.
struct MeshCast {
    MeshCast(const btCapsuleShape* capsule, const btTransform& from, const btTransform& to,
             const btCollisionObject* object, SweepCallback& result)
        : object(object), result(result), toWorld(object->getWorldTransform()) {
        btTransform toLocal = toWorld.inverse();
        fromLocal = toLocal * from.getOrigin();
        motion = toLocal * to.getOrigin() - fromLocal;
        axis = toLocal.getBasis() * btVector3(0, capsule->getHalfHeight(), 0);
        radius = capsule->getRadius();
        // The swept capsule's bounds in the mesh's axes, a little loose: a contact counts
        // from a hair's gap on.
        btVector3 lo, hi;
        capsule->getAabb(btTransform(toLocal.getBasis()), lo, hi);
        const btVector3 slack(1e-3f, 1e-3f, 1e-3f);
        sweptLo = fromLocal;
        sweptLo.setMin(fromLocal + motion);
        sweptHi = fromLocal;
        sweptHi.setMax(fromLocal + motion);
        sweptLo += lo - slack;
        sweptHi += hi + slack;
    }

    void consider(const SweepCandidates::Triangle& tri) {
        if (!TestAabbAgainstAabb2(sweptLo, sweptHi, tri.lo, tri.hi)) return;
        const btVector3& n = tri.normal;
        float d = n.dot(tri.corner[0]);
        float a = n.dot(fromLocal + axis) - d, b = n.dot(fromLocal - axis) - d;
        float along = n.dot(motion);
        float near = std::min(a, b), far = std::max(a, b);
        const float slack = 1e-3f;
        float best = result.m_closestHitFraction;
        // In front of the plane: out of reach for the whole move, or leaving it, or reaching it
        // only after the best hit so far. The same behind it: triangles block from both sides.
        if (near > radius - slack) {
            if (along >= 0 || near + along > radius + slack) return;
            if ((near - radius) / -along >= best) return;
        }
        if (far < -radius + slack) {
            if (along <= 0 || far + along < -radius - slack) return;
            if ((-radius - far) / along >= best) return;
        }
        float fraction = 0;
        btVector3 normal(0, 0, 0), point(0, 0, 0);
        if (!cast(tri.corner, n, best, fraction, normal, point)) return;
        btCollisionWorld::LocalShapeInfo info{tri.part, tri.index};
        btCollisionWorld::LocalConvexResult hit(object, &info, toWorld.getBasis() * normal, toWorld * point,
                                                fraction);
        result.addSingleResult(hit, true);
    }

    bool cast(const btVector3* t, const btVector3& n, float limit, float& fraction, btVector3& normal,
              btVector3& point) const {
        // Stop a hair short of touching, so the next sweep starts just outside.
        const float aim = 1e-4f, done = 2e-4f;
        float time = 0;
        for (int i = 0; i < 32; ++i) {
            btVector3 base = fromLocal + motion * time;
            btVector3 onSegment(0, 0, 0), onTriangle(0, 0, 0);
            float dist = segmentTriangleDistance(base + axis, base - axis, t, n, onSegment, onTriangle);
            btVector3 away = dist > 1e-6f ? (onSegment - onTriangle) / dist : (n.dot(motion) > 0 ? -n : n);
            float closing = -away.dot(motion);
            float gap = dist - radius;
            if (closing <= 1e-9f) return false;
            if (gap <= done) {
                fraction = time;
                normal = away;
                point = onTriangle;
                return true;
            }
            time += (gap - aim) / closing;
            if (time >= limit) return false;
        }
        return false;
    }

    const btCollisionObject* object;
    SweepCallback& result;
    btTransform toWorld;
    btVector3 fromLocal, motion, axis, sweptLo, sweptHi;
    float radius = 0;
};

/// Fills the candidates of a move with what blocks the controller inside their world box:
/// solid colliders as they are, and the triangles of meshes from each mesh's own tree.
struct Gather : QueryBroadphase::BoxVisitor, btTriangleCallback {
    Gather(const ColliderRecord& self, SweepCandidates& out) : self(self), out(out) {}

    void visit(const QueryBroadphase::Visit& v) override {
        const auto* theirs = static_cast<const ColliderRecord*>(v.user);
        if (!blocks(v.object, theirs, self.object.get(), &self)) return;
        const SweepCandidates::Candidate candidate{v.object, theirs, v.lo, v.hi, v.id};
        if (v.shapeType != TRIANGLE_MESH_SHAPE_PROXYTYPE &&
            v.shapeType != SCALED_TRIANGLE_MESH_SHAPE_PROXYTYPE) {
            SweepCandidates::Solid& solid = out.solids.emplace_back();
            static_cast<SweepCandidates::Candidate&>(solid) = candidate;
            // Dynamic bodies move inside Bullet's step; everything else keeps its target current.
            if (theirs && theirs->kind != BodyKind::Dynamic) {
                solid.upright = theirs->upright;
                solid.target = theirs->target;
            } else {
                solid.upright = uprightTarget(*v.object->getCollisionShape(), v.object->getWorldTransform(),
                                              solid.target);
            }
            return;
        }
        const btCollisionShape* shape = v.object->getCollisionShape();
        btVector3 lo, hi;
        btTransformAabb(out.lo, out.hi, 0, v.object->getWorldTransform().inverse(), lo, hi);
        SweepCandidates::Mesh mesh{candidate, out.triangles.size(), 0};
        static_cast<const btConcaveShape*>(shape)->processAllTriangles(this, lo, hi);
        mesh.count = out.triangles.size() - mesh.first;
        if (mesh.count > 0) out.meshes.push_back(mesh);
    }

    void processTriangle(btVector3* t, int part, int index) override {
        btVector3 n = (t[1] - t[0]).cross(t[2] - t[0]);
        float len = n.length();
        if (len < 1e-12f) return;  // no face to stand on or be stopped by
        SweepCandidates::Triangle& tri = out.triangles.emplace_back();
        tri.corner[0] = t[0];
        tri.corner[1] = t[1];
        tri.corner[2] = t[2];
        tri.normal = n / len;
        tri.lo = t[0];
        tri.lo.setMin(t[1]);
        tri.lo.setMin(t[2]);
        tri.hi = t[0];
        tri.hi.setMax(t[1]);
        tri.hi.setMax(t[2]);
        tri.part = part;
        tri.index = index;
    }

    const ColliderRecord& self;
    SweepCandidates& out;
};

btVector3 horizontal(const btVector3& n) {
    btVector3 h(n.x(), 0, n.z());
    float len = h.length();
    return len > 1e-3f ? h / len : n;
}

}  // namespace

ControllerMove::ControllerMove(Simulation::Impl& world, ColliderRecord& record)
    : world_(world),
      record_(record),
      state_(*record.controller),
      capsule_(record.controller->sweepShape.get()),
      sweepHalf_(state_.swept.halfExtents()) {
    const CharacterControllerDesc& d = state_.desc;
    cosSlope_ = std::cos(std::clamp(d.slopeLimit, 0.0f, 180.0f) * kDegreesToRadians);
    skin_ = d.skinWidth;
}

void ControllerMove::gather(const btVector3& lo, const btVector3& hi) {
    SweepCandidates& c = world_.sweepCandidates;
    c.solids.clear();
    c.meshes.clear();
    c.triangles.clear();
    c.lo = lo;
    c.hi = hi;
    Gather visit(record_, c);
    world_.broadphase.visitBox(lo, hi, visit);
    // A sweep keeps the first of equally near hits: a fixed order makes ties independent of
    // the order the broadphase found the candidates in.
    std::sort(c.solids.begin(), c.solids.end(),
              [](const SweepCandidates::Solid& a, const SweepCandidates::Solid& b) { return a.id < b.id; });
    std::sort(c.meshes.begin(), c.meshes.end(),
              [](const SweepCandidates::Mesh& a, const SweepCandidates::Mesh& b) { return a.id < b.id; });
}

void ControllerMove::cover(const btVector3& lo, const btVector3& hi) {
    const SweepCandidates& c = world_.sweepCandidates;
    if (QueryBroadphase::contains(c.lo, c.hi, lo, hi)) return;
    btVector3 wideLo = c.lo, wideHi = c.hi;
    wideLo.setMin(lo);
    wideHi.setMax(hi);
    gather(wideLo, wideHi);
}

ControllerMove::Sweep ControllerMove::sweep(const btVector3& from, const btVector3& dir, float distance) {
    Sweep s;
    // The capsule's margin is no skin; sweeping the capsule grown by the skin keeps the gap in
    // every direction, also against surfaces the move only passes close to.
    btTransform a(btQuaternion::getIdentity(), from);
    btTransform b(btQuaternion::getIdentity(), from + dir * distance);
    btVector3 sweptLo = from, sweptHi = from;
    sweptLo.setMin(b.getOrigin());
    sweptHi.setMax(b.getOrigin());
    sweptLo -= sweepHalf_;
    sweptHi += sweepHalf_;
    // A sweep that leaves the gathered box (a slide down steep ground can) widens it.
    cover(sweptLo, sweptHi);
    const SweepCandidates& c = world_.sweepCandidates;

    SweepCallback cb(dir);
    const btVector3 motion = dir * distance;
    for (const SweepCandidates::Solid& solid : c.solids) {
        if (cb.m_closestHitFraction == 0) break;
        const btCollisionObject* o = solid.object;
        if (!TestAabbAgainstAabb2(sweptLo, sweptHi, solid.lo, solid.hi)) continue;
        if (solid.upright) {
            UprightHit hit;
            if (!castUpright(state_.swept, from, motion, solid.target, cb.m_closestHitFraction, hit))
                continue;
            btCollisionWorld::LocalConvexResult r(o, nullptr, hit.normal, hit.point, hit.fraction);
            cb.addSingleResult(r, true);
            continue;
        }
        // Bullet's query takes the object mutable but only reads it.
        btCollisionWorld::objectQuerySingle(capsule_, a, b, const_cast<btCollisionObject*>(o),
                                            o->getCollisionShape(), o->getWorldTransform(), cb, 0);
    }
    for (const SweepCandidates::Mesh& m : c.meshes) {
        if (cb.m_closestHitFraction == 0) break;
        MeshCast cast(capsule_, a, b, m.object, cb);
        for (std::size_t i = 0; i < m.count; ++i) cast.consider(c.triangles[m.first + i]);
    }
    if (!cb.object) {
        s.travel = distance;
        return s;
    }
    s.hit = true;
    s.normal = cb.normal.normalized();
    s.point = cb.point;
    s.object = cb.object;
    s.triangle = cb.triangle;
    s.travel = cb.m_closestHitFraction * distance;
    return s;
}

btVector3 ControllerMove::classify(const Sweep& s, bool& onFace) const {
    onFace = true;
    const ColliderRecord* other = recordOf(s.object);
    if (!other) return s.normal;
    btVector3 face = world_.surfaceNormal(*other, s.normal, s.triangle, onFace);
    return onFace ? face : s.normal;
}

void ControllerMove::record(Attempt& a, const Sweep& s, const btVector3& normal) {
    if (a.hitCount >= kMaxHits) return;
    const ColliderRecord* other = recordOf(s.object);
    ControllerHit& h = attemptHits_[std::size_t(a.hitCount++)];
    h.point = toVec(s.point);
    h.normal = toVec(normal);
    h.collider = other ? other->id : ColliderId{};
    h.user = other ? other->user : 0;
    h.moveDirection = direction_;
    h.moveLength = a.travelled;
}

void ControllerMove::place(const btVector3& centre) {
    state_.position = toVec(centre - record_.offset);
    record_.object->setWorldTransform(btTransform(btQuaternion::getIdentity(), centre));
}

void ControllerMove::recover() {
    std::uint64_t since = state_.recoverFromAll ? 0 : state_.checkedStamp;
    bool clear = false;
    btCollisionObject* self = record_.object.get();
    const UprightCapsule& capsule = state_.body;
    const btVector3 half = capsule.halfExtents();
    const SweepCandidates& c = world_.sweepCandidates;
    for (int i = 0; i < kRecoveryIterations; ++i) {
        const btVector3 centre = self->getWorldTransform().getOrigin();
        const btVector3 lo = centre - half, hi = centre + half;
        // Pushed out of the gathered box (by something deep inside it), gather around it too.
        cover(lo, hi);
        RecoveryOverlapCallback cb(self, since);
        auto reaches = [&](const SweepCandidates::Candidate& k) {
            return TestAabbAgainstAabb2(lo, hi, k.lo, k.hi) && cb.fresh(k);
        };
        for (const SweepCandidates::Solid& solid : c.solids) {
            if (!reaches(solid)) continue;
            if (!solid.upright) {
                cb.test(world_.world, solid);
                continue;
            }
            btVector3 normal(0, 0, 0);
            const float gap = uprightGap(capsule, centre, solid.target, normal);
            cb.consider(solid, gap, normal);
        }
        for (const SweepCandidates::Mesh& m : c.meshes) {
            if (reaches(m)) cb.test(world_.world, m);
        }
        if (!cb.deepest) {
            clear = true;
            break;
        }
        place(centre + cb.normal * (skin_ - cb.depth));
        // Being pushed out of one thing can push into something that never moved.
        since = 0;
    }
    // Pushed to and fro between things until out of tries, it may have been left inside one
    // that never moves; later moves must look at that one too until a push ends clear.
    state_.recoverFromAll = !clear;
}

void ControllerMove::slide(Attempt& a, btVector3 motion, Pass pass) {
    const btVector3 intended = motion;
    std::array<btVector3, 4> planes;
    int planeCount = 0;
    int iterations = pass == Pass::Side ? kSideIterations : kDownIterations;
    for (int i = 0; i < iterations; ++i) {
        float length = motion.length();
        if (length < kMinMove) break;
        btVector3 dir = motion / length;
        Sweep s = sweep(a.centre, dir, length);
        a.centre += dir * s.travel;
        a.travelled += s.travel;
        if (!s.hit) break;

        bool onFace = true;
        btVector3 n = classify(s, onFace);
        bool walkable = n.y() >= cosSlope_ - 1e-6f;
        bool withinStep = s.point.y() - startGround_ <= a.allowedStep + 1e-3f;
        if (pass == Pass::Down && !onFace && !walkable && withinStep && s.normal.y() > 0) {
            // Standing on the edge of a ledge no higher than a step, as on the step's top:
            // what is reported is that top, so a motor does not slide back off every stair.
            const ColliderRecord* other = recordOf(s.object);
            n = other ? world_.ledgeNormal(*other, s.point, s.triangle) : btVector3(0, 1, 0);
            walkable = true;
        }
        record(a, s, n);

        btVector3 plane = s.normal;
        if (pass == Pass::Down) {
            a.flags |= CollidedBelow;
            a.landed = true;
            a.groundWalkable = walkable;
            a.groundY = s.point.y();
            // Standing ground stops the fall; steeper ground acts as a wall it slides off.
            if (walkable) break;
            a.flags |= CollidedSides;
        } else {
            // Walkable faces are climbed; an edge only when it is no higher than a step, so
            // the capsule's round bottom does not ride up ledges.
            bool climbable = walkable && (onFace || withinStep);
            if (!climbable) {
                a.flags |= CollidedSides;
                plane = horizontal(s.normal);
            }
        }

        btVector3 remaining = dir * (length - s.travel);
        btVector3 next = remaining - plane * remaining.dot(plane);
        for (int k = 0; k < planeCount; ++k) {
            if (next.dot(planes[std::size_t(k)]) >= -1e-6f) continue;
            // Two planes pinch the move: follow their crease, or stop if that goes back.
            btVector3 crease = plane.cross(planes[std::size_t(k)]);
            if (crease.length2() < 1e-8f) {
                next.setZero();
                break;
            }
            crease.normalize();
            next = crease * crease.dot(remaining);
        }
        for (int k = 0; k < planeCount; ++k) {
            if (next.dot(planes[std::size_t(k)]) < -1e-4f) next.setZero();
        }
        if (planeCount < int(planes.size())) planes[std::size_t(planeCount++)] = plane;
        // Never slide back against the requested move: that is what makes corners jitter.
        if (next.dot(intended) <= 0) break;
        if (pass == Pass::Down && next.y() >= 0) break;
        motion = next;
    }
}

int ControllerMove::move(const Vec3& displacement, float deltaTime) {
    const Vec3 before = state_.position;
    float length = glm::length(displacement);
    direction_ = length > 0 ? displacement / length : Vec3(0);
    const CharacterControllerDesc& d = state_.desc;
    const btVector3 lateral(displacement.x, 0, displacement.z);
    const float vertical = displacement.y;
    const bool mayStep = lateral.length() > kMinMove && d.stepOffset > 0 && vertical <= 0;

    // Slides never travel further than the move asked for, so the capsule stays within the
    // lateral length around its lifted start, and falls no lower than the move's end height.
    // The box is taken before the push out of overlaps, which uses the same candidates: a
    // push moves the capsule by hardly more than the skin, and a sweep that leaves the box
    // widens it.
    {
        const btVector3 at = record_.object->getWorldTransform().getOrigin();
        const float reach = lateral.length();
        const float rise = std::max(vertical, 0.0f) + (mayStep ? d.stepOffset : 0.0f);
        const btVector3 pad(1e-2f, 1e-2f, 1e-2f);
        const btVector3 lo = -sweepHalf_ + (at - btVector3(reach, std::max(reach, -vertical), reach) - pad);
        const btVector3 hi = sweepHalf_ + (at + btVector3(reach, reach + rise, reach) + pad);
        gather(lo, hi);
    }
    recover();

    const btVector3 start = record_.object->getWorldTransform().getOrigin();
    float halfHeight = std::max(0.5f * d.height, d.radius);
    startGround_ = start.y() - halfHeight - skin_;

    auto attempt = [&](float stepUp, Attempt& a) {
        a = Attempt{};
        a.centre = start;
        float rise = std::max(vertical, 0.0f);
        float up = rise + stepUp;
        if (up > kMinMove) {
            Sweep s = sweep(a.centre, btVector3(0, 1, 0), up);
            a.centre.setY(a.centre.y() + s.travel);
            a.travelled += s.travel;
            if (s.hit) {
                bool onFace = true;
                record(a, s, classify(s, onFace));
                if (s.travel < rise - 1e-4f) a.flags |= CollidedAbove;
            }
            // Under a low ceiling only the lift actually gained may be climbed.
            a.allowedStep = std::max(0.0f, s.travel - rise);
        }
        if (lateral.length() > kMinMove) slide(a, lateral, Pass::Side);
        float down = a.centre.y() - (start.y() + vertical);
        if (down > kMinMove) slide(a, btVector3(0, -down, 0), Pass::Down);
    };

    Attempt a;
    attempt(mayStep ? d.stepOffset : 0.0f, a);
    if (mayStep && a.landed) {
        float climb = a.groundY - startGround_;
        bool tooHigh = climb > a.allowedStep + 1e-3f;
        bool ontoSteep = climb > 1e-3f && !a.groundWalkable;
        if (tooHigh || ontoSteep) attempt(0.0f, a);
    }

    place(a.centre);
    record_.updateTarget();
    world_.updateControllerBounds(record_, a.centre - start);
    state_.flags = a.flags;
    state_.velocity = deltaTime > 0 ? (state_.position - before) / deltaTime : Vec3(0);
    world_.touch(record_);
    state_.checkedStamp = world_.stamp;
    std::copy_n(attemptHits_.begin(), a.hitCount, hits.begin());
    return a.hitCount;
}

unsigned Simulation::Impl::moveController(ColliderRecord& r, const Vec3& displacement, float deltaTime) {
    ControllerState& c = *r.controller;
    if (!r.enabled || !r.inWorld || c.destroyPending) return CollidedNone;
    if (!std::isfinite(displacement.x) || !std::isfinite(displacement.y) || !std::isfinite(displacement.z)) {
        throw std::invalid_argument("character controller: displacement is not finite");
    }
    ControllerMove mover(*this, r);
    int count = mover.move(displacement, deltaTime);
    unsigned flags = c.flags;
    if (count == 0 || !c.hook) return flags;

    // Held here, so a hook may replace itself; the depth defers removal of this controller
    // until the hooks are done with it.
    std::shared_ptr<const ControllerHandle::ContactHook> hook = c.hook;
    struct Depth {
        Simulation::Impl& world;
        ColliderRecord& r;
        Depth(Simulation::Impl& w, ColliderRecord& rec) : world(w), r(rec) { ++r.controller->hookDepth; }
        ~Depth() {
            if (--r.controller->hookDepth == 0 && r.controller->destroyPending) world.release(r);
        }
    } depth(*this, r);
    for (int i = 0; i < count && !c.destroyPending; ++i) (*hook)(mover.hits[std::size_t(i)]);
    return flags;
}

}  // namespace wf
