// When the window saves pictures for tests and documents: the KIT_SHOT*
// variables, the frame numbers they are taken at, and the counters of how long
// a menu, the help, an edit or the browser has been showing.
#pragma once

#include <optional>
#include <string>

namespace kit::ui {

class ShotSchedule {
  public:
    // What the frame just drawn shows, for the pictures held until it settles.
    struct Showing {
        bool menu = false;
        bool help = false;
        bool editing = false;
        bool browser = false;
    };

    ShotSchedule();

    // KIT_PLAIN_FRAMES: every frame drawn whole, without reusing the last picture.
    bool plainFrames() const { return plainFrames_; }
    // KIT_SHOT_FRAMES: every tick's frame drawn and saved, each a fixed step
    // of time after the last.
    bool capturing() const { return frameDir_.has_value(); }
    // Frames drawn so far.
    int frameNumber() const { return frameNumber_; }

    // Events whose pictures follow in the next frames.
    void resized() { resized_ = 0; }
    void relaidOut() { layout_ = 0; }
    void dropped() { drop_ = 0; }

    // KIT_SHOT_LOGO's path the first time it is asked, then nothing.
    std::optional<std::string> takeLogoPath();
    // Saves what the frame just drawn (width x height pixels) is due for.
    void frameDrawn(int width, int height, const Showing& showing);
    // Under KIT_SHOT, prints the frame statistics when the window closes.
    void windowClosed(int busiestSecond, unsigned frameDivider, double drawTime) const;

  private:
    std::optional<std::string> frameDir_;
    bool plainFrames_ = false;
    bool logoTaken_ = false;
    int frameNumber_ = 0;
    int menu_ = 0, help_ = 0, editing_ = 0, browser_ = 0;
    int resized_ = -1, layout_ = -1, drop_ = -1;
};

}  // namespace kit::ui
