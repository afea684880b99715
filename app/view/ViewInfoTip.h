// ViewInfoTip: the information tooltip of the map view. On each mouse move it prepares the
// text of the objects under the cursor (points before lines before polygons, at most
// kHoverTextBytes CP932 bytes) and arms the tooltip, which shows once the cursor rests; the
// drawing and measuring tools switch it off while they take points. It keeps the switch, the
// arming and the text last prepared.
#pragma once

#include <string>

#include "app/view/ViewFeedback.h"
#include "common/FPoint.h"
#include "tools/VcToolHosts.h"

class CKivView;

class ViewInfoTip : public VcInfoTipHost {
 public:
  // The tooltip stays this long while the cursor rests (the longest a tooltip of the
  // system's window toolkit stays up).
  static constexpr int kInfoTipShownMilliseconds = 32767;

  explicit ViewInfoTip(CKivView& view) : view_(view) {}

  // The tooltip's part of a mouse move at a client point: the text prepared, the tooltip
  // re-armed. clientExtent: the world extent of the client area at the last paint.
  void UpdateInfoTip(const POINT& client, const FRECT& clientExtent);
  // Prepares the tooltip text for a client point: the items of the objects under it (points
  // before lines before polygons). True when the text changed.
  bool BuildHoverText(const POINT& client, const FRECT& clientExtent);
  const std::string& HoverText() const { return hoverText_; }
  bool IsInfoTipActive() const { return tooltipEnabled_; }
  bool ActivateInfoTip(bool on) override;

 private:
  CKivView& view_;
  bool tooltipEnabled_ = true;
  InfoTipArming tipArming_;
  // The tooltip's text as last prepared (at most kHoverTextBytes CP932 bytes).
  std::string hoverText_;
};
