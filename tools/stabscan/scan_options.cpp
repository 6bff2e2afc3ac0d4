/*
 * Turns the argument list into a filled set of options, a request for help or version, or a usage
 * error with its message. A table maps each option name to a function that checks the value and
 * stores it; the parser walks the arguments once and applies the matching entry. Rules between
 * options are checked only after the walk, from the set of names seen, so the order of options on
 * the command line does not matter to them. Numbers keep both their single value and their text.
 */
#include "scan_options.h"

#include <cfloat>
#include <cmath>
#include <functional>
#include <set>
#include <string_view>

#include "platform/basic/basic_strings.h"

namespace stabcrit::stabscan {
namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// [+-] (digits [. digits] | . digits) [(e|E) [+-] digits], nothing else.
bool isDecimalText(std::string_view text) {
  std::size_t i = 0;
  // Moves i past a run of digits and gives its length, so that the caller can tell an empty run.
  auto digits = [&] {
    std::size_t start = i;
    while (i < text.size() && isDigit(text[i])) ++i;
    return i - start;
  };
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  std::size_t mantissa = digits();
  if (i < text.size() && text[i] == '.') {
    ++i;
    mantissa += digits();
  }
  // Digits on both sides of the point are counted together: "5." and ".5" pass, while "." and "+"
  // fail.
  if (mantissa == 0) return false;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    // An exponent sign needs digits after it: "1e" and "1e+" are refused.
    if (digits() == 0) return false;
  }
  // Anything left over, such as the x of "1.5x" or a trailing blank, makes the text invalid.
  return i == text.size();
}

// One option of the table: its value (empty for a flag) goes to `apply`,
// which returns a message when the value is wrong.
struct OptionRule {
  std::string_view name;
  bool takesValue;
  std::function<std::optional<std::string>(ScanOptions&, const std::string&)> apply;
};

std::optional<std::string> setNumber(float& target, std::string& text, std::string_view option,
                                     const std::string& value) {
  // parseDecimal refuses such text too; testing it first allows one message for bad syntax and
  // another for a value out of range.
  if (!isDecimalText(value)) return std::string(option) + ": '" + value + "' is not a decimal number";
  const std::optional<float> number = parseDecimal(value);
  if (!number) return std::string(option) + ": '" + value + "' is beyond the range of single precision";
  // Value and text are replaced together, after both checks, so they describe the same number.
  target = *number;
  text = value;
  return std::nullopt;
}

std::optional<std::string> setExample(ScanOptions& options, const std::string& value) {
  if (value.size() != 1 || value[0] < '1' || value[0] > '5')
    return "--example: '" + value + "' is not an example number (1 to 5)";
  // The source setters overwrite one another here; checkSources later refuses a command line that
  // names more than one.
  options.source = SourceKind::Example;
  options.example = value[0] - '0';
  return std::nullopt;
}

// A function file's line ends in CR LF: `--function "$(head -1 F.DAT)"` keeps
// the CR, which is no part of the function.
std::optional<std::string> setFunction(ScanOptions& options, const std::string& value) {
  options.source = SourceKind::Function;
  // For text that is empty or holds only line ends the search gives npos, and npos + 1 wraps to 0,
  // so the function text becomes empty.
  options.functionText = value.substr(0, value.find_last_not_of("\r\n") + 1);
  return std::nullopt;
}

std::optional<std::string> setFile(ScanOptions& options, const std::string& value) {
  if (value.empty()) return "--file: the file name is empty";
  options.source = SourceKind::File;
  options.fileName = value;
  return std::nullopt;
}

std::optional<std::string> setMatrix(ScanOptions& options, const std::string& value) {
  options.source = SourceKind::Matrix;
  options.matrixText = value;
  return std::nullopt;
}

std::optional<std::string> setMatrixFile(ScanOptions& options, const std::string& value) {
  if (value.empty()) return "--matrix-file: the file name is empty";
  options.source = SourceKind::MatrixFile;
  options.matrixFile = value;
  return std::nullopt;
}

std::optional<std::string> setWork(ScanOptions& options, const std::string& value) {
  const std::string wrong =
      "--work: '" + value + "' is not a number of node evaluations from 1 to " + std::to_string(MaxWork);
  // MaxWork has 13 digits, so a longer text is refused before the loop and the sum cannot overflow
  // 64 bits. Leading zeros count towards the 13.
  if (value.empty() || value.size() > 13) return wrong;
  std::uint64_t work = 0;
  for (char c : value) {
    if (!isDigit(c)) return wrong;
    work = work * 10 + static_cast<std::uint64_t>(c - '0');
  }
  if (work == 0 || work > MaxWork) return wrong;
  options.work = work;
  return std::nullopt;
}

std::optional<std::string> setFrame(ScanOptions& options, const std::string& value) {
  if (value.empty()) return "--frame: the file name is empty";
  // The source kind is left as it is: a non-empty frameFiles is what marks a frame search.
  // parseCommandLine appends further files to the same list.
  options.frameFiles.push_back(value);
  return std::nullopt;
}

std::optional<std::string> setOutputFile(std::optional<std::string>& target, std::string_view option,
                                         const std::string& value) {
  if (value.empty()) return std::string(option) + ": the file name is empty";
  target = value;
  return std::nullopt;
}

const std::vector<OptionRule>& optionRules() {
  // Built once and kept for the whole run, so the pointers findRule returns and the name views the
  // parser collects stay valid.
  static const std::vector<OptionRule> rules{
      {"--example", true, setExample},
      {"--function", true, setFunction},
      {"--file", true, setFile},
      {"--matrix", true, setMatrix},
      {"--matrix-file", true, setMatrixFile},
      {"--frame", true, setFrame},
      {"--from", true, [](ScanOptions& o, const std::string& v) { return setNumber(o.from, o.fromText, "--from", v); }},
      {"--to", true, [](ScanOptions& o, const std::string& v) { return setNumber(o.to, o.toText, "--to", v); }},
      {"--step", true, [](ScanOptions& o, const std::string& v) { return setNumber(o.step, o.stepText, "--step", v); }},
      {"--refine", false,
       [](ScanOptions& o, const std::string&) {
         o.refine = true;
         return std::optional<std::string>{};
       }},
      {"--certify", false,
       [](ScanOptions& o, const std::string&) {
         o.certify = true;
         return std::optional<std::string>{};
       }},
      {"--critical", false,
       [](ScanOptions& o, const std::string&) {
         o.critical = true;
         return std::optional<std::string>{};
       }},
      {"--work", true, setWork},
      {"--json", false,
       [](ScanOptions& o, const std::string&) {
         o.json = true;
         return std::optional<std::string>{};
       }},
      {"--csv", true, [](ScanOptions& o, const std::string& v) { return setOutputFile(o.csvFile, "--csv", v); }},
      {"--png", true, [](ScanOptions& o, const std::string& v) { return setOutputFile(o.pngFile, "--png", v); }},
      {"--count", true,
       [](ScanOptions& o, const std::string& v) -> std::optional<std::string> {
         if (!isDecimalText(v)) return "--count: '" + v + "' is not a decimal number";
         // Only the text is kept here; checkFrame tests its range once it is known that a frame
         // was given.
         o.countText = v;
         return std::nullopt;
       }},
      {"--save-function", true,
       [](ScanOptions& o, const std::string& v) { return setOutputFile(o.saveFunctionFile, "--save-function", v); }},
      {"--write-matrix", true,
       [](ScanOptions& o, const std::string& v) { return setOutputFile(o.writeMatrixFile, "--write-matrix", v); }},
  };
  return rules;
}

const OptionRule* findRule(std::string_view name) {
  for (const OptionRule& rule : optionRules()) {
    if (rule.name == name) return &rule;
  }
  return nullptr;
}

ScanOptions defaults() {
  ScanOptions options;
  // The defaults go through the same conversion as typed values, so omitting --to and typing "--to
  // 6.28" give the same single. The results are dereferenced unchecked: the default texts in
  // ScanOptions must stay valid decimals.
  options.from = *parseDecimal(options.fromText);
  options.to = *parseDecimal(options.toText);
  options.step = *parseDecimal(options.stepText);
  return options;
}

// Exactly one of --example, --function, --file, --matrix, --matrix-file, --frame.
std::optional<std::string> checkSources(const std::set<std::string_view>& seen) {
  // Counts option names, not files: --frame followed by three files is still one source.
  int sources = 0;
  for (std::string_view name : {"--example", "--function", "--file", "--matrix", "--matrix-file", "--frame"})
    sources += seen.count(name) ? 1 : 0;
  if (sources == 0)
    return "no function given: use --example N, --function TEXT, --file NAME.DAT, --matrix TEXT, --matrix-file FILE "
           "or --frame FILE";
  if (sources > 1)
    return "--example, --function, --file, --matrix, --matrix-file and --frame exclude each other: give one of them";
  return std::nullopt;
}

// The certified scan samples nothing: the options about samples do not go
// with it, and its own options go with nothing else.
std::optional<std::string> checkCertify(const ScanOptions& options, const std::set<std::string_view>& seen) {
  if (!options.certify) {
    for (std::string_view name : {"--critical", "--work"}) {
      if (seen.count(name)) return std::string(name) + " goes with --certify: it is an option of the certified scan";
    }
    return std::nullopt;
  }
  for (std::string_view name : {"--refine", "--csv", "--png"}) {
    if (seen.count(name))
      return "--certify and " + std::string(name) + " exclude each other: " + std::string(name) +
             " works on the program's samples, --certify takes none";
  }
  // The ends are compared in double precision from their texts, because two different decimals may
  // round to the same single: 1 and 1.00000001 are in order here but equal as floats. Equal ends
  // are refused.
  const double from = platform::textToNumber(options.fromText), to = platform::textToNumber(options.toText);
  if (!(from < to))
    return "--certify scans upwards: --from " + options.fromText + " must lie below --to " + options.toText;
  return std::nullopt;
}

// A frame is searched from 0 by its count: the sampling options do not go
// with it, and what it alone writes goes with nothing else.
std::optional<std::string> checkFrame(const ScanOptions& options, const std::set<std::string_view>& seen) {
  if (options.frameFiles.empty()) {
    for (std::string_view name : {"--count", "--save-function", "--write-matrix"})
      if (seen.count(name)) return std::string(name) + " goes with --frame only";
    return std::nullopt;
  }
  // --to and --png are absent from this list because a frame accepts them. --critical and --work
  // without --certify were already refused by checkCertify, which runs first.
  for (std::string_view name : {"--from", "--step", "--refine", "--certify", "--csv"}) {
    if (seen.count(name))
      return "--frame and " + std::string(name) + " exclude each other: a frame is searched from 0 by its count";
  }
  if (options.frameFiles.size() > 1) {
    for (std::string_view name : {"--png", "--save-function", "--write-matrix"})
      if (seen.count(name))
        return std::string(name) + " takes one frame; " + std::to_string(options.frameFiles.size()) + " are given";
  }
  // --to is tested only when it was typed; otherwise its entry is empty and skipped, as is a
  // missing --count.
  for (const auto& [name, text] : {std::pair{"--to", options.toGiven ? std::optional(options.toText) : std::nullopt},
                                   std::pair{"--count", options.countText}}) {
    if (!text) continue;
    const double value = platform::textToNumber(*text);
    // 0 is refused and 1000000 accepted; the negated form would refuse a NaN as well.
    if (!(value > 0 && value <= MaxFrameParameter))
      return std::string(name) + ": for a frame, x lies above 0 and at most " + std::to_string(long(MaxFrameParameter));
  }
  return std::nullopt;
}

}  // namespace

std::optional<float> parseDecimal(const std::string& text) {
  if (!isDecimalText(text)) return std::nullopt;
  double value = 0;
  try {
    value = platform::textToNumber(text);  // the conversion the interval fields use
  } catch (const std::exception&) {
    return std::nullopt;  // beyond the range of a double
  }
  // The range is tested while the value is still a double, since converting one beyond the float
  // range is undefined. 1e39 fits a double but is refused here.
  if (!std::isfinite(value) || std::fabs(value) > FLT_MAX) return std::nullopt;
  return static_cast<float>(value);
}

CommandLine parseCommandLine(const std::vector<std::string>& arguments) {
  ScanOptions options = defaults();
  std::set<std::string_view> seen;
  bool help = false, version = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (argument == "--help" || argument == "-h") {
      // Parsing goes on after --help and --version, so a bad option elsewhere on the line still
      // gives a usage error.
      help = true;
      continue;
    }
    if (argument == "--version") {
      version = true;
      continue;
    }
    // Split at the first '=' only: "--function=a=b" gives the value "a=b". Without '=' the
    // position is npos and the name is the whole argument.
    const std::size_t equals = argument.find('=');
    const std::string name = argument.substr(0, equals);
    const OptionRule* rule = argument.starts_with("--") ? findRule(name) : nullptr;
    if (!rule) {
      if (argument.starts_with("-")) return UsageError{"unknown option '" + name + "'"};
      // After --frame FILE, more frame files may follow.
      if (!options.frameFiles.empty() && !argument.empty()) {
        options.frameFiles.push_back(argument);
        continue;
      }
      return UsageError{"unexpected argument '" + argument + "': every value follows its option"};
    }
    // The set keeps views, so it takes the rule's own name, which outlives this pass; the local
    // name does not.
    if (!seen.insert(rule->name).second) return UsageError{name + " is given twice"};
    std::string value;
    if (rule->takesValue) {
      if (equals != std::string::npos) {
        value = argument.substr(equals + 1);
      } else if (i + 1 < arguments.size()) {
        // The next argument is taken whatever it looks like, so "--from -1.5" works, and "--csv
        // --json" names a file "--json". Advancing i keeps the value from being read as an option.
        value = arguments[++i];
      } else {
        return UsageError{name + " needs a value"};
      }
    } else if (equals != std::string::npos) {
      return UsageError{name + " takes no value"};
    }
    if (auto problem = rule->apply(options, value)) return UsageError{*problem};
  }
  // Must be set before checkFrame, which reads toGiven.
  options.toGiven = seen.count("--to") > 0;
  options.stepGiven = seen.count("--step") > 0;
  // Answered before the checks between options, so --help needs no function; with both requests
  // given, help wins over version.
  if (help) return ShowHelp{};
  if (version) return ShowVersion{};
  if (auto problem = checkSources(seen)) return UsageError{*problem};
  if (auto problem = checkCertify(options, seen)) return UsageError{*problem};
  if (auto problem = checkFrame(options, seen)) return UsageError{*problem};
  // Tests the rounded single, so a nonzero text too small for single precision, which becomes 0,
  // is refused as well.
  if (options.step == 0) return UsageError{"--step must not be 0: the sampling would never advance"};
  return options;
}

}  // namespace stabcrit::stabscan
