// Trigger contacts: after each step, the pairs touching now that did not touch before are
// told to both sides, the trigger first.
#include <algorithm>
#include <utility>

#include "engine/physics/WorldInternal.h"

namespace engine {

namespace {

using detail::BodySlot;
using detail::ColliderSlot;
using detail::IsTriggerSlot;
using detail::OwnerOf;

// The collider of a contact: the object itself, or the member of a body's solid.
ColliderSlot* ColliderOf(const PhysicsSlotBase* owner, int childIndex) {
  if (owner == nullptr) return nullptr;
  if (!owner->isBody) return const_cast<ColliderSlot*>(static_cast<const ColliderSlot*>(owner));
  const auto* b = static_cast<const BodySlot*>(owner);
  // Child indices equal member indices, as RebuildCompound lays them out. The range check matters
  // because a contact may carry no usable index, such as -1.
  if (childIndex >= 0 && static_cast<size_t>(childIndex) < b->members.size())
    return b->members[static_cast<size_t>(childIndex)];
  // Without a usable index the collider is known only if the body has exactly one.
  return b->members.size() == 1 ? b->members[0] : nullptr;
}

void TellObject(SceneObject& o, Collider& other) {
  // Size and element are read afresh on each pass, because a handler may add or remove components
  // and so move the list's storage.
  for (size_t i = 0; i < o.Components().size(); ++i) {
    Component* c = o.Components()[i].get();
    if (c->ActiveAndEnabled()) c->OnTriggerEnter(other);
  }
}

// The collider's object and, when it belongs to a body elsewhere, the body's object.
void TellSide(Collider& self, Collider& other) {
  SceneObject& o = self.Object();
  TellObject(o, other);
  RigidBody* rb = self.AttachedRigidBody();
  // The handlers just called may have taken this collider out of the world; its body's object is
  // then not told.
  if (rb != nullptr && &rb->Object() != &o && self.InWorld()) TellObject(rb->Object(), other);
}

}  // namespace

// Pairs hold plain slot pointers, so they must go before a slot is taken apart. The remaining
// pairs stay sorted, as the walk in CollectTriggerEntries needs. A collider attached again while
// still touching is announced as a new entry.
void PhysicsWorld::Impl::DropPairsOf(const ColliderSlot& s) {
  touching.erase(std::remove_if(touching.begin(), touching.end(),
                                [&](const TouchPair& p) { return p.first == &s || p.second == &s; }),
                 touching.end());
}

void PhysicsWorld::Impl::CollectTriggerEntries() {
  touchingNext.clear();
  const int count = dispatcher.getNumManifolds();
  for (int i = 0; i < count; ++i) {
    const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
    const PhysicsSlotBase* a = OwnerOf(m->getBody0());
    const PhysicsSlotBase* b = OwnerOf(m->getBody1());
    if (!IsTriggerSlot(a) && !IsTriggerSlot(b)) continue;
    for (int k = 0; k < m->getNumContacts(); ++k) {
      const btManifoldPoint& p = m->getContactPoint(k);
      // Manifolds also keep points that are close but still apart; a positive distance is a gap,
      // not a touch.
      if (p.getDistance() > 0) continue;
      ColliderSlot* ca = ColliderOf(a, p.m_index0);
      ColliderSlot* cb = ColliderOf(b, p.m_index1);
      if (ca == nullptr || cb == nullptr || ca == cb) continue;
      // The trigger is told first; between two triggers, the older one.
      bool swap = ca->isTrigger != cb->isTrigger ? cb->isTrigger : cb->id < ca->id;
      if (swap) std::swap(ca, cb);
      std::uint32_t lo = std::min(ca->id, cb->id), hi = std::max(ca->id, cb->id);
      // The smaller id fills the upper half, so ids 7 and 3 make the same key as 3 and 7: 3 × 2^32
      // + 7.
      touchingNext.push_back({(std::uint64_t{lo} << 32) | hi, ca, cb});
    }
  }
  auto byKey = [](const TouchPair& x, const TouchPair& y) { return x.key < y.key; };
  std::sort(touchingNext.begin(), touchingNext.end(), byKey);
  // A pair can have several contact points, and so several equal keys side by side after the sort;
  // one is kept.
  touchingNext.erase(std::unique(touchingNext.begin(), touchingNext.end(),
                                 [](const TouchPair& x, const TouchPair& y) { return x.key == y.key; }),
                     touchingNext.end());
  entries.clear();
  // `touching` is sorted too: walk both.
  size_t j = 0;
  for (const TouchPair& p : touchingNext) {
    while (j < touching.size() && touching[j].key < p.key) ++j;
    if (j < touching.size() && touching[j].key == p.key) continue;
    entries.emplace_back(Handle<Collider>(p.first->collider), Handle<Collider>(p.second->collider));
  }
  // This step's pairs become the reference for the next. A pair that parted is no longer in it, so
  // touching again counts as a new entry.
  touching.swap(touchingNext);
}

void PhysicsWorld::Impl::SendTriggerEntries() {
  for (size_t i = 0; i < entries.size(); ++i) {
    Collider* a = entries[i].first.Get();
    Collider* b = entries[i].second.Get();
    // Handlers of earlier entries may have destroyed or removed either collider.
    if (a == nullptr || b == nullptr || !a->InWorld() || !b->InWorld()) continue;
    TellSide(*a, *b);
    // Both handles are resolved again because the first side's handlers can destroy either
    // collider, leaving the pointers above dangling.
    a = entries[i].first.Get();
    b = entries[i].second.Get();
    if (a == nullptr || b == nullptr || !a->InWorld() || !b->InWorld()) continue;
    TellSide(*b, *a);
  }
  entries.clear();
}

}  // namespace engine
