// AudioClip: a sound by its path under the asset root ("Sound/click.ogg";
// without an extension .wav and then .ogg are tried). The audio system loads
// and caches the samples on first play, so a clip is cheap to copy and to keep
// in component fields. In prefab JSON it is the path string.
#pragma once

#include <string>

#include "engine/core/Reflection.h"

namespace engine {

struct AudioClip {
    std::string path;

    AudioClip() = default;
    AudioClip(std::string p) : path(std::move(p)) {}
    bool empty() const { return path.empty(); }
    // The file name without folder and extension, as the game names sounds.
    std::string name() const;
    bool operator==(const AudioClip&) const = default;
};

template <>
struct FieldTraits<AudioClip> {
    static Json ToJson(const AudioClip& v) { return v.empty() ? Json(nullptr) : Json(v.path); }
    static void FromJson(AudioClip& v, const Json& j, LoadContext& ctx);
    static void Copy(AudioClip& dst, const AudioClip& src, const CopyContext&) { dst = src; }
};

}  // namespace engine
