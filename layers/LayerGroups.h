// LayerGroups: the rules that keep a group of layers and the flat list that holds it
// consistent, for any of the document's lists (the user layers, the vector background order,
// the raster lists), whatever their entries are.
//
// A group is a layer object of a group kind (30 to 34) with members; a layer belongs to at
// most one group and groups do not nest. Its member list runs head first, the head being the
// member listed last. In the flat list the members stand just before the group's entry, head
// first, so the first-listed member is drawn last of the group, on top. A group with no
// member left is no group: the operations that empty one say so and the caller deletes it.
#pragma once

#include <algorithm>
#include <iterator>
#include <vector>

#include "common/DataKinds.h"
#include "layers/KivData.h"

namespace layergroups {

// An entry that stands for a group: a group kind with at least one member.
inline bool IsGroupEntry(const KivData& layer) {
  return IsGroupDataKind(layer.DataKind()) && !layer.Members().empty();
}

// The members in the order they were listed (and the panel shows them): tail first.
inline std::vector<KivData*> ListedMembers(const KivData& group) {
  return {group.Members().rbegin(), group.Members().rend()};
}

// Empties group: every member's parent is cleared. Members keep their places.
inline void ReleaseMembers(KivData& group) {
  for (KivData* member : group.Members()) member->SetParentGroup(nullptr);
  group.Members().clear();
}

// Takes member out of its group (nothing when it has none); the group when that left it
// empty, which the caller removes from its lists and deletes; nullptr otherwise.
inline KivData* LeaveGroup(KivData& member) {
  KivData* group = member.ParentGroup();
  if (group == nullptr) return nullptr;
  std::vector<KivData*>& members = group->Members();
  const auto at = std::find(members.begin(), members.end(), &member);
  if (at != members.end()) members.erase(at);
  member.SetParentGroup(nullptr);
  return members.empty() ? group : nullptr;
}

// Moves group's members, wherever they stand in flat, to just before the group's entry,
// head first. layerOf gives the layer of an entry (nullptr for entries that are no layer).
// Nothing moves when the group has no entry in flat.
template <class Entry, class LayerOf>
void PlaceMembers(std::vector<Entry>& flat, const KivData& group, LayerOf layerOf) {
  const auto isGroup = [&](const Entry& e) { return layerOf(e) == &group; };
  if (std::find_if(flat.begin(), flat.end(), isGroup) == flat.end()) return;
  std::vector<Entry> moved;
  for (KivData* member : group.Members()) {
    const auto at = std::find_if(flat.begin(), flat.end(), [&](const Entry& e) { return layerOf(e) == member; });
    if (at == flat.end()) continue;
    moved.push_back(std::move(*at));
    flat.erase(at);
  }
  const auto groupAt = std::find_if(flat.begin(), flat.end(), isGroup);
  flat.insert(groupAt, std::make_move_iterator(moved.begin()), std::make_move_iterator(moved.end()));
}

// Makes layers (in the order listed; none of them in another group) the members of group:
// each is added at the head of the member list, then the members move to the group's block
// in flat. The group keeps its own place.
template <class Entry, class LayerOf>
void FillGroup(std::vector<Entry>& flat, KivData& group, const std::vector<KivData*>& layers, LayerOf layerOf) {
  for (KivData* layer : layers) {
    layer->SetParentGroup(&group);
    group.Members().insert(group.Members().begin(), layer);
  }
  PlaceMembers(flat, group, layerOf);
}

// Reorders flat so that its entries follow order (keys of the entries, head first). Entries
// whose key order does not name keep their relative order after the named ones.
template <class Entry, class Key, class KeyOf>
void ArrangeAs(std::vector<Entry>& flat, const std::vector<Key>& order, KeyOf keyOf) {
  std::vector<Entry> arranged;
  arranged.reserve(flat.size());
  std::vector<bool> taken(flat.size(), false);
  for (const Key& key : order) {
    for (std::size_t i = 0; i < flat.size(); ++i) {
      if (!taken[i] && keyOf(flat[i]) == key) {
        taken[i] = true;
        arranged.push_back(std::move(flat[i]));
        break;
      }
    }
  }
  for (std::size_t i = 0; i < flat.size(); ++i) {
    if (!taken[i]) arranged.push_back(std::move(flat[i]));
  }
  flat = std::move(arranged);
}

}  // namespace layergroups
