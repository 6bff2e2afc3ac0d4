#pragma once
// The determinant of a matrix of jets, by Gaussian elimination in ball
// arithmetic with the derivative carried through every step.
#include <cstddef>
#include <vector>

#include "certify/jet.h"

namespace stabcrit::certify {

// entries: n x n by rows. The pivot of each column is the entry whose ball
// lies farthest from 0. Where every candidate holds 0, the rest of the matrix
// is expanded along that column when it has one or two entries that are not
// exactly 0 (the last pivot, a sparse matrix at a root of an entry), and
// bounded by Hadamard's inequality otherwise (a ball around 0 that holds its
// determinant, and the same for the derivative); so the result always holds
// the determinant and its derivative over the ball of x.
Jet determinant(std::vector<Jet> entries, std::size_t n, slong precision);

}  // namespace stabcrit::certify
