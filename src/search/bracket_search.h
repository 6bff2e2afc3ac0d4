#pragma once
// The sign changes of the sampled function, each bracketed between two
// neighbouring sample points, and where their labels go under the graph.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace stabcrit::search {

inline constexpr int RootCapacity = 100;

// The root tables. Entry j (1..RootCount) of each table is element j - 1.
// One instance lives for the whole run: SignState carries over from one
// search to the next and matters when the next search starts on a 0 sample.
struct RootTables {
  std::array<float, RootCapacity> RootIndex{};  // sample index of the change
  std::array<float, RootCapacity> RootLow{};    // Step * (index - 1) + Xmin
  std::array<float, RootCapacity> RootHigh{};   // Step * index + Xmin
  std::int16_t RootCount = 0;
  std::int16_t SignState = 0;  // sign of the last non-zero sample: 0 positive, 1 negative
};

// Rebuilds the tables from samples[0..n-1] and updates SignState. A sample of
// 0 neither changes the state nor closes a bracket. Only the first
// RootCapacity brackets are kept; SignState still follows every later sample.
// With no samples at all SignState stays as it was. Returns the number of sign
// changes seen, which exceeds RootCount when brackets were left out.
int bracketSearch(std::span<const float> samples, float step, float xmin, RootTables& roots);

// The x values a bracket recorded at sample `index` gets: RootLow = Step *
// (index - 1) + Xmin and RootHigh = Step * index + Xmin, each formed in
// extended precision and rounded to single.
struct BracketEnds {
  float low = 0;
  float high = 0;
};
BracketEnds bracketEnds(int index, float step, float xmin);

// One bracket label: RootLow's text at (row, column), RootHigh's at
// (row + 1, column), both by the mask "##.###", in colour `colour`.
struct BracketLabel {
  int row = 0;
  int column = 0;
  int colour = 0;
  std::string lowText;
  std::string highText;
};

inline constexpr int FirstBracketColour = 4;  // red
inline constexpr int LaterBracketColour = 2;  // green

// The labels of RootCount brackets for xScale pixels per sample. The label
// column is c - 1 with c = RootIndex * xScale / 8 rounded half to even; odd
// brackets go on rows 18/19 and even ones on rows 16/17. A label that would
// start left of column 1 starts at column 1, and one whose longer text would
// run past column 80 is moved left so that it ends at column 80.
std::vector<BracketLabel> bracketLabels(const RootTables& roots, float xScale);

}  // namespace stabcrit::search
