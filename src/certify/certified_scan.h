#pragma once
// The certified scan of a stability function over [from, to]: a list of
// blocks in order of x, every stretch between them proved free of roots.
//
//   root        exactly one simple root lies inside (lo, hi);
//   pole        the function is unbounded at a point inside (lo, hi), a pole of
//               the given order (the sign changes across it when the order is
//               odd), and has no root in [lo, hi];
//   unresolved  not decided within the limits: a multiple root, roots closer
//               than the precision tells apart, a pole that may cancel, a point
//               where the function cannot be evaluated; it may hold roots.
//
// How: [from, to] is bisected. On each piece X the numerator N and the
// denominator factors a_i of the fraction form are enclosed in ball arithmetic
// (the natural enclosure intersected with the mean value form N(m) + N'(X)(X - m)).
// A piece where N and every a_i exclude 0 has no root. Where the a_i exclude 0
// and N' excludes 0, N is monotone: opposite signs at the ends prove exactly
// one simple root, which interval Newton steps narrow; equal signs prove none.
// Where one a_i is monotone with opposite signs at the ends, its zero is
// narrowed the same way and, if N excludes 0 there, it is a pole of order m_i.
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
  int order = 0;            // of a pole
  bool signChange = false;  // always for a root; for a pole of odd order
  std::string reason;       // why a block is unresolved
};

struct ScanLimits {
  slong precision = 128;            // bits of the balls' midpoints
  std::uint64_t work = 10'000'000;  // node evaluations before the scan gives up on the rest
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
  std::uint64_t work = 0;
  bool decided() const;
};

// from < to, both finite.
CertifiedScan certifiedScan(const StabilityFunction& function, double from, double to, const ScanLimits& limits = {});

// The largest double at most and the smallest double at least the exact
// value of a decimal text ("6.28", "-1.5e-3"); nullopt when it is no decimal
// number or lies beyond the double range.
std::optional<std::pair<double, double>> decimalBounds(const std::string& text);

}  // namespace stabcrit::certify
