/*
 * Draws the bar by rewriting one terminal line, and only when the whole percentage has moved.
 */
#include "progress.h"

#include <unistd.h>

#include <cstdio>
#include <string>

namespace render {
namespace {

constexpr int kWidth = 40;

}  // namespace

ProgressBar::ProgressBar(int64_t total) : total_(total), shown_(isatty(STDERR_FILENO) == 1) {}

ProgressBar::~ProgressBar() {
    if (shown_ && percent_ >= 0) std::fprintf(stderr, "\r\033[K");
}

void ProgressBar::update(int64_t done) {
    if (!shown_) return;
    int percent = total_ > 0 ? int(done * 100 / total_) : 100;
    if (percent == percent_) return;
    percent_ = percent;
    // At 37 percent this gives 37 * 40 / 100 = 14 '#' and 26 '-', so the width stays 40.
    const int filled = percent * kWidth / 100;
    std::string bar(size_t(filled), '#');
    bar.append(size_t(kWidth - filled), '-');
    std::fprintf(stderr, "\rRendering [%s] %3d%%", bar.c_str(), percent);
    std::fflush(stderr);
}

}  // namespace render
