// What the map view shows about itself besides the map: the scale-bar pane, the text of
// the scale pane, and when the information tooltip is armed again. Plain computations, so
// that the rules can be checked without a window.
#pragma once

#include <functional>
#include <string>

#include "common/FPoint.h"

// The scale bar of the status bar, laid out in a pane rectangle (already shrunk by one pixel
// on each side). The bar ends kScaleBarRightGap pixels left of the right edge and is as long
// as the ground length that fits, cut down to its leading digit.
struct ScaleBar {
  static constexpr int kRightGap = 8;
  static constexpr int kTickHeight = 8;
  static constexpr int kMinimumPaneWidth = 20;

  bool drawn = false;
  int leftEnd = 0;
  int rightEnd = 0;
  double metres = 0.0;
  std::string label;  // "%.1f mm", "%.0f mm", "%.0f m" or "%.0f km"
};
ScaleBar MakeScaleBar(const RECT& pane, double metresPerPixel);

// " 1：25,000" with leading blanks that centre it against the widest scale
// " 1：340,000,000"; textWidth measures a text in the pane's font.
inline constexpr const char* kScalePaneReference = " 1：340,000,000";
std::string ScalePaneText(double denominator, const std::function<int(const std::string&)>& textWidth);

// When the information tooltip is taken down and shown again as the cursor moves: after a
// move of more than kRearmDistance pixels from where it was last armed (in x or in y), on a
// new object, or when there is nothing to show.
class InfoTipArming {
 public:
  static constexpr int kRearmDistance = 15;

  struct Step {
    bool deactivate = false;  // take the tooltip down and arm it at the cursor
    bool activate = false;    // then show it again with the text
    bool clearText = false;   // nothing changes; the prepared text is dropped
  };
  Step OnMove(const POINT& cursor, bool textEmpty, bool newObject);

 private:
  POINT lastArm_{};
};
