#pragma once
// Gauss-Jordan elimination of sparse rows of exact rationals, one row at a
// time: the rows kept are fully reduced (each pivot column appears in its own
// row only), so the null space has a basis of sparse vectors, one per free
// column. A frame's constraints touch two joints each, and the fill stays
// small where a dense elimination of a few hundred columns would already take
// seconds.
#include <map>
#include <vector>

#include "frame/exact_rational.h"

namespace stabcrit::frame {

using SparseVector = std::map<int, ExactRational>;  // column -> value, no zeros kept

// target += factor * source, dropping what cancels.
void addMultiple(SparseVector& target, const ExactRational& factor, const SparseVector& source);

class SparseElimination {
 public:
  explicit SparseElimination(int columns);

  // Adds a row; false when it depends on those before (nothing is kept then).
  bool add(const SparseVector& row);

  int rank() const { return static_cast<int>(rows_.size()); }
  bool isFree(int column) const { return pivotRow_[static_cast<std::size_t>(column)] < 0; }
  // The null vector of a free column: 1 there, -r[column] at the pivot of
  // every row r holding it, 0 elsewhere.
  SparseVector nullVector(int freeColumn) const;

 private:
  void eliminateFromOthers(int pivot, int newRow);

  std::vector<SparseVector> rows_;
  std::vector<int> rowPivot_;               // per row
  std::vector<int> pivotRow_;               // per column; -1 for a free one
  std::vector<std::vector<int>> rowsWith_;  // per free column: the rows that hold it
};

}  // namespace stabcrit::frame
