/*
 * Solves homogeneous linear equations exactly, keeping the rows fully reduced after each addition.
 * A stored row has 1 at its pivot and otherwise only free columns, so null vectors can be read off
 * directly. pivotRow_ and rowPivot_ link pivots and rows both ways, and rowsWith_ lists the rows
 * that may contain a free column.
 */
#include "frame/sparse_elimination.h"

#include <algorithm>

namespace stabcrit::frame {

// Entries that cancel are erased, so an empty vector means zero and the last entry is a usable
// pivot. target and source must be different objects, since erasing would disturb the loop.
void addMultiple(SparseVector& target, const ExactRational& factor, const SparseVector& source) {
  if (factor.isZero()) return;
  for (const auto& [column, value] : source) {
    ExactRational& entry = target[column];
    entry += factor * value;
    if (entry.isZero()) target.erase(column);
  }
}

SparseElimination::SparseElimination(int columns)
    : pivotRow_(static_cast<std::size_t>(columns), -1), rowsWith_(static_cast<std::size_t>(columns)) {}

// Returns false when the row follows from those already stored. For example, {0:2, 1:4} is stored
// as {0:1/2, 1:1} with pivot 1, and nullVector(0) then gives {0:1, 1:-1/2}.
bool SparseElimination::add(const SparseVector& row) {
  // Free columns as they are; each pivot column replaced by its row.
  SparseVector reduced;
  for (const auto& [column, value] : row) {
    const int pivotRow = pivotRow_[static_cast<std::size_t>(column)];
    if (pivotRow < 0) {
      addMultiple(reduced, ExactRational(1), SparseVector{{column, value}});
    } else {
      SparseVector rest = rows_[static_cast<std::size_t>(pivotRow)];
      rest.erase(column);
      // The stored row says pivot = -rest, and rest holds free columns only, so one substitution
      // is enough.
      addMultiple(reduced, -value, rest);
    }
  }
  if (reduced.empty()) return false;
  // The last column becomes the pivot: the earlier ones stay free.
  const int pivot = reduced.rbegin()->first;
  const ExactRational scale = ExactRational(1) / reduced.rbegin()->second;
  for (auto& [column, value] : reduced) value = value * scale;
  const int index = static_cast<int>(rows_.size());
  rows_.push_back(std::move(reduced));
  rowPivot_.push_back(pivot);
  // The new row is not yet in rowsWith_, so it cannot be eliminated by itself.
  eliminateFromOthers(pivot, index);
  pivotRow_[static_cast<std::size_t>(pivot)] = index;
  for (const auto& [column, value] : rows_.back())
    if (column != pivot) rowsWith_[static_cast<std::size_t>(column)].push_back(index);
  return true;
}

void SparseElimination::eliminateFromOthers(int pivot, int newRow) {
  std::vector<int> holders = std::move(rowsWith_[static_cast<std::size_t>(pivot)]);
  rowsWith_[static_cast<std::size_t>(pivot)].clear();
  const SparseVector& source = rows_[static_cast<std::size_t>(newRow)];
  for (int r : holders) {
    SparseVector& target = rows_[static_cast<std::size_t>(r)];
    const auto found = target.find(pivot);
    // Lists are not trimmed when an entry cancels, so a listed row may no longer hold the column.
    if (found == target.end()) continue;
    const ExactRational factor = -found->second;
    addMultiple(target, factor, source);
    for (const auto& [column, value] : target) {
      if (column == rowPivot_[static_cast<std::size_t>(r)]) continue;
      auto& list = rowsWith_[static_cast<std::size_t>(column)];
      if (std::find(list.begin(), list.end(), r) == list.end()) list.push_back(r);
    }
  }
}

// freeColumn is set to 1 and the other free columns to 0; each pivot then takes the negated
// coefficient from its row.
SparseVector SparseElimination::nullVector(int freeColumn) const {
  SparseVector vector{{freeColumn, ExactRational(1)}};
  for (int r : rowsWith_[static_cast<std::size_t>(freeColumn)]) {
    const SparseVector& row = rows_[static_cast<std::size_t>(r)];
    const auto found = row.find(freeColumn);
    if (found != row.end()) vector[rowPivot_[static_cast<std::size_t>(r)]] = -found->second;
  }
  return vector;
}

}  // namespace stabcrit::frame
