// A map that enumerates in the order keys were first entered, as the tables'
// dictionaries do. Entries are never removed, so the order is just a vector;
// the index is an open-addressed table of positions in it (4 bytes a slot, at
// most half full), a tenth of what a node-based hash map costs per record.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace Assets::Config {

template <class K, class V>
class InsertionOrderedMap {
public:
    using Entry = std::pair<K, V>;

    // False (and nothing changes) when the key is already there.
    bool Insert(const K& key, V value) {
        if (Slot(key) != nullptr) return false;
        if ((entries_.size() + 1) * 2 > slots_.size()) Rehash(entries_.size() + 1);
        entries_.emplace_back(key, std::move(value));
        *FreeSlot(key) = static_cast<uint32_t>(entries_.size());
        ++version_;
        return true;
    }
    bool Contains(const K& key) const { return Slot(key) != nullptr; }
    const V* Find(const K& key) const {
        const uint32_t* slot = Slot(key);
        return slot ? &entries_[*slot - 1].second : nullptr;
    }
    size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    void reserve(size_t n) {
        entries_.reserve(n);
        if (n * 2 > slots_.size()) Rehash(n);
    }
    auto begin() const { return entries_.begin(); }
    auto end() const { return entries_.end(); }
    // Changes made so far; written to the stream as the dictionary's "Version".
    int32_t version() const { return version_; }

private:
    size_t Home(const K& key) const {
        // Fibonacci hashing spreads sequential ids over the table.
        return static_cast<size_t>((uint64_t(std::hash<K>()(key)) * 0x9E3779B97F4A7C15ull) >> shift_);
    }
    // The slot holding key, or null.
    const uint32_t* Slot(const K& key) const {
        if (slots_.empty()) return nullptr;
        const size_t mask = slots_.size() - 1;
        for (size_t i = Home(key);; i = (i + 1) & mask) {
            if (slots_[i] == 0) return nullptr;
            if (entries_[slots_[i] - 1].first == key) return &slots_[i];
        }
    }
    uint32_t* FreeSlot(const K& key) {
        const size_t mask = slots_.size() - 1;
        size_t i = Home(key);
        while (slots_[i] != 0) i = (i + 1) & mask;
        return &slots_[i];
    }
    // Room for n entries at most half full.
    void Rehash(size_t n) {
        size_t size = 8;
        int bits = 3;
        while (size < n * 2) {
            size *= 2;
            ++bits;
        }
        slots_.assign(size, 0);
        shift_ = 64 - bits;
        for (size_t at = 0; at < entries_.size(); ++at) *FreeSlot(entries_[at].first) = static_cast<uint32_t>(at + 1);
    }

    std::vector<Entry> entries_;
    std::vector<uint32_t> slots_;  // position in entries_ plus one; 0 is free
    int shift_ = 61;
    int32_t version_ = 0;
};

}  // namespace Assets::Config
