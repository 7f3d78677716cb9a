// An offscreen image that keeps its pixels between frames: a NanoVG GL
// framebuffer with a stencil buffer. The View owns a pool of them.
#pragma once

struct NVGcontext;
struct NVGLUframebuffer;

namespace kit::ui {

// Whole pixels of a layer or of the window, counted from the top left.
struct PixelRect {
    int x = 0, y = 0, w = 0, h = 0;
    bool empty() const { return w <= 0 || h <= 0; }
};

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
    // Copies the whole layer, pixel for pixel, into the window's framebuffer.
    void copyToWindow() const;
    // Copies `from` (this layer's pixels) to `target`, its top left at (x, y).
    void copyTo(const Layer& target, PixelRect from, int x, int y) const;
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
