// The information tooltip of the map view: the items of the objects under the resting cursor
// (and the photo period of the aerial photo there), shown after the cursor rests.
#include "app/view/ViewInfoTip.h"

#include <QPoint>
#include <QRect>
#include <QString>
#include <QToolTip>

#include <string>
#include <utility>
#include <vector>

#include "app/document/CKivDoc.h"
#include "app/document/LeaderWindows.h"
#include "app/view/CKivView.h"
#include "app/document/UserLayerManager.h"
#include "furniture/HoverText.h"
#include "layers/ObjectRef.h"
#include "tools/VcTrack.h"

void ViewInfoTip::UpdateInfoTip(const POINT& client, const FRECT& clientExtent) {
  CKivDoc* doc = view_.GetDocument();
  // The photo-period vector tiles, once they are built, show their information here too.
  const bool periods = doc != nullptr && doc->IsVectorTileShown(view_.GetScaleDenominator());
  if (!tooltipEnabled_ || doc == nullptr ||
      (!periods && (doc->Users().AreAllLayersEmpty() || !doc->Users().AnyLayerShowsTooltips()))) {
    return;
  }
  const bool changed = BuildHoverText(client, clientExtent);
  const InfoTipArming::Step step = tipArming_.OnMove(client, hoverText_.empty(), changed);
  if (step.deactivate && !step.activate) QToolTip::hideText();
  if (step.activate) {
    // Plain text, one item a line, however the attributes look.
    QString html = QString::fromStdString(hoverText_).toHtmlEscaped();
    html.replace(QLatin1Char('\n'), QStringLiteral("<br>"));
    const QPoint global = view_.viewport()->mapToGlobal(QPoint(client.x, client.y));
    QToolTip::showText(global, QStringLiteral("<p style='white-space:pre'>") + html + QStringLiteral("</p>"),
                       view_.viewport(), QRect(), kInfoTipShownMilliseconds);
  }
  if (step.clearText) hoverText_.clear();
}

bool ViewInfoTip::BuildHoverText(const POINT& client, const FRECT& clientExtent) {
  CKivDoc* doc = view_.GetDocument();
  VcTrack* track = view_.Track();
  std::string text;
  FPOINT world{};
  if (track != nullptr && track->DeviceToWorld(view_.ClientToLogical(client), world)) {
    std::vector<ObjectRef> objects;
    doc->Leaders().FindObjectsUnderPoint(world, objects);
    text = ComposeHoverText(objects);
    // The photo period of the aerial photo under the mouse follows the objects' lines.
    if (doc->IsVectorTileShown(view_.GetScaleDenominator())) {
      std::string period;
      doc->GetVectorTilePeriodAt(world, clientExtent, period);
      if (!period.empty()) text += (text.empty() ? "" : "\n") + period;
    }
  }
  const bool changed = text != hoverText_;
  hoverText_ = std::move(text);
  return changed;
}

bool ViewInfoTip::ActivateInfoTip(bool on) {
  const bool was = tooltipEnabled_;
  tooltipEnabled_ = on;
  return was;
}
