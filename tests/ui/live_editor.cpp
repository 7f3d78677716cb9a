/*
 * Embeds the plug-in's editor in an X window and plays the host around it. Construction prepares
 * the display, the host window and the contract check, may start an audio thread, and embeds the
 * editor last. From then on settle() drives everything: it fires timers, serves the plug-in's
 * requests and reports new breaches, and the simulated user calls it back too. Drawn frames arrive
 * as numbered PNG files, which the frame methods find by counting.
 */
#include "live_editor.h"

#include "x11_fixture.h"

#include <X11/Xutil.h>
#include <clap/ext/gui.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace uitest {
namespace {

namespace fs = std::filesystem;

// Activation, the audio buffers and each process call share this length, so they must change
// together.
constexpr uint32_t kBlock = 256;
constexpr auto kTickPeriod = std::chrono::milliseconds(8);

fs::path frameFile(const fs::path& dir, int frame) {
    char name[32];
    std::snprintf(name, sizeof name, "frame-%05d.png", frame);
    return dir / name;
}

// Counts up from 1 to the first gap, so the numbering must be unbroken; an empty folder gives 0.
int lastFrameNumber(const fs::path& dir) {
    int n = 0;
    while (fs::exists(frameFile(dir, n + 1))) ++n;
    return n;
}

}  // namespace

// Members are initialised in the header's order, so the environment variables are set before the
// plug-in in dorv is created.
LiveEditor::LiveEditor(LiveEditorOptions options)
    : presets_(testsupport::scratchFolder("dorv-live", "presets")),
      frames_(testsupport::scratchFolder("dorv-live", "frames")),
      presetEnv_("KIT_PRESETS", presets_.string()),
      framesEnv_(options.frames ? std::optional<testsupport::Env>(std::in_place, "KIT_SHOT_FRAMES",
                                                                  frames_.string())
                                : std::nullopt),
      display_(openDisplay()),
      user(display_, [this] { settle(); }) {
    // An early return leaves ok_ false and contract_ empty; the destructor still runs and checks
    // for both the display and the contract.
    if (!display_) {
        ADD_FAILURE() << "no X display (set DISPLAY or run under Xvfb)";
        return;
    }
    if (!user.available()) {
        ADD_FAILURE() << "the X server has no XTEST extension";
        return;
    }
    // Xlib's default handler ends the whole process on a protocol error.
    XSetErrorHandler(countXError);
#if defined(__SANITIZE_THREAD__)
    // The software GL driver draws on the calling thread: ThreadSanitizer
    // cannot follow its own threads' synchronisation.
    setenv("LP_NUM_THREADS", "0", 0);
#endif
    for (const char* entry : kHostMenuEntries)
        dorv.host.answers().menuItems.push_back(
            kithost::MenuItem::entry(entry, dorv.host.answers().menuItems.size() + 1));

    // The host's window on top at the screen's corner, mapped and focused as a
    // host's plug-in window is: keys reach the editor under the pointer.
    constexpr unsigned width = 1000, height = 600;
    XSetWindowAttributes attributes{};
    // Keeps a window manager from moving, framing or delaying the window. It is therefore viewable
    // once mapped, which XSetInputFocus requires.
    attributes.override_redirect = True;
    hostWindow_ =
        XCreateWindow(display_, DefaultRootWindow(display_), 0, 0, width, height, 0, CopyFromParent,
                      InputOutput, CopyFromParent, CWOverrideRedirect, &attributes);
    XMapRaised(display_, hostWindow_);
    XSync(display_, False);
    XSetInputFocus(display_, hostWindow_, RevertToPointerRoot, CurrentTime);

    contract_ = std::make_unique<kithost::ContractCheck>(*dorv.instance);
    if (options.audio) {
        if (!dorv->activate(48000.0, 1, kBlock) || !dorv->startProcessing()) {
            ADD_FAILURE() << "the plug-in did not start processing";
            return;
        }
        // Set before the thread starts, or its loop could end at the first test.
        playing_ = true;
        audio_ = std::thread([this] { playAudio(); });
    }
    ok_ = embedEditor();
}

bool LiveEditor::embedEditor() {
    if (!dorv->guiCreate(CLAP_WINDOW_API_X11, false)) {
        ADD_FAILURE() << "no editor";
        return false;
    }
    clap_window parent = {CLAP_WINDOW_API_X11, {}};
    parent.x11 = hostWindow_;
    const bool embedded = dorv->guiExt()->set_parent(dorv->plugin(), &parent);
    pinGlDriver();
    settle(2);
    ::Window root = 0, up = 0, *children = nullptr;
    unsigned count = 0;
    XQueryTree(display_, hostWindow_, &root, &up, &children, &count);
    // The X tree is checked as well as set_parent's result: exactly one child must be there. A
    // failed query leaves the count at 0 and so fails too.
    if (count == 1) {
        int x = 0, y = 0;
        ::Window ignored = 0;
        XTranslateCoordinates(display_, children[0], root, 0, 0, &x, &y, &ignored);
        user.setOrigin(x, y);
    }
    if (children) XFree(children);
    if (embedded && count == 1) return true;
    ADD_FAILURE() << "the editor did not embed in the host window";
    return false;
}

bool LiveEditor::recreateEditor() {
    dorv->guiDestroy();
    XSync(display_, False);
    // Runs after the old editor is gone and before the new one draws, so an old frame cannot pass
    // for a new one. The loop ends at the first number with no file.
    for (int n = 1; fs::remove(frameFile(frames_, n)); ++n) {
    }
    return ok_ = embedEditor();
}

LiveEditor::~LiveEditor() {
    if (dorv->hasGui()) dorv->guiDestroy();
    // The thread uses contract_, so it is stopped and joined before the check is read for the last
    // time and released.
    playing_ = false;
    if (audio_.joinable()) audio_.join();
    if (contract_) {
        // Collects what closing the editor may still have queued, before open gestures are
        // counted.
        serveHost();
        reportBreaches();
        EXPECT_TRUE(contract_->openGestures().empty()) << "a gesture is still open";
        contract_.reset();
    }
    if (display_) {
        if (hostWindow_) XDestroyWindow(display_, hostWindow_);
        if (elsewhere_) XDestroyWindow(display_, elsewhere_);
        XCloseDisplay(display_);
    }
}

void LiveEditor::playAudio() {
    std::vector<float> left(kBlock, 0.0f), right(kBlock, 0.0f);
    float* channels[] = {left.data(), right.data()};
    kithost::OutputEventList out;
    while (playing_) {
        out.clear();
        // The same buffers are input and output, so after the first silent block each one
        // processes the output of the last.
        dorv->process(channels, channels, kBlock, nullptr, &out);
        contract_->observe(out);
        // A block is 256 / 48000 s, about 5.3 ms, so with this pause blocks can run faster than
        // real time.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

void LiveEditor::serveHost() {
    flushed_.clear();
    dorv->idle(&flushed_);
    contract_->observe(flushed_);
}

void LiveEditor::settle(int ticks) {
    if (!display_ || !contract_) return;
    XSync(display_, False);
    for (int i = 0; i < ticks; ++i) {
        dorv->fireTimers();
        // Served after the timers, so a request they raise is answered in the same tick.
        serveHost();
        std::this_thread::sleep_for(kTickPeriod);
    }
    reportBreaches();
}

void LiveEditor::reportBreaches() {
    const std::vector<std::string> breaches = contract_->breaches();
    // Starts after those already reported: with 2 reported and 3 now listed, only index 2 fails
    // the test.
    for (size_t i = breachesReported_; i < breaches.size(); ++i)
        ADD_FAILURE() << "a strict host stops here: " << breaches[i];
    breachesReported_ = breaches.size();
}

double LiveEditor::value(clap_id id) const {
    return dorv->paramValue(id).value_or(-1.0);
}

std::string LiveEditor::valueText(clap_id id) const {
    return dorv->valueToText(id, value(id)).value_or("");
}

std::string LiveEditor::state() const {
    const auto saved = dorv->saveState();
    return saved ? std::string(saved->begin(), saved->end()) : "";
}

std::string LiveEditor::presetName() const {
    const std::string text = state();
    const size_t at = text.find("\ntext.kit.preset=");
    if (at == std::string::npos) return "";
    // 17 is the length of the key with its leading newline, which ties the match to the start of a
    // line. For "Subtle Phase" the next newline is 12 characters on; without one, substr runs to
    // the end of the text.
    const size_t start = at + 17;
    return text.substr(start, text.find('\n', start) - start);
}

void LiveEditor::focusElsewhere() {
    if (!elsewhere_) {
        XSetWindowAttributes attributes{};
        attributes.override_redirect = True;
        // Created once, at x = 1200, clear of the host window's 1000 pixels, and reused by later
        // calls.
        elsewhere_ =
            XCreateWindow(display_, DefaultRootWindow(display_), 1200, 0, 10, 10, 0, CopyFromParent,
                          InputOutput, CopyFromParent, CWOverrideRedirect, &attributes);
        XMapRaised(display_, elsewhere_);
    }
    XSync(display_, False);
    XSetInputFocus(display_, elsewhere_, RevertToPointerRoot, CurrentTime);
    settle(4);
}

Image LiveEditor::latestFrame() const {
    const int n = lastFrameNumber(frames_);
    return n > 0 ? readPng(frameFile(frames_, n).string()) : Image{};
}

Image LiveEditor::nextFrame() {
    const int before = lastFrameNumber(frames_);
    // Waits at most 60 ticks, about half a second. If nothing new is drawn by then, the caller
    // gets the older frame, or an empty image if there is none.
    for (int i = 0; i < 60 && lastFrameNumber(frames_) <= before; ++i) settle(1);
    settle(1);  // the newest is written whole by then
    return latestFrame();
}

}  // namespace uitest
