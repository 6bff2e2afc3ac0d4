#pragma once
// A symmetric matrix stored by its envelope (each row from its first nonzero
// column to the diagonal) in balls, and its LDL^T factorisation without
// interchanges, which keeps to the envelope. By Sylvester's law of inertia
// the pivots' signs count the matrix's negative eigenvalues: with every
// pivot's ball clear of 0, the count is proved for every matrix inside the
// balls.
#include <arb.h>

#include <set>
#include <vector>

#include "certify/ball.h"

namespace stabcrit::frame {

class EnvelopePattern {
 public:
  EnvelopePattern() = default;
  // position[u]: the row of unknown u; neighbours[u]: the unknowns coupled to it.
  EnvelopePattern(std::vector<int> position, const std::vector<std::set<int>>& neighbours);

  int size() const { return static_cast<int>(position_.size()); }
  int row(int unknown) const { return position_[static_cast<std::size_t>(unknown)]; }
  // The index of the entry coupling two unknowns (either order), or of a diagonal.
  std::size_t entry(int unknownA, int unknownB) const;
  std::size_t entries() const { return offset_.empty() ? 0 : offset_.back(); }
  int first(int row) const { return first_[static_cast<std::size_t>(row)]; }
  std::size_t offset(int row) const { return offset_[static_cast<std::size_t>(row)]; }

 private:
  std::vector<int> position_;
  std::vector<int> first_;           // per row: its first column in the envelope
  std::vector<std::size_t> offset_;  // per row: where its entries begin; one past the last at the end
};

// The values of a matrix of one pattern, owned.
class EnvelopeMatrix {
 public:
  explicit EnvelopeMatrix(std::size_t entries) : size_(entries), values_(_arb_vec_init(static_cast<slong>(entries))) {}
  ~EnvelopeMatrix() { _arb_vec_clear(values_, static_cast<slong>(size_)); }
  EnvelopeMatrix(const EnvelopeMatrix&) = delete;
  EnvelopeMatrix& operator=(const EnvelopeMatrix&) = delete;

  arb_ptr values() { return values_; }
  arb_ptr at(std::size_t entry) { return values_ + entry; }
  std::size_t entries() const { return size_; }
  void copyFrom(const EnvelopeMatrix& other) { _arb_vec_set(values_, other.values_, static_cast<slong>(size_)); }

 private:
  std::size_t size_;
  arb_ptr values_;
};

struct Inertia {
  bool decided = false;       // every pivot's sign proved
  long negative = 0;          // negative pivots (when decided)
  certify::Ball determinant;  // the product of the pivots
};

// Factors in place: afterwards the diagonal holds D and the rest L.
Inertia factorForInertia(EnvelopeMatrix& matrix, const EnvelopePattern& pattern, slong precision);

}  // namespace stabcrit::frame
