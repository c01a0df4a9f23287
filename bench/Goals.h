#pragma once
// The goals of a benchmark program. A benchmark states each goal with the figure it measured:
//   bench::atMost("change_over_frames/2048 ratio_to_plain", ratio, 2.0, "x", "82.1 ns, plain 26.3 ns");
// When a goal is stated again (the next repetition), the best figure is kept (Take::best), or the
// worst (Take::worst), the last (Take::last: a figure the benchmark sums over its repetitions
// itself), or the sum (Take::sum: a count over a number of steps, summed over every call, the
// figure being their quotient: allocations per step over every step measured).
// At the program's end every goal is printed beside its figure with MET or NOT MET; where
// KESTRUNE_BENCH_GOALS names a file, each is also appended to it as one tab-separated line
// (program, goal, figure, bound, limit, unit, verdict, detail), which `make bench` collects into
// one table (bench/goals_table.py), followed by one line of the machine's load then (program,
// "#load", the 1-minute load average, the processors online), which the table reports beside them.

#include <errno.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace bench {

// A short text of figures for a goal's detail: "%.1f ns" and the like.
template <class... Args>
std::string format(const char* pattern, Args... args) {
  char text[160];
  std::snprintf(text, sizeof text, pattern, args...);
  return text;
}

enum class Take { best, worst, last, sum };

class Goals {
 public:
  struct Goal {
    std::string name;
    double figure = 0;
    double limit = 0;
    bool atMost = true;
    std::string unit;
    std::string detail;
    Take take = Take::best;
    // For Take::sum: the count and the steps summed.
    double count = 0, steps = 0;

    bool met() const { return std::isfinite(figure) && (atMost ? figure <= limit : figure >= limit); }
  };

  static Goals& instance() {
    static Goals goals;
    return goals;
  }

  void state(Goal goal) {
    for (Goal& g : _goals) {
      if (g.name != goal.name) continue;
      if (goal.take == Take::last) {
        g = goal;
        return;
      }
      if (goal.take == Take::sum) {
        g.count += goal.count;
        g.steps += goal.steps;
        g.figure = g.steps > 0 ? g.count / g.steps : 0;
        g.detail = format("%.0f in %.0f steps", g.count, g.steps);
        return;
      }
      // Lower is better for an upper bound, higher for a lower bound.
      const bool better = g.atMost ? goal.figure < g.figure : goal.figure > g.figure;
      if (!std::isfinite(g.figure) || (std::isfinite(goal.figure) && better == (g.take == Take::best))) g = goal;
      return;
    }
    _goals.push_back(std::move(goal));
  }

  Goals(const Goals&) = delete;
  Goals& operator=(const Goals&) = delete;

  ~Goals() {
    if (_goals.empty()) return;
    std::printf("\nGoals of %s:\n", program_invocation_short_name);
    for (const Goal& g : _goals)
      std::printf("  %-58s %12.5g %-3s  goal %s %-10.5g %-8s%s%s\n", g.name.c_str(), g.figure, g.unit.c_str(),
                  g.atMost ? "<=" : ">=", g.limit, g.met() ? "MET" : "NOT MET", g.detail.empty() ? "" : "  ",
                  g.detail.c_str());
    std::fflush(stdout);
    const char* path = std::getenv("KESTRUNE_BENCH_GOALS");
    if (path == nullptr || *path == '\0') return;
    if (std::FILE* out = std::fopen(path, "a")) {
      for (const Goal& g : _goals)
        std::fprintf(out, "%s\t%s\t%.6g\t%s\t%.6g\t%s\t%s\t%s\n", program_invocation_short_name, g.name.c_str(),
                     g.figure, g.atMost ? "<=" : ">=", g.limit, g.unit.c_str(), g.met() ? "MET" : "NOT MET",
                     g.detail.c_str());
      double load = 0;
      if (getloadavg(&load, 1) == 1)
        std::fprintf(out, "%s\t#load\t%.2f\t%u\n", program_invocation_short_name, load,
                     std::thread::hardware_concurrency());
      std::fclose(out);
    }
  }

 private:
  Goals() = default;
  std::vector<Goal> _goals;
};

// The figure must be at most `limit` (a ratio's limit where the figure is a ratio).
inline void atMost(std::string name, double figure, double limit, std::string unit = {}, std::string detail = {},
                   Take take = Take::best) {
  Goals::instance().state({std::move(name), figure, limit, true, std::move(unit), std::move(detail), take});
}

// The figure must be at least `limit`.
inline void atLeast(std::string name, double figure, double limit, std::string unit = {}, std::string detail = {},
                    Take take = Take::best) {
  Goals::instance().state({std::move(name), figure, limit, false, std::move(unit), std::move(detail), take});
}

// No allocation in any step measured: the allocations counted over `steps` steps, summed over every
// call of the benchmark (its repetitions, and the runs that find its number of iterations).
inline void noAllocation(std::string name, double allocations, double steps) {
  Goals::Goal goal{std::move(name), steps > 0 ? allocations / steps : 0, 0, true, {}, {}, Take::sum};
  goal.count = allocations;
  goal.steps = steps;
  goal.detail = format("%.0f in %.0f steps", allocations, steps);
  Goals::instance().state(std::move(goal));
}

// What a benchmark checks of what it computed, as a goal: it must hold in every repetition.
inline void check(std::string name, bool holds, std::string detail = {}) {
  atLeast(std::move(name), holds ? 1 : 0, 1, {}, std::move(detail), Take::worst);
}

}  // namespace bench
