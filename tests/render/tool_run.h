// Runs a program as a user would, and keeps its exit status and output.
#pragma once

#include <sys/types.h>

#include <cstdio>
#include <string>
#include <vector>

namespace rendertest {

struct ToolRun {
    int exitCode = -1;  // -1 when the program did not exit normally
    std::string out;
    std::string err;
};

ToolRun runTool(const std::string& program, const std::vector<std::string>& args);

// A program started and not yet waited for. finish() waits up to `seconds`,
// then kills it (exit code -1); the destructor kills one never finished.
class RunningTool {
  public:
    RunningTool(const std::string& program, const std::vector<std::string>& args);
    ~RunningTool();
    RunningTool(const RunningTool&) = delete;
    RunningTool& operator=(const RunningTool&) = delete;

    pid_t pid() const { return pid_; }
    // Whether it still runs.
    bool running();
    ToolRun finish(double seconds = 30);

  private:
    pid_t pid_ = -1;
    int status_ = 0;
    bool exited_ = false;
    FILE* out_ = nullptr;
    FILE* err_ = nullptr;
};

}  // namespace rendertest
