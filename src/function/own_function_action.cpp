/*
 * Chains the steps for a function the user enters: the new-function screen, the interval dialog,
 * the external run and the results screen, all working on the same `variables`.
 */
#include "function/own_function_action.h"

#include "function/new_function.h"
#include "graph/results_screen.h"
#include "search/external_run.h"
#include "search/interval_dialog.h"

namespace stabcrit::function {

void runOwnFunction(platform::Machine& machine, toolbox::WindowStack& windows, const input::KeyConstants& keys,
                    state::ProgramVariables& variables, search::RootTables& roots) {
  NewFunction(machine, windows, variables);
  // With no function to search, the user is not asked for an interval.
  if (variables.TranslatedText.empty()) return;
  search::intervalDialogOwnFunction(machine, windows, keys, variables);
  search::externalRun(machine, windows, variables);
  graph::ShowResults(machine, variables, roots);
}

}  // namespace stabcrit::function
