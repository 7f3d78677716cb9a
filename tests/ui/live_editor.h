// Dorv's real editor as a user meets it in a host: dorv.clap opened by our
// CLAP host, its editor embedded in a mapped host window of the test's own,
// and a user (XTestUser) whose pointer and keys go through the X server. The
// host offers clap.context-menu with two entries of its own, so a menu being
// asked for shows in calls().menuPopulates, and serves flush requests as a
// host's main loop does. A ContractCheck watches the plug-in throughout: any
// breach fails the test, as does a gesture left open at the end.
//
// With `audio`, a thread plays blocks through the plug-in the whole time (the
// flushes then come with the blocks), as a DAW's audio thread would.
//
// The pointer is the X server's own, so only one test may use it at a time
// on a display (the tests carry a resource lock for it).
#pragma once

#include "host/contract_check.h"
#include "png.h"
#include "support/dorv.h"
#include "support/scratch.h"
#include "xtest_user.h"

#include <atomic>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>

namespace uitest {

struct LiveEditorOptions {
    bool audio = false;   // a thread processes blocks while the test runs
    bool frames = false;  // every drawn frame is kept (see latestFrame)
};

// The host's own entries in every context menu.
inline constexpr const char* kHostMenuEntries[] = {"Host: Automate", "Host: Learn MIDI"};

class LiveEditor {
  public:
    explicit LiveEditor(LiveEditorOptions options = {});
    ~LiveEditor();
    LiveEditor(const LiveEditor&) = delete;
    LiveEditor& operator=(const LiveEditor&) = delete;

    // The editor is embedded and mapped, and the user can reach it.
    bool ok() const { return ok_; }

    // Lets the editor read what the user sent and act on it, serving the
    // plug-in's requests between ticks; fails the test on a new breach.
    void settle(int ticks = 2);

    double value(clap_id id) const;
    // The plug-in's text for its current value of `id`.
    std::string valueText(clap_id id) const;
    std::string state() const;
    std::string presetName() const;
    const kithost::HostCalls& calls() const { return dorv.host.calls(); }
    kithost::ContractCheck& contract() { return *contract_; }
    // Where the user's presets go: a scratch folder of this editor's own.
    const std::filesystem::path& presetFolder() const { return presets_; }
    // The keyboard focus goes to a window of the host's own beside the
    // editor, as a host's toolbar or a window manager takes it.
    void focusElsewhere();
    // The last frame drawn (with `frames`); empty without one.
    Image latestFrame() const;
    // Draws until a frame newer than the last one is kept, then returns it.
    Image nextFrame();
    // The host's "Recreate Plugin Window": the editor destroyed and created
    // again in the same host window; the kept frames start over.
    bool recreateEditor();

  private:
    void serveHost();
    void reportBreaches();
    void playAudio();
    bool embedEditor();

    std::filesystem::path presets_, frames_;
    testsupport::Env presetEnv_;
    std::optional<testsupport::Env> framesEnv_;
    Display* display_ = nullptr;
    ::Window hostWindow_ = 0, elsewhere_ = 0;

  public:
    dorvtest::Dorv dorv;
    XTestUser user;

  private:
    std::unique_ptr<kithost::ContractCheck> contract_;
    kithost::OutputEventList flushed_;
    std::atomic<bool> playing_{false};
    std::thread audio_;
    size_t breachesReported_ = 0;
    bool ok_ = false;
};

}  // namespace uitest
