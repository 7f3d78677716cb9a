/*
 * Runs a jackd child on the dummy driver and a JACK client that plays a signal into another
 * client's ports while recording what comes back. The server must be constructed first: it names
 * itself in the environment, and clients opened afterwards find it there. Test code then waits for
 * the other client's ports, connects and calls playAndRecord, which hands its buffers to the
 * process callback on JACK's thread. The atomics armed_ and done_ pass those buffers back and
 * forth.
 */
#include "jack_rig.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <thread>

extern char** environ;

namespace standalonetest {
namespace {

using Clock = std::chrono::steady_clock;

void quiet(const char*) {}

// Tests the condition before the clock, so it runs at least once even with zero seconds. It is not
// called again after returning true, which lets callers pass conditions with side effects such as
// reaping a child.
bool waitUntil(double seconds, const auto& done) {
    const auto end = Clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (Clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

}  // namespace

JackServer::JackServer() {
    jack_set_error_function(&quiet);
    jack_set_info_function(&quiet);
    // The process id keeps test programs running side by side on separate servers. jackd takes the
    // name from the same variable through the inherited environment.
    const std::string name = "dorv-standalone-test-" + std::to_string(getpid());
    setenv("JACK_DEFAULT_SERVER", name.c_str(), 1);
    const std::string rate = std::to_string(kJackRate), period = std::to_string(kJackPeriod);
    // Synchronous, with a generous client time-out: each period waits for
    // every client, so a busy machine makes no period that misses one.
    const char* argv[] = {"jackd", "--no-realtime", "--sync", "-t",           "5000", "-d", "dummy",
                          "-r",    rate.c_str(),    "-p",     period.c_str(), nullptr};
    char log[] = "/tmp/dorv-jackd-XXXXXX";
    const int logFd = mkstemp(log);
    if (logFd < 0) return;
    close(logFd);
    // A machine runs only a few JACK servers at once: while jackd says there
    // are too many, it is started again, for up to a minute.
    const auto end = Clock::now() + std::chrono::seconds(kJackPatience);
    while (true) {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // Truncating on each start keeps an earlier attempt's message from being matched again
        // below.
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log, O_WRONLY | O_TRUNC, 0);
        posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
        if (posix_spawnp(&pid_, "jackd", &actions, nullptr, const_cast<char**>(argv), environ) != 0)
            pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        if (pid_ <= 0) break;
        bool ended = false;
        // The wait ends with true in two cases, jackd exiting or a probe client getting in, and
        // ended tells them apart. JackNoStartServer keeps the probe from launching a server of its
        // own.
        ready_ = waitUntil(kJackPatience,
                           [&] {
                               if (waitpid(pid_, nullptr, WNOHANG) == pid_) return ended = true;
                               jack_status_t status;
                               jack_client_t* probe =
                                   jack_client_open("dorv-probe", JackNoStartServer, &status);
                               if (probe) jack_client_close(probe);
                               return probe != nullptr;
                           }) &&
                 !ended;
        // Either the server answers or the time ran out with jackd still running; in both cases
        // pid_ stays set for the destructor to stop it.
        if (!ended) break;
        // waitpid has already reaped this child, so its id may be reused and must not be signalled
        // later.
        pid_ = -1;
        std::ifstream said(log);
        const std::string text((std::istreambuf_iterator<char>(said)), {});
        if (text.find("Too many servers") == std::string::npos || Clock::now() > end) break;
        std::this_thread::sleep_for(std::chrono::seconds(1));
    }
    // jackd keeps writing to its open descriptor; only the name goes away.
    unlink(log);
}

JackServer::~JackServer() {
    // kill with 0 or -1 would signal a whole group of processes instead of one child.
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    if (!waitUntil(5, [this] { return waitpid(pid_, nullptr, WNOHANG) == pid_; })) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
}

TestClient::TestClient() {
    jack_status_t status;
    client_ = jack_client_open("dorv-test", JackNoStartServer, &status);
    if (!client_) return;
    const char* outs[] = {"out_1", "out_2"};
    const char* ins[] = {"in_1", "in_2"};
    for (int c = 0; c < 2; ++c) {
        out_[c] =
            jack_port_register(client_, outs[c], JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
        in_[c] = jack_port_register(client_, ins[c], JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
    }
    // JACK wants the callback set before activation, and the ports it reads are registered by
    // then.
    jack_set_process_callback(client_, &TestClient::process, this);
    if (jack_activate(client_) != 0) {
        jack_client_close(client_);
        client_ = nullptr;
    }
}

TestClient::~TestClient() {
    if (client_) jack_client_close(client_);
}

// The name becomes part of a regular expression; the anchor and colon keep clients with a longer
// name from counting.
bool TestClient::waitForPorts(const std::string& name, size_t count, double seconds) const {
    return waitUntil(seconds, [&] {
        const char** ports = jack_get_ports(client_, ("^" + name + ":").c_str(), nullptr, 0);
        size_t n = 0;
        while (ports && ports[n]) ++n;
        jack_free(ports);
        return n >= count;
    });
}

std::vector<std::string> TestClient::portNames(const std::string& name) const {
    std::vector<std::string> names;
    const char** ports = jack_get_ports(client_, ("^" + name + ":").c_str(), nullptr, 0);
    // Strips the client name and colon: with name "abc", "abc:in_1" loses four characters and
    // gives "in_1".
    for (size_t i = 0; ports && ports[i]; ++i) names.push_back(ports[i] + name.size() + 1);
    jack_free(ports);
    std::sort(names.begin(), names.end());
    return names;
}

bool TestClient::connect(const std::string& name, bool feed, bool listen, double seconds) {
    // The other client's ports take connections once it is active. RtAudio
    // calls back a moment later: until then that client's outputs hold
    // whatever JACK's buffers held, and its inputs go unheard.
    const bool connected = waitUntil(seconds, [&] {
        bool ok = true;
        for (int way = 0; way < 2; ++way) {
            if (way == 0 ? !feed : !listen) continue;
            const unsigned long flags = way == 0 ? JackPortIsInput : JackPortIsOutput;
            const char** ports =
                jack_get_ports(client_, ("^" + name + ":").c_str(), nullptr, flags);
            for (int c = 0; c < 2 && ok; ++c) {
                if (!ports || !ports[0]) {
                    ok = false;
                    break;
                }
                // A client with a single port gets both channels on it.
                const char* theirs = ports[ports[1] ? c : 0];
                const char* ours = jack_port_name(way == 0 ? out_[c] : in_[c]);
                const int result = way == 0 ? jack_connect(client_, ours, theirs)
                                            : jack_connect(client_, theirs, ours);
                // A retry meets links made by an earlier attempt, so an existing connection counts
                // as success.
                ok = result == 0 || result == EEXIST;
            }
            jack_free(ports);
        }
        return ok;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    return connected;
}

bool TestClient::playAndRecord(const Planar& sound, size_t frames, double seconds) {
    for (int c = 0; c < 2; ++c) {
        sound_[c] = sound[c];
        recorded_[c].assign(frames, 0.0f);
    }
    position_ = 0;
    done_ = false;
    // Set last: the callback leaves the buffers and position alone until it sees this.
    armed_ = true;
    const bool in = waitUntil(seconds, [this] { return done_.load(); });
    armed_ = false;
    return in;
}

int TestClient::process(jack_nframes_t frames, void* context) {
    auto* self = static_cast<TestClient*>(context);
    float* out[2];
    const float* in[2];
    for (int c = 0; c < 2; ++c) {
        out[c] = static_cast<float*>(jack_port_get_buffer(self->out_[c], frames));
        in[c] = static_cast<const float*>(jack_port_get_buffer(self->in_[c], frames));
        // JACK does not clear output buffers, so this gives silence while idle and after the last
        // wanted frame. With 1000 frames wanted and periods of 256, the fourth period plays 232
        // and leaves 24 zeros.
        std::memset(out[c], 0, frames * sizeof(float));
    }
    if (!self->armed_.load(std::memory_order_acquire) || self->done_.load()) return 0;
    const size_t wanted = self->recorded_[0].size();
    for (jack_nframes_t i = 0; i < frames && self->position_ < wanted; ++i, ++self->position_) {
        for (int c = 0; c < 2; ++c) {
            const std::vector<float>& s = self->sound_[c];
            // A sound shorter than the recording is followed by silence, leaving room to capture
            // latency and ringing.
            out[c][i] = self->position_ < s.size() ? s[self->position_] : 0.0f;
            self->recorded_[c][self->position_] = in[c][i];
        }
    }
    if (self->position_ >= wanted) self->done_.store(true, std::memory_order_release);
    return 0;
}

}  // namespace standalonetest
