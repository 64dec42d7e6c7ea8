// A console reporter that also keeps each benchmark's time, so that a program can print
// the ratio it is judged by after the runs.
#ifndef TRIMORA_BENCH_RATIO_REPORTER_H
#define TRIMORA_BENCH_RATIO_REPORTER_H

#include <map>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

namespace benchpage {

// The console report, plus the time of each benchmark kept for the ratio.
class RatioReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run> &runs) override {
        for (const Run &run : runs)
            if (run.run_type == Run::RT_Iteration || run.aggregate_name == "mean")
                times_[run.run_name.function_name] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times_;
};

} // namespace benchpage

#endif
