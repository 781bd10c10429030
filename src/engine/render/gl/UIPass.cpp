/*
 * Draws a UI list in order over whatever the bound target already holds. Init builds the program
 * and records the vertex layout in a vertex array, and must succeed before Draw is called. Draw
 * sets the blend state, uploads the whole list's vertices and indices once, then issues one
 * indexed draw per usable command, switching scissor and texture as it goes. TextureCache supplies
 * the textures and may upload during the loop, which is why its results are bound here right after
 * each call.
 */
#include "engine/render/gl/UIPass.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "engine/render/gl/Shaders.h"
#include "engine/ui/UIDrawList.h"

namespace engine::gl {

UIPass::~UIPass() {
    program_.Destroy(api_);
    if (vao_) api_.DeleteVertexArrays(1, &vao_);
    if (vbo_) api_.DeleteBuffers(1, &vbo_);
    if (ibo_) api_.DeleteBuffers(1, &ibo_);
}

// On a failed build it returns before any buffer is created; the handles stay 0 and the destructor
// skips them.
bool UIPass::Init(std::string& error) {
    if (!program_.Build(api_, shaders::kUIVertex, shaders::kUIFragment, error)) return false;
    uScreen_ = program_.Uniform(api_, "uScreen");
    uTextureKind_ = program_.Uniform(api_, "uTextureKind");
    uTexture_ = program_.Uniform(api_, "uTexture");
    api_.GenVertexArrays(1, &vao_);
    api_.GenBuffers(1, &vbo_);
    api_.GenBuffers(1, &ibo_);
    api_.BindVertexArray(vao_);
    api_.BindBuffer(GL_ARRAY_BUFFER, vbo_);
    // The index buffer binding is stored in the vertex array, so it must be made while vao_ is
    // bound; Draw then gets it back by binding vao_ alone.
    api_.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
    const GLsizei stride = sizeof(UIVertex);
    // Each call ties the attribute to the buffer bound to GL_ARRAY_BUFFER at that moment, so vbo_
    // has to be bound first. Locations and component counts match the inputs of kUIVertex.
    auto attrib = [&](GLuint loc, GLint n, size_t offset) {
        api_.EnableVertexAttribArray(loc);
        api_.VertexAttribPointer(loc, n, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offset));
    };
    attrib(0, 2, offsetof(UIVertex, position));
    attrib(1, 2, offsetof(UIVertex, uv));
    attrib(2, 4, offsetof(UIVertex, color));
    attrib(3, 2, offsetof(UIVertex, local));
    attrib(4, 4, offsetof(UIVertex, shape));
    api_.BindVertexArray(0);
    return true;
}

void UIPass::Draw(const UIDrawList& list, int width, int height, TextureCache& textures, RenderStats& stats) {
    if (list.commands.empty() || list.vertices.empty() || list.indices.empty()) return;
    api_.UseProgram(program_.id());
    api_.Uniform2f(uScreen_, static_cast<float>(width), static_cast<float>(height));
    api_.Uniform1i(uTexture_, 0);
    api_.ActiveTexture(GL_TEXTURE0);
    api_.Disable(GL_DEPTH_TEST);
    api_.Disable(GL_CULL_FACE);
    api_.DepthMask(GL_FALSE);
    api_.Enable(GL_BLEND);
    // Colours arrive already multiplied by alpha, so the source factor is GL_ONE; GL_SRC_ALPHA
    // would apply alpha twice and darken soft edges.
    api_.BlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);

    api_.BindVertexArray(vao_);
    // Unlike the index buffer, this binding is not part of the vertex array and must be set again
    // before the upload.
    api_.BindBuffer(GL_ARRAY_BUFFER, vbo_);
    api_.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(list.vertices.size() * sizeof(UIVertex)),
                    list.vertices.data(), GL_STREAM_DRAW);
    api_.BufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(list.indices.size() * sizeof(uint32_t)),
                    list.indices.data(), GL_STREAM_DRAW);

    bool scissor = false;
    for (const UIDrawCommand& cmd : list.commands) {
        if (cmd.indexCount == 0) continue;
        // Skips a command whose range runs past the uploaded indices, which GL would otherwise
        // read out of bounds. The sum is made in size_t, so it is not cut to the field's width.
        if (static_cast<size_t>(cmd.firstIndex) + cmd.indexCount > list.indices.size()) continue;
        if (cmd.clip) {
            // Rounds outward so partly covered pixels stay visible: x 10.4 with width 5.2 spans 10
            // to 16, a scissor 6 pixels wide.
            int x0 = static_cast<int>(std::floor(cmd.clipRect.x));
            int y0 = static_cast<int>(std::floor(cmd.clipRect.y));
            int x1 = static_cast<int>(std::ceil(cmd.clipRect.x + cmd.clipRect.width));
            int y1 = static_cast<int>(std::ceil(cmd.clipRect.y + cmd.clipRect.height));
            if (x1 <= x0 || y1 <= y0) continue;  // clipped away entirely
            if (!scissor) api_.Enable(GL_SCISSOR_TEST);
            scissor = true;
            // The rectangle goes to GL without a flip, so clipRect counts y upwards from the
            // bottom, as kUIVertex does for positions.
            api_.Scissor(x0, y0, x1 - x0, y1 - y0);
        } else if (scissor) {
            api_.Disable(GL_SCISSOR_TEST);
            scissor = false;
        }
        int kind = 0;
        switch (cmd.texture) {
            case UITextureKind::None: break;
            case UITextureKind::Asset:
                kind = 1;
                api_.BindTexture(GL_TEXTURE_2D, textures.Get(cmd.assetPath, false).id);
                break;
            case UITextureKind::GlyphPage:
                // This `continue` goes to the next command of the loop. `scissor` still matches
                // the GL state, so leaving here is harmless to later commands.
                if (!list.glyphs || cmd.glyphPage < 0) continue;
                kind = 2;
                api_.BindTexture(GL_TEXTURE_2D, textures.GlyphPage(*list.glyphs, static_cast<size_t>(cmd.glyphPage)).id);
                break;
        }
        api_.Uniform1i(uTextureKind_, kind);
        // With an index buffer bound, the pointer argument is a byte offset: firstIndex 6 becomes
        // 24.
        api_.DrawElements(GL_TRIANGLES, static_cast<GLsizei>(cmd.indexCount), GL_UNSIGNED_INT,
                          reinterpret_cast<void*>(static_cast<uintptr_t>(cmd.firstIndex) * sizeof(uint32_t)));
        ++stats.uiCommands;
        stats.uiTriangles += static_cast<int>(cmd.indexCount / 3);
        ++stats.drawCalls;
    }
    // Puts back scissor, blending and depth writes; a depth clear has no effect while the depth
    // mask is off. Depth test and culling stay disabled.
    if (scissor) api_.Disable(GL_SCISSOR_TEST);
    api_.Disable(GL_BLEND);
    api_.DepthMask(GL_TRUE);
    api_.BindVertexArray(0);
}

}  // namespace engine::gl
