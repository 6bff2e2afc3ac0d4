#pragma once
// The special functions of the work program in machine code.
//
// bucl2.bas defines the nine functions a user's function is written in (F1 to
// F4, H1, H2 and U1 to U3, as fna ... fnz) by DEF FN lines of built-in
// functions only, and nearly all the time of a run goes into them. Each of
// their bodies is written once more here, as a template: on NativeValue it is
// compiled code doing the operations of the body in the same order and
// precision, through the same arithmetic (where the guard of a denominator
// is 0 it leaves out the operations that change nothing, and its sines and
// cosines come from the run's cache, see sine_cosine_cache.h); on
// TracedValue it writes those operations down as straight-line code. A DEF
// FN of one parameter whose code is that same computation gets the native
// form; any other body, and a work program with these lines changed, is
// interpreted as it stands.
//
// The native form does not warn: where an operation would (a division by
// zero, an overflow) it gives NaN, and the body is then interpreted, which
// warns as it always does. So the result of a run does not depend on whether
// a function had a native form, only its speed does.
#include "runner/program.h"

namespace stabcrit::runner {

// Sets FunctionDefinition::native for every definition that has one.
void attachNativeForms(Program& program);

}  // namespace stabcrit::runner
