// A one-line progress bar on stderr, drawn only when stderr is a terminal.
#pragma once

#include <cstdint>

namespace render {

class ProgressBar {
  public:
    explicit ProgressBar(int64_t total);
    // Clears the bar's line.
    ~ProgressBar();
    ProgressBar(const ProgressBar&) = delete;
    ProgressBar& operator=(const ProgressBar&) = delete;

    // Redraws when the shown percentage changes.
    void update(int64_t done);

  private:
    int64_t total_;
    bool shown_;
    int percent_ = -1;
};

}  // namespace render
