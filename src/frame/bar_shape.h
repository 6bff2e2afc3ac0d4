#pragma once
// The deflected shape of a bar between its ends, from its end values: the
// solution of w'''' + s w'' = 0 on [0, 1] (s = nu^2, signed as the bar
// functions take it), w = A + B xi + C2 g2(xi) + C3 g3(xi) with
// g2'' = cos(nu xi) and g3' = g2, exact for every axial force. For drawing
// and for telling a bar's own buckling apart; in double precision.
namespace stabcrit::frame {

class BarShape {
 public:
  // The bar's transverse displacements at its ends (t0, t1, lengths) and its
  // end rotations (r0, r1).
  BarShape(double s, double length, double t0, double r0, double t1, double r1);

  // False on a clamped buckling value, where the end values do not decide the shape.
  bool determined() const { return determined_; }
  // The transverse displacement at xi (0 at the first end, 1 at the second).
  double at(double xi) const;

 private:
  double s_ = 0;
  double a_ = 0, b_ = 0, c2_ = 0, c3_ = 0;
  bool determined_ = false;
};

}  // namespace stabcrit::frame
