/*
 * Takes a clip's short name from its path and loads a clip from JSON, reporting each path it reads
 * to the context's asset callback if one is set.
 */
#include "engine/audio/AudioClip.h"

namespace engine {

std::string AudioClip::name() const {
    size_t slash = path.find_last_of('/');
    std::string file = slash == std::string::npos ? path : path.substr(slash + 1);
    size_t dot = file.find_last_of('.');
    // A dot at index 0 starts no extension: "Sound/.ogg" gives ".ogg", while "Sound/a.b.ogg" gives
    // "a.b".
    return dot == std::string::npos || dot == 0 ? file : file.substr(0, dot);
}

void FieldTraits<AudioClip>::FromJson(AudioClip& v, const Json& j, LoadContext& ctx) {
    if (j.is_null()) {
        v = {};
        return;
    }
    if (!j.is_string()) ctx.Fail("expected a sound path or null");
    v.path = j.get<std::string>();
    if (ctx.onAsset) ctx.onAsset("AudioClip", v.path);
}

}  // namespace engine
