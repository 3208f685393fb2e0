#pragma once

#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

#include "framework/core/KeyNotFoundException.h"
#include "framework/core/OutOfBoundsException.h"

namespace fw {

// The framework's dictionary: keys in the order they were first stored. Storing under a
// key that is there already replaces its value in place. Most dictionaries of the program
// are small (graphics states, a page's fonts) and are searched in order; one that grows
// beyond a few keys (a font file's tables, as many as its directory lists) gets an index
// from key to place, so that filling it stays linear.
template <class K, class V>
class Dictionary {
public:
  int32_t Count() const { return static_cast<int32_t>(mEntries.size()); }

  bool HasKey(const K& key) const { return find(key) != nullptr; }

  // The value stored under the key; raises KeyNotFoundException when there is none.
  const V& Value(const K& key) const {
    if (const auto* entry = find(key)) return entry->second;
    throw KeyNotFoundException();
  }

  // Stores the value under the key.
  void Value(const K& key, V value) {
    if (auto* entry = find(key)) {
      entry->second = std::move(value);
      return;
    }
    mEntries.emplace_back(key, std::move(value));
    if (!mPlaces.empty())
      mPlaces.emplace(key, mEntries.size() - 1);
    else if (mEntries.size() > kScannedKeys)
      index();
  }

  // The value stored under the key, or the fallback.
  V Lookup(const K& key, const V& fallback) const {
    if (const auto* entry = find(key)) return entry->second;
    return fallback;
  }

  // The key and the value at a 0-based index in the dictionary's order.
  const K& Key(int32_t index) const { return entryAt(index).first; }
  const V& ValueAt(int32_t index) const { return entryAt(index).second; }

  void Remove(const K& key) {
    for (auto it = mEntries.begin(); it != mEntries.end(); ++it) {
      if (it->first == key) {
        mEntries.erase(it);
        mPlaces.clear();
        if (mEntries.size() > kScannedKeys) index();
        return;
      }
    }
    throw KeyNotFoundException();
  }

  void Clear() {
    mEntries.clear();
    mPlaces.clear();
  }

  auto begin() const { return mEntries.begin(); }
  auto end() const { return mEntries.end(); }

private:
  using Entry = std::pair<K, V>;
  // Up to this many keys a search in order is quicker than a hash.
  static constexpr size_t kScannedKeys = 16;

  void index() {
    mPlaces.clear();
    mPlaces.reserve(mEntries.size());
    for (size_t i = 0; i < mEntries.size(); ++i) mPlaces.emplace(mEntries[i].first, i);
  }

  const Entry& entryAt(int32_t index) const {
    if (index < 0 || index >= Count()) throw OutOfBoundsException();
    return mEntries[static_cast<size_t>(index)];
  }
  const Entry* find(const K& key) const {
    if (!mPlaces.empty()) {
      const auto place = mPlaces.find(key);
      return place == mPlaces.end() ? nullptr : &mEntries[place->second];
    }
    for (const auto& entry : mEntries)
      if (entry.first == key) return &entry;
    return nullptr;
  }
  Entry* find(const K& key) { return const_cast<Entry*>(static_cast<const Dictionary*>(this)->find(key)); }

  std::vector<Entry> mEntries;
  // Each key's place in mEntries, once there are more than kScannedKeys; empty before.
  std::unordered_map<K, size_t> mPlaces;
};

}  // namespace fw
