// A map that enumerates in the order keys were first entered, as the tables'
// dictionaries do. Entries are never removed, so the order is just a vector.
#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Assets::Config {

template <class K, class V>
class InsertionOrderedMap {
public:
    using Entry = std::pair<K, V>;

    // False (and nothing changes) when the key is already there.
    bool Insert(const K& key, V value) {
        if (!index_.emplace(key, entries_.size()).second) return false;
        entries_.emplace_back(key, std::move(value));
        ++version_;
        return true;
    }
    bool Contains(const K& key) const { return index_.count(key) > 0; }
    const V* Find(const K& key) const {
        auto it = index_.find(key);
        return it == index_.end() ? nullptr : &entries_[it->second].second;
    }
    size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    void reserve(size_t n) {
        entries_.reserve(n);
        index_.reserve(n);
    }
    auto begin() const { return entries_.begin(); }
    auto end() const { return entries_.end(); }
    // Changes made so far; written to the stream as the dictionary's "Version".
    int32_t version() const { return version_; }

private:
    std::vector<Entry> entries_;
    std::unordered_map<K, size_t> index_;
    int32_t version_ = 0;
};

}  // namespace Assets::Config
