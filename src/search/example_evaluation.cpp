#include "search/example_evaluation.h"

#include "code_page/code_page.h"
#include "search/sampling.h"
#include "toolbox/screen_primitives.h"

namespace stabcrit::search {

void evaluateExample(platform::Machine& machine, toolbox::WindowStack& windows, state::ProgramVariables& variables) {
  constexpr int NoGrowing = 2;
  constexpr int ShadowRight = 2;
  machine.cls();
  machine.locate(2, 5);
  windows.WOPEN(12, 9, 3, 64, toolbox::COLORATTR(7, 1), 2, ShadowRight, NoGrowing);
  // Each message is longer than the one before and covers it on the same row.
  windows.WCENTER(1, platform::utf8ToCp866("Идет расчет"));
  // Shown before the work starts: the sampling often ends within one frame
  // interval, and a display that skips frames would never send this text.
  machine.animationFrame();
  variables.SampleCount = 0;
  // Every pass is a step boundary, where a trapped F1 is serviced.
  sampleExample(variables.MenuChoice, variables, [&machine] { machine.step(); });
  windows.WCENTER(1, platform::utf8ToCp866("РАСЧЕТ  ЗАВЕРШЕН"));
  machine.sleepSeconds(1);
  windows.WCENTER(1, platform::utf8ToCp866("Нажмете клавишу - увидите График Вашей функции"));
  machine.waitKeys(1);
  windows.WCLOSE();
}

}  // namespace stabcrit::search
