/*
 * Chains the steps of the example search: interval dialog, evaluation, results screen. They share
 * `variables`, and ShowResults comes last because it draws the samples held there.
 */
#include "graph/example_run.h"

#include "graph/results_screen.h"
#include "search/example_evaluation.h"
#include "search/interval_dialog.h"

namespace stabcrit::graph {

void runExample(platform::Machine& machine, toolbox::WindowStack& windows, const input::KeyConstants& keys,
                state::ProgramVariables& variables, search::RootTables& roots) {
  search::intervalDialogExample(machine, windows, keys, variables);
  search::evaluateExample(machine, windows, variables);
  ShowResults(machine, variables, roots);
}

}  // namespace stabcrit::graph
