// A private JACK server on the dummy back end (no hardware, 48 kHz, 256-frame
// periods) and a test client of ours that plays a stereo sound into other
// clients' inputs and records what their outputs give.
#pragma once

#include <jack/jack.h>

#include <sys/types.h>

#include <array>
#include <atomic>
#include <string>
#include <vector>

namespace standalonetest {

inline constexpr int kJackRate = 48000;
inline constexpr int kJackPeriod = 256;
// How long, in seconds, a wait on JACK (a server starting, a client's ports,
// a recording) may take before it counts as failed: only failures wait this
// long, and a small machine under a full parallel test run can be slow.
inline constexpr int kJackPatience = 60;

// Stereo sound, one vector per channel.
using Planar = std::array<std::vector<float>, 2>;

// Starts jackd under a name of its own, which JACK_DEFAULT_SERVER then names
// for this process and its children; stops it by its PID.
class JackServer {
  public:
    JackServer();
    ~JackServer();
    JackServer(const JackServer&) = delete;
    JackServer& operator=(const JackServer&) = delete;

    // Whether it answers a client.
    bool ready() const { return ready_; }

  private:
    pid_t pid_ = -1;
    bool ready_ = false;
};

class TestClient {
  public:
    // Opens a client with two outputs and two inputs; ok() tells if it worked.
    TestClient();
    ~TestClient();
    TestClient(const TestClient&) = delete;
    TestClient& operator=(const TestClient&) = delete;

    bool ok() const { return client_ != nullptr; }
    // Waits up to `seconds` until client `name` has `count` ports.
    bool waitForPorts(const std::string& name, size_t count, double seconds) const;
    // The short names of client `name`'s ports, sorted.
    std::vector<std::string> portNames(const std::string& name) const;
    // Our outputs to `name`'s inputs, its outputs to our inputs (either may
    // be skipped), both in port order; waits up to `seconds` until it can,
    // then a little longer, until the other client processes.
    bool connect(const std::string& name, bool feed, bool listen, double seconds = kJackPatience);

    // From the next period on: plays `sound` (then silence) and records
    // `frames` frames; waits until they are in, up to `seconds`.
    bool playAndRecord(const Planar& sound, size_t frames, double seconds);
    const Planar& recorded() const { return recorded_; }

  private:
    static int process(jack_nframes_t frames, void* self);

    jack_client_t* client_ = nullptr;
    jack_port_t* out_[2] = {};
    jack_port_t* in_[2] = {};
    Planar sound_;
    Planar recorded_;
    size_t position_ = 0;
    std::atomic<bool> armed_{false};
    std::atomic<bool> done_{false};
};

}  // namespace standalonetest
