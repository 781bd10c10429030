/*
 * Compiles a vertex and a fragment shader and links them into one GL program. Build runs Compile
 * for each stage, stops at the first failure and deletes what it had made; the owner must call
 * Destroy, as there is no destructor to do it.
 */
#include "engine/render/gl/Program.h"

#include <vector>

#include "engine/render/gl/Shaders.h"

namespace engine::gl {

namespace {
// Returns a shader the caller must delete, or 0 with the log in error.
GLuint Compile(const Api& api, GLenum type, const std::string& src, std::string& error) {
    GLuint s = api.CreateShader(type);
    const char* text = src.c_str();
    api.ShaderSource(s, 1, &text, nullptr);
    api.CompileShader(s);
    GLint ok = 0;
    api.GetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        GLint len = 0;
        api.GetShaderiv(s, GL_INFO_LOG_LENGTH, &len);
        // At least one zeroed byte, so log.data() is a valid empty string even when the driver
        // reports length 0.
        std::vector<char> log(static_cast<size_t>(std::max(len, 1)));
        api.GetShaderInfoLog(s, len, nullptr, log.data());
        error = std::string(type == GL_VERTEX_SHADER ? "vertex shader: " : "fragment shader: ") + log.data();
        api.DeleteShader(s);
        return 0;
    }
    return s;
}
}  // namespace

bool Program::Build(const Api& api, const char* vertexBody, const char* fragmentBody, std::string& error) {
    GLuint vs = Compile(api, GL_VERTEX_SHADER, shaders::WithHeader(vertexBody, api.gles, false), error);
    if (!vs) return false;
    GLuint fs = Compile(api, GL_FRAGMENT_SHADER, shaders::WithHeader(fragmentBody, api.gles, true), error);
    if (!fs) {
        api.DeleteShader(vs);
        return false;
    }
    id_ = api.CreateProgram();
    api.AttachShader(id_, vs);
    api.AttachShader(id_, fs);
    api.LinkProgram(id_);
    // Once attached, a shader is only marked for deletion and lives as long as the program does.
    api.DeleteShader(vs);
    api.DeleteShader(fs);
    GLint ok = 0;
    api.GetProgramiv(id_, GL_LINK_STATUS, &ok);
    if (!ok) {
        GLint len = 0;
        api.GetProgramiv(id_, GL_INFO_LOG_LENGTH, &len);
        std::vector<char> log(static_cast<size_t>(std::max(len, 1)));
        api.GetProgramInfoLog(id_, len, nullptr, log.data());
        error = std::string("link: ") + log.data();
        api.DeleteProgram(id_);
        id_ = 0;
        return false;
    }
    return true;
}

void Program::Destroy(const Api& api) {
    if (id_) api.DeleteProgram(id_);
    id_ = 0;
}

}  // namespace engine::gl
