#pragma once
// The sines and cosines of the last few arguments.
//
// The special functions of the work program take the sine and the cosine of
// the same few arguments over and over: at one sample point F1 and F2 both of
// x, F2 and F4 both of x/2. Each pair is computed once, by the C library's
// sincos (GNU's gives the same bits as its sin and cos apart, only faster),
// and kept for the next call that asks for it.
//
// An argument is the extended value whose double the library gets, and it is
// compared as that value, in the processor's floating-point registers (its
// double would have to go through memory, which costs more than the compare
// saves). Zero is never kept: 0 and -0 compare equal and have different sines.
#include <cmath>

namespace stabcrit::runner {

class SineCosineCache {
 public:
  SineCosineCache() {
    for (Entry& entry : entries_) compute(entry, 1);
  }

  struct Entry {
    long double key;
    double sine;
    double cosine;
  };

  // The sine and cosine of x as double precision gives them.
  const Entry& of(long double x) { return find(x); }
  double sine(long double x) { return find(x).sine; }
  double cosine(long double x) { return find(x).cosine; }

 private:
  static constexpr int Size = 4;  // more than the distinct arguments of one sample point

  static void compute(Entry& entry, long double x) {
    entry.key = x;
    ::sincos(static_cast<double>(x), &entry.sine, &entry.cosine);
  }

  // The entry found last is looked at first: a form takes the cosine of
  // what it took the sine of just before.
  const Entry& find(long double x) {
    if (x == entries_[last_].key) [[likely]]
      return entries_[last_];
    for (int i = 0; i < Size; ++i) {
      if (x == entries_[i].key) {
        last_ = i;
        return entries_[i];
      }
    }
    Entry& entry = x == 0 ? zero_ : entries_[next_];
    if (x != 0) {
      last_ = next_;
      next_ = (next_ + 1) % Size;
    }
    compute(entry, x);
    return entry;
  }

  Entry entries_[Size];
  Entry zero_{};  // for 0 or -0, computed each time
  int last_ = 0;
  int next_ = 0;
};

}  // namespace stabcrit::runner
