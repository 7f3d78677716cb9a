// Runs a program as a user would, and keeps its exit status and output.
#pragma once

#include <string>
#include <vector>

namespace rendertest {

struct ToolRun {
    int exitCode = -1;  // -1 when the program did not exit normally
    std::string out;
    std::string err;
};

ToolRun runTool(const std::string& program, const std::vector<std::string>& args);

}  // namespace rendertest
