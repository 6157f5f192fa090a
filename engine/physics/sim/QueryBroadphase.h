#pragma once
// The world's broadphase: Bullet's dynamic trees find the step's pairs as before, and a sparse
// grid of cells beside them answers box and ray queries. Bullet's trees grow deeper with the
// world and walk every leaf along a ray however near the first hit is; the grid costs what the
// query's own neighbourhood holds, whatever the size of the level, and a ray stops at the cell
// past its nearest hit.

#include <btBulletCollisionCommon.h>

#include <cstdint>
#include <vector>

namespace wf {

class QueryBroadphase final : public btDbvtBroadphase {
public:
    /// Edge of a cell in metres: a few characters wide, so a move or a short query looks at
    /// one to eight cells.
    static constexpr float kCellSize = 4.0f;
    /// Boxes wider than this many cells along an axis (floors, terrain) sit in one list every
    /// query tests instead of in hundreds of cells.
    static constexpr int kMaxSpan = 16;

    QueryBroadphase();

    btBroadphaseProxy* createProxy(const btVector3& aabbMin, const btVector3& aabbMax, int shapeType,
                                   void* userPtr, int collisionFilterGroup, int collisionFilterMask,
                                   btDispatcher* dispatcher) override;
    void destroyProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) override;
    void setAabb(btBroadphaseProxy* proxy, const btVector3& aabbMin, const btVector3& aabbMax,
                 btDispatcher* dispatcher) override;
    /// The same for the entry of a proxy that moves a little at a time (a character), except
    /// that Bullet's trees are told only when the box leaves the one they were last told of,
    /// and then of the box grown by `slack` and stretched by `ahead` in its direction (where the
    /// box is heading, so that a leaf lasts about as long along a path as across it): a leaf
    /// reinserted at every step costs a walk down a tree as deep as the world is large. The proxy
    /// keeps the grown box, the grid the exact one.
    /// With `ownPairSearch` the caller finds the moved leaf's new pairs itself, and a leaf among
    /// the still ones stays there: Bullet would move it to its tree of moving leaves and, two
    /// pair updates later, back, which is two removals and two insertions for every move.
    /// Returns whether the trees were told.
    bool setLooseAabb(std::uint32_t entry, const btVector3& aabbMin, const btVector3& aabbMax, float slack,
                      const btVector3& ahead, bool ownPairSearch, btDispatcher* dispatcher);
    /// Whether the box lo…hi lies inside outerLo…outerHi (touching counts).
    static bool contains(const btVector3& outerLo, const btVector3& outerHi, const btVector3& lo,
                         const btVector3& hi) {
        return lo.x() >= outerLo.x() && lo.y() >= outerLo.y() && lo.z() >= outerLo.z() &&
               hi.x() <= outerHi.x() && hi.y() <= outerHi.y() && hi.z() <= outerHi.z();
    }
    /// The grid's entry of an object in the world, for setLooseAabb: the object carries it.
    static std::uint32_t entryOf(const btCollisionObject& object) {
        return std::uint32_t(object.getUserIndex3());
    }

    /// Visits every proxy whose box the segment crosses, nearest cells first, and stops past the
    /// cell beyond `rayCallback.m_lambda_max` (distance along the unit direction) when the
    /// callback lowers it on a hit. A non-empty `aabbMin`/`aabbMax` (a box swept along the
    /// segment, as Bullet's sweeps for fast bodies ask) walks Bullet's trees as before.
    void rayTest(const btVector3& rayFrom, const btVector3& rayTo, btBroadphaseRayCallback& rayCallback,
                 const btVector3& aabbMin = btVector3(0, 0, 0),
                 const btVector3& aabbMax = btVector3(0, 0, 0)) override;
    /// Visits every proxy whose box overlaps the query box once (boxes touching count).
    void aabbTest(const btVector3& aabbMin, const btVector3& aabbMax,
                  btBroadphaseAabbCallback& callback) override;

    /// What `visitBox` hands over of each collision object whose box overlaps the query box,
    /// as the object was when it was put into the world (its box as it is now).
    struct Visit {
        const btCollisionObject* object;
        const void* user;  ///< the object's user pointer
        btVector3 lo, hi;  ///< its box
        int shapeType;     ///< its shape's type
        int id;            ///< its proxy's id: the order objects were put into the world in
    };
    struct BoxVisitor {
        virtual ~BoxVisitor() = default;
        virtual void visit(const Visit& v) = 0;
    };
    /// `aabbTest` for callers that want the objects: it hands over each object with what the
    /// grid keeps of it, without a trip through the object, its proxy and its shape (in a large
    /// level each is one more wait on memory).
    void visitBox(const btVector3& lo, const btVector3& hi, BoxVisitor& visitor);

    /// A box holding every proxy (it may be larger than they need); false when there is none.
    bool queryBounds(btVector3& lo, btVector3& hi) const;
    /// Proxies the grid holds (for tests).
    std::size_t queryCount() const { return live_; }

private:
    struct CellRange {
        std::int32_t lo[3] = {0, 0, 0};
        std::int32_t hi[3] = {-1, -1, -1};
    };
    /// What a query reads of each candidate, kept apart from the rest and small, so a walk
    /// over a cell's list touches one cache line per candidate.
    struct Box {
        float lo[3] = {0, 0, 0};
        float hi[3] = {0, 0, 0};
        std::uint32_t mark = 0;  ///< the last query that looked at it
        std::int32_t shapeType = 0;
    };
    /// What visitBox hands over of an entry besides its box, in an array of its own.
    struct Client {
        const btCollisionObject* object = nullptr;
        const void* user = nullptr;  ///< the object's user pointer when it was put into the world
        int id = 0;                  ///< the proxy's id
    };
    struct Entry {
        btBroadphaseProxy* proxy = nullptr;  ///< null while the entry is free
        CellRange cells;
        std::int32_t wide = -1;  ///< index in wide_, or -1 when it sits in cells
        /// The box Bullet's trees were last told: the proxy's leaf holds at least this.
        btVector3 toldLo{0, 0, 0}, toldHi{0, 0, 0};
    };

    static std::uint32_t entryOf(const btBroadphaseProxy* proxy);
    static void setBox(Box& b, const btVector3& lo, const btVector3& hi);
    static CellRange rangeOf(const float* lo, const float* hi);
    static bool isWide(const CellRange& r);
    /// Brings the grid's copy of an entry's box up to date.
    void updateBox(std::uint32_t index, const btVector3& aabbMin, const btVector3& aabbMax);
    void place(std::uint32_t index);
    void unplace(std::uint32_t index);
    std::size_t findSlot(std::uint64_t key) const;
    /// First node of a cell's list, or kNone.
    std::uint32_t cellHead(std::int32_t x, std::int32_t y, std::int32_t z) const;
    void addToCell(std::uint64_t key, std::uint32_t entry);
    void removeFromCell(std::uint64_t key, std::uint32_t entry);
    void eraseSlot(std::size_t slot);
    void grow();
    /// A fresh mark for a query; nested queries get none and scan every entry instead.
    bool beginQuery();
    void endQuery() { --depth_; }
    /// Calls f(entry index) once for every entry whose box overlaps the query box.
    template <class F>
    void walkBox(const btVector3& aabbMin, const btVector3& aabbMax, F&& f);
    /// Calls f(entry index) for every live entry until it returns false.
    template <class F>
    void forEachEntry(F&& f);

    std::vector<Entry> entries_;
    std::vector<Box> boxes_;       ///< by entry
    std::vector<Client> clients_;  ///< by entry
    std::vector<std::uint32_t> free_;
    std::vector<std::uint32_t> wide_;  ///< entries too wide for cells, and those without finite bounds
    std::size_t live_ = 0;
    std::size_t inCells_ = 0;
    // Open addressing from the key of each cell in use to the head of its list of entries;
    // the lists' nodes come from one pool and a cell leaves the table when it empties, so a
    // world whose bodies keep moving over new ground allocates nothing once warm.
    struct Node {
        std::uint32_t entry;
        std::uint32_t next;
    };
    static constexpr std::uint32_t kNone = ~std::uint32_t(0);
    struct Slot {
        std::uint64_t key;
        std::uint32_t head;
    };
    std::vector<Slot> slots_;
    std::size_t usedSlots_ = 0;
    std::vector<Node> nodes_;
    std::uint32_t freeNode_ = kNone;
    CellRange occupied_;  ///< grows with the entries in cells; shrinks when a full scan sees less
    std::uint32_t stamp_ = 0;
    int depth_ = 0;
};

}  // namespace wf
