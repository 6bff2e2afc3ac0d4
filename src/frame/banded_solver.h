#pragma once
// A square band matrix in double precision, factored by Gaussian
// elimination with partial pivoting (the upper band widens by the lower
// one), and solved with. Used for the modes, where only a direction is
// wanted and a nearly singular matrix is the point.
#include <vector>

namespace stabcrit::frame {

class BandedSolver {
 public:
  // n unknowns, `band` diagonals below (and above) the diagonal.
  BandedSolver(int n, int band);

  void set(int row, int column, double value);  // |row - column| <= band
  // Factors; a pivot that is 0 (the matrix singular in double precision) is
  // replaced by a tiny one, as inverse iteration wants.
  void factor();
  // Solves in place (after factor()).
  void solve(std::vector<double>& values) const;

 private:
  double& at(int row, int column);
  double at(int row, int column) const;

  int n_, band_, width_;
  std::vector<double> values_;  // row-major: columns row - band .. row + 2 band
  std::vector<int> swaps_;
};

}  // namespace stabcrit::frame
