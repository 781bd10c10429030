// EnabledSet: the enabled components of one type, in the order they were
// enabled. Components join in OnEnable and leave in OnDisable (which also runs
// before destruction), so drawing never walks the whole scene to find them.
#pragma once

#include <algorithm>
#include <vector>

#include "engine/core/Ref.h"

namespace engine {

template <class T>
class EnabledSet {
public:
    void Add(T* c) {
        if (std::find(items_.begin(), items_.end(), Ref<T>(c)) == items_.end()) items_.push_back(Ref<T>(c));
    }
    void Remove(T* c) {
        auto it = std::find(items_.begin(), items_.end(), Ref<T>(c));
        if (it != items_.end()) items_.erase(it);
    }
    template <class F>
    void ForEach(F&& f) const {
        for (const Ref<T>& r : items_)
            if (T* p = r.Get()) f(p);
    }
    size_t size() const { return items_.size(); }

private:
    std::vector<Ref<T>> items_;
};

}  // namespace engine
