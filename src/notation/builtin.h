#pragma once
// The built-in functions of the notation, in one place for every reader.
#include <cstdint>

namespace stabcrit::notation {

enum class Builtin : std::uint8_t { Sin, Cos, Tan, Atn, Exp, Log, Sqr, Abs, Int, Fix, Sgn, Cint, Csng, Cdbl, Eof };

}  // namespace stabcrit::notation
