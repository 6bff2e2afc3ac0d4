#pragma once
// The tree of nodes that computes an expression's value, made from its
// straight-line code.
//
// Extended-precision values live in the x87 registers of the processor, and a
// value written to memory and read back soon after waits many cycles for the
// write. So every node is a function that returns its value in a register;
// a node reads the operands that need no computation (constants, variables,
// parameters, values computed before) itself, and holds one value in memory
// only while a child computes the other. Relations, and NOT, AND, OR, XOR,
// EQV and IMP of their results, also answer as conditions (a true or false in
// an integer register, see Node::test), which IF uses straight away.
//
// The operations run in the order of the straight-line code, which is the
// order GW-BASIC evaluates them in (left operand first): only the reading of
// an operand that needs no computation may move after the other operand's
// computation, which changes nothing. So warnings and errors come in the same
// order, and a value used more than once is computed where it is first used.
#include "runner/program.h"

namespace stabcrit::runner {

// Fills expression.nodes and slots from its code and result.
// Instructions the result does not depend on get no nodes.
void compileTree(Expression& expression);

}  // namespace stabcrit::runner
