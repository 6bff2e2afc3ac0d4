#pragma once
// The results screen of every search: the samples as vertical bars on a
// 640 x 200 graphics screen, the sign changes bracketed and labelled under the
// graph, the hint to narrow the interval, and Esc back to text mode.
#include "platform/machine/machine.h"
#include "search/bracket_search.h"
#include "search/graph_scales.h"
#include "state/program_variables.h"

namespace stabcrit::graph {

// What the last results screen computed; XScale also placed the labels.
struct ResultsScales {
  search::GraphExtents extents;
  search::GraphScales scales;
};

// Shows SampleValues[0..SampleCount-1] (sample i at Xmin + i * Step), runs the
// bracket search on the unclipped samples into `roots`, clips the samples to
// +-40 in place, and waits for Esc; returns in text mode. The function text is
// shown only for the user's own function (MenuChoice 6). With no samples, or
// only samples of 0, the frame, axes and texts appear without bars.
ResultsScales ShowResults(platform::Machine& machine, state::ProgramVariables& variables, search::RootTables& roots);

}  // namespace stabcrit::graph
