// The frame as a picture: its bars and supports, and its first mode drawn
// over it (each bar's deflected shape from its exact end values), with the
// critical value in the caption.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>

#include "frame_analysis.h"
#include "report.h"
#include "rgb_canvas.h"

namespace stabcrit::stabscan {
namespace {

// In pixels. The caption takes the top 56 rows, which leaves 664 for the frame; with the margins
// off, the drawing has to fit into 864 x 568.
constexpr int Width = 960, Height = 720;
constexpr int Caption = 56, Margin = 48;
constexpr double Amplitude = 0.1;  // the largest displacement drawn, of the frame's extent
// Above this number of joints no names are drawn at all.
constexpr std::size_t MaxLabelledJoints = 60;

const Colour Paper{255, 255, 255}, Ink{40, 40, 40}, Frame{150, 150, 150}, ModeColour{200, 40, 40},
    CaptionInk{20, 20, 90};

// Takes the frame's coordinates to pixels. The frame's y grows upwards and the picture's
// downwards, hence the minus sign; the centre lands at (480, 388), the middle of the area under
// the caption.
struct View {
  double centreX = 0, centreY = 0, scale = 1;
  Point at(double x, double y) const {
    return {Width / 2.0 + (x - centreX) * scale, Caption + (Height - Caption) / 2.0 - (y - centreY) * scale};
  }
};

// Refers to the analysis and points into its modes, so the analysis must outlive it. A null `mode`
// draws the bare frame; `amplitude` multiplies the mode's displacements into the frame's own
// length units.
struct Drawing {
  const FrameAnalysis& analysis;
  const frame::BucklingMode* mode = nullptr;
  double amplitude = 0;
  std::vector<std::array<double, 2>> joints;  // the joints' coordinates
};

// The scale that puts the frame and its mode in the picture.
View viewOf(const Drawing& drawing) {
  // Starting values that the first point taken replaces on all four sides.
  double left = 1e300, right = -1e300, bottom = 1e300, top = -1e300;
  auto take = [&](double x, double y) {
    left = std::min(left, x), right = std::max(right, x), bottom = std::min(bottom, y), top = std::max(top, y);
  };
  for (const auto& [x, y] : drawing.joints) take(x, y);
  if (drawing.mode) {
    const frame::FrameModel& model = drawing.analysis.model;
    // The deflected bars count towards the bounds too, since a bar can bulge beyond every joint.
    // The points are formed just as in draw(), and the two must stay in step or the curve could
    // leave the picture.
    for (std::size_t b = 0; b < model.bars.size(); ++b) {
      const auto& from = drawing.joints[static_cast<std::size_t>(model.bars[b].ends[0])];
      const auto& to = drawing.joints[static_cast<std::size_t>(model.bars[b].ends[1])];
      for (int k = 0; k < frame::BarSamples; ++k) {
        const double t = static_cast<double>(k) / (frame::BarSamples - 1);
        const auto& d = drawing.mode->bars[b][static_cast<std::size_t>(k)];
        take(from[0] + (to[0] - from[0]) * t + drawing.amplitude * d[0],
             from[1] + (to[1] - from[1]) * t + drawing.amplitude * d[1]);
      }
    }
  }
  View view;
  view.centreX = (left + right) / 2;
  view.centreY = (bottom + top) / 2;
  // The floor keeps the divisions defined when the joints lie on one line: a single level bar has
  // no height, and its width then sets the scale. Spans of 10 by 5 give min(86.4, 113.6) = 86.4
  // pixels per unit.
  const double spanX = std::max(right - left, 1e-12), spanY = std::max(top - bottom, 1e-12);
  view.scale = std::min((Width - 2.0 * Margin) / spanX, (Height - Caption - 2.0 * Margin) / spanY);
  return view;
}

// The largest distance between two joints, found over all pairs, so it does not change when the
// frame is turned; 0 for a single joint.
double extentOf(const Drawing& drawing) {
  double extent = 0;
  for (const auto& a : drawing.joints)
    for (const auto& b : drawing.joints) extent = std::max(extent, std::hypot(a[0] - b[0], a[1] - b[1]));
  return extent;
}

// The support's symbol drawn on the side of the joint away from its bars
// (`away`, a unit vector in the picture): a ground line with hatching, a
// triangle for a pin, two wheels for a roller, a square for a held rotation alone.
void drawSupport(RgbCanvas& canvas, const frame::Joint& joint, Point at, Point away) {
  // `away` given a quarter turn; with it the symbols below are written once, as if the ground lay
  // straight below, and turn with the support.
  const Point across{-away.y, away.x};
  // A point `side` along the ground and `depth` away from the joint.
  auto p = [&](double side, double depth) {
    return Point{at.x + side * across.x + depth * away.x, at.y + side * across.y + depth * away.y};
  };
  // With neither translation held there is no ground to draw: either a held rotation alone or a
  // free joint, which gets no symbol.
  if (!joint.holdX && !joint.holdY) {
    if (joint.holdRotation) canvas.polyline({p(-6, -6), p(6, -6), p(6, 6), p(-6, 6), p(-6, -6)}, 2, Ink);
    return;
  }
  // The depth of the ground line, pushed out by whatever stands between it and the joint: 2 for a
  // clamp, 16 under the triangle, and 5 more with wheels, so 21 for a pinned roller.
  double ground = 2;
  if (!joint.holdRotation) {
    canvas.polyline({p(0, 0), p(-8.4, 14), p(8.4, 14), p(0, 0)}, 2, Ink);
    ground = 16;
  }
  if (joint.holdX != joint.holdY) {  // a roller: it moves along the free direction
    canvas.disc(p(-5, ground + 2.5), 2.5, Ink);
    canvas.disc(p(5, ground + 2.5), 2.5, Ink);
    ground += 5;
  }
  canvas.polyline({p(-16, ground), p(16, ground)}, 2, Ink);
  for (int k = -3; k <= 3; ++k) canvas.polyline({p(4.5 * k, ground), p(4.5 * k - 5, ground + 6)}, 1.2, Ink);
}

// The unit vector in the picture pointing away from a joint's bars (down
// for a joint with none, or whose bars cancel).
Point awayFromBars(const frame::FrameModel& model, std::size_t joint, const std::function<Point(std::size_t)>& at) {
  // Sums the unit vectors towards the bars' far ends with the sign reversed, so a long bar weighs
  // no more than a short one. For a column rising from its joint the sum is (0, 1), down in the
  // picture.
  double x = 0, y = 0;
  for (const frame::Bar& bar : model.bars) {
    for (int end = 0; end < 2; ++end) {
      if (static_cast<std::size_t>(bar.ends[end]) != joint) continue;
      const Point here = at(joint), there = at(static_cast<std::size_t>(bar.ends[1 - end]));
      const double length = std::hypot(there.x - here.x, there.y - here.y);
      if (length > 0) x -= (there.x - here.x) / length, y -= (there.y - here.y) / length;
    }
  }
  const double length = std::hypot(x, y);
  // Opposite bars cancel only up to rounding; dividing by such a remainder would turn noise into a
  // direction.
  return length > 1e-9 ? Point{x / length, y / length} : Point{0, 1};
}

std::string captionValue(const FrameAnalysis& analysis) {
  const frame::SearchResult& search = analysis.search;
  // Must come before front(): the list may be empty when the first value is not proved.
  if (!search.firstProved()) return "critical parameter not proved";
  const frame::CriticalValue& value = search.values.front();
  return "critical x in [" + lowerEnd(value.lo) + ", " + upperEnd(value.hi) + "], multiplicity " +
         std::to_string(value.multiplicity);
}

std::string captionMode(const Drawing& drawing) {
  if (!drawing.mode) return "no mode";
  std::string text = std::string("first mode: ") + frame::modeKindName(drawing.mode->kind);
  // Compared with exactly 0, so the smallest translation counts as sway.
  const bool sway = std::any_of(drawing.mode->joints.begin(), drawing.mode->joints.end(),
                                [](const frame::JointDisplacement& joint) { return joint.u != 0 || joint.v != 0; });
  if (drawing.mode->kind == frame::ModeKind::Joint)
    text += sway ? ", the joints sway" : ", the joints turn without swaying";
  if (!drawing.mode->ownBars.empty()) {
    text += drawing.mode->ownBars.size() == 1 ? ", on its own:" : ", on their own:";
    for (int bar : drawing.mode->ownBars) text += " " + drawing.analysis.model.bars[static_cast<std::size_t>(bar)].name;
  }
  return text;
}

// Later strokes cover earlier ones: supports, bars, the mode, joint dots, hinges, then the names
// and the caption, which stay readable on top.
void draw(RgbCanvas& canvas, const Drawing& drawing, const platform::Font& font) {
  const frame::FrameModel& model = drawing.analysis.model;
  const View view = viewOf(drawing);
  auto at = [&](std::size_t joint) { return view.at(drawing.joints[joint][0], drawing.joints[joint][1]); };
  for (std::size_t j = 0; j < model.joints.size(); ++j)
    drawSupport(canvas, model.joints[j], at(j), awayFromBars(model, j, at));
  for (const frame::Bar& bar : model.bars)
    canvas.polyline({at(static_cast<std::size_t>(bar.ends[0])), at(static_cast<std::size_t>(bar.ends[1]))}, 3, Frame);
  if (drawing.mode) {
    for (std::size_t b = 0; b < model.bars.size(); ++b) {
      const auto& from = drawing.joints[static_cast<std::size_t>(model.bars[b].ends[0])];
      const auto& to = drawing.joints[static_cast<std::size_t>(model.bars[b].ends[1])];
      std::vector<Point> curve;
      // t runs from 0 at the bar's first end to 1 at its second, both included, so the curves
      // start and finish at the displaced joints.
      for (int k = 0; k < frame::BarSamples; ++k) {
        const double t = static_cast<double>(k) / (frame::BarSamples - 1);
        const auto& d = drawing.mode->bars[b][static_cast<std::size_t>(k)];
        curve.push_back(view.at(from[0] + (to[0] - from[0]) * t + drawing.amplitude * d[0],
                                from[1] + (to[1] - from[1]) * t + drawing.amplitude * d[1]));
      }
      canvas.polyline(curve, 2.5, ModeColour);
    }
  }
  for (std::size_t j = 0; j < model.joints.size(); ++j) canvas.disc(at(j), 3.5, Ink);
  for (const frame::Bar& bar : model.bars) {
    for (int end = 0; end < 2; ++end) {
      if (!bar.hinged[end]) continue;
      const Point here = at(static_cast<std::size_t>(bar.ends[end])),
                  there = at(static_cast<std::size_t>(bar.ends[1 - end]));
      const double length = std::hypot(there.x - here.x, there.y - here.y);
      // The ring sits on the bar beside the joint, which shows which bar is hinged there: 9 pixels
      // along, or a third of a short bar. A bar of 90 pixels gives k = 0.1, one of 15 pixels gives
      // 1/3; a bar of no length keeps it on the joint.
      const double k = length > 0 ? std::min(9.0, length / 3) / length : 0;
      const Point hinge{here.x + (there.x - here.x) * k, here.y + (there.y - here.y) * k};
      // The disc in the paper's colour first blanks the bar and the curve, so that the ring looks
      // hollow.
      canvas.disc(hinge, 4.5, Paper);
      canvas.ring(hinge, 4.5, 1.5, Ink);
    }
  }
  // Each name beside its joint, across from the support's side.
  if (model.joints.size() <= MaxLabelledJoints) {
    for (std::size_t j = 0; j < model.joints.size(); ++j) {
      const Point away = awayFromBars(model, j, at);
      Point across{-away.y, away.x};
      // Of the two sides across from the support the right one is taken, or the upper one when
      // they are vertical. With the support below, the name starts 14 pixels right of the joint
      // and 16 above it.
      if (across.x < 0 || (across.x == 0 && across.y > 0)) across = {-across.x, -across.y};
      canvas.text({at(j).x + 12 * across.x + 2, at(j).y + 12 * across.y - 16}, model.joints[j].name, Ink, font);
    }
  }
  canvas.text({12, 8}, drawing.analysis.fileName + ": " + captionValue(drawing.analysis), CaptionInk, font);
  canvas.text({12, 28}, captionMode(drawing), CaptionInk, font);
}

}  // namespace

bool writeFramePng(const std::string& path, const FrameAnalysis& analysis, std::string& problem) {
  Drawing drawing{analysis, nullptr, 0, {}};
  for (const frame::Joint& joint : analysis.model.joints)
    drawing.joints.push_back({joint.x.toDouble(), joint.y.toDouble()});
  // Only the first mode of the first critical value is drawn; without one the picture still shows
  // the frame, and the caption says "no mode".
  if (!analysis.modes.empty() && !analysis.modes.front().modes.empty()) {
    drawing.mode = &analysis.modes.front().modes.front();
    double largest = 0;
    for (const auto& bar : drawing.mode->bars)
      for (const auto& d : bar) largest = std::max(largest, std::hypot(d[0], d[1]));
    // Scales the mode so that its largest sampled displacement is a tenth of the extent: with
    // extent 10 and largest 0.5 the factor is 2, and the peak is drawn as 1. It needs the joints
    // filled in, and must be set before draw(), whose view depends on it. A mode of zeros keeps 0,
    // which avoids the division.
    if (largest > 0) drawing.amplitude = Amplitude * extentOf(drawing) / largest;
  }
  // Owns the font that draw() takes by reference, so it has to live until the drawing is done.
  const std::unique_ptr<platform::FontSet> fonts = platform::loadFontSet();
  RgbCanvas canvas(Width, Height, Paper);
  draw(canvas, drawing, fonts->vga16);
  return writePngImage(path, canvas.image(), problem);
}

}  // namespace stabcrit::stabscan
