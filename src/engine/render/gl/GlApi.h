// GlApi: the GL entry points the renderer uses, looked up through the
// window's context (SDL_GL_GetProcAddress), so the same code runs on an
// OpenGL ES 3.0 context and on a desktop OpenGL 3.3 core one. Private to the
// renderer: no public header includes it.
#pragma once

#define GL_GLES_PROTOTYPES 0
#include <GLES3/gl3.h>

#include <functional>
#include <string>

namespace engine::gl {

#define CUPDROP_GL_FUNCTIONS(X)                                      \
    X(PFNGLACTIVETEXTUREPROC, ActiveTexture)                         \
    X(PFNGLATTACHSHADERPROC, AttachShader)                           \
    X(PFNGLBINDBUFFERPROC, BindBuffer)                               \
    X(PFNGLBINDFRAMEBUFFERPROC, BindFramebuffer)                     \
    X(PFNGLBINDRENDERBUFFERPROC, BindRenderbuffer)                   \
    X(PFNGLBINDTEXTUREPROC, BindTexture)                             \
    X(PFNGLBINDVERTEXARRAYPROC, BindVertexArray)                     \
    X(PFNGLBLENDFUNCSEPARATEPROC, BlendFuncSeparate)                 \
    X(PFNGLBLITFRAMEBUFFERPROC, BlitFramebuffer)                     \
    X(PFNGLBUFFERDATAPROC, BufferData)                               \
    X(PFNGLBUFFERSUBDATAPROC, BufferSubData)                         \
    X(PFNGLCHECKFRAMEBUFFERSTATUSPROC, CheckFramebufferStatus)       \
    X(PFNGLCLEARPROC, Clear)                                         \
    X(PFNGLCLIENTWAITSYNCPROC, ClientWaitSync)                       \
    X(PFNGLCLEARCOLORPROC, ClearColor)                               \
    X(PFNGLCOLORMASKPROC, ColorMask)                                 \
    X(PFNGLCOMPILESHADERPROC, CompileShader)                         \
    X(PFNGLCREATEPROGRAMPROC, CreateProgram)                         \
    X(PFNGLCREATESHADERPROC, CreateShader)                           \
    X(PFNGLCULLFACEPROC, CullFace)                                   \
    X(PFNGLDELETEBUFFERSPROC, DeleteBuffers)                         \
    X(PFNGLDELETEFRAMEBUFFERSPROC, DeleteFramebuffers)               \
    X(PFNGLDELETEPROGRAMPROC, DeleteProgram)                         \
    X(PFNGLDELETERENDERBUFFERSPROC, DeleteRenderbuffers)             \
    X(PFNGLDELETESHADERPROC, DeleteShader)                           \
    X(PFNGLDELETESYNCPROC, DeleteSync)                               \
    X(PFNGLDELETETEXTURESPROC, DeleteTextures)                       \
    X(PFNGLDELETEVERTEXARRAYSPROC, DeleteVertexArrays)               \
    X(PFNGLDEPTHFUNCPROC, DepthFunc)                                 \
    X(PFNGLDEPTHMASKPROC, DepthMask)                                 \
    X(PFNGLDISABLEPROC, Disable)                                     \
    X(PFNGLDRAWARRAYSPROC, DrawArrays)                               \
    X(PFNGLDRAWELEMENTSPROC, DrawElements)                           \
    X(PFNGLENABLEPROC, Enable)                                       \
    X(PFNGLENABLEVERTEXATTRIBARRAYPROC, EnableVertexAttribArray)     \
    X(PFNGLDISABLEVERTEXATTRIBARRAYPROC, DisableVertexAttribArray)   \
    X(PFNGLFENCESYNCPROC, FenceSync)                                 \
    X(PFNGLFINISHPROC, Finish)                                       \
    X(PFNGLFLUSHPROC, Flush)                                         \
    X(PFNGLFRAMEBUFFERRENDERBUFFERPROC, FramebufferRenderbuffer)     \
    X(PFNGLFRAMEBUFFERTEXTURE2DPROC, FramebufferTexture2D)           \
    X(PFNGLFRONTFACEPROC, FrontFace)                                 \
    X(PFNGLGENBUFFERSPROC, GenBuffers)                               \
    X(PFNGLGENFRAMEBUFFERSPROC, GenFramebuffers)                     \
    X(PFNGLGENRENDERBUFFERSPROC, GenRenderbuffers)                   \
    X(PFNGLGENTEXTURESPROC, GenTextures)                             \
    X(PFNGLGENVERTEXARRAYSPROC, GenVertexArrays)                     \
    X(PFNGLGENERATEMIPMAPPROC, GenerateMipmap)                       \
    X(PFNGLGETERRORPROC, GetError)                                   \
    X(PFNGLGETINTEGERVPROC, GetIntegerv)                             \
    X(PFNGLGETPROGRAMINFOLOGPROC, GetProgramInfoLog)                 \
    X(PFNGLGETPROGRAMIVPROC, GetProgramiv)                           \
    X(PFNGLGETSHADERINFOLOGPROC, GetShaderInfoLog)                   \
    X(PFNGLGETSHADERIVPROC, GetShaderiv)                             \
    X(PFNGLGETSTRINGPROC, GetString)                                 \
    X(PFNGLGETUNIFORMLOCATIONPROC, GetUniformLocation)               \
    X(PFNGLBINDATTRIBLOCATIONPROC, BindAttribLocation)               \
    X(PFNGLLINKPROGRAMPROC, LinkProgram)                             \
    X(PFNGLPIXELSTOREIPROC, PixelStorei)                             \
    X(PFNGLREADBUFFERPROC, ReadBuffer)                               \
    X(PFNGLREADPIXELSPROC, ReadPixels)                               \
    X(PFNGLRENDERBUFFERSTORAGEPROC, RenderbufferStorage)             \
    X(PFNGLRENDERBUFFERSTORAGEMULTISAMPLEPROC, RenderbufferStorageMultisample) \
    X(PFNGLSCISSORPROC, Scissor)                                     \
    X(PFNGLSHADERSOURCEPROC, ShaderSource)                           \
    X(PFNGLTEXIMAGE2DPROC, TexImage2D)                               \
    X(PFNGLTEXPARAMETERIPROC, TexParameteri)                         \
    X(PFNGLTEXSUBIMAGE2DPROC, TexSubImage2D)                         \
    X(PFNGLUNIFORM1FPROC, Uniform1f)                                 \
    X(PFNGLUNIFORM1IPROC, Uniform1i)                                 \
    X(PFNGLUNIFORM2FPROC, Uniform2f)                                 \
    X(PFNGLUNIFORM3FPROC, Uniform3f)                                 \
    X(PFNGLUNIFORM4FPROC, Uniform4f)                                 \
    X(PFNGLUNIFORMMATRIX3FVPROC, UniformMatrix3fv)                   \
    X(PFNGLUNIFORMMATRIX4FVPROC, UniformMatrix4fv)                   \
    X(PFNGLUSEPROGRAMPROC, UseProgram)                               \
    X(PFNGLVERTEXATTRIB4FPROC, VertexAttrib4f)                       \
    X(PFNGLVERTEXATTRIBPOINTERPROC, VertexAttribPointer)             \
    X(PFNGLVIEWPORTPROC, Viewport)

// A table of entry points that the render classes hold by const reference, so it must outlive
// them: the destructors of MeshCache and ScenePass still call through it. The pointers stay null
// until Load or LoadNull has run, and calling one before that is undefined. When Load returns
// false, the entries before the missing one are already set and the rest are not, so the table
// must not be used. Neither loader touches gles; it has to be right before Program::Build, which
// passes it on when the shader header is added.
struct Api {
// Turns one list entry into one member, for example "PFNGLCLEARPROC Clear = nullptr;". The null
// default lets Load tell a failed lookup from a found one by testing the member it has just
// assigned.
#define CUPDROP_GL_MEMBER(type, name) type name = nullptr;
    CUPDROP_GL_FUNCTIONS(CUPDROP_GL_MEMBER)
#undef CUPDROP_GL_MEMBER

    bool gles = true;

    // Looks every entry point up; false (with the missing name) when one is absent.
    bool Load(const std::function<void*(const char*)>& getProc, std::string& missing);
    // Entry points that do nothing (but hand out names and report success),
    // so benchmarks can time the renderer's own work without any GL driver.
    void LoadNull();
};

}  // namespace engine::gl
