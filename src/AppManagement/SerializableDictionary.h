#pragma once

#include "engine/core/Ref.h"

#include <functional>
#include <memory>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

// A key-to-value map as the scene data stores it: entries kept in the order
// they were authored and walked in that order; setting a key that is already
// there replaces its value in place (a later duplicate wins).
//
// Keys that hash and compare with == (strings, asset pointers) are found
// through an index, so filling a table of n keys takes linear time, not
// quadratic: the translations table holds one row per document key. Keys
// compared another way (scene handles, by target) are searched in order.
template<typename K, typename V, typename KeyEqual = std::equal_to<K>>
class SerializableDictionary {
public:
    using Entry = std::pair<K, V>;

    void Set(K key, V value)
    {
        if constexpr (Indexed) {
            auto [slot, added] = index_.try_emplace(key, entries_.size());
            if (!added) {
                entries_[slot->second].second = std::move(value);
                return;
            }
        } else if (V* existing = Find(key)) {
            *existing = std::move(value);
            return;
        }
        entries_.emplace_back(std::move(key), std::move(value));
    }

    V* Find(const K& key)
    {
        if constexpr (Indexed) {
            auto slot = index_.find(key);
            return slot == index_.end() ? nullptr : &entries_[slot->second].second;
        } else {
            for (auto& entry : entries_) {
                if (KeyEqual {}(entry.first, key)) {
                    return &entry.second;
                }
            }
            return nullptr;
        }
    }
    const V* Find(const K& key) const { return const_cast<SerializableDictionary*>(this)->Find(key); }
    bool Contains(const K& key) const { return Find(key) != nullptr; }

    size_t Count() const { return entries_.size(); }
    bool Empty() const { return entries_.empty(); }
    void Clear()
    {
        entries_.clear();
        if constexpr (Indexed) {
            index_.clear();
        }
    }
    const std::vector<Entry>& Entries() const { return entries_; }
    auto begin() const { return entries_.begin(); }
    auto end() const { return entries_.end(); }

private:
    static constexpr bool Indexed = std::is_same_v<KeyEqual, std::equal_to<K>> && requires(const K& k) { std::hash<K> {}(k); };
    struct NoIndex { };

    std::vector<Entry> entries_;
    // Key to position in entries_; entries are never removed one by one, so positions hold.
    [[no_unique_address]] std::conditional_t<Indexed, std::unordered_map<K, size_t>, NoIndex> index_;
};

// Handles to one scene element are the same key even once it is gone, so a
// destroyed element never merges with another destroyed one.
struct SameRefTarget {
    template<typename T>
    bool operator()(const engine::Ref<T>& a, const engine::Ref<T>& b) const { return a.SameTarget(b); }
};

// Weak asset handles compare by the asset they were made from.
struct SameWeakTarget {
    template<typename T>
    bool operator()(const std::weak_ptr<T>& a, const std::weak_ptr<T>& b) const { return !a.owner_before(b) && !b.owner_before(a); }
};
