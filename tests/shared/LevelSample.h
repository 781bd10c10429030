// The designed levels a test sweeps over: all of them, or in the sanitizer
// build (CUPDROP_SAMPLE_LEVELS) every `every`-th one and the last. Each level
// plays several times slower there, and the levels share their code paths;
// the normal build sweeps every level.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace testlevels {

inline constexpr bool kSampled =
#ifdef CUPDROP_SAMPLE_LEVELS
    true;
#else
    false;
#endif

inline std::vector<std::string> Sweep(const std::vector<std::string>& all, size_t every) {
    if (!kSampled || every <= 1) return all;
    std::vector<std::string> some;
    for (size_t i = 0; i < all.size(); ++i)
        if (i % every == 0 || i + 1 == all.size()) some.push_back(all[i]);
    return some;
}

}  // namespace testlevels
