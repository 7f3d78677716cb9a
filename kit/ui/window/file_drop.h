// Files dragged onto the editor from other programs. The window system side
// calls these with positions in window pixels; the Window turns them into
// View calls.
#pragma once

#include "kit/ui/platform/pugl.h"
#include "kit/ui/toolkit/widget.h"

#include <functional>
#include <memory>

namespace kit::ui {

struct FileDropCallbacks {
    std::function<bool(double x, double y, Paths paths)> over;  // true: would accept
    std::function<void()> leave;
    std::function<bool(double x, double y, Paths paths)> drop;  // true: accepted
};

class FileDrop {
  public:
    virtual ~FileDrop() = default;
    // Handles the drag messages waiting for the window; call before Pugl
    // processes its events.
    virtual void pump() = 0;
};

// Makes the realized view a drop target; null when the window system refuses.
std::unique_ptr<FileDrop> acceptFileDrops(PuglView* view, FileDropCallbacks callbacks);

// "file://" lines of a text/uri-list as local paths, percent-decoded.
std::vector<std::string> pathsFromUriList(std::string_view uriList);

}  // namespace kit::ui
