#include "kit/ui/window/shot_schedule.h"

#include "kit/ui/window/snapshot.h"

#include <cstdio>

namespace kit::ui {

ShotSchedule::ShotSchedule()
    : frameDir_(shotVariable("KIT_SHOT_FRAMES")),
      plainFrames_(shotVariable("KIT_PLAIN_FRAMES").has_value()) {}

std::optional<std::string> ShotSchedule::takeLogoPath() {
    if (logoTaken_) return std::nullopt;
    logoTaken_ = true;
    return shotVariable("KIT_SHOT_LOGO");
}

void ShotSchedule::frameDrawn(int width, int height, const Showing& showing) {
    auto save = [&](const char* variable) {
        if (const auto path = shotVariable(variable)) savePng(*path, width, height);
    };
    if (frameNumber_++ == 74) save("KIT_SHOT");
    if (frameDir_) {
        char name[32];
        std::snprintf(name, sizeof name, "/frame-%05d.png", frameNumber_);
        savePng(*frameDir_ + name, width, height);
    }
    // Menus, help, edits and the browser once they have shown for two frames.
    auto held = [&](int& counter, bool on, const char* variable) {
        counter = on ? counter + 1 : 0;
        if (counter == 2) save(variable);
    };
    held(menu_, showing.menu, "KIT_SHOT_MENU");
    held(help_, showing.help, "KIT_SHOT_HELP");
    held(editing_, showing.editing, "KIT_SHOT_EDIT");
    held(browser_, showing.browser, "KIT_SHOT_BROWSER");
    // A resize, a new layout or a drop: its first frame, and the layout's
    // 40th again once its animations have run.
    auto once = [&](int& counter, const char* variable, int second) {
        if (counter < 0) return;
        const int was = counter++;
        if (was == 0 || was == second) save(variable);
    };
    once(resized_, "KIT_SHOT_RESIZED", 0);
    once(layout_, "KIT_SHOT_LAYOUT", 39);
    once(drop_, "KIT_SHOT_DROP", 0);
}

void ShotSchedule::windowClosed(int busiestSecond, unsigned frameDivider, double drawTime) const {
    if (!shotVariable("KIT_SHOT")) return;
    std::fputs(statisticsLine(busiestSecond, frameDivider, drawTime).c_str(), stdout);
    std::fflush(stdout);
}

}  // namespace kit::ui
