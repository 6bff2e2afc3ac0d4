/*
 * One set of variables passes through dialog, evaluation and results screen in that order, so each
 * step sees what the earlier ones left; the root tables go only to the last.
 */
#include "app/example_run.h"

#include "graph/results_screen.h"
#include "interval/interval_dialog.h"
#include "search/example_evaluation.h"

namespace stabcrit::app {

void runExample(platform::Machine& machine, toolbox::WindowStack& windows, const input::KeyConstants& keys,
                state::ProgramVariables& variables, search::RootTables& roots) {
  interval::intervalDialogExample(machine, windows, keys, variables);
  search::evaluateExample(machine, windows, variables);
  graph::ShowResults(machine, variables, roots);
}

}  // namespace stabcrit::app
