// bench_native_loop: the reference for the work-program runner. Samples the
// help page's example (or, with --long, the function of twenty terms)
// natively over the same points as the work program's loop and writes one
// value per line to a file as it goes, as kestrol writes data. (see
// native_work_program.h for what it computes): in long double, as kestrol
// computes, or with --double in double, as a C++ programmer writes it.
//   bench_native_loop [--double] [--long] XMIN XMAX STEP FILE
// Prints "<points> <seconds of the sampling loop>" on standard output.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "native_work_program.h"

namespace {

bool parseNumber(const char* text, float& value) {
  char* end = nullptr;
  value = std::strtof(text, &end);
  return end != text && *end == '\0';
}

int usage() {
  std::fprintf(stderr, "usage: bench_native_loop [--double] [--long] XMIN XMAX STEP FILE (STEP > 0)\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  using stabcrit::bench::Arithmetic;
  using stabcrit::bench::Work;
  Arithmetic arithmetic = Arithmetic::LongDouble;
  Work work = Work::HelpExample;
  for (; argc > 1 && argv[1][0] == '-' && argv[1][1] == '-'; --argc, ++argv) {
    if (std::strcmp(argv[1], "--double") == 0) arithmetic = Arithmetic::Double;
    else if (std::strcmp(argv[1], "--long") == 0) work = Work::LongFunction;
    else return usage();
  }
  float xmin = 0, xmax = 0, step = 0;
  if (argc != 5 || !parseNumber(argv[1], xmin) || !parseNumber(argv[2], xmax) || !parseNumber(argv[3], step) ||
      !(step > 0))
    return usage();
  std::FILE* out = std::fopen(argv[4], "wb");
  if (out == nullptr) {
    std::fprintf(stderr, "bench_native_loop: cannot write %s\n", argv[4]);
    return 1;
  }
  std::setvbuf(out, nullptr, _IOFBF, 1 << 16);  // kestrol's buffer
  const auto start = std::chrono::steady_clock::now();
  const long points = stabcrit::bench::writeNativeSamples(xmin, xmax, step, out, work, arithmetic);
  const bool written = std::fclose(out) == 0 && points >= 0;
  const std::chrono::duration<double> loop = std::chrono::steady_clock::now() - start;
  if (!written) {
    std::fprintf(stderr, "bench_native_loop: cannot write %s\n", argv[4]);
    return 1;
  }
  std::printf("%ld %.9f\n", points, loop.count());
  return 0;
}
