// The seam between the plug-in core and an editor implementation. The core
// never sees the editor framework: a product that has an editor installs a
// factory for it (see Plugin::editorFactory), and gui calls go through here.
#pragma once

#include <clap/ext/gui.h>

#include <cstdint>
#include <memory>
#include <optional>

namespace kit {

class Plugin;

class Editor {
  public:
    virtual ~Editor() = default;
    // Pixel sizes, as CLAP's gui extension uses them.
    virtual bool getSize(uint32_t* width, uint32_t* height) = 0;
    virtual bool adjustSize(uint32_t* width, uint32_t* height) = 0;
    virtual bool setSize(uint32_t width, uint32_t height) = 0;
    virtual bool setParent(const clap_window* window) = 0;
    virtual bool show() = 0;
    virtual bool hide() = 0;
    // One timer tick (every 16 ms when the host keeps up).
    virtual void tick() = 0;
    // The plug-in's zoom changed while the editor is open.
    virtual void setScale(double zoom) = 0;
    // Pixels per view unit at zoom 1 that the screen asks for (its DPI).
    virtual double screenScale() const { return 1.0; }
    // The parameter whose control lies under a point, in the window's pixels.
    virtual std::optional<uint32_t> parameterAt(int32_t /*x*/, int32_t /*y*/) const {
        return std::nullopt;
    }
};

// Builds the editor of `plugin` at the given zoom; null when it cannot.
using EditorFactory = std::unique_ptr<Editor> (*)(Plugin& plugin, double zoom);

}  // namespace kit
