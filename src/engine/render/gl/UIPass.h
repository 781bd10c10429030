// UIPass: the UI draw list over the 3D frame, in screen pixels, premultiplied
// blending, each command with its texture and optional scissor.
#pragma once

#include <string>

#include "engine/render/RenderStats.h"
#include "engine/render/gl/GlApi.h"
#include "engine/render/gl/Program.h"
#include "engine/render/gl/TextureCache.h"

namespace engine {
struct UIDrawList;
}

namespace engine::gl {

class UIPass {
public:
    explicit UIPass(const Api& api) : api_(api) {}
    ~UIPass();

    bool Init(std::string& error);
    void Draw(const UIDrawList& list, int width, int height, TextureCache& textures, RenderStats& stats);

private:
    const Api& api_;
    Program program_;
    GLint uScreen_ = -1, uTextureKind_ = -1, uTexture_ = -1;
    GLuint vao_ = 0, vbo_ = 0, ibo_ = 0;
};

}  // namespace engine::gl
