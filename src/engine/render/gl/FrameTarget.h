// FrameTarget: where every frame is drawn: a multisampled colour and depth
// buffer, resolved into a plain texture. That texture is what is read for a
// screenshot and what is copied into the window, so a window and the
// offscreen mode give the same pixels.
#pragma once

#include "engine/render/Bitmap.h"
#include "engine/render/gl/GlApi.h"

namespace engine::gl {

class FrameTarget {
public:
    explicit FrameTarget(const Api& api) : api_(api) {}
    ~FrameTarget() { Release(); }

    // (Re)creates the buffers for this size; samples 0 or 1 means none.
    bool Ensure(int width, int height, int samples);
    void BindForDrawing() const;
    // Multisampled buffer into the resolved texture.
    void Resolve() const;
    // The resolved texture into the window's framebuffer of the same size,
    // whatever that framebuffer's format.
    void BlitToWindow() const;
    // The resolved frame, top row first.
    bool Read(Bitmap& out) const;
    // Any single-sampled framebuffer, top row first.
    static void ReadFramebuffer(const Api& api, GLuint fbo, int width, int height, Bitmap& out);

    int width() const { return width_; }
    int height() const { return height_; }
    int samples() const { return samples_; }

private:
    void Release();

    const Api& api_;
    int width_ = 0, height_ = 0, samples_ = 0;
    GLuint msFbo_ = 0, msColor_ = 0, msDepth_ = 0;
    GLuint fbo_ = 0, color_ = 0, depth_ = 0;
};

}  // namespace engine::gl
