#pragma once
// The sines and cosines of the last few arguments.
//
// The special functions of the work program take the sine and the cosine of
// the same few arguments over and over: at one sample point F1 and F2 both of
// x, F2 and F4 both of x/2. Each pair is computed once, by the C library's
// sincos (GNU's gives the same bits as its sin and cos apart, only faster),
// and kept for the next call that asks for it. Arguments are compared bit for
// bit, so 0 and -0 are different arguments.
#include <bit>
#include <cmath>
#include <cstdint>

namespace stabcrit::runner {

class SineCosineCache {
 public:
  SineCosineCache() {
    for (Entry& entry : entries_) compute(entry, 0.0);
  }

  // The sine and cosine of x as double precision gives them.
  double sine(double x) { return find(x).sine; }
  double cosine(double x) { return find(x).cosine; }

 private:
  struct Entry {
    std::uint64_t key;
    double sine;
    double cosine;
  };
  static constexpr int Size = 4;  // more than the distinct arguments of one sample point

  static void compute(Entry& entry, double x) {
    entry.key = std::bit_cast<std::uint64_t>(x);
    ::sincos(x, &entry.sine, &entry.cosine);
  }

  // The entry found last is looked at first: a form takes the cosine of
  // what it took the sine of just before.
  const Entry& find(double x) {
    const std::uint64_t key = std::bit_cast<std::uint64_t>(x);
    if (entries_[last_].key == key) return entries_[last_];
    for (int i = 0; i < Size; ++i) {
      if (entries_[i].key == key) {
        last_ = i;
        return entries_[i];
      }
    }
    last_ = next_;
    next_ = (next_ + 1) % Size;
    compute(entries_[last_], x);
    return entries_[last_];
  }

  Entry entries_[Size];
  int last_ = 0;
  int next_ = 0;
};

}  // namespace stabcrit::runner
