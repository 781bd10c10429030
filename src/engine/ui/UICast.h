// UICast<T>(x): dynamic_cast<T*>(x) for the per-frame walks, which ask it of
// every component every frame; the answer is remembered per concrete type.
#pragma once

#include <typeinfo>
#include <utility>
#include <vector>

namespace engine {

template <class T, class From>
T* UICast(From* c) {
    if (!c) return nullptr;
    static std::vector<std::pair<const std::type_info*, bool>> known;
    const std::type_info* type = &typeid(*c);
    for (const auto& [t, is] : known)
        if (t == type) return is ? static_cast<T*>(c) : nullptr;
    T* p = dynamic_cast<T*>(c);
    known.emplace_back(type, p != nullptr);
    return p;
}

}  // namespace engine
