// An offscreen image that keeps its pixels between frames: a NanoVG GL
// framebuffer with a stencil buffer. The View owns a pool of them.
#pragma once

struct NVGcontext;
struct NVGLUframebuffer;

namespace kit::ui {

class Layer {
  public:
    Layer() = default;
    Layer(const Layer&) = delete;
    Layer& operator=(const Layer&) = delete;
    ~Layer();

    // Keeps the framebuffer when it is already w x h; otherwise makes a new
    // one cleared to opaque black. False when that fails.
    bool ensure(NVGcontext* vg, int w, int h);
    void bind();
    // Back to the window's own framebuffer.
    static void unbind();
    // Deletes the framebuffer (the context must be current); the layer stays.
    void release();

    int image() const;
    int width() const { return width_; }
    int height() const { return height_; }

  private:
    NVGLUframebuffer* framebuffer_ = nullptr;
    int width_ = 0;
    int height_ = 0;
};

}  // namespace kit::ui
