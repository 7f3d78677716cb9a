// What the adapter probe (a small CLAP plug-in inside a VST3 module) saw of
// its host, and what it is told to send back. Tests reach it through the
// probe module's extra export vst3probe_log().
#pragma once

#include <clap/events.h>
#include <clap/host.h>

#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace vst3probe {

// Parameters: Gain [0, 2] (output = input * gain), Mode stepped [0, 3],
// Hidden (hidden), Fine [-1, 1] (not automatable).
inline constexpr clap_id kGain = 3;
inline constexpr clap_id kMode = 5;
inline constexpr clap_id kHidden = 8;
inline constexpr clap_id kFine = 9;

struct Event {
    bool inProcess = false;  // else flush
    uint16_t type = 0;
    uint32_t time = 0;
    clap_id id = 0;
    double value = 0.0;
};

struct Emit {
    enum Kind { Begin, Value, End } kind;
    clap_id id;
    double value = 0.0;
};

struct Log {
    std::mutex mutex;
    const clap_host* host = nullptr;          // of the newest instance
    std::vector<std::string> calls;           // life cycle and gui calls, in order
    std::vector<std::string> hostExtensions;  // the ids the host answered at init
    std::vector<Event> events;                // every input event, in the order received
    std::vector<clap_event_transport> transports;
    std::vector<uint32_t> blocks;  // frames of each process call
    std::vector<std::thread::id> flushThreads;
    std::vector<Emit> toEmit;  // sent with the next process or flush
    std::vector<clap_id> timerTicks;
    int mainThreadCallbacks = 0;
    uint32_t latency = 0;
    uint32_t tail = 0;
    bool offersGui = true;
    bool guiCreates = true;
    bool acceptsScale = false;  // the gui's answer to set_scale
    uint32_t guiWidth = 400, guiHeight = 300;
    double gain = 1.0;
    double mode = 0.0;

    void clear() {
        std::lock_guard lock(mutex);
        calls.clear();
        hostExtensions.clear();
        events.clear();
        transports.clear();
        blocks.clear();
        flushThreads.clear();
        toEmit.clear();
        timerTicks.clear();
        mainThreadCallbacks = 0;
        latency = tail = 0;
        offersGui = guiCreates = true;
        acceptsScale = false;
        guiWidth = 400;
        guiHeight = 300;
        gain = 1.0;
        mode = 0.0;
    }
    void emit(std::vector<Emit> list) {
        std::lock_guard lock(mutex);
        toEmit.insert(toEmit.end(), list.begin(), list.end());
    }
};

}  // namespace vst3probe

extern "C" vst3probe::Log* vst3probe_log();
