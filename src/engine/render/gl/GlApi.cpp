#include "engine/render/gl/GlApi.h"

namespace engine::gl {

bool Api::Load(const std::function<void*(const char*)>& getProc, std::string& missing) {
#define CUPDROP_GL_LOAD(type, name)                                     \
    name = reinterpret_cast<type>(getProc("gl" #name));                 \
    if (!name) {                                                        \
        missing = "gl" #name;                                           \
        return false;                                                   \
    }
    CUPDROP_GL_FUNCTIONS(CUPDROP_GL_LOAD)
#undef CUPDROP_GL_LOAD
    return true;
}

}  // namespace engine::gl
