/*
 * Keeps NanoVG drawings in framebuffers of their own and moves their pixels to the window or to
 * another layer. ensure() makes or reuses the framebuffer, bind() and unbind() switch drawing to
 * it and back, and image() gives NanoVG its texture. All layers share one remembered window
 * framebuffer, which is read before the first layer is bound.
 */
#include "kit/ui/platform/layer.h"

#include "kit/ui/platform/gl_functions.h"

#include <nanovg.h>

extern "C" {
#include <nanovg_gl.h>
#include <nanovg_gl_utils.h>
}

namespace kit::ui {
namespace {

GLint windowFramebuffer = -1;

}  // namespace

Layer::~Layer() = default;

bool Layer::ensure(NVGcontext* vg, int w, int h) {
    if (framebuffer_ && width_ == w && height_ == h) return true;
    // Released first, so a failed creation leaves the size at 0 by 0 and image() at -1.
    release();
    if (windowFramebuffer < 0) glGetIntegerv(GL_FRAMEBUFFER_BINDING, &windowFramebuffer);
    framebuffer_ = nvgluCreateFramebuffer(vg, w, h, NVG_IMAGE_FLIPY);
    if (!framebuffer_) return false;
    width_ = w;
    height_ = h;
    bind();
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClearStencil(0);
    glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    unbind();
    return true;
}

void Layer::bind() {
    if (!framebuffer_) return;
    if (windowFramebuffer < 0) glGetIntegerv(GL_FRAMEBUFFER_BINDING, &windowFramebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_->fbo);
    glViewport(0, 0, width_, height_);
}

void Layer::unbind() {
    if (windowFramebuffer < 0) glGetIntegerv(GL_FRAMEBUFFER_BINDING, &windowFramebuffer);
    // The viewport stays as bind() set it.
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(windowFramebuffer));
}

void Layer::copyToWindow() const {
    if (!framebuffer_) return;
    unbind();
    // Only the read side changes, so the window stays the draw target for the blit.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer_->fbo);
    glBlitFramebuffer(0, 0, width_, height_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT,
                      GL_NEAREST);
    unbind();
}

void Layer::copyTo(const Layer& target, PixelRect from, int x, int y) const {
    if (!framebuffer_ || !target.framebuffer_ || from.empty()) return;
    // GL counts rows from the bottom.
    const int sy = height_ - from.y - from.h, ty = target.height_ - y - from.h;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer_->fbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, target.framebuffer_->fbo);
    // With height_ 100, from.y 10 and from.h 20, sy is 70: rows 70 to 89 from the bottom.
    glBlitFramebuffer(from.x, sy, from.x + from.w, sy + from.h, x, ty, x + from.w, ty + from.h,
                      GL_COLOR_BUFFER_BIT, GL_NEAREST);
    // Ends with the target bound, not the window.
    glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer_->fbo);
}

void Layer::release() {
    if (framebuffer_) nvgluDeleteFramebuffer(framebuffer_);
    framebuffer_ = nullptr;
    width_ = height_ = 0;
}

int Layer::image() const {
    return framebuffer_ ? framebuffer_->image : -1;
}

}  // namespace kit::ui
