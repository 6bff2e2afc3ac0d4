#include "work_program.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

#include "help_example.h"

namespace stabcrit::bench {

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
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::string loop{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (in.bad()) throw std::runtime_error("cannot read " + path);
  while (!loop.empty() && loop.back() == '\x1a') loop.pop_back();
  return workProgramHead(xmin, xmax, step) + loop + '\x1a';
}

}  // namespace stabcrit::bench
