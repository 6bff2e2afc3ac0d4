#include "frame/critical_search.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>

namespace stabcrit::frame {
namespace {

using certify::Ball;

// How far each side of a bar's clamped buckling value the count is taken.
constexpr double PoleStep = 2e-13;

struct Interval {
  Count a, b;
  long jump() const { return b.total - a.total; }
  bool narrow() const { return b.x - a.x <= RelativeTolerance * a.x; }
};

std::string shortNumber(double x) {
  char text[32];
  std::snprintf(text, sizeof text, "%.17g", x);
  return text;
}

class Search {
 public:
  Search(CriticalCount& count, bool firstOnly, const SearchLimits& limits)
      : count_(count), firstOnly_(firstOnly), limits_(limits) {}

  SearchResult run(const Interval& whole) {
    std::vector<Interval> work{whole};
    while (!work.empty()) {
      const Interval interval = work.back();
      work.pop_back();
      std::vector<Interval> parts = split(interval);
      if (firstOnly_) {
        // Only the lowest part that holds a critical value matters.
        const auto lowest = std::find_if(parts.begin(), parts.end(), [](const Interval& i) { return i.jump() > 0; });
        if (lowest != parts.end()) work.push_back(*lowest);
        if (!result_.values.empty() || !result_.unresolved.empty()) break;
        continue;
      }
      for (auto part = parts.rbegin(); part != parts.rend(); ++part)
        if (part->jump() > 0) work.push_back(*part);
    }
    std::sort(result_.values.begin(), result_.values.end(),
              [](const CriticalValue& p, const CriticalValue& q) { return p.lo < q.lo; });
    std::sort(result_.unresolved.begin(), result_.unresolved.end(),
              [](const UnresolvedStretch& p, const UnresolvedStretch& q) { return p.lo < q.lo; });
    return std::move(result_);
  }

  SearchResult& result() { return result_; }

  // The count at x, or at a point near it inside (lo, hi) when it cannot be
  // proved at x itself (x on a pole, or a pivot's sign too close to 0).
  std::optional<Count> near(double x, double lo, double hi) {
    const double width = hi - lo;
    for (double shift : {0.0, 1e-3, -1e-3, 1e-2, -1e-2, 0.1, -0.1, 0.3, -0.3}) {
      const double at = x + shift * width;
      if (shift != 0 && !(at > lo && at < hi)) continue;
      Count count = count_.at(at);
      if (count.decided) return count;
    }
    return std::nullopt;
  }

 private:
  // The parts an interval is split into (a final or unresolved interval is
  // recorded and gives none).
  std::vector<Interval> split(const Interval& interval) {
    if (interval.jump() <= 0) return {};
    if (interval.narrow()) {
      finish(interval);
      return {};
    }
    if (interval.a.clamped != interval.b.clamped) {
      if (auto parts = aroundPole(interval)) return *parts;
    } else if (interval.jump() == 1) {
      return regulaFalsi(interval);
    }
    return bisect(interval);
  }

  std::vector<Interval> bisect(const Interval& interval) {
    const double middle = interval.a.x + (interval.b.x - interval.a.x) / 2;
    const std::optional<Count> count = near(middle, interval.a.x, interval.b.x);
    if (!count) {
      giveUp(interval, notProvedNear(middle));
      return {};
    }
    return {Interval{interval.a, *count}, Interval{*count, interval.b}};
  }

  // The lowest of the bars' clamped values inside, stepped around.
  std::optional<std::vector<Interval>> aroundPole(const Interval& interval) {
    std::optional<double> pole;
    StiffnessAssembly& assembly = count_.assembly();
    for (int bar : assembly.loadedBars()) {
      const ExactRational& ratio = assembly.loadRatio(bar);
      if (ratio.sign() <= 0) continue;
      const double scale = std::sqrt(ratio.toDouble());
      for (double nu : clampedBucklingValues(interval.a.x * scale, interval.b.x * scale)) {
        const double x = nu / scale;
        if (x > interval.a.x && x < interval.b.x && (!pole || x < *pole)) pole = x;
      }
    }
    if (!pole) return std::nullopt;
    const double below = *pole * (1 - PoleStep), above = *pole * (1 + PoleStep);
    if (!(below > interval.a.x && above < interval.b.x)) return std::nullopt;
    const Count low = count_.at(below), high = count_.at(above);
    if (!low.decided || !high.decided) return std::nullopt;
    return std::vector<Interval>{{interval.a, low}, {low, high}, {high, interval.b}};
  }

  // One simple critical value and no pole inside: det K changes sign once,
  // at it, and the count says on which side each point lies. The chords go
  // through det K times the bars' denominators, which an end near a pole
  // outside does not send to infinity.
  std::vector<Interval> regulaFalsi(Interval interval) {
    Ball fa = interval.a.smoothDeterminant, fb = interval.b.smoothDeterminant;
    int lastMoved = 0;  // -1: a moved last, +1: b moved last
    double lastWidth = interval.b.x - interval.a.x;
    int sinceHalved = 0;
    for (int step = 0; step < limits_.steps && !interval.narrow(); ++step) {
      const double width = interval.b.x - interval.a.x;
      double x = interval.b.x - falsePosition(fa, fb) * width;
      if (++sinceHalved > 4) x = interval.a.x + width / 2;  // Illinois stalled: bisect once
      const double margin = RelativeTolerance * interval.a.x / 4;
      x = std::clamp(x, interval.a.x + margin, interval.b.x - margin);
      const std::optional<Count> count = near(x, interval.a.x, interval.b.x);
      if (!count) {
        giveUp(interval, notProvedNear(x));
        return {};
      }
      if (count->total == interval.a.total && count->clamped == interval.a.clamped) {
        // The same end moved again: the other's value shrinks (Anderson-Bjoerck).
        if (lastMoved < 0) shrink(fb, count->smoothDeterminant, fa);
        interval.a = *count;
        fa = count->smoothDeterminant;
        lastMoved = -1;
      } else if (count->total == interval.b.total && count->clamped == interval.b.clamped) {
        if (lastMoved > 0) shrink(fa, count->smoothDeterminant, fb);
        interval.b = *count;
        fb = count->smoothDeterminant;
        lastMoved = 1;
      } else {
        return {Interval{interval.a, *count}, Interval{*count, interval.b}};
      }
      if (interval.b.x - interval.a.x <= lastWidth / 2) {
        lastWidth = interval.b.x - interval.a.x;
        sinceHalved = 0;
      }
    }
    if (interval.narrow()) {
      finish(interval);
    } else {
      giveUp(interval, "the regula falsi did not close in");
    }
    return {};
  }

  // The kept end's value times 1 - f_new / f_old (the moved end's new and
  // old values, of one sign), or halved where that is not positive.
  static void shrink(Ball& kept, const Ball& fresh, const Ball& old) {
    Ball ratio;
    arb_div(ratio.get(), fresh.get(), old.get(), 64);
    const double factor = 1 - arf_get_d(arb_midref(ratio.get()), ARF_RND_NEAR);
    const Ball scale(factor > 0 && factor < 1 ? factor : 0.5);
    arb_mul(kept.get(), kept.get(), scale.get(), 64);
  }

  // fb / (fb - fa) from the midpoints (of opposite signs): where the chord
  // through (a, fa) and (b, fb) crosses 0, as a fraction of the width back from b.
  static double falsePosition(const Ball& fa, const Ball& fb) {
    Ball a, b, t;
    arb_set_arf(a.get(), arb_midref(fa.get()));
    arb_set_arf(b.get(), arb_midref(fb.get()));
    arb_sub(t.get(), b.get(), a.get(), 64);
    arb_div(t.get(), b.get(), t.get(), 64);
    const double value = arf_get_d(arb_midref(t.get()), ARF_RND_NEAR);
    return std::isfinite(value) ? std::clamp(value, 0.0, 1.0) : 0.5;
  }

  void finish(const Interval& interval) {
    CriticalValue value{interval.a.x, interval.b.x, interval.jump(), interval.a.total, {}};
    if (interval.a.clamped != interval.b.clamped) {
      const std::vector<long> low = count_.clampedPerBar(interval.a.x), high = count_.clampedPerBar(interval.b.x);
      for (std::size_t bar = 0; bar < low.size(); ++bar)
        if (high[bar] != low[bar]) value.clampedBars.push_back(static_cast<int>(bar));
    }
    result_.values.push_back(std::move(value));
  }

  std::string notProvedNear(double x) const {
    return "no pivot's sign proved near x = " + shortNumber(x) + ", even at " +
           std::to_string(count_.highestPrecision()) + " bits";
  }

  void giveUp(const Interval& interval, std::string why) {
    result_.unresolved.push_back(UnresolvedStretch{interval.a.x, interval.b.x, std::move(why)});
  }

  CriticalCount& count_;
  bool firstOnly_;
  SearchLimits limits_;
  SearchResult result_;
};

// J(0) = 0: K(0) is positive definite, the frame being no mechanism.
std::optional<Count> countAtZero(CriticalCount& count, SearchResult& result) {
  Count zero = count.at(0);
  if (zero.decided && zero.total == 0) return zero;
  result.unresolved.push_back(UnresolvedStretch{0, 0, "the count at x = 0 is not proved to be 0"});
  return std::nullopt;
}

}  // namespace

bool SearchResult::firstProved() const {
  return !values.empty() && (unresolved.empty() || unresolved.front().lo >= values.front().hi) &&
         values.front().below == 0;
}

SearchResult findFirstCritical(CriticalCount& count, const SearchLimits& limits) {
  Search search(count, true, limits);
  const std::optional<Count> zero = countAtZero(count, search.result());
  if (!zero) return std::move(search.result());
  // Past 2 pi the parameter bar's own first clamped value is counted.
  double top = 2 * std::numbers::pi * (1 + 1e-6);
  std::optional<Count> high;
  for (int tries = 0; tries < 8 && !(high && high->total > 0); ++tries, top *= 1.01)
    high = search.near(top, top * 0.999, top * 1.001);
  if (!high || high->total == 0) {
    search.result().unresolved.push_back(UnresolvedStretch{0, top, "the count above 2 pi is not proved"});
    return std::move(search.result());
  }
  return search.run(Interval{*zero, *high});
}

SearchResult findCriticalValues(CriticalCount& count, double toLow, double toHigh, const SearchLimits& limits) {
  Search search(count, false, limits);
  const std::optional<Count> zero = countAtZero(count, search.result());
  if (!zero) return std::move(search.result());
  // The search ends at toLow, and no critical value lies between it and `to`.
  const std::optional<Count> end = countThrough(count, toLow, toHigh);
  if (!end) {
    search.result().unresolved.push_back(UnresolvedStretch{
        0, toHigh,
        "the count at x = " + shortNumber(toLow) +
            (toHigh > toLow ? " to " + shortNumber(toHigh) + " is not proved the same" : " is not proved")});
    return std::move(search.result());
  }
  search.result().countAtEnd = end->total;
  if (end->total > MaxListedValues) {
    search.result().tooMany = true;
    return std::move(search.result());
  }
  return search.run(Interval{*zero, *end});
}

}  // namespace stabcrit::frame
