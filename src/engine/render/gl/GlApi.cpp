/*
 * Fills the Api function pointers in one of two ways, both by expanding the shared list: Load asks
 * the caller's lookup function, and LoadNull installs local stubs that need no driver.
 */
#include "engine/render/gl/GlApi.h"

#include <type_traits>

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

namespace {

template <class F>
struct NullFn;
// The partial specialisation takes the return type and arguments apart, so one template fits each
// signature; non-void calls return a zero value.
template <class R, class... A>
struct NullFn<R (*)(A...)> {
    static R Call(A...) {
        if constexpr (!std::is_void_v<R>) return R{};
    }
};

// Starts at 1 because GL uses 0 for "no object", and the renderer tests names against 0.
GLuint g_nextName = 1;
void NullGen(GLsizei n, GLuint* out) {
    for (GLsizei i = 0; i < n; ++i) out[i] = g_nextName++;
}
GLuint NullCreate() { return g_nextName++; }
GLuint NullCreateShader(GLenum) { return g_nextName++; }
GLenum NullFramebufferStatus(GLenum) { return GL_FRAMEBUFFER_COMPLETE; }
void NullGetShaderiv(GLuint, GLenum, GLint* v) { *v = 1; }
void NullGetIntegerv(GLenum e, GLint* v) { *v = e == GL_MAX_SAMPLES ? 4 : 0; }
const GLubyte* NullGetString(GLenum) { return reinterpret_cast<const GLubyte*>("no GL (null device)"); }

}  // namespace

void Api::LoadNull() {
// The blanket stubs come first and the overrides after them; otherwise a zero compile or link
// status would read as failure.
#define CUPDROP_GL_NULL(type, name) name = &NullFn<type>::Call;
    CUPDROP_GL_FUNCTIONS(CUPDROP_GL_NULL)
#undef CUPDROP_GL_NULL
    GenBuffers = GenTextures = GenFramebuffers = GenRenderbuffers = GenVertexArrays = &NullGen;
    CreateProgram = &NullCreate;
    CreateShader = &NullCreateShader;
    CheckFramebufferStatus = &NullFramebufferStatus;
    GetShaderiv = GetProgramiv = &NullGetShaderiv;
    GetIntegerv = &NullGetIntegerv;
    GetString = &NullGetString;
}

}  // namespace engine::gl
