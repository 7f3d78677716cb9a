/*
 * Prints the usual console report while gathering the per_sample counters, then turns them into a
 * Markdown comparison table. ReportRuns fills the maps and the skipped set; printTable only reads
 * them, so it belongs after the benchmarks have run. Times stay in seconds until a table cell is
 * formatted.
 */
#include "bench/ratio_report.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ostream>

namespace bench {

// In colour on a terminal only, as the library's own report.
RatioReporter::RatioReporter() : ConsoleReporter(isatty(1) ? OO_Color : OO_None) {}

void RatioReporter::ReportRuns(const std::vector<Run>& runs) {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
        const auto counter = run.counters.find("per_sample");
        if (run.error_occurred) {
            // The text after the seven characters of "engine:" starts with the number, and atoi
            // stops at the next slash: "engine:3/sections:64" gives 3.
            const size_t at = run.run_name.args.find("engine:");
            if (at != std::string::npos)
                skipped_.insert(std::atoi(run.run_name.args.c_str() + at + 7));
            continue;
        }
        if (counter == run.counters.end()) continue;
        // "min" is not among the library's built-in aggregates, so least_ fills only for
        // benchmarks that register a statistic of that name.
        if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "min")
            least_[run.run_name.args] = counter->second;
        else if (run.run_type == Run::RT_Iteration)
            single_[run.run_name.args] = counter->second;
    }
}

void RatioReporter::printTable(std::ostream& out) const {
    // The key must match the registered argument names and their order exactly; a combination that
    // was not measured comes back as 0.0.
    auto find = [&](int engine, int glide, int hits) {
        char key[64];
        std::snprintf(key, sizeof key, "engine:%d/sections:64/glide:%d/hits:%d", engine, glide,
                      hits);
        const auto it = least_.find(key);
        if (it != least_.end()) return it->second;
        const auto one = single_.find(key);
        return one == single_.end() ? 0.0 : one->second;
    };
    // Testing for a missing time first keeps a figure that was divided by zero out of the table.
    // One-number formats ignore the extra argument.
    auto cell = [](double seconds, const char* format, double figure) {
        char text[64];
        if (seconds <= 0.0) return std::string("-");
        std::snprintf(text, sizeof text, format, seconds * 1e9, figure);
        return std::string(text);
    };
    const double model[2] = {find(-1, 0, 0), find(-1, 1, 0)};
    if (model[0] <= 0.0 && model[1] <= 0.0) return;
    out << "\n64 sections, 48 kHz, 512-frame blocks: ns per stereo sample (the least of\n"
           "the repetitions), the speed-up against the scalar model of this run, and what\n"
           "Hits Only adds.\n\n"
           "| path | steady | gliding | Hits Only, steady | Hits Only, gliding |\n"
           "|---|---|---|---|---|\n";
    out << "| scalar model | " << cell(model[0], "%.1f ns", 0) << " | "
        << cell(model[1], "%.1f ns", 0) << " | " << cell(find(-1, 0, 1), "%.1f ns", 0) << " | "
        << cell(find(-1, 1, 1), "%.1f ns", 0) << " |\n";
    for (const auto& [engine, name] :
         {std::pair{3, "AVX-512"}, std::pair{2, "AVX2"}, std::pair{1, "SSE2"}}) {
        const double t[2] = {find(engine, 0, 0), find(engine, 1, 0)};
        const double h[2] = {find(engine, 0, 1), find(engine, 1, 1)};
        if (t[0] <= 0.0 && t[1] <= 0.0) {
            if (skipped_.count(engine)) out << "| " << name << " | not on this processor | | | |\n";
            continue;
        }
        out << "| " << name;
        // With the model at 40 ns and a kernel at 5 ns, the cell reads "5.0 ns (8.0x)".
        for (int g = 0; g < 2; ++g)
            out << " | "
                << (model[g] > 0.0 ? cell(t[g], "%.1f ns (%.1fx)", model[g] / t[g])
                                   : cell(t[g], "%.1f ns", 0));
        // The percentage is relative to the same kernel and glide state without Hits Only: 5.5 ns
        // against 5.0 ns gives "+10.0 %".
        for (int g = 0; g < 2; ++g)
            out << " | " << cell(h[g], "%.1f ns (%+.1f %%)", 100.0 * (h[g] / t[g] - 1.0));
        out << " |\n";
    }
}

}  // namespace bench
