#include "engine/physics/sim/QueryBroadphase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <set>
#include <vector>

namespace wf::test {

namespace {

/// A collision world on the query broadphase with boxes the tests move, add and remove, and
/// brute-force answers to compare the grid's with.
struct GridWorld {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    QueryBroadphase broadphase;
    btCollisionWorld world{&dispatcher, &broadphase, &config};
    std::vector<std::unique_ptr<btBoxShape>> shapes;
    std::vector<std::unique_ptr<btCollisionObject>> objects;

    ~GridWorld() {
        for (auto& o : objects) {
            if (o->getBroadphaseHandle()) world.removeCollisionObject(o.get());
        }
    }

    btCollisionObject& add(const btVector3& half, const btVector3& at) {
        shapes.push_back(std::make_unique<btBoxShape>(half));
        auto& o = objects.emplace_back(std::make_unique<btCollisionObject>());
        o->setCollisionShape(shapes.back().get());
        o->setWorldTransform(btTransform(btQuaternion::getIdentity(), at));
        world.addCollisionObject(o.get());
        return *o;
    }
    void move(btCollisionObject& o, const btVector3& at) {
        o.setWorldTransform(btTransform(btQuaternion::getIdentity(), at));
        world.updateSingleAabb(&o);
    }

    std::multiset<const btBroadphaseProxy*> inBox(const btVector3& lo, const btVector3& hi) const {
        std::multiset<const btBroadphaseProxy*> out;
        for (const auto& o : objects) {
            const btBroadphaseProxy* p = o->getBroadphaseHandle();
            if (p && TestAabbAgainstAabb2(p->m_aabbMin, p->m_aabbMax, lo, hi)) out.insert(p);
        }
        return out;
    }
    /// Distance along the unit direction where the segment enters a proxy's box, or -1.
    static float entry(const btBroadphaseProxy* p, const btVector3& from, const btVector3& dir,
                       float length) {
        float t0 = 0, t1 = length;
        for (int a = 0; a < 3; ++a) {
            if (std::fabs(dir[a]) < 1e-7f) {
                if (from[a] < p->m_aabbMin[a] || from[a] > p->m_aabbMax[a]) return -1;
                continue;
            }
            float n = (p->m_aabbMin[a] - from[a]) / dir[a], f = (p->m_aabbMax[a] - from[a]) / dir[a];
            if (n > f) std::swap(n, f);
            t0 = std::max(t0, n);
            t1 = std::min(t1, f);
            if (t0 > t1) return -1;
        }
        return t0;
    }
};

struct Collect : btBroadphaseAabbCallback {
    std::multiset<const btBroadphaseProxy*> seen;
    bool process(const btBroadphaseProxy* proxy) override {
        seen.insert(proxy);
        return true;
    }
};

/// Takes each proxy's box as its shape: a hit where the segment enters it, which shortens the walk.
struct NearestBox : btBroadphaseRayCallback {
    btVector3 from, dir;
    float best = -1;
    const btBroadphaseProxy* nearest = nullptr;
    std::multiset<const btBroadphaseProxy*> seen;
    bool shorten = true;
    NearestBox(const btVector3& from, const btVector3& dir, float length) : from(from), dir(dir) {
        for (int a = 0; a < 3; ++a) {
            m_rayDirectionInverse[a] = dir[a] == 0 ? btScalar(BT_LARGE_FLOAT) : 1 / dir[a];
            m_signs[a] = m_rayDirectionInverse[a] < 0;
        }
        m_lambda_max = length;
    }
    bool process(const btBroadphaseProxy* proxy) override {
        seen.insert(proxy);
        float t = GridWorld::entry(proxy, from, dir, m_lambda_max);
        if (t >= 0 && (best < 0 || t < best)) {
            best = t;
            nearest = proxy;
            if (shorten) m_lambda_max = t;
        }
        return true;
    }
};

btVector3 randomPoint(std::mt19937& rng, float range) {
    std::uniform_real_distribution<float> u(-range, range);
    return {u(rng), u(rng), u(rng)};
}

/// Boxes of every kind the grid sorts differently: smaller than a cell, a few cells, too wide
/// for cells (floors), on cell edges exactly, and beyond the range of cell coordinates.
void fill(GridWorld& w, std::mt19937& rng, int count) {
    const float halves[] = {0.05f, 0.5f, 2.0f, 5.0f, 40.0f};
    std::uniform_int_distribution<int> kind(0, 9);
    for (int i = 0; i < count; ++i) {
        const int k = kind(rng);
        btVector3 at = randomPoint(rng, 60);
        if (k == 8) at = btVector3(std::round(at.x() / 4) * 4, std::round(at.y() / 4) * 4, at.z());
        if (k == 9) at += btVector3(9e6f, 0, -9e6f);
        const float h = halves[std::size_t(k % 5)];
        w.add(btVector3(h, h * 0.5f, h), at);
    }
}

}  // namespace

TEST(QueryBroadphase, BoxAndRayQueriesMatchEveryBoxWhileThingsMoveComeAndGo) {
    std::mt19937 rng(7);
    GridWorld w;
    fill(w, rng, 300);
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        for (int q = 0; q < 150; ++q) {
            const btVector3 c = randomPoint(rng, 70);
            const btVector3 half = randomPoint(rng, q % 10 == 0 ? 60 : 6).absolute();
            Collect got;
            w.broadphase.aabbTest(c - half, c + half, got);
            ASSERT_EQ(got.seen, w.inBox(c - half, c + half)) << "query " << q;
        }
        for (int q = 0; q < 150; ++q) {
            const btVector3 from = randomPoint(rng, 80);
            btVector3 dir = randomPoint(rng, 1);
            if (q % 5 == 0) dir = btVector3(0, q % 2 ? -1.0f : 1.0f, 0);  // along an axis
            dir.normalize();
            const float length = q % 7 == 0 ? 5000.0f : 120.0f;  // long ones cross empty space
            // Every box the whole segment crosses, each once.
            NearestBox all(from, dir, length);
            all.shorten = false;
            w.broadphase.rayTest(from, from + dir * length, all);
            std::multiset<const btBroadphaseProxy*> crossed;
            float best = -1;
            for (const auto& o : w.objects) {
                const btBroadphaseProxy* p = o->getBroadphaseHandle();
                if (!p) continue;
                float t = GridWorld::entry(p, from, dir, length);
                if (t < 0) continue;
                crossed.insert(p);
                if (best < 0 || t < best) best = t;
            }
            ASSERT_EQ(all.seen, crossed) << "ray " << q;
            // The nearest box is found when each hit shortens the walk.
            NearestBox first(from, dir, length);
            w.broadphase.rayTest(from, from + dir * length, first);
            ASSERT_EQ(first.best < 0, best < 0) << "ray " << q;
            if (best >= 0) {
                EXPECT_NEAR(first.best, best, 1e-3f) << "ray " << q;
            }
        }
        // Move a third (some far, some a step), take some out, put new ones in.
        for (std::size_t i = 0; i < w.objects.size(); i += 3) {
            btCollisionObject& o = *w.objects[i];
            if (!o.getBroadphaseHandle()) continue;
            const btVector3 at = o.getWorldTransform().getOrigin();
            w.move(o, i % 2 ? at + randomPoint(rng, 0.3f) : randomPoint(rng, 60));
        }
        for (std::size_t i = std::size_t(round); i < w.objects.size(); i += 11) {
            if (w.objects[i]->getBroadphaseHandle()) w.world.removeCollisionObject(w.objects[i].get());
        }
        fill(w, rng, 20);
    }
    std::size_t live = 0;
    for (const auto& o : w.objects) live += o->getBroadphaseHandle() ? 1 : 0;
    EXPECT_EQ(w.broadphase.queryCount(), live);
}

TEST(QueryBroadphase, ABoxMovedWithinItsCellsIsFoundWhereItIsNow) {
    GridWorld w;
    btCollisionObject& box = w.add(btVector3(0.2f, 0.2f, 0.2f), btVector3(1, 1, 1));
    w.add(btVector3(0.2f, 0.2f, 0.2f), btVector3(6, 1, 1));  // a neighbour in the next cell
    w.move(box, btVector3(3, 1, 1));                         // the same cell, 4 m wide
    const btVector3 probe(0.1f, 0.1f, 0.1f);
    for (const auto& [at, found] : {std::pair{btVector3(1, 1, 1), 0u}, std::pair{btVector3(3, 1, 1), 1u}}) {
        Collect got;
        w.broadphase.aabbTest(at - probe, at + probe, got);
        EXPECT_EQ(got.seen.size(), found) << "box query at x " << at.x();
        const btVector3 from = at + btVector3(0, 5, 0), dir(0, -1, 0);
        NearestBox ray(from, dir, 10);
        w.broadphase.rayTest(from, from + dir * 10, ray);
        EXPECT_EQ(ray.seen.size(), found) << "ray at x " << at.x();
    }
}

/// The proxies whose leaves in one of Bullet's trees touch the box lo…hi.
std::set<const void*> leavesIn(const btDbvt& tree, const btVector3& lo, const btVector3& hi) {
    struct Found : btDbvt::ICollide {
        std::set<const void*> data;
        void Process(const btDbvtNode* leaf) override { data.insert(leaf->data); }
    } found;
    tree.collideTV(tree.m_root, btDbvtVolume::FromMM(lo, hi), found);
    return found.data;
}

TEST(QueryBroadphase, ALooseLeafIsToldOnlyWhenItLeavesItsBoxAndStaysAmongTheStillOnes) {
    GridWorld w;
    const btVector3 half(0.5f, 0.5f, 0.5f);
    btCollisionObject& walker = w.add(half, btVector3(0, 0, 0));
    btCollisionObject& crate = w.add(half, btVector3(10, 0, 0));
    // Unmoved for two pair updates, Bullet keeps both among its still leaves.
    for (int i = 0; i < 3; ++i) w.broadphase.calculateOverlappingPairs(&w.dispatcher);
    auto* proxy = static_cast<btDbvtProxy*>(walker.getBroadphaseHandle());
    ASSERT_EQ(proxy->stage, int(btDbvtBroadphase::STAGECOUNT));
    const std::uint32_t entry = QueryBroadphase::entryOf(walker);
    const btVector3 slack(0.25f, 0.25f, 0.25f);
    const btVector3 kStill(0, 0, 0);

    // Moved next to the crate, searching for its pairs itself: the leaf moves within the tree
    // of still leaves, grown by the slack and stretched the way it heads, and Bullet makes no
    // pair.
    const btVector3 at(9.2f, 0, 0);
    const btVector3 ahead(0.3f, 0, -0.2f);
    ASSERT_TRUE(w.broadphase.setLooseAabb(entry, at - half, at + half, 0.25f, ahead, true, &w.dispatcher));
    EXPECT_EQ(proxy->stage, int(btDbvtBroadphase::STAGECOUNT));
    EXPECT_EQ(w.broadphase.m_sets[0].m_leaves, 0);
    EXPECT_EQ(leavesIn(w.broadphase.m_sets[1], -half, half).count(proxy), 0u) << "left at the old place";
    const btVector3 toldLo = at - half - slack + btVector3(0, 0, -0.2f);
    const btVector3 toldHi = at + half + slack + btVector3(0.3f, 0, 0);
    const btVector3 grown = toldLo + slack * 0.1f, stretched(toldHi.x() - 0.02f, 0, 0);
    EXPECT_EQ(leavesIn(w.broadphase.m_sets[1], grown, grown).count(proxy), 1u) << "not grown by the slack";
    EXPECT_EQ(leavesIn(w.broadphase.m_sets[1], stretched, stretched).count(proxy), 1u)
        << "not stretched ahead";
    EXPECT_EQ(proxy->m_aabbMin, toldLo);
    EXPECT_EQ(proxy->m_aabbMax, toldHi);
    EXPECT_EQ(w.broadphase.getOverlappingPairCache()->getNumOverlappingPairs(), 0);
    Collect got;
    w.broadphase.aabbTest(at - half * 0.9f, at - half * 0.9f, got);
    EXPECT_EQ(got.seen.count(proxy), 1u) << "the grid has the exact box";

    // Within the told box the trees are not told: further along its way than the slack...
    const btVector3 on = at + btVector3(0.5f, 0, 0);
    EXPECT_FALSE(w.broadphase.setLooseAabb(entry, on - half, on + half, 0.25f, ahead, true, &w.dispatcher));
    EXPECT_EQ(proxy->m_aabbMin, toldLo);
    // ...but not as far the other way.
    const btVector3 back = at - btVector3(0.5f, 0, 0);
    EXPECT_TRUE(
        w.broadphase.setLooseAabb(entry, back - half, back + half, 0.25f, kStill, true, &w.dispatcher));
    EXPECT_EQ(proxy->m_aabbMin, back - half - slack);

    // Left to Bullet, the leaf goes to its moving leaves and Bullet finds the pair.
    const btVector3 onCrate(9.6f, 0, 0);
    ASSERT_TRUE(w.broadphase.setLooseAabb(entry, onCrate - half, onCrate + half + btVector3(1, 0, 0), 0.25f,
                                          kStill, false, &w.dispatcher));
    EXPECT_NE(proxy->stage, int(btDbvtBroadphase::STAGECOUNT));
    EXPECT_NE(w.broadphase.getOverlappingPairCache()->findPair(proxy, crate.getBroadphaseHandle()), nullptr);
}

/// Whether every node of the tree holds the boxes below it; counts its leaves.
bool holdsItsChildren(const btDbvtNode* node, int& leaves) {
    if (node->isleaf()) {
        ++leaves;
        return true;
    }
    for (const btDbvtNode* child : node->childs) {
        if (child->parent != node || !node->volume.Contain(child->volume) || !holdsItsChildren(child, leaves))
            return false;
    }
    return true;
}

TEST(QueryBroadphase, LooseLeavesWanderingNearAndFarStayWhereTheTreeFindsThem) {
    // Walkers among a field of still crates, some pacing about, one crossing the whole field:
    // after every move the tree holds each leaf's box in its ancestors and finds the leaf
    // there, and not past the box it was told.
    GridWorld w;
    const btVector3 half(0.5f, 1, 0.5f);
    for (int x = 0; x < 16; ++x)
        for (int z = 0; z < 16; ++z) w.add(btVector3(0.5f, 0.5f, 0.5f), btVector3(x * 4.0f, 0, z * 4.0f));
    std::vector<btCollisionObject*> walkers;
    for (int i = 0; i < 6; ++i) walkers.push_back(&w.add(half, btVector3(2 + i * 8.0f, 0, 2)));
    for (int i = 0; i < 3; ++i) w.broadphase.calculateOverlappingPairs(&w.dispatcher);
    std::vector<btVector3> at;
    for (btCollisionObject* o : walkers) at.push_back(o->getWorldTransform().getOrigin());
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> step(-0.3f, 0.3f);
    for (int round = 0; round < 400; ++round) {
        for (std::size_t i = 0; i < walkers.size(); ++i) {
            const btVector3 from = at[i];
            // The first walks across the field and back; the others pace around their start.
            at[i] = i == 0 ? btVector3(2 + 60 * std::abs(std::sin(round * 0.01f)), 0, 30)
                           : at[i] + btVector3(step(rng), 0, step(rng));
            auto* proxy = static_cast<btDbvtProxy*>(walkers[i]->getBroadphaseHandle());
            w.broadphase.setLooseAabb(QueryBroadphase::entryOf(*walkers[i]), at[i] - half, at[i] + half,
                                      0.25f, at[i] - from, true, &w.dispatcher);
            ASSERT_EQ(proxy->stage, int(btDbvtBroadphase::STAGECOUNT));
            EXPECT_EQ(leavesIn(w.broadphase.m_sets[1], at[i], at[i]).count(proxy), 1u)
                << "walker " << i << " round " << round;
            const btVector3 past = proxy->m_aabbMax + btVector3(0.05f, 0.05f, 0.05f);
            EXPECT_EQ(leavesIn(w.broadphase.m_sets[1], past, past).count(proxy), 0u) << "round " << round;
        }
        int leaves = 0;
        ASSERT_TRUE(holdsItsChildren(w.broadphase.m_sets[1].m_root, leaves)) << "round " << round;
        ASSERT_EQ(leaves, 16 * 16 + 6);
    }
}

TEST(QueryBroadphase, ManyCellsComingAndGoingStayFindable) {
    // One box per cell over a wide field: the cell table is crowded enough that taking cells
    // out must keep the others' probe runs whole.
    GridWorld w;
    std::mt19937 rng(3);
    std::vector<btCollisionObject*> boxes;
    for (int x = 0; x < 50; ++x)
        for (int z = 0; z < 40; ++z)
            boxes.push_back(
                &w.add(btVector3(0.5f, 0.5f, 0.5f), btVector3(float(x) * 4 + 2, 2, float(z) * 4 + 2)));
    std::shuffle(boxes.begin(), boxes.end(), rng);
    for (std::size_t round = 0; round < 3; ++round) {
        for (std::size_t i = round; i < boxes.size(); i += 3) w.world.removeCollisionObject(boxes[i]);
        for (std::size_t i = round + 1; i < boxes.size(); i += 3) {
            if (!boxes[i]->getBroadphaseHandle()) continue;
            const btVector3 at = boxes[i]->getWorldTransform().getOrigin();
            Collect got;
            w.broadphase.aabbTest(at, at, got);
            ASSERT_EQ(got.seen.size(), 1u) << "box " << i << " after round " << round;
        }
        for (std::size_t i = round; i < boxes.size(); i += 3) w.world.addCollisionObject(boxes[i]);
    }
}

TEST(QueryBroadphase, AQueryInsideAQueryStillSeesEachBoxOnce) {
    GridWorld w;
    // On cell edges, so each box sits in two cells and the outer walk meets it twice.
    for (int i = 0; i < 20; ++i) w.add(btVector3(0.5f, 0.5f, 0.5f), btVector3(float(i) * 4, 0, 0));
    struct Outer : btBroadphaseAabbCallback {
        GridWorld& w;
        std::multiset<const btBroadphaseProxy*> seen, inner;
        explicit Outer(GridWorld& w) : w(w) {}
        bool process(const btBroadphaseProxy* proxy) override {
            seen.insert(proxy);
            if (seen.size() == 3) {
                Collect nested;
                w.broadphase.aabbTest(btVector3(-1, 0.1f, 0.1f), btVector3(80, 0.4f, 0.4f), nested);
                inner = nested.seen;
            }
            return true;
        }
    } outer(w);
    w.broadphase.aabbTest(btVector3(-1, 0.1f, 0.1f), btVector3(80, 0.4f, 0.4f), outer);
    const auto expected = w.inBox(btVector3(-1, 0.1f, 0.1f), btVector3(80, 0.4f, 0.4f));
    EXPECT_EQ(expected.size(), 20u);
    EXPECT_EQ(outer.seen, expected);
    EXPECT_EQ(outer.inner, expected);
}

TEST(QueryBroadphase, BoundsHoldEveryBoxAndEmptyWorldsHaveNone) {
    GridWorld w;
    btVector3 lo, hi;
    EXPECT_FALSE(w.broadphase.queryBounds(lo, hi));
    btCollisionObject& floor = w.add(btVector3(200, 0.5f, 200), btVector3(0, -0.5f, 0));
    w.add(btVector3(0.5f, 0.5f, 0.5f), btVector3(3, 300, -7));
    ASSERT_TRUE(w.broadphase.queryBounds(lo, hi));
    EXPECT_LE(lo.x(), -200);
    EXPECT_GE(hi.x(), 200);
    EXPECT_GE(hi.y(), 300.5f);
    w.world.removeCollisionObject(&floor);
    ASSERT_TRUE(w.broadphase.queryBounds(lo, hi));
    EXPECT_LE(lo.y(), 299.5f);
    EXPECT_GE(hi.y(), 300.5f);
}

}  // namespace wf::test
