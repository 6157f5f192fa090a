/*
 * Compares the pairs gathered during one physics step with those of the step before and queues
 * enter, stay and exit events for a caller to poll. A step runs beginStep, then the add calls in
 * any order, then endStep, which sorts the gathered pairs by key and merges them with the
 * remembered ones. Removing a collider drops its pairs and queues their exits at once. Epochs
 * stored in the queued events let poll discard those that became stale while waiting.
 */
#include "engine/physics/sim/ContactTracker.h"

#include <algorithm>

namespace wf {

namespace {

bool isExit(PhysicsEventType t) {
    return t == PhysicsEventType::TriggerExit || t == PhysicsEventType::CollisionExit;
}

template <class T>
void sortByKey(std::vector<T>& v, auto keyOf) {
    std::sort(v.begin(), v.end(), [&](const T& l, const T& r) { return keyOf(l) < keyOf(r); });
    // The merge in endStep needs unique keys: with 7 remembered and 7, 7 gathered, the second 7
    // would be queued as a new enter.
    v.erase(std::unique(v.begin(), v.end(), [&](const T& l, const T& r) { return keyOf(l) == keyOf(r); }),
            v.end());
}

}  // namespace

ContactTracker::Pair ContactTracker::makePair(ColliderId x, std::uint64_t userX, ColliderId y,
                                              std::uint64_t userY, bool& swapped) {
    // The lower index becomes a, so a pair has one key whichever way round it is reported: indices
    // (5, 2) and (2, 5) both give a = 2, b = 5.
    swapped = y.index < x.index;
    Pair p;
    p.a = swapped ? y : x;
    p.b = swapped ? x : y;
    p.userA = swapped ? userY : userX;
    p.userB = swapped ? userX : userY;
    p.key = keyOf(p.a, p.b);
    return p;
}

PhysicsEvent ContactTracker::makeEvent(PhysicsEventType type, const Pair& pair) const {
    PhysicsEvent e;
    e.type = type;
    e.a = pair.a;
    e.b = pair.b;
    e.userA = pair.userA;
    e.userB = pair.userB;
    e.epochA = colliders_.epochOf(pair.a);
    e.epochB = colliders_.epochOf(pair.b);
    return e;
}

void ContactTracker::beginStep() {
    stepTriggers_.clear();
    stepCollisions_.clear();
}

void ContactTracker::addTriggerOverlap(ColliderId x, std::uint64_t userX, ColliderId y, std::uint64_t userY) {
    bool swapped = false;
    stepTriggers_.push_back(makePair(x, userX, y, userY, swapped));
}

void ContactTracker::addCollision(ColliderId x, std::uint64_t userX, ColliderId y, std::uint64_t userY,
                                  const Vec3& velocityXMinusY, const PairContact* contacts, int count) {
    bool swapped = false;
    Pair p = makePair(x, userX, y, userY, swapped);
    PhysicsEvent e;
    e.type = PhysicsEventType::CollisionEnter;
    e.a = p.a;
    e.b = p.b;
    e.userA = p.userA;
    e.userB = p.userB;
    // Velocity and normals come in relative to y, so a swap negates both; the event then holds a's
    // velocity minus b's, and normals pointing from b towards a.
    e.relativeVelocity = swapped ? -velocityXMinusY : velocityXMinusY;
    // Contacts beyond the event's fixed array are dropped.
    e.contactCount = std::uint8_t(std::min<int>(count, int(e.contacts.size())));
    for (int i = 0; i < e.contactCount; ++i) {
        e.contacts[i] = contacts[i];
        if (swapped) e.contacts[i].normal = -e.contacts[i].normal;
    }
    stepCollisions_.push_back(e);
}

void ContactTracker::endStep() {
    auto pairKey = [](const Pair& p) { return p.key; };
    auto eventKey = [](const PhysicsEvent& e) { return keyOf(e.a, e.b); };
    sortByKey(stepTriggers_, pairKey);
    sortByKey(stepCollisions_, eventKey);

    // A step is read before anything is queued, so a queue being drained from a handler
    // never sees half a step.
    stays_.clear();
    exits_.clear();
    collisionExits_.clear();
    {
        std::size_t i = 0, j = 0;
        // Walks both sorted lists at once. With keys 3, 7 remembered and 7, 9 gathered, 3 is an
        // exit, 7 a stay and 9 an enter; the queue receives 9, 7, 3, because stays and exits are
        // held back until the loop ends.
        while (i < triggers_.size() || j < stepTriggers_.size()) {
            if (j == stepTriggers_.size() ||
                (i < triggers_.size() && triggers_[i].key < stepTriggers_[j].key)) {
                exits_.push_back(makeEvent(PhysicsEventType::TriggerExit, triggers_[i++]));
            } else if (i == triggers_.size() || stepTriggers_[j].key < triggers_[i].key) {
                queue_.push_back(makeEvent(PhysicsEventType::TriggerEnter, stepTriggers_[j++]));
            } else {
                stays_.push_back(makeEvent(PhysicsEventType::TriggerStay, stepTriggers_[j]));
                ++i;
                ++j;
            }
        }
    }
    queue_.insert(queue_.end(), stays_.begin(), stays_.end());
    queue_.insert(queue_.end(), exits_.begin(), exits_.end());
    triggers_.swap(stepTriggers_);

    std::vector<Pair>& touching = touching_;
    touching.clear();
    {
        std::size_t i = 0, j = 0;
        while (i < collisions_.size() || j < stepCollisions_.size()) {
            std::uint64_t newKey = j < stepCollisions_.size() ? eventKey(stepCollisions_[j]) : 0;
            if (j == stepCollisions_.size() || (i < collisions_.size() && collisions_[i].key < newKey)) {
                collisionExits_.push_back(makeEvent(PhysicsEventType::CollisionExit, collisions_[i++]));
                continue;
            }
            PhysicsEvent& e = stepCollisions_[j++];
            Pair p{newKey, e.a, e.b, e.userA, e.userB};
            touching.push_back(p);
            // A pair still touching queues nothing, but it was added to touching above, so its
            // exit can be found later.
            if (i < collisions_.size() && collisions_[i].key == newKey) {
                ++i;
                continue;
            }
            // Filled in only for events that are queued; addCollision leaves the epochs unset.
            e.epochA = colliders_.epochOf(e.a);
            e.epochB = colliders_.epochOf(e.b);
            queue_.push_back(e);
        }
    }
    queue_.insert(queue_.end(), collisionExits_.begin(), collisionExits_.end());
    collisions_.swap(touching);
}

bool ContactTracker::entryPending(std::uint64_t key, PhysicsEventType entry) const {
    // Starts at head_ because events before it have already been polled.
    for (std::size_t i = head_; i < queue_.size(); ++i) {
        if (queue_[i].type == entry && keyOf(queue_[i].a, queue_[i].b) == key) return true;
    }
    return false;
}

void ContactTracker::removeFrom(std::vector<Pair>& pairs, ColliderId id, PhysicsEventType entry,
                                PhysicsEventType exit) {
    auto out = pairs.begin();
    for (auto it = pairs.begin(); it != pairs.end(); ++it) {
        // Kept pairs move forward in place and in order, so the list stays sorted for the next
        // merge.
        if (it->a.index != id.index && it->b.index != id.index) {
            *out++ = *it;
            continue;
        }
        // An entry the other side never saw needs no exit either.
        if (!entryPending(it->key, entry)) queue_.push_back(makeEvent(exit, *it));
    }
    pairs.erase(out, pairs.end());
}

void ContactTracker::removeCollider(ColliderId id) {
    removeFrom(triggers_, id, PhysicsEventType::TriggerEnter, PhysicsEventType::TriggerExit);
    removeFrom(collisions_, id, PhysicsEventType::CollisionEnter, PhysicsEventType::CollisionExit);
}

bool ContactTracker::canReceive(const PhysicsEvent& event, int side) const {
    ColliderId id = side == 0 ? event.a : event.b;
    std::uint32_t epoch = side == 0 ? event.epochA : event.epochB;
    // A collider switched off and on again is live but has a newer epoch, so events queued before
    // that no longer reach it.
    return colliders_.isLive(id) && colliders_.epochOf(id) == epoch;
}

bool ContactTracker::poll(PhysicsEvent& event) {
    while (head_ < queue_.size()) {
        const PhysicsEvent& e = queue_[head_++];
        bool a = canReceive(e, 0);
        bool b = canReceive(e, 1);
        // Exits go to whichever side survives; anything else needs both sides still there.
        bool deliver = isExit(e.type) ? (a || b) : (a && b);
        if (!deliver) continue;
        // Copied before the clear below, which would leave e dangling.
        event = e;
        if (head_ == queue_.size()) {
            queue_.clear();
            head_ = 0;
        }
        return true;
    }
    queue_.clear();
    head_ = 0;
    return false;
}

}  // namespace wf
