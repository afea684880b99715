// Move to coordinates and the location marker: the View menu's coordinate entry that moves
// the centre of the map to a typed point at the same scale and marks it with a pin, and the
// command that takes the pin away.
#include "app/view/ViewMarker.h"

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPolygon>

#include "common/WebMercator.h"
#include "draw/controls/ui/CCoordDlg.h"
#include "platform/Dc.h"
#include "tools/VcTrack.h"

namespace {

constexpr int kMoveToCoordinatesCommand = 32835;
constexpr int kClearMarkerCommand = 32836;
constexpr const char* kMoveToCoordinatesTitle = "表示画面移動（座標値指定）";

// The pin: 23 x 40 pixels on white, which the blit leaves out. The bottom row's twelfth
// pixel is the tip, laid on the marked point.
constexpr int kPinWidth = 23;
constexpr int kPinHeight = 40;
constexpr int kPinTipX = 11;
constexpr int kPinTipY = 39;
constexpr platform::Colour kPinKey = 0xFFFFFF;
// What the marker's repaint covers around its point, beyond the picture.
constexpr int kMarkerLeft = 12;
constexpr int kMarkerTop = 40;
constexpr int kMarkerRight = 13;
constexpr int kMarkerBottom = 2;

// The entry form of the dialog (decimal degrees or degrees, minutes and seconds), kept for
// the run.
int& CoordEntryFormat() {
  static int format = 0;
  return format;
}

// Our own pin, drawn once: a red head with a dark rim and a pale eye, narrowing to its tip.
const QImage& PinPicture() {
  static const QImage picture = [] {
    QImage image(kPinWidth, kPinHeight, QImage::Format_RGB32);
    image.fill(QColor(255, 255, 255));
    QPainter painter(&image);
    // No antialiasing: every pixel is either the pin's or the white that is left out.
    painter.setRenderHint(QPainter::Antialiasing, false);
    const QColor rim(96, 0, 0);
    const QColor body(224, 32, 32);
    painter.setPen(rim);
    painter.setBrush(body);
    const QPolygon tail({QPoint(3, 15), QPoint(kPinTipX, kPinTipY), QPoint(19, 15)});
    painter.drawPolygon(tail);
    painter.drawEllipse(QRect(1, 1, 20, 20));
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 236, 160));
    painter.drawEllipse(QRect(7, 7, 8, 8));
    painter.end();
    // The tip itself is the rim's colour, whatever the polygon's rasterising gave it.
    for (int y = kPinTipY - 3; y <= kPinTipY; ++y) image.setPixelColor(kPinTipX, y, rim);
    return image;
  }();
  return picture;
}

}  // namespace

ViewCommands ViewMarker::Commands() {
  return {
      {kMoveToCoordinatesCommand, [this] { OnMoveToCoordinates(); },
       [this](CommandUI& ui) { ui.Enable(view_.Track() != nullptr && view_.Track()->GetTransform()); }},
      {kClearMarkerCommand, [this] { OnClearMarker(); }, [this](CommandUI& ui) { ui.Enable(markerShown_ != 0); }},
  };
}

void ViewMarker::OnMoveToCoordinates() {
  VcTrack* track = view_.Track();
  if (track == nullptr || !track->GetTransform()) return;
  if (markerPoint_.y == kNoMarkerLatitude) {
    // Never placed: the dialog opens on the centre of the map.
    FRECT extent{};
    view_.GetViewExtent(extent);
    FPOINT centre{(extent.xmin + extent.xmax) / 2.0, (extent.ymin + extent.ymax) / 2.0};
    if (track->WebMercator()) MercatorToLonLat(FPOINT(centre), centre);
    markerPoint_ = centre;
  }
  CCoordDlg dialog(kMoveToCoordinatesTitle, markerPoint_, CoordEntryFormat(), markerShown_, view_.DialogParent());
  if (dialog.exec() != QDialog::Accepted) return;
  CoordEntryFormat() = dialog.GetDecimal();
  markerShown_ = dialog.GetMarker();
  markerPoint_ = dialog.GetPoint();
  FPOINT world = markerPoint_;
  if (track->WebMercator()) LonLatToMercator(FPOINT(world), world);
  // The whole view is applied afresh, marker and all; the scale stays.
  if (!track->MoveCentreTo(world)) view_.InvalidateAll();
}

void ViewMarker::OnClearMarker() {
  if (markerShown_ == 0) return;
  const RECT area = MarkerRect();
  markerShown_ = 0;
  view_.InvalidateLogicalRect(area);
}

RECT ViewMarker::MarkerRect() const {
  VcTrack* track = view_.Track();
  if (track == nullptr) return RECT{};
  FPOINT world = markerPoint_;
  if (track->WebMercator()) LonLatToMercator(FPOINT(world), world);
  POINT p{};
  track->WorldToDevice(world, p);
  return RECT{p.x - kMarkerLeft, p.y - kMarkerTop, p.x + kMarkerRight, p.y + kMarkerBottom};
}

void ViewMarker::DrawLocationMarker(platform::Dc& dc) const {
  VcTrack* track = view_.Track();
  if (track == nullptr || markerPoint_.y == kNoMarkerLatitude) return;
  FPOINT world = markerPoint_;
  if (track->WebMercator()) LonLatToMercator(FPOINT(world), world);
  POINT p{};
  track->WorldToDevice(world, p);
  dc.TransparentBlt(p.x - kPinTipX, p.y - kPinTipY, kPinWidth, kPinHeight, PinPicture(), kPinKey);
}
