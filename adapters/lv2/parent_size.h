// The size of the host's window an LV2 UI embeds in (ui:parent), as the X
// server reports it when the host resizes that window: hosts that resize
// the parent and not the editor's own window are followed through it.
#pragma once

#include <cstdint>
#include <optional>
#include <utility>

struct _XDisplay;

namespace kit::lv2 {

class ParentSize {
  public:
    explicit ParentSize(uintptr_t parent);
    ~ParentSize();
    ParentSize(const ParentSize&) = delete;
    ParentSize& operator=(const ParentSize&) = delete;

    // The parent's newest size since the last call, if it changed.
    std::optional<std::pair<int, int>> changed();

  private:
    _XDisplay* display_ = nullptr;
    uintptr_t parent_;
    int width_ = 0, height_ = 0;
};

}  // namespace kit::lv2
