// Program: a linked GLSL program built from the shared sources.
#pragma once

#include <string>

#include "engine/render/gl/GlApi.h"

namespace engine::gl {

class Program {
public:
    // Compiles and links; on failure `error` holds the compiler's log.
    bool Build(const Api& api, const char* vertexBody, const char* fragmentBody, std::string& error);
    void Destroy(const Api& api);
    GLint Uniform(const Api& api, const char* name) const { return api.GetUniformLocation(id_, name); }
    GLuint id() const { return id_; }

private:
    GLuint id_ = 0;
};

}  // namespace engine::gl
