// The console report of the benchmark, followed by a table of the 64-section
// runs: each chain kernel's time per stereo sample, steady and gliding, with
// Hits Only off and on, against the scalar model measured in the same run.
#pragma once

#include <benchmark/benchmark.h>

#include <iosfwd>
#include <map>
#include <set>
#include <string>

namespace bench {

class RatioReporter : public benchmark::ConsoleReporter {
  public:
    RatioReporter();
    void ReportRuns(const std::vector<Run>& runs) override;
    // Prints nothing when the runs held no 64-section scalar model.
    void printTable(std::ostream& out) const;

  private:
    // Seconds per stereo sample by the benchmark's arguments
    // ("engine:2/sections:64/glide:0/hits:0"): the least of the repetitions,
    // and the (last) single run, for a run without repetitions.
    std::map<std::string, double> least_, single_;
    // Engines this processor cannot run.
    std::set<int> skipped_;
};

}  // namespace bench
