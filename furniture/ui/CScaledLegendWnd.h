// CScaledLegendWnd: the part the legends computed from data share (the elevation legend; the
// colour-class and graph legends of thematic maps): a picture laid out at a natural size
// with a 1-pixel black border, sized by the user keeping its proportion, sharp again when
// enlarged beyond the natural size both ways (the class renders its contents at the new
// size), and shrunk from the natural picture otherwise.
#pragma once

#include <QImage>
#include <QPoint>

#include <optional>

#include "common/FPoint.h"
#include "furniture/ui/CFloatingWnd.h"

class CScaledLegendWnd : public CFloatingWnd {
  Q_OBJECT

 public:
  explicit CScaledLegendWnd(FloatingKind kind) : CFloatingWnd(kind) {}

  // The natural client picture's size (the natural size less the border).
  QSize NaturalClient() const;
  bool UsesEnlargedPicture() const { return usesEnlarged_; }
  const QImage& ShownPicture() const override;
  bool KeepsAspect() const override { return false; }
  // The natural size, top-left corner kept.
  void RestoreNaturalSize();
  // A rectangle given in screen coordinates, fitted as a resize by the user would be.
  void PlaceAt(const QRect& rect);
  // The window rectangle in client coordinates of owner (screen coordinates without one).
  RECT WindowRectIn(const QWidget* owner) const;

 protected:
  // Installs a natural client picture (framed here) as the natural size.
  void SetClientPicture(const QImage& client);
  // The contents drawn at client size (enlarged); white ground and the frame are added here.
  virtual QImage RenderEnlargedClient(const QSize& client) const = 0;
  void UserResized(int handle) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  bool usesEnlarged_ = false;
  QImage enlarged_;
};

// A legend being replaced goes when control is back in the event loop (it may be the caller:
// its menu opened the dialog whose OK makes the new one). The answer is its corner, for the
// new legend to stand at; none without a legend or a window, or for a minimised legend, which
// comes back at the default place.
std::optional<QPoint> RetireLegend(CScaledLegendWnd* legend);
// Places a legend made again on owner: over the stored frame rectangle (client coordinates
// of owner, kept on the screens) when it has a size, else at oldCorner when there is one.
void PlaceLegend(CScaledLegendWnd& legend, QWidget* owner, const RECT& stored, std::optional<QPoint> oldCorner);
