#pragma once
// The denominator of a determinant of fractions without expanding it. For one
// denominator atom a, with w_ij its multiplicity in entry (i, j), integers
// u_i and v_j with u_i + v_j >= w_ij for every entry that is not 0 make
// E_ij a^(u_i + v_j) free of a, and det E = det(E_ij a^(u_i + v_j)) / a^m
// with m = sum u + sum v. The least such m is the greatest sum of w over a
// permutation (linear programming duality for the assignment problem), the
// multiplicity of a in the least common denominator of the terms of the
// expansion: the Hungarian method finds it and the u, v that give it.
#include <cstddef>
#include <optional>
#include <vector>

namespace stabcrit::certify {

struct AtomScaling {
  std::vector<int> row;     // u_i
  std::vector<int> column;  // v_j
  long multiplicity = 0;    // m
};

// weights: n x n by rows; nullopt for an entry that is 0. nullopt when every
// permutation meets an entry that is 0: the determinant is 0 for every x.
std::optional<AtomScaling> leastScaling(const std::vector<std::optional<int>>& weights, std::size_t n);

}  // namespace stabcrit::certify
