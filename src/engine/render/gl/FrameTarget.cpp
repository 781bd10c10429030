/*
 * Owns the off-screen buffers a frame is drawn into and copies the result to the window or to
 * memory. Ensure must succeed first, then BindForDrawing directs drawing to the multisampled
 * buffer if there is one, otherwise straight to the texture's framebuffer. Resolve has to run
 * between drawing and BlitToWindow or Read, because both take their pixels from the single-sampled
 * side. Apart from BindForDrawing, the methods that bind a framebuffer leave framebuffer 0 bound,
 * so drawing more needs another bind.
 */
#include "engine/render/gl/FrameTarget.h"

#include <cstring>

#include "engine/core/Log.h"

namespace engine::gl {

// Copes with a half-built target, since names still at zero are skipped. Zeroing them afterwards
// makes a second call harmless and forces the next Ensure to rebuild.
void FrameTarget::Release() {
    if (msFbo_) api_.DeleteFramebuffers(1, &msFbo_);
    if (fbo_) api_.DeleteFramebuffers(1, &fbo_);
    GLuint rbs[] = {msColor_, msDepth_, depth_};
    for (GLuint rb : rbs)
        if (rb) api_.DeleteRenderbuffers(1, &rb);
    if (color_) api_.DeleteTextures(1, &color_);
    msFbo_ = msColor_ = msDepth_ = fbo_ = color_ = depth_ = 0;
    width_ = height_ = 0;
}

bool FrameTarget::Ensure(int width, int height, int samples) {
    // One sample is the same as no multisampling, so 0 and 1 share one setup and switching between
    // them rebuilds nothing.
    if (samples < 2) samples = 0;
    // The sizes alone are not enough: fbo_ is zero before the first build and after a failed one.
    if (width == width_ && height == height_ && samples == samples_ && fbo_) return true;
    Release();
    width_ = width;
    height_ = height;
    samples_ = samples;

    api_.GenTextures(1, &color_);
    api_.BindTexture(GL_TEXTURE_2D, color_);
    // The null pointer reserves storage without filling it; the contents are undefined until
    // something is drawn or resolved into it.
    api_.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    api_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    api_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    api_.GenFramebuffers(1, &fbo_);
    api_.BindFramebuffer(GL_FRAMEBUFFER, fbo_);
    api_.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color_, 0);
    // Depth is needed only where drawing happens. With multisampling that is msFbo_, and Resolve
    // copies colour alone, so this framebuffer then goes without.
    if (!samples) {
        api_.GenRenderbuffers(1, &depth_);
        api_.BindRenderbuffer(GL_RENDERBUFFER, depth_);
        api_.RenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
        api_.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth_);
    }
    bool ok = api_.CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;

    if (ok && samples) {
        api_.GenFramebuffers(1, &msFbo_);
        api_.BindFramebuffer(GL_FRAMEBUFFER, msFbo_);
        api_.GenRenderbuffers(1, &msColor_);
        api_.BindRenderbuffer(GL_RENDERBUFFER, msColor_);
        // Colour and depth must have the same sample count for the framebuffer to be complete, and
        // the colour format must match the texture's for the resolve blit.
        api_.RenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, width, height);
        api_.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, msColor_);
        api_.GenRenderbuffers(1, &msDepth_);
        api_.BindRenderbuffer(GL_RENDERBUFFER, msDepth_);
        api_.RenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH_COMPONENT24, width, height);
        api_.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, msDepth_);
        ok = api_.CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    }
    api_.BindFramebuffer(GL_FRAMEBUFFER, 0);
    // Everything is released on failure, so the caller can try again with other settings, as
    // Renderer does with zero samples.
    if (!ok) {
        spdlog::error("render: the {}x{} frame buffer is incomplete", width, height);
        Release();
    }
    return ok;
}

void FrameTarget::BindForDrawing() const {
    api_.BindFramebuffer(GL_FRAMEBUFFER, msFbo_ ? msFbo_ : fbo_);
    api_.Viewport(0, 0, width_, height_);
}

void FrameTarget::Resolve() const {
    // Without multisampling the frame was drawn directly into fbo_, so there is nothing to copy.
    if (!msFbo_) return;
    api_.BindFramebuffer(GL_READ_FRAMEBUFFER, msFbo_);
    api_.BindFramebuffer(GL_DRAW_FRAMEBUFFER, fbo_);
    // Source and target rectangles are equal because a multisampled blit may not scale.
    api_.BlitFramebuffer(0, 0, width_, height_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    api_.BindFramebuffer(GL_FRAMEBUFFER, 0);
}

void FrameTarget::BlitToWindow() const {
    if (!fbo_) return;
    // Always from the single-sampled texture: GLES refuses a multisampled
    // blit into a buffer of another format, and the window's often has no
    // alpha (RGB8 on X) where ours is RGBA8. A single-sampled blit converts.
    api_.BindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
    api_.BindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    api_.BlitFramebuffer(0, 0, width_, height_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    api_.BindFramebuffer(GL_FRAMEBUFFER, 0);
}

bool FrameTarget::Read(Bitmap& out) const {
    if (!fbo_) return false;
    ReadFramebuffer(api_, fbo_, width_, height_, out);
    return true;
}

void FrameTarget::ReadFramebuffer(const Api& api, GLuint fbo, int width, int height, Bitmap& out) {
    out.width = width;
    out.height = height;
    // Widening before multiplying keeps the product out of int range limits; 1920 x 1080 needs
    // 8294400 bytes.
    out.rgba.resize(static_cast<size_t>(width) * height * 4);
    api.BindFramebuffer(GL_FRAMEBUFFER, fbo);
    // GL_BACK names a buffer of the window's framebuffer only; for a framebuffer object it would
    // be an error.
    if (fbo == 0) api.ReadBuffer(GL_BACK);
    api.PixelStorei(GL_PACK_ALIGNMENT, 1);
    api.ReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, out.rgba.data());
    api.BindFramebuffer(GL_FRAMEBUFFER, 0);
    // GL rows run bottom up; pictures top down.
    const size_t row = static_cast<size_t>(width) * 4;
    std::vector<uint8_t> tmp(row);
    // Swaps rows from the outside in. With height 5, rows 0 and 4 then 1 and 3 change places, and
    // the middle row stays.
    for (int y = 0; y < height / 2; ++y) {
        uint8_t* a = out.rgba.data() + y * row;
        uint8_t* b = out.rgba.data() + (height - 1 - y) * row;
        std::memcpy(tmp.data(), a, row);
        std::memcpy(a, b, row);
        std::memcpy(b, tmp.data(), row);
    }
    // A picture of the screen is opaque whatever the blending left in alpha.
    for (size_t i = 3; i < out.rgba.size(); i += 4) out.rgba[i] = 255;
}

}  // namespace engine::gl
