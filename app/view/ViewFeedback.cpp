/*
 * Works out what the view shows as feedback without drawing any of it: a scale bar with a round
 * length and its label, the padded text of the scale pane, and when an info tip is armed again.
 * The first two depend on their arguments alone, while the arming remembers the last arming
 * position between moves.
 */
#include "app/view/ViewFeedback.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "common/Numbers.h"

namespace {

// At most this many powers of ten are taken off a bar length.
constexpr int kMaxLengthDigits = 10;

std::string Printf(const char* format, double value) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, format, value);
  return buffer;
}

}  // namespace

ScaleBar MakeScaleBar(const RECT& pane, double metresPerPixel) {
  ScaleBar bar;
  // The negated comparison also turns away NaN, which a plain test for <= 0 would let through.
  if (!(metresPerPixel > 0.0) || !std::isfinite(metresPerPixel)) return bar;
  bar.rightEnd = pane.right - ScaleBar::kRightGap;
  double length = (bar.rightEnd - pane.left) * metresPerPixel;
  if (length > 1.0) {
    double whole = std::floor(length);
    double power = 1.0;
    for (int k = 0; k < kMaxLengthDigits && std::floor(whole / (power * 10.0)) > 0.0; ++k) {
      power *= 10.0;
    }
    // Keeps the leading digit only: 734 gives power 100 and length 700. Rounding down keeps the
    // bar inside the room measured.
    length = power * std::floor(whole / power);
  }
  bar.metres = length;
  bar.leftEnd = bar.rightEnd - static_cast<int>(std::lround(length / metresPerPixel));
  if (bar.leftEnd < pane.left) return bar;
  bar.drawn = true;
  if (length < 0.1) {
    bar.label = Printf("%.1f mm", length * 1000.0);
  } else if (length < 1.0) {
    bar.label = Printf("%.0f mm", length * 1000.0);
  } else if (length < 1000.0) {
    bar.label = Printf("%.0f m", length);
  } else {
    bar.label = Printf("%.0f km", length / 1000.0);
  }
  return bar;
}

std::string ScalePaneText(double denominator,
                          const std::function<int(const std::string&)>& textWidth) {
  std::string text = " 1：" + FormatThousands(Printf("%.0f", denominator));
  const int reference = textWidth(kScalePaneReference);
  const int width = textWidth(text);
  const int blank = textWidth(" ");
  if (width < reference && blank > 0) {
    // Half the free room goes in front: reference 100, width 60 and blank 5 give 4 blanks.
    const int blanks = (reference - width) / blank / 2;
    text.insert(0, static_cast<std::size_t>(blanks), ' ');
  }
  return text;
}

InfoTipArming::Step InfoTipArming::OnMove(const POINT& cursor, bool textEmpty, bool newObject) {
  Step step;
  // Measured from the last arming, not the last move, so small steps add up.
  if (std::abs(cursor.x - lastArm_.x) > kRearmDistance ||
      std::abs(cursor.y - lastArm_.y) > kRearmDistance || textEmpty || newObject) {
    step.deactivate = true;
    lastArm_ = cursor;
    step.activate = !textEmpty;
  } else {
    step.clearText = true;
  }
  return step;
}
