#pragma once
// Errors of the platform services. A service that fails throws BasicError with
// the DOS/BASIC error number; only the entry point catches it and prints the
// run-time error report. ProgramEnd unwinds to the entry point when the program
// ends (end-of-program service, Ctrl+Break, a hang-up signal).
#include <stdexcept>
#include <string>

namespace stabcrit::platform {

namespace error {
inline constexpr int IllegalFunctionCall = 5;
inline constexpr int Overflow = 6;
inline constexpr int OutOfMemory = 7;
inline constexpr int DivisionByZero = 11;
inline constexpr int BadFileNumber = 52;
inline constexpr int FileNotFound = 53;
inline constexpr int BadFileMode = 54;
inline constexpr int InputPastEnd = 62;
inline constexpr int TooManyFiles = 67;
inline constexpr int WriteProtected = 70;
inline constexpr int DiskNotReady = 71;
inline constexpr int AccessDenied = 75;
inline constexpr int PathNotFound = 76;
}  // namespace error

class BasicError : public std::runtime_error {
 public:
  // `where` names the service and its argument, for the developer's log of a
  // failing test; the user sees only the number.
  BasicError(int number, const std::string& where)
      : std::runtime_error("error " + std::to_string(number) + " in " + where), number_(number) {}
  int number() const { return number_; }

 private:
  int number_;
};

// Thrown to leave the program from anywhere; carries the process exit status.
struct ProgramEnd {
  int status = 0;
};

// An internal fault of the program's own logic (not a platform service error),
// such as a window stack past its capacity. Reported like a run-time error.
class InternalError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace stabcrit::platform
