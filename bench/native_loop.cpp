// bench_native_loop: the limit for the work-program runner. Samples the help
// page's example natively over the same points as the work program's loop and
// writes one value per line to a file, as kestrol writes data.
//   bench_native_loop XMIN XMAX STEP FILE
// Prints "<points> <seconds of the sampling loop alone>" on standard output.
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "help_example.h"

namespace {

bool parseNumber(const char* text, float& value) {
  char* end = nullptr;
  value = std::strtof(text, &end);
  return end != text && *end == '\0';
}

// " value \r\n" per sample, the shape of a BASIC PRINT # line.
bool writeValues(const char* path, const std::vector<float>& values) {
  std::FILE* out = std::fopen(path, "wb");
  if (out == nullptr) return false;
  std::string text;
  text.reserve(values.size() * 16);
  char number[32];
  for (float value : values) {
    const auto result = std::to_chars(number, number + sizeof number, value);
    text += ' ';
    text.append(number, result.ptr);
    text += " \r\n";
  }
  const bool written = std::fwrite(text.data(), 1, text.size(), out) == text.size();
  return std::fclose(out) == 0 && written;
}

}  // namespace

int main(int argc, char** argv) {
  float xmin = 0, xmax = 0, step = 0;
  if (argc != 5 || !parseNumber(argv[1], xmin) || !parseNumber(argv[2], xmax) || !parseNumber(argv[3], step) ||
      !(step > 0)) {
    std::fprintf(stderr, "usage: bench_native_loop XMIN XMAX STEP FILE (STEP > 0)\n");
    return 2;
  }
  const auto start = std::chrono::steady_clock::now();
  const std::vector<float> points = stabcrit::bench::samplePoints(xmin, xmax, step);
  std::vector<float> values(points.size());
  stabcrit::bench::sampleHelpExample(points, values);
  const std::chrono::duration<double> loop = std::chrono::steady_clock::now() - start;
  if (!writeValues(argv[4], values)) {
    std::fprintf(stderr, "bench_native_loop: cannot write %s\n", argv[4]);
    return 1;
  }
  std::printf("%zu %.9f\n", values.size(), loop.count());
  return 0;
}
