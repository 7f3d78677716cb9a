// The X11 child windows of a window, to find the one a gui made inside it.
#pragma once

#include <cstdint>
#include <vector>

namespace kit::lv2 {

class ChildWindows {
  public:
    explicit ChildWindows(uintptr_t parent);
    // The newest child that `earlier` did not have, or 0.
    uintptr_t newSince(const ChildWindows& earlier) const;

  private:
    std::vector<uintptr_t> children_;
};

}  // namespace kit::lv2
