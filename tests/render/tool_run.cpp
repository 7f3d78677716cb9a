/*
 * Starts a child process with its output sent to two temporary files, then polls it until it exits
 * or its time runs out. Files rather than pipes mean that a talkative child never blocks on a full
 * buffer while nobody reads. `exited_` records that the child has been reaped, after which its pid
 * must not be signalled or waited for again.
 */
#include "tool_run.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <thread>

extern char** environ;

namespace rendertest {
namespace {

std::string drain(FILE* file) {
    std::string text;
    // The child's descriptors share this file's offset, which its writes have left at the end.
    std::rewind(file);
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) text.append(buffer, n);
    return text;
}

}  // namespace

ToolRun runTool(const std::string& program, const std::vector<std::string>& args) {
    return RunningTool(program, args).finish(600);
}

RunningTool::RunningTool(const std::string& program, const std::vector<std::string>& args) {
    out_ = std::tmpfile();
    err_ = std::tmpfile();
    if (!out_ || !err_) return;

    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fileno(out_), STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, fileno(err_), STDERR_FILENO);
    // The path is used as given, without a PATH search. Failure comes back as the return value,
    // and pid_ = -1 marks that nothing runs.
    if (posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ) != 0)
        pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
}

RunningTool::~RunningTool() {
    if (pid_ > 0 && !exited_) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    if (out_) std::fclose(out_);
    if (err_) std::fclose(err_);
}

bool RunningTool::running() {
    if (pid_ <= 0 || exited_) return false;
    if (waitpid(pid_, &status_, WNOHANG) == pid_) exited_ = true;
    return !exited_;
}

ToolRun RunningTool::finish(double seconds) {
    ToolRun run;
    if (pid_ <= 0 || !out_ || !err_) return run;
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (running() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    if (!exited_) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        // Keeps the destructor from signalling a pid that the system may have reused.
        exited_ = true;
    } else if (WIFEXITED(status_)) {
        // Death by a signal skips this and leaves -1.
        run.exitCode = WEXITSTATUS(status_);
    }
    run.out = drain(out_);
    run.err = drain(err_);
    return run;
}

}  // namespace rendertest
