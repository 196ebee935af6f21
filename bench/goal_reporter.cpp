/*
 * Keeps one figure per benchmark while the library reports its runs, then turns the figures into
 * ratios, fitted costs and verdicts once the run ends. ReportRuns fills figures_ and order_;
 * Finalize prints four sections that read them through Find. order_ exists because the map sorts
 * by name, while the sections follow the order of the first report. A goal is a text with a
 * function that is handed a lookup and returns a verdict, or nothing when its figures are absent,
 * so a filtered run still lists the goal.
 */
#include "goal_reporter.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <limits>

#include "inputs.h"

namespace vgademo::bench {
namespace {

// With no slash, find gives npos and substr returns the whole name, so such a name is both its own
// class and its own contender.
std::string ClassOf(const std::string& name) { return name.substr(0, name.find('/')); }
std::string ContenderOf(const std::string& name) {
  const auto slash = name.find('/');
  return slash == std::string::npos ? name : name.substr(slash + 1);
}
// rfind from position 0 tests the prefix alone, so "Circles/vgademo_raster" counts as ours while a
// name with "vgademo" further in would not.
bool Ours(const std::string& name) { return ContenderOf(name).rfind("vgademo", 0) == 0; }

// Takes seconds and picks the unit by size: 0.00025 is below 1e-3, so it prints as "250.00 us".
std::string Duration(double seconds) {
  char text[32];
  if (seconds >= 1e-3)
    std::snprintf(text, sizeof text, "%.3f ms", seconds * 1e3);
  else if (seconds >= 1e-6)
    std::snprintf(text, sizeof text, "%.2f us", seconds * 1e6);
  else
    std::snprintf(text, sizeof text, "%.1f ns", seconds * 1e9);
  return text;
}

// A goal's figure and whether it is met; nullopt when its benchmarks did not run.
struct Verdict {
  std::string figure;
  bool met;
};
using Lookup = std::function<const Figure*(const std::string&)>;
using Judge = std::function<std::optional<Verdict>(const Lookup&)>;
struct Goal {
  std::string text;
  Judge judge;
};

std::string Times(double ratio) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2fx", ratio);
  return text;
}

// Ours takes at most `factor` times the limit's time.
Goal WithinOf(const std::string& ours, const std::string& limit, double factor) {
  return {ours + " within " + Times(factor) + " of " + ContenderOf(limit),
          [=](const auto& find) -> std::optional<Verdict> {
            const Figure *a = find(ours), *b = find(limit);
            if (!a || !b) return std::nullopt;
            // Our time over the limit's, so smaller is better: 1.2 ms against 1.0 ms is 1.20,
            // which meets a factor of 1.5.
            const double ratio = a->seconds / b->seconds;
            return Verdict{Times(ratio) + " " + ContenderOf(limit) + "'s time", ratio <= factor};
          }};
}

// Ours at least `factor` times as fast as the peer.
Goal FasterThan(const std::string& ours, const std::string& peer, double factor) {
  return {ClassOf(ours) + ": at least " + Times(factor) + " as fast as " + ContenderOf(peer),
          [=](const auto& find) -> std::optional<Verdict> {
            const Figure *a = find(ours), *b = find(peer);
            if (!a || !b) return std::nullopt;
            // The other way up from WithinOf: the peer's time over ours, so larger is better. A
            // peer at 3 us against our 1 us gives 3.00x.
            const double ratio = b->seconds / a->seconds;
            return Verdict{Times(ratio), ratio >= factor};
          }};
}

// Judges a counter instead of a time, and a value equal to the limit still meets it. The closure
// keeps `unit` as a bare pointer, so pass a string literal or something else that outlives the
// goal.
Goal Under(const std::string& text, const std::string& name, const std::string& counter, double limit,
           const char* unit) {
  return {text, [=](const auto& find) -> std::optional<Verdict> {
            const Figure* f = find(name);
            // A benchmark that ran without setting the counter is treated like one that did not
            // run.
            if (!f || !f->counters.count(counter)) return std::nullopt;
            const double value = f->counters.at(counter);
            char figure[64];
            std::snprintf(figure, sizeof figure, "%.2f %s (%.2f of the limit)", value, unit, value / limit);
            return Verdict{figure, value <= limit};
          }};
}

}  // namespace

void GoalReporter::ReportRuns(const std::vector<Run>& runs) {
  ConsoleReporter::ReportRuns(runs);
  for (const Run& run : runs) {
    // Failed runs have no usable time, and aggregates given as a percentage, such as the
    // coefficient of variation, are not times at all.
    if (run.error_occurred || run.aggregate_unit != benchmark::kTime) continue;
    const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
    if (run.run_type == Run::RT_Aggregate && !median) continue;
    // The function name leaves out suffixes such as the repetition count, so it matches the names
    // the goals look up. Runs that differ in arguments alone would share one figure.
    const std::string name = run.run_name.function_name;
    const bool known = figures_.count(name) != 0;
    // A median replaces the repetitions it sums up.
    if (known && !median && run.repetitions > 1) continue;
    // With repetitions, the first one is stored provisionally and the median later overwrites it.
    // `known` had to be read before this line, because operator[] creates the entry.
    Figure& figure = figures_[name];
    if (!known) order_.push_back(name);
    // The adjusted time is per iteration in the run's own unit, and the multiplier is units per
    // second: 250 us divided by 1e6 is 0.00025 s. Everything below relies on seconds.
    figure.seconds = run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
    figure.cpuSeconds = run.GetAdjustedCPUTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
    for (const auto& [counter, value] : run.counters) figure.counters[counter] = value.value;
  }
}

// The pointer leads into a map node, so it stays valid while other names are added.
const Figure* GoalReporter::Find(const std::string& name) const {
  const auto it = figures_.find(name);
  return it == figures_.end() ? nullptr : &it->second;
}

// The library calls this after the last report, so the sections see every figure. The base class
// goes first to finish its own output.
void GoalReporter::Finalize() {
  ConsoleReporter::Finalize();
  PrintRatios();
  PrintScaling();
  PrintProgram();
  PrintGoals();
}

void GoalReporter::PrintRatios() const {
  std::printf("\nRatios: how many times as fast as each peer or limit vgademo is (above 1: faster)\n");
  for (const std::string& name : order_) {
    if (!Ours(name)) continue;
    std::string ratios;
    for (const std::string& other : order_) {
      // Our own contenders are not compared with each other, just with the peers and limits of the
      // same class.
      if (ClassOf(other) != ClassOf(name) || Ours(other)) continue;
      char ratio[96];
      // Their time over ours: 2.0 us against 0.5 us prints 4.00. Find cannot return null here,
      // since ReportRuns puts a name in order_ together with its figure.
      std::snprintf(ratio, sizeof ratio, " | %s %.2f", ContenderOf(other).c_str(),
                    Find(other)->seconds / Find(name)->seconds);
      ratios += ratio;
    }
    // A presentation's own CPU time, apart from its wait for the display.
    if (ClassOf(name) == "Present") ratios += " | cpu " + Duration(Find(name)->cpuSeconds);
    // A class without peers has nothing to compare and prints no row, save Present, which has its
    // CPU time to show.
    if (!ratios.empty())
      std::printf("  %-34s %11s %s\n", name.c_str(), Duration(Find(name)->seconds).c_str(), ratios.c_str());
  }
}

void GoalReporter::PrintScaling() const {
  bool header = false;
  // These words are joined to "Scale" to form class names, so they must match the names used at
  // registration.
  for (const char* shape : {"Line", "Box", "Fill", "Circle"}) {
    // Contenders in the order first reported, each with its time per shape
    // and the pixels per shape at every size.
    std::vector<std::string> contenders;
    // A contender turns up once per size, as in ScaleLine1/vgademo and ScaleLine4/vgademo, so
    // repeats are dropped here.
    for (const std::string& name : order_) {
      if (ClassOf(name).rfind(std::string("Scale") + shape, 0) != 0) continue;
      const std::string contender = ContenderOf(name);
      if (std::find(contenders.begin(), contenders.end(), contender) == contenders.end()) contenders.push_back(contender);
    }
    for (const std::string& contender : contenders) {
      std::vector<std::pair<double, double>> points;  // pixels, seconds per shape
      std::string row;
      for (const int size : kScalingSizes) {
        const Figure* f = Find(std::string("Scale") + shape + std::to_string(size) + "/" + contender);
        char cell[16];
        // A size that did not run, or that has no pixel count, shows a dash and stays out of the
        // fit, while the columns keep their places.
        if (!f || !f->counters.count("pixels_per_shape")) {
          std::snprintf(cell, sizeof cell, "%9s", "-");
        } else {
          // One iteration draws a whole batch, so with 1024 shapes a time of 102.4 us becomes 100
          // ns per shape.
          const double seconds = f->seconds / kShapesPerBatch;
          points.emplace_back(f->counters.at("pixels_per_shape"), seconds);
          std::snprintf(cell, sizeof cell, "%9.1f", seconds * 1e9);
        }
        row += cell;
      }
      // One point fixes no line, and the slope's divisor would be zero. Skipping the row also
      // keeps the header back when no contender can be fitted.
      if (points.size() < 2) continue;
      // The line through (pixels, time) with the least relative squares, so
      // that the small shapes weigh as much as the large: its value at no
      // pixels is the fixed cost, its slope the cost of each pixel.
      double w = 0, wx = 0, wy = 0, wxx = 0, wxy = 0;
      for (const auto& [x, y] : points) {
        // Dividing each squared error by the squared time makes it relative: being 1 ns off at 10
        // ns counts as much as 100 ns off at 1000 ns.
        const double weight = 1 / (y * y);
        w += weight, wx += weight * x, wy += weight * y, wxx += weight * x * x, wxy += weight * x * y;
      }
      // The closed solution of the weighted least squares. Two points are met exactly: 12 ns at 1
      // pixel and 42 ns at 16 pixels give a slope of 2 ns per pixel and a fixed cost of 10 ns.
      const double slope = (w * wxy - wx * wy) / (w * wxx - wx * wx);
      const double fixed = (wy - slope * wx) / w;
      if (!header) {
        std::printf("\nCost against size: ns per shape of 1, 4, 16, 64, 256 and 640 px, and the line through them\n");
        std::printf("  %-6s %-32s%9s%9s%9s%9s%9s%9s | %9s %9s\n", "shape", "contender", "1", "4", "16", "64", "256", "640",
                    "fixed ns", "ns/pixel");
        header = true;
      }
      std::printf("  %-6s %-32s%s | %9.1f %9.3f\n", shape, contender.c_str(), row.c_str(), fixed * 1e9,
                  slope * 1e9);
    }
  }
}

void GoalReporter::PrintProgram() const {
  bool header = false;
  for (const std::string& name : order_) {
    const std::string contender = ContenderOf(name);
    if (ClassOf(name) != "Program" || contender.rfind("vgademo_headless_", 0) != 0) continue;
    if (!header)
      std::printf("\nThe whole program: headless polls per second, and the unthrottled window's share of it\n");
    header = true;
    const Figure* headless = Find(name);
    // What follows the prefix pairs the two runs: "vgademo_headless_cycle" leaves "cycle", which
    // is looked up below as "vgademo_window_cycle".
    const std::string what = contender.substr(std::string("vgademo_headless_").size());
    const auto rate = headless->counters.find("items_per_second");
    std::printf("  %-10s %12.0f polls/s", what.c_str(), rate == headless->counters.end() ? 0.0 : rate->second);
    if (const Figure* window = Find("Program/vgademo_window_" + what)) {
      // Times stand in for speeds, so the quotient is turned over: 1.00 ms headless against 1.25
      // ms in the window means the window reaches 0.80 of the headless rate. Without a window run
      // the row ends after the poll rate.
      std::printf("   window %.2f", headless->seconds / window->seconds);
    }
    std::printf("\n");
  }
}

void GoalReporter::PrintGoals() const {
  // Nothing is measured while this list is built; the judges run in the loop at the end. Some
  // capture `this`, so the list must not outlive the reporter.
  std::vector<Goal> goals = {
      WithinOf("FullScreen/vgademo_ClearScreen", "FullScreen/memset", 1.5),
      WithinOf("FullScreen/vgademo_FillBox", "FullScreen/memset", 1.5),
  };
  // Shapes, through the services and at the pixel level: at least as fast as
  // the fastest peer of the class.
  for (const char* shapeClass : {"Box16Fill", "Box64Fill", "Box16Outline", "Box64Outline", "ShortLines", "LongLines"}) {
    for (const char* level : {"vgademo", "vgademo_raster"}) {
      const std::string ours = std::string(shapeClass) + "/" + level;
      goals.push_back(
          {ours + ": at least as fast as the fastest peer", [this, ours](const auto& find) -> std::optional<Verdict> {
             const Figure* a = find(ours);
             const std::string* fastest = nullptr;
             for (const std::string& other : order_) {
               if (ClassOf(other) != ClassOf(ours) || Ours(other)) continue;
               // Points into order_, which does not change while goals are printed. On equal times
               // the peer reported first is kept.
               if (!fastest || Find(other)->seconds < Find(*fastest)->seconds) fastest = &other;
             }
             if (!a || !fastest) return std::nullopt;
             // The fastest peer at 3 us against our 2 us gives 1.50x. Equal times give 1 and still
             // meet the goal.
             const double ratio = Find(*fastest)->seconds / a->seconds;
             return Verdict{Times(ratio) + " " + ContenderOf(*fastest), ratio >= 1};
           }});
    }
  }
  goals.push_back(FasterThan("Circles/vgademo", "Circles/SDL_RenderDrawPoints", 1));
  // A factor below 1 allows us to be slower: with the peer at 10 us, anything up to 20 us meets
  // 0.5.
  goals.push_back(FasterThan("Pixels/vgademo", "Pixels/SDL_RenderDrawPoints", 0.5));
  goals.push_back(WithinOf("Conversion/vgademo", "Conversion/memcpy", 2));
  goals.push_back(FasterThan("Conversion/vgademo", "Conversion/SDL_BlitSurface", 3));
  goals.push_back({"one presentation without a GPU at 2x: under 0.3 ms of the program's CPU",
                   [](const auto& find) -> std::optional<Verdict> {
                     const Figure* f = find("Present/vgademo_surface_2x");
                     if (!f) return std::nullopt;
                     // The verdict rests on CPU time; wall time is printed just for reference. A
                     // CPU time of 0.15 ms reads "150.00 us (0.50x the limit".
                     return Verdict{Duration(f->cpuSeconds) + " (" + Times(f->cpuSeconds / 0.3e-3) + " the limit; " +
                                        Duration(f->seconds) + " wall)",
                                    f->cpuSeconds < 0.3e-3};
                   }});
  goals.push_back(
      Under("classic speed: under 2% of one core", "Window/CpuShareAtClassicSpeed", "cpu_share_percent", 2, "%"));
  goals.push_back(Under("classic speed: at most two wake-ups per frame", "Window/CpuShareAtClassicSpeed",
                        "wakeups_per_frame", 2, "per frame"));
  goals.push_back({"unthrottled window: at least 0.97 of the headless polls per second, every effect",
                   [this](const auto& find) -> std::optional<Verdict> {
                     // Starting at infinity lets the first measured pair become the worst so far.
                     double worst = std::numeric_limits<double>::infinity();
                     std::string which;
                     for (const std::string& name : order_) {
                       const std::string prefix = "Program/vgademo_headless_";
                       if (name.rfind(prefix, 0) != 0) continue;
                       const std::string what = name.substr(prefix.size());
                       const Figure* window = find("Program/vgademo_window_" + what);
                       // An effect measured without its window counterpart is passed over, so the
                       // verdict speaks for the measured pairs alone.
                       if (!window) continue;
                       const double share = find(name)->seconds / window->seconds;
                       if (share < worst) {
                         worst = share;
                         which = what;
                       }
                     }
                     // No name recorded means no pair was found, and the infinite starting value
                     // must not pass for a met goal.
                     if (which.empty()) return std::nullopt;
                     return Verdict{Times(worst) + " at worst (" + which + ")", worst >= 0.97};
                   }});
  for (const char* mode : {"full_screen", "root"}) {
    goals.push_back(Under(std::string("beside the screensaver's hacks, ") + mode + ": at most as costly as deco",
                          "Screensaver/side_by_side", std::string("vgademo_") + mode + "_ratio_to_deco", 1.0,
                          "x deco"));
  }
  goals.push_back({"headless cycle: at least 5 M polls/s", [](const auto& find) -> std::optional<Verdict> {
                     const Figure* f = find("Program/vgademo_headless_cycle");
                     if (!f || !f->counters.count("items_per_second")) return std::nullopt;
                     // items_per_second is already a rate, so this just scales it to millions:
                     // 5,200,000 prints as 5.20.
                     const double rate = f->counters.at("items_per_second") / 1e6;
                     char figure[64];
                     std::snprintf(figure, sizeof figure, "%.2f M polls/s", rate);
                     return Verdict{figure, rate >= 5};
                   }});
  goals.push_back(Under("headless peak memory under 5 MB", "Memory/vgademo_headless", "peak_rss_mb", 5, "MB"));
  // This benchmark also supplies the CPU share and wake-up counters judged above, so leaving it
  // out of a run turns three goals to "not measured".
  goals.push_back(Under("window peak memory without a GPU under 40 MB", "Window/CpuShareAtClassicSpeed", "peak_rss_mb", 40, "MB"));

  std::printf("\nGoals\n");
  const auto find = [this](const std::string& name) { return Find(name); };
  for (const Goal& goal : goals) {
    const auto verdict = goal.judge(find);
    // Listed instead of dropped, so that a filtered run is not mistaken for one that met every
    // goal.
    if (!verdict) {
      std::printf("  %-13s %s\n", "not measured", goal.text.c_str());
      continue;
    }
    // A missed goal shows in this text alone: main returns 0 either way, so a script has to read
    // the output.
    std::printf("  %-13s %s: %s\n", verdict->met ? "met" : "MISSED", goal.text.c_str(), verdict->figure.c_str());
  }
}

}  // namespace vgademo::bench
