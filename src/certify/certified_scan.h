#pragma once
// The certified scan of a stability function over [from, to]: a list of
// blocks in order of x, every stretch between them proved free of roots.
//
//   root        exactly one simple root lies inside (lo, hi);
//   pole        the function is unbounded at a point inside (lo, hi), a pole of
//               the given order (the sign changes across it when the order is
//               odd), and has no root in [lo, hi];
//   unresolved  not decided within the limits: a multiple root, roots closer
//               than the precision tells apart, a pole that may cancel, two
//               denominators that vanish together where that is not known to
//               be one point, a point where the function cannot be evaluated;
//               it may hold roots.
//
// How: [from, to] is bisected. On each piece X the numerator N and the
// denominator factors a_i of the fraction form are enclosed in ball arithmetic
// (the natural enclosure intersected with the mean value form N(m) + N'(X)(X - m)).
// A piece where N and every a_i exclude 0 has no root. Where the a_i exclude 0
// and N' excludes 0, N is monotone: opposite signs at the ends prove exactly
// one simple root, which interval Newton steps narrow; equal signs prove none.
// Where some a_i are monotone with opposite signs at the ends, each zero is
// narrowed the same way. One zero alone, or several that are one point by
// construction (exact_points.h), where N excludes 0 is a pole of order the sum
// of their m_i; where N vanishes exactly at that point (by construction) and
// N' excludes 0, a pole of one order less, and no pole at all when that is 0.
// A cut of the bisection that falls on a zero is moved off it by one double
// on each side, so that the zero lies in a piece of its own.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "certify/stability_function.h"

namespace stabcrit::certify {

struct CertifiedBlock {
  enum class Kind { Root, Pole, Unresolved };
  Kind kind = Kind::Root;
  double lo = 0;
  double hi = 0;
  long order = 0;           // of a pole
  bool signChange = false;  // always for a root; for a pole of odd order
  std::string reason;       // why a block is unresolved
};

struct ScanLimits {
  static constexpr std::uint64_t DefaultWork = 10'000'000;
  slong precision = 128;             // bits of the balls' midpoints
  std::uint64_t work = DefaultWork;  // node evaluations before the scan gives up on the rest
  bool untilCritical = false;        // stop once the critical parameter is proved, or cannot be
};

struct CertifiedScan {
  // The interval scanned: [from, to] as asked, or a little wider when a root
  // or a pole sits on an end (so that it lies inside a block).
  double from = 0;
  double to = 0;
  std::vector<CertifiedBlock> blocks;
  // The first root of the interval when every stretch before it is proved
  // root-free: the critical parameter. Otherwise the reason there is none.
  std::optional<std::size_t> critical;
  std::string criticalReason;
  // With ScanLimits::untilCritical: the end of the block that decided the
  // critical parameter, past which nothing was scanned.
  std::optional<double> stoppedAt;
  std::uint64_t work = 0;
  // Every block decided and the whole interval scanned.
  bool decided() const;
};

// from < to, both finite.
CertifiedScan certifiedScan(const StabilityFunction& function, double from, double to, const ScanLimits& limits = {});

// The largest double at most and the smallest double at least the exact
// value of a decimal text ("6.28", "-1.5e-3"); nullopt when it is no decimal
// number or lies beyond the double range.
std::optional<std::pair<double, double>> decimalBounds(const std::string& text);

}  // namespace stabcrit::certify
