/*
 * Solves a banded linear system by elimination inside the matrix's own storage. factor()
 * overwrites the entries given through set() with the upper factor and, below the diagonal, the
 * multipliers, and records the row swaps. solve() replays both on a right-hand side, so one
 * factoring serves several of them.
 */
#include "frame/banded_solver.h"

#include <algorithm>
#include <cmath>

namespace stabcrit::frame {

BandedSolver::BandedSolver(int n, int band)
    : n_(n),
      band_(band),
      width_(3 * band + 1),
      values_(static_cast<std::size_t>(n) * static_cast<std::size_t>(3 * band + 1), 0.0),
      swaps_(static_cast<std::size_t>(n), 0) {}

double& BandedSolver::at(int row, int column) {
  // With band 2 a row has 7 slots: the diagonal is slot 2 and column row + 4 is slot 6.
  return values_[static_cast<std::size_t>(row) * static_cast<std::size_t>(width_) +
                 static_cast<std::size_t>(column - row + band_)];
}

double BandedSolver::at(int row, int column) const {
  return values_[static_cast<std::size_t>(row) * static_cast<std::size_t>(width_) +
                 static_cast<std::size_t>(column - row + band_)];
}

void BandedSolver::set(int row, int column, double value) { at(row, column) = value; }

void BandedSolver::factor() {
  double largest = 0;
  for (double value : values_) largest = std::max(largest, std::fabs(value));
  const double tiny = largest > 0 ? largest * 1e-300 : 1e-300;
  for (int k = 0; k < n_; ++k) {
    const int last = std::min(n_ - 1, k + band_);
    int pivot = k;
    for (int r = k + 1; r <= last; ++r)
      if (std::fabs(at(r, k)) > std::fabs(at(pivot, k))) pivot = r;
    swaps_[static_cast<std::size_t>(k)] = pivot;
    // The pivot row can come from k + band, whose own entries reach k + 2 * band.
    const int right = std::min(n_ - 1, k + 2 * band_);
    // Multipliers left of column k stay unswapped, so solve() has to alternate swap and
    // elimination step by step.
    if (pivot != k)
      for (int c = k; c <= right; ++c) std::swap(at(k, c), at(pivot, c));
    // The pivot was the largest candidate, so the entries below it are zero too.
    if (at(k, k) == 0) at(k, k) = tiny;
    for (int r = k + 1; r <= last; ++r) {
      const double factor = at(r, k) / at(k, k);
      at(r, k) = factor;
      for (int c = k + 1; c <= right; ++c) at(r, c) -= factor * at(k, c);
    }
  }
}

void BandedSolver::solve(std::vector<double>& values) const {
  for (int k = 0; k < n_; ++k) {
    std::swap(values[static_cast<std::size_t>(k)],
              values[static_cast<std::size_t>(swaps_[static_cast<std::size_t>(k)])]);
    const int last = std::min(n_ - 1, k + band_);
    for (int r = k + 1; r <= last; ++r)
      values[static_cast<std::size_t>(r)] -= at(r, k) * values[static_cast<std::size_t>(k)];
  }
  // Upwards, because row k needs the finished unknowns to its right.
  for (int k = n_ - 1; k >= 0; --k) {
    const int right = std::min(n_ - 1, k + 2 * band_);
    double sum = values[static_cast<std::size_t>(k)];
    for (int c = k + 1; c <= right; ++c) sum -= at(k, c) * values[static_cast<std::size_t>(c)];
    values[static_cast<std::size_t>(k)] = sum / at(k, k);
  }
}

}  // namespace stabcrit::frame
