// A built-in example, evaluated by the program's own formulas.
#include <memory>
#include <string>

#include "function_source.h"
#include "search/built_in_examples.h"

namespace stabcrit::stabscan {
namespace {

class ExampleSource : public FunctionSource {
 public:
  explicit ExampleSource(int example) : example_(example) {
    description_.kind = SourceKind::Example;
    description_.example = example;
    // translatedText is left empty: the formulas are called by number, and certifiedFunction
    // translates this text itself when it needs the expression.
    description_.typedText = std::string(search::exampleText(example));
    description_.menuChoice = example;
  }
  float sampled(float x) override { return search::exampleValue(example_, x); }
  // The extended value is rounded once, to double, and does not pass through single on the way.
  double precise(double x) override { return static_cast<double>(search::exampleValueExtended(example_, x)); }

 private:
  int example_;
};

}  // namespace

std::unique_ptr<FunctionSource> makeExampleSource(int example) { return std::make_unique<ExampleSource>(example); }

}  // namespace stabcrit::stabscan
