/*
 * Puts the editor, the interval dialog, the external run and the results screen in sequence, all
 * on the same ProgramVariables.
 */
#include "app/own_function_action.h"

#include "function/new_function.h"
#include "graph/help_screen.h"
#include "graph/results_screen.h"
#include "interval/interval_dialog.h"
#include "work_program/external_run.h"

namespace stabcrit::app {

void runOwnFunction(platform::Machine& machine, toolbox::WindowStack& windows, const input::KeyConstants& keys,
                    state::ProgramVariables& variables, search::RootTables& roots) {
  function::NewFunction(machine, windows, variables, [&machine, &windows] { graph::HelpKeyHandler(machine, windows); });
  // Leaving here skips the dialog, the external run and the graph, so `roots` is not touched.
  if (variables.TranslatedText.empty()) return;
  interval::intervalDialogOwnFunction(machine, windows, keys, variables);
  work_program::externalRun(machine, windows, variables);
  graph::ShowResults(machine, variables, roots);
}

}  // namespace stabcrit::app
