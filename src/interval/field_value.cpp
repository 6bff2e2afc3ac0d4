#include "interval/field_value.h"

#include <string>

#include "platform/basic/basic_strings.h"

namespace stabcrit::interval {

float fieldValue(std::string_view fieldText) {
  std::string text(fieldText.substr(0, 1));
  text += '.';
  if (fieldText.size() > 1) text += fieldText.substr(1, 4);
  // Five decimal digits lie far from any midpoint between two singles, so
  // rounding through the double gives the nearest single.
  return static_cast<float>(platform::textToNumber(text));
}

void decodeInterval(state::ProgramVariables& variables) {
  variables.Xmin = fieldValue(variables.XminText);
  variables.Xmax = fieldValue(variables.XmaxText);
  variables.Step = fieldValue(variables.StepText);
}

}  // namespace stabcrit::interval
