#include "engine/physics/sim/QueryBroadphase.h"

#include "engine/core/FreeSlots.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace wf {

namespace {

// Cell coordinates are kept in 21 bits per axis (±4,000 km at 4 m cells); boxes further out
// share the outermost cells, which stays correct because every box is tested exactly.
constexpr std::int32_t kCellLimit = (1 << 20) - 1;
constexpr std::uint64_t kNoKey = ~std::uint64_t(0);
constexpr std::size_t kNoSlot = ~std::size_t(0);

std::int32_t cellCoordinate(float v) {
    // Runs for every box update of every moving body, so no libm floor (a call without
    // SSE4.1): clamp (NaN to the low end), truncate, and step down for negative fractions.
    float c = v * (1.0f / QueryBroadphase::kCellSize);
    if (!(c > float(-kCellLimit))) return -kCellLimit;
    if (c > float(kCellLimit)) return kCellLimit;
    const auto i = std::int32_t(c);
    return float(i) > c ? i - 1 : i;
}

std::uint64_t cellKey(std::int32_t x, std::int32_t y, std::int32_t z) {
    auto bits = [](std::int32_t c) { return std::uint64_t(std::uint32_t(c + kCellLimit + 1)) & 0x1FFFFF; };
    return bits(x) | bits(y) << 21 | bits(z) << 42;
}

std::size_t cellHash(std::uint64_t key) {
    key ^= key >> 31;
    key *= 0x9E3779B97F4A7C15ull;
    return std::size_t(key ^ (key >> 29));
}

bool finiteBox(const float* lo, const float* hi) {
    for (int a = 0; a < 3; ++a) {
        if (!std::isfinite(lo[a]) || !std::isfinite(hi[a])) return false;
    }
    return true;
}

bool overlaps(const float* alo, const float* ahi, const btVector3& blo, const btVector3& bhi) {
    return alo[0] <= bhi.x() && ahi[0] >= blo.x() && alo[1] <= bhi.y() && ahi[1] >= blo.y() &&
           alo[2] <= bhi.z() && ahi[2] >= blo.z();
}

/// A segment from `from` along the unit direction, with the inverse direction precomputed.
struct Segment {
    btVector3 from, dir, inverse;
    Segment(const btVector3& from, const btVector3& dir) : from(from), dir(dir) {
        for (int a = 0; a < 3; ++a)
            inverse[a] = dir[a] == 0 ? std::numeric_limits<float>::infinity() : 1 / dir[a];
    }
    /// Where the segment [0, reach] enters the box; false when it misses it.
    bool enters(const float* lo, const float* hi, float reach, float& enter) const {
        float t0 = 0, t1 = reach;
        for (int a = 0; a < 3; ++a) {
            if (dir[a] == 0) {
                if (from[a] < lo[a] || from[a] > hi[a]) return false;
                continue;
            }
            float n = (lo[a] - from[a]) * inverse[a], f = (hi[a] - from[a]) * inverse[a];
            if (n > f) std::swap(n, f);
            t0 = std::max(t0, n);
            t1 = std::min(t1, f);
            if (t0 > t1) return false;
        }
        enter = t0;
        return true;
    }
};

/// Gives a leaf a new box. Taking it out and putting it back from the root costs two walks
/// through a tree as deep as the world is large, each node one more wait on memory in a large
/// one. A leaf whose new box lies within that of one of its few nearest ancestors only widens
/// the nodes below that one: the tree still keeps it among its neighbours. One that has gone
/// further is put back from the root.
void moveLeaf(btDbvt& tree, btDbvtNode* leaf, btDbvtVolume& volume) {
    constexpr int kWidenedLevels = 4;
    int widened = 0;
    btDbvtNode* holder = leaf->parent;
    while (holder && !holder->volume.Contain(volume) && widened <= kWidenedLevels) {
        holder = holder->parent;
        ++widened;
    }
    if (widened > kWidenedLevels) {
        tree.update(leaf, volume);
        return;
    }
    leaf->volume = volume;
    for (btDbvtNode* n = leaf->parent; n != holder; n = n->parent) Merge(n->volume, volume, n->volume);
}

}  // namespace

QueryBroadphase::QueryBroadphase() {
    slots_.assign(256, Slot{kNoKey, kNone});
}

std::uint32_t QueryBroadphase::entryOf(const btBroadphaseProxy* proxy) {
    return std::uint32_t(static_cast<const btCollisionObject*>(proxy->m_clientObject)->getUserIndex3());
}

void QueryBroadphase::setBox(Box& b, const btVector3& lo, const btVector3& hi) {
    for (int a = 0; a < 3; ++a) {
        b.lo[a] = lo[a];
        b.hi[a] = hi[a];
    }
}

btBroadphaseProxy* QueryBroadphase::createProxy(const btVector3& aabbMin, const btVector3& aabbMax,
                                                int shapeType, void* userPtr, int collisionFilterGroup,
                                                int collisionFilterMask, btDispatcher* dispatcher) {
    btBroadphaseProxy* proxy = btDbvtBroadphase::createProxy(
        aabbMin, aabbMax, shapeType, userPtr, collisionFilterGroup, collisionFilterMask, dispatcher);
    const std::uint32_t index = takeFreeSlot(free_, entries_);
    boxes_.resize(entries_.size());
    clients_.resize(entries_.size());
    // Proxies of a collision world belong to collision objects; the object carries its entry.
    static_cast<btCollisionObject*>(userPtr)->setUserIndex3(int(index));
    Entry& e = entries_[index];
    e = Entry{};
    e.proxy = proxy;
    const auto* object = static_cast<const btCollisionObject*>(userPtr);
    clients_[index] = Client{object, object->getUserPointer(), proxy->m_uniqueId};
    e.toldLo = aabbMin;
    e.toldHi = aabbMax;
    setBox(boxes_[index], aabbMin, aabbMax);
    boxes_[index].shapeType = shapeType;
    ++live_;
    place(index);
    return proxy;
}

void QueryBroadphase::destroyProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) {
    std::uint32_t index = entryOf(proxy);
    unplace(index);
    entries_[index].proxy = nullptr;
    free_.push_back(index);
    --live_;
    static_cast<btCollisionObject*>(proxy->m_clientObject)->setUserIndex3(-1);
    btDbvtBroadphase::destroyProxy(proxy, dispatcher);
}

void QueryBroadphase::setAabb(btBroadphaseProxy* proxy, const btVector3& aabbMin, const btVector3& aabbMax,
                              btDispatcher* dispatcher) {
    btDbvtBroadphase::setAabb(proxy, aabbMin, aabbMax, dispatcher);
    const std::uint32_t index = entryOf(proxy);
    entries_[index].toldLo = aabbMin;
    entries_[index].toldHi = aabbMax;
    updateBox(index, aabbMin, aabbMax);
}

bool QueryBroadphase::setLooseAabb(std::uint32_t entry, const btVector3& aabbMin, const btVector3& aabbMax,
                                   float slack, const btVector3& ahead, bool ownPairSearch,
                                   btDispatcher* dispatcher) {
    // A leaf's box only decides which pairs the trees hand to the narrowphase, which tests the
    // shapes themselves; a larger one adds candidates, never contacts. The leaf holds what the
    // trees were told, which the entry keeps: the leaf itself is one more wait on memory.
    Entry& e = entries_[entry];
    const bool told = !contains(e.toldLo, e.toldHi, aabbMin, aabbMax);
    if (told) {
        const btVector3 grow(slack, slack, slack), zero(0, 0, 0);
        btVector3 back = ahead, forth = ahead;
        back.setMin(zero);
        forth.setMax(zero);
        e.toldLo = aabbMin - grow + back;
        e.toldHi = aabbMax + grow + forth;
        auto* proxy = static_cast<btDbvtProxy*>(e.proxy);
        if (ownPairSearch && proxy->stage == STAGECOUNT) {
            // Which tree holds a leaf decides nothing but Bullet's own bookkeeping: searches
            // for pairs and queries walk both.
            proxy->m_aabbMin = e.toldLo;
            proxy->m_aabbMax = e.toldHi;
            btDbvtVolume volume = btDbvtVolume::FromMM(e.toldLo, e.toldHi);
            moveLeaf(m_sets[1], proxy->leaf, volume);
            m_needcleanup = true;  // the next pair update looks for pairs whose leaves parted
        } else {
            m_deferedcollide = ownPairSearch;
            btDbvtBroadphase::setAabb(proxy, e.toldLo, e.toldHi, dispatcher);
            m_deferedcollide = false;
        }
    }
    updateBox(entry, aabbMin, aabbMax);
    return told;
}

void QueryBroadphase::updateBox(std::uint32_t index, const btVector3& aabbMin, const btVector3& aabbMax) {
    Entry& e = entries_[index];
    Box& b = boxes_[index];
    setBox(b, aabbMin, aabbMax);
    if (e.wide < 0) {
        // Still in the same cells, the common case for a moving body, checked against the
        // cells' edges (exact: the cell size is a power of two). NaN fails and goes on below.
        bool same = true;
        for (int a = 0; a < 3 && same; ++a) {
            const float lo = float(e.cells.lo[a]) * kCellSize, hi = float(e.cells.hi[a]) * kCellSize;
            same = b.lo[a] >= lo && b.lo[a] < lo + kCellSize && b.hi[a] >= hi && b.hi[a] < hi + kCellSize;
        }
        if (same) return;
    }
    // A wide box that stays wide keeps its place in the wide list.
    if (e.wide >= 0 && (!finiteBox(b.lo, b.hi) || isWide(rangeOf(b.lo, b.hi)))) return;
    unplace(index);
    place(index);
}

QueryBroadphase::CellRange QueryBroadphase::rangeOf(const float* lo, const float* hi) {
    CellRange r;
    for (int a = 0; a < 3; ++a) {
        r.lo[a] = cellCoordinate(lo[a]);
        r.hi[a] = cellCoordinate(hi[a]);
    }
    return r;
}

bool QueryBroadphase::isWide(const CellRange& r) {
    for (int a = 0; a < 3; ++a) {
        if (r.hi[a] - r.lo[a] >= kMaxSpan) return true;
    }
    return false;
}

void QueryBroadphase::place(std::uint32_t index) {
    Entry& e = entries_[index];
    const Box& b = boxes_[index];
    const bool finite = finiteBox(b.lo, b.hi);
    e.cells = finite ? rangeOf(b.lo, b.hi) : CellRange{};
    if (!finite || isWide(e.cells)) {
        e.wide = std::int32_t(wide_.size());
        wide_.push_back(index);
        return;
    }
    e.wide = -1;
    const CellRange& r = e.cells;
    for (std::int32_t z = r.lo[2]; z <= r.hi[2]; ++z)
        for (std::int32_t y = r.lo[1]; y <= r.hi[1]; ++y)
            for (std::int32_t x = r.lo[0]; x <= r.hi[0]; ++x) addToCell(cellKey(x, y, z), index);
    if (inCells_++ == 0) {
        occupied_ = r;
    } else {
        for (int a = 0; a < 3; ++a) {
            occupied_.lo[a] = std::min(occupied_.lo[a], r.lo[a]);
            occupied_.hi[a] = std::max(occupied_.hi[a], r.hi[a]);
        }
    }
}

void QueryBroadphase::unplace(std::uint32_t index) {
    Entry& e = entries_[index];
    if (e.wide >= 0) {
        std::uint32_t last = wide_.back();
        wide_[std::size_t(e.wide)] = last;
        entries_[last].wide = e.wide;
        wide_.pop_back();
        e.wide = -1;
        return;
    }
    const CellRange& r = e.cells;
    for (std::int32_t z = r.lo[2]; z <= r.hi[2]; ++z)
        for (std::int32_t y = r.lo[1]; y <= r.hi[1]; ++y)
            for (std::int32_t x = r.lo[0]; x <= r.hi[0]; ++x) {
                removeFromCell(cellKey(x, y, z), index);
            }
    --inCells_;
}

std::size_t QueryBroadphase::findSlot(std::uint64_t key) const {
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = cellHash(key) & mask;; i = (i + 1) & mask) {
        if (slots_[i].key == key) return i;
        if (slots_[i].key == kNoKey) return kNoSlot;
    }
}

std::uint32_t QueryBroadphase::cellHead(std::int32_t x, std::int32_t y, std::int32_t z) const {
    const std::size_t slot = findSlot(cellKey(x, y, z));
    return slot == kNoSlot ? kNone : slots_[slot].head;
}

void QueryBroadphase::addToCell(std::uint64_t key, std::uint32_t entry) {
    std::size_t slot = findSlot(key);
    if (slot == kNoSlot) {
        if (2 * (usedSlots_ + 1) > slots_.size()) grow();
        const std::size_t mask = slots_.size() - 1;
        slot = cellHash(key) & mask;
        while (slots_[slot].key != kNoKey) slot = (slot + 1) & mask;
        slots_[slot] = Slot{key, kNone};
        ++usedSlots_;
    }
    std::uint32_t node;
    if (freeNode_ != kNone) {
        node = freeNode_;
        freeNode_ = nodes_[node].next;
    } else {
        node = std::uint32_t(nodes_.size());
        nodes_.emplace_back();
    }
    nodes_[node] = Node{entry, slots_[slot].head};
    slots_[slot].head = node;
}

void QueryBroadphase::removeFromCell(std::uint64_t key, std::uint32_t entry) {
    const std::size_t slot = findSlot(key);
    std::uint32_t* link = &slots_[slot].head;
    while (nodes_[*link].entry != entry) link = &nodes_[*link].next;
    const std::uint32_t node = *link;
    *link = nodes_[node].next;
    nodes_[node].next = freeNode_;
    freeNode_ = node;
    if (slots_[slot].head == kNone) eraseSlot(slot);
}

void QueryBroadphase::eraseSlot(std::size_t slot) {
    --usedSlots_;
    // Backward-shift deletion keeps every probe run unbroken without tombstones.
    const std::size_t mask = slots_.size() - 1;
    std::size_t hole = slot;
    for (std::size_t j = (hole + 1) & mask; slots_[j].key != kNoKey; j = (j + 1) & mask) {
        const std::size_t home = cellHash(slots_[j].key) & mask;
        // The key at j may fill the hole unless its home lies cyclically in (hole, j].
        const bool stays = hole <= j ? (home > hole && home <= j) : (home > hole || home <= j);
        if (stays) continue;
        slots_[hole] = slots_[j];
        hole = j;
    }
    slots_[hole].key = kNoKey;
}

void QueryBroadphase::grow() {
    std::vector<Slot> slots(slots_.size() * 2, Slot{kNoKey, kNone});
    const std::size_t mask = slots.size() - 1;
    for (const Slot& from : slots_) {
        if (from.key == kNoKey) continue;
        std::size_t i = cellHash(from.key) & mask;
        while (slots[i].key != kNoKey) i = (i + 1) & mask;
        slots[i] = from;
    }
    slots_.swap(slots);
}

bool QueryBroadphase::beginQuery() {
    if (depth_++ > 0) return false;
    if (++stamp_ == 0) {
        for (Box& b : boxes_) b.mark = 0;
        stamp_ = 1;
    }
    return true;
}

template <class F>
void QueryBroadphase::forEachEntry(F&& f) {
    // A full scan also finds the cells' true extent again, which only grows otherwise.
    CellRange seen;
    bool any = false;
    for (std::uint32_t i = 0; i < entries_.size(); ++i) {
        const Entry& e = entries_[i];
        if (!e.proxy) continue;
        if (e.wide < 0) {
            for (int a = 0; a < 3; ++a) {
                seen.lo[a] = any ? std::min(seen.lo[a], e.cells.lo[a]) : e.cells.lo[a];
                seen.hi[a] = any ? std::max(seen.hi[a], e.cells.hi[a]) : e.cells.hi[a];
            }
            any = true;
        }
        if (!f(i)) return;
    }
    if (any) occupied_ = seen;
}

void QueryBroadphase::aabbTest(const btVector3& aabbMin, const btVector3& aabbMax,
                               btBroadphaseAabbCallback& callback) {
    walkBox(aabbMin, aabbMax, [&](std::uint32_t i) { callback.process(entries_[i].proxy); });
}

void QueryBroadphase::visitBox(const btVector3& lo, const btVector3& hi, BoxVisitor& visitor) {
    walkBox(lo, hi, [&](std::uint32_t i) {
        const Client& c = clients_[i];
        const Box& b = boxes_[i];
        visitor.visit(Visit{c.object, c.user, btVector3(b.lo[0], b.lo[1], b.lo[2]),
                            btVector3(b.hi[0], b.hi[1], b.hi[2]), b.shapeType, c.id});
    });
}

template <class F>
void QueryBroadphase::walkBox(const btVector3& aabbMin, const btVector3& aabbMax, F&& f) {
    const bool marked = beginQuery();
    struct End {
        QueryBroadphase& self;
        ~End() { self.endQuery(); }
    } end{*this};
    auto visit = [&](std::uint32_t i) {
        const Box& b = boxes_[i];
        if (overlaps(b.lo, b.hi, aabbMin, aabbMax)) f(i);
        return true;
    };
    const float lo[3] = {aabbMin.x(), aabbMin.y(), aabbMin.z()};
    const float hi[3] = {aabbMax.x(), aabbMax.y(), aabbMax.z()};
    const CellRange r = rangeOf(lo, hi);
    std::uint64_t cellCount = 1;
    for (int a = 0; a < 3; ++a) {
        std::int32_t from = std::max(r.lo[a], occupied_.lo[a]), to = std::min(r.hi[a], occupied_.hi[a]);
        cellCount *= to >= from ? std::uint64_t(to - from + 1) : 0;
    }
    if (!marked || !finiteBox(lo, hi) || cellCount > inCells_ + 8) {
        // Nested in another query, or larger than walking every entry: test each one.
        forEachEntry(visit);
        return;
    }
    for (std::uint32_t i : wide_) visit(i);
    if (cellCount == 0) return;
    const std::uint32_t stamp = stamp_;
    for (std::int32_t z = std::max(r.lo[2], occupied_.lo[2]); z <= std::min(r.hi[2], occupied_.hi[2]); ++z)
        for (std::int32_t y = std::max(r.lo[1], occupied_.lo[1]); y <= std::min(r.hi[1], occupied_.hi[1]);
             ++y)
            for (std::int32_t x = std::max(r.lo[0], occupied_.lo[0]); x <= std::min(r.hi[0], occupied_.hi[0]);
                 ++x) {
                for (std::uint32_t n = cellHead(x, y, z); n != kNone; n = nodes_[n].next) {
                    const std::uint32_t i = nodes_[n].entry;
                    Box& b = boxes_[i];
                    if (b.mark == stamp) continue;
                    b.mark = stamp;
                    visit(i);
                }
            }
}

void QueryBroadphase::rayTest(const btVector3& rayFrom, const btVector3& rayTo,
                              btBroadphaseRayCallback& rayCallback, const btVector3& aabbMin,
                              const btVector3& aabbMax) {
    if (!aabbMin.isZero() || !aabbMax.isZero()) {
        // A swept box: Bullet's own sweeps for fast bodies. They keep Bullet's trees, so the
        // step's results do not depend on the order in which the grid meets candidates.
        btDbvtBroadphase::rayTest(rayFrom, rayTo, rayCallback, aabbMin, aabbMax);
        return;
    }
    btVector3 delta = rayTo - rayFrom;
    const float length = delta.length();
    if (!(length > 0) || !std::isfinite(length)) return;
    const Segment ray(rayFrom, delta / length);
    float reach = std::min(length, rayCallback.m_lambda_max);
    // Visits an entry when the segment, cut at the nearest hit so far, reaches its box; false
    // once the callback wants no more.
    auto visit = [&](std::uint32_t i) {
        float enter = 0;
        if (!ray.enters(boxes_[i].lo, boxes_[i].hi, reach, enter)) return true;
        if (!rayCallback.process(entries_[i].proxy)) return false;
        reach = std::min(reach, rayCallback.m_lambda_max);
        return true;
    };

    const bool marked = beginQuery();
    struct End {
        QueryBroadphase& self;
        ~End() { self.endQuery(); }
    } end{*this};
    if (!marked) {
        forEachEntry(visit);
        return;
    }
    for (std::uint32_t i : wide_) {
        if (!visit(i)) return;
    }
    if (inCells_ == 0) return;

    // Walk the cells along the segment (Amanatides and Woo), clipped to those in use.
    float lo[3], hi[3];
    for (int a = 0; a < 3; ++a) {
        lo[a] = float(occupied_.lo[a]) * kCellSize;
        hi[a] = float(occupied_.hi[a] + 1) * kCellSize;
    }
    float t = 0;
    if (!ray.enters(lo, hi, reach, t)) return;
    const btVector3 start = ray.from + ray.dir * t;
    std::int32_t cell[3], step[3];
    float next[3], span[3];
    for (int a = 0; a < 3; ++a) {
        cell[a] = std::clamp(cellCoordinate(start[a]), occupied_.lo[a], occupied_.hi[a]);
        const float d = ray.dir[a];
        step[a] = d > 0 ? 1 : (d < 0 ? -1 : 0);
        const float edge = float(cell[a] + (d > 0 ? 1 : 0)) * kCellSize;
        next[a] = d == 0 ? std::numeric_limits<float>::infinity() : (edge - ray.from[a]) * ray.inverse[a];
        span[a] = d == 0 ? std::numeric_limits<float>::infinity() : kCellSize * std::fabs(ray.inverse[a]);
    }
    // Past this many cells a scan of every entry is cheaper (and bounds a ray through empty space).
    std::size_t budget = std::max<std::size_t>(64, inCells_);
    const std::uint32_t stamp = stamp_;
    for (;;) {
        for (std::uint32_t n = cellHead(cell[0], cell[1], cell[2]); n != kNone; n = nodes_[n].next) {
            const std::uint32_t i = nodes_[n].entry;
            if (boxes_[i].mark == stamp) continue;
            boxes_[i].mark = stamp;
            if (!visit(i)) return;
        }
        const int axis = next[0] < next[1] ? (next[0] < next[2] ? 0 : 2) : (next[1] < next[2] ? 1 : 2);
        if (next[axis] > reach) return;  // the rest of the segment lies in this cell
        cell[axis] += step[axis];
        if (cell[axis] < occupied_.lo[axis] || cell[axis] > occupied_.hi[axis]) return;
        next[axis] += span[axis];
        if (--budget == 0) {
            forEachEntry([&](std::uint32_t i) {
                return entries_[i].wide >= 0 || boxes_[i].mark == stamp || visit(i);
            });
            return;
        }
    }
}

bool QueryBroadphase::queryBounds(btVector3& lo, btVector3& hi) const {
    bool any = false;
    auto add = [&](const btVector3& a, const btVector3& b) {
        if (!any) {
            lo = a;
            hi = b;
            any = true;
            return;
        }
        lo.setMin(a);
        hi.setMax(b);
    };
    for (std::uint32_t i : wide_) {
        const Box& b = boxes_[i];
        if (finiteBox(b.lo, b.hi))
            add(btVector3(b.lo[0], b.lo[1], b.lo[2]), btVector3(b.hi[0], b.hi[1], b.hi[2]));
    }
    if (inCells_ > 0) {
        add(btVector3(float(occupied_.lo[0]), float(occupied_.lo[1]), float(occupied_.lo[2])) * kCellSize,
            btVector3(float(occupied_.hi[0] + 1), float(occupied_.hi[1] + 1), float(occupied_.hi[2] + 1)) *
                kCellSize);
    }
    return any;
}

}  // namespace wf
