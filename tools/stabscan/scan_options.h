#pragma once
// The command line of stabscan: where the function comes from, the interval
// and step, and what to produce.
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace stabcrit::stabscan {

enum class SourceKind { Example, Function, File, Matrix, MatrixFile };

struct ScanOptions {
  SourceKind source = SourceKind::Example;
  int example = 0;           // --example N, 1..5
  std::string functionText;  // --function TEXT, as typed (UTF-8)
  std::string fileName;      // --file NAME, as typed (UTF-8)
  std::string matrixText;    // --matrix TEXT, as typed (UTF-8)
  std::string matrixFile;    // --matrix-file NAME, as typed (UTF-8)
  // Single values, as the program's interval fields give them.
  float from = 0;
  float to = 0;
  float step = 0;
  // The texts they were read from, for messages.
  std::string fromText = "0";
  std::string toText = "6.28";
  std::string stepText = "0.01";
  // --step and --to were given (a frame's search then lists every value below --to).
  bool stepGiven = false;
  bool toGiven = false;
  // --frame FILE [FILE...]: the frame files (none: a function is scanned),
  // and the frame-only options.
  std::vector<std::string> frameFiles;
  std::optional<std::string> countText;         // --count X
  std::optional<std::string> saveFunctionFile;  // --save-function FILE.DAT
  std::optional<std::string> writeMatrixFile;   // --write-matrix FILE
  bool refine = false;
  bool certify = false;               // the certified scan instead of the samples
  bool critical = false;              // --certify: stop once the critical parameter is decided
  std::optional<std::uint64_t> work;  // --certify: the budget of node evaluations
  bool json = false;
  std::optional<std::string> csvFile;
  std::optional<std::string> pngFile;
};

// What the command line asks for: a scan, the help text, the version, or a
// usage error with its message.
struct ShowHelp {};
struct ShowVersion {};
struct UsageError {
  std::string message;
};
using CommandLine = std::variant<ScanOptions, ShowHelp, ShowVersion, UsageError>;

// --to and --count of a frame: x above 0 and at most this.
inline constexpr double MaxFrameParameter = 1e6;

// arguments: argv[1..], UTF-8. Options take their value as the next argument
// or after '=' (--from=-1.5). Each option may be given once.
CommandLine parseCommandLine(const std::vector<std::string>& arguments);

// A decimal number as typed ("-1.5", ".25", "3e-2"), rounded to single the way
// the interval fields are; nullopt for anything else, or a value beyond the
// single range.
std::optional<float> parseDecimal(const std::string& text);

// --work takes 1 to this many node evaluations.
inline constexpr std::uint64_t MaxWork = 1'000'000'000'000;

}  // namespace stabcrit::stabscan
