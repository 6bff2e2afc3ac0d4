// The samples as CSV, written whole or not at all (see output_file.h).
#include <string>

#include "output_file.h"
#include "report.h"

namespace stabcrit::stabscan {

bool writeCsv(const std::string& path, const SampleSet& samples, std::string& problem) {
  const auto out = OutputFile::open(path, problem);
  if (!out) return false;
  out->write("index,x,f\n");
  std::string line;
  for (std::size_t i = 0; i < samples.size(); ++i) {
    line = std::to_string(i) + "," + shortestText(samples.x[i]) + "," + shortestText(samples.f[i]) + "\n";
    out->write(line);
  }
  return out->finish(problem);
}

}  // namespace stabcrit::stabscan
