/*
 * Builds the text of a BASIC program in memory: the head sets the interval and defines fnu, the
 * loop read from bucl2.bas follows with its value limit raised, and a single character 26 ends it.
 */
#include "work_program.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "help_example.h"

namespace stabcrit::bench {
namespace {

// bucl2.bas writes at most 5,001 values (the program reads no more); the
// benchmarks sample longer intervals, so the limit is raised.
void raiseValueLimit(std::string& loop) {
  std::string lower = loop;
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  const std::string limit = "cnt>5001";
  // The lower-case copy has the same length, so a position found in it fits the original text; at
  // + 4 skips "cnt>", and only the digits change, giving cnt>10000000.
  if (const auto at = lower.find(limit); at != std::string::npos) loop.replace(at + 4, 4, "10000000");
}

}  // namespace

std::string workProgramHead(std::string_view xmin, std::string_view xmax, std::string_view step) {
  std::string head;
  head += "1 Xmin=" + std::string(xmin) + "\r\n";
  head += "2 Xmax=" + std::string(xmax) + "\r\n";
  head += "3 stp=" + std::string(step) + "\r\n";
  head += std::string("11 def fnu(x)=") + HelpExampleTranslation + "\r\n";
  return head;
}

std::string workProgram(std::string_view xmin, std::string_view xmax, std::string_view step) {
  const std::string path = std::string(STABCRIT_SOURCE_DATA_DIR) + "/bucl2.bas";
  // Binary mode keeps the file's CR LF and character 26 bytes as they are.
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::string loop{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (in.bad()) throw std::runtime_error("cannot read " + path);
  while (!loop.empty() && loop.back() == '\x1a') loop.pop_back();
  raiseValueLimit(loop);
  return workProgramHead(xmin, xmax, step) + loop + '\x1a';
}

}  // namespace stabcrit::bench
