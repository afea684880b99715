/*
 * Draws four north arrow marks as grey palette images, recolours them and puts them on the window
 * picture or a printed page. Encoded draws a mark on first use and keeps its PNG bytes;
 * DecodeNorthArrowImage turns them back into a palette image. RecolorMarkImage then swaps the
 * palette, which works because each pixel index is a grey level, and it must run before the image
 * is drawn into an RGB picture. The drawn size, margin and natural size functions tie the screen
 * and print layouts together.
 */
#include "furniture/NorthArrow.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <span>

#include "common/ColorRamp.h"
#include "common/CsvFields.h"
#include "common/Numbers.h"
#include "platform/Dc.h"
#include "raster/Ras.h"

namespace {

// The marks are designed on the screen images' height; the print images are the same marks
// larger.
constexpr int kDesignHeight = 222;
constexpr int kPrintHeight = 592;
// Both width tables are indexed by kind. The screen widths are also the design widths, so the
// coordinates in DrawMark must fit them. The print widths are whole pixels, so the horizontal
// scale can differ slightly from the vertical one: 330 / 124 is about 2.661 and 592 / 222 about
// 2.667.
constexpr std::array<int, kNorthArrowKinds> kScreenWidths = {180, 124, 145, 86};
constexpr std::array<int, kNorthArrowKinds> kPrintWidths = {480, 330, 387, 230};
constexpr double kStroke = 3.0;  // design units

// A COLORREF holds red in its lowest byte and a QRgb holds it above green and blue, so the
// channels are taken apart: 0x0000FF gives pure red.
QRgb FromColorRef(std::uint32_t c) { return qRgb(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

void DrawLetterN(QPainter& p, double centreX) {
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setPixelSize(34);
  font.setBold(true);
  p.setFont(font);
  // The painter keeps this pen after the call, so kinds 0 and 1, which draw the letter first,
  // outline their shapes with it and not with the kStroke pen.
  p.setPen(Qt::black);
  p.drawText(QRectF(centreX - 30, 0, 60, 40), Qt::AlignCenter, QStringLiteral("N"));
}

// One point of the star: from the centre to the tip, its left half (seen from the centre)
// filled, its right half outlined.
void DrawStarPoint(QPainter& p, const QPointF& centre, double angle, double length, double halfBase) {
  // Angle 0 points up and angles grow clockwise, since y runs downwards. For angle 0, dir is (0,
  // -1) and side is (1, 0), so the filled half lies towards greater x.
  const QPointF dir(std::sin(angle), -std::cos(angle));
  const QPointF side(-dir.y(), dir.x());
  const QPointF tip = centre + dir * length;
  const QPointF left = centre + side * halfBase;
  const QPointF right = centre - side * halfBase;
  p.setBrush(Qt::black);
  p.drawPolygon(QPolygonF({centre, tip, left}));
  p.setBrush(Qt::white);
  p.drawPolygon(QPolygonF({centre, tip, right}));
}

void DrawMark(QPainter& p, int kind) {
  p.setPen(QPen(Qt::black, kStroke, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
  constexpr double kPi = 3.14159265358979323846;
  switch (kind) {
    case 0: {
      DrawLetterN(p, 90);
      const QPointF c(90, 128);
      // The points stand 45 degrees apart, the even ones long and the odd ones short. The top tip
      // ends at y = 128 - 84 = 44, just below the letter's box, which ends at 40.
      for (int i = 0; i < 8; ++i) {
        const bool cardinal = i % 2 == 0;
        DrawStarPoint(p, c, i * kPi / 4, cardinal ? 84 : 44, cardinal ? 14 : 10);
      }
      break;
    }
    case 1: {
      DrawLetterN(p, 62);
      const QPointF tip(62, 48);
      const QPointF notch(62, 178);
      p.setBrush(Qt::white);
      p.drawPolygon(QPolygonF({tip, QPointF(18, 214), notch}));
      p.setBrush(Qt::black);
      p.drawPolygon(QPolygonF({tip, notch, QPointF(106, 214)}));
      break;
    }
    case 2: {
      const QPointF c(72.5, 132);
      p.setBrush(Qt::NoBrush);
      p.drawLine(QPointF(c.x(), 22), QPointF(c.x(), 216));
      p.drawPolyline(QPolygonF({QPointF(c.x(), 22), QPointF(c.x() + 10, 12), QPointF(c.x() + 18, 18)}));
      p.drawLine(QPointF(6, c.y()), QPointF(139, c.y()));
      p.drawEllipse(c, 30, 30);
      p.drawEllipse(c, 42, 42);
      break;
    }
    // Kind 3 lands here. Encoded turns away kinds outside the range before anything is drawn.
    default: {
      p.setBrush(Qt::NoBrush);
      p.drawLine(QPointF(43, 10), QPointF(43, 216));
      p.drawPolyline(QPolygonF({QPointF(43, 10), QPointF(14, 68), QPointF(43, 92)}));
      p.drawLine(QPointF(22, 192), QPointF(64, 192));
      break;
    }
  }
}

QImage DrawnImage(int kind, bool print) {
  const std::size_t k = static_cast<std::size_t>(kind);
  const int width = print ? kPrintWidths[k] : kScreenWidths[k];
  const int height = print ? kPrintHeight : kDesignHeight;
  QImage grey(width, height, QImage::Format_Grayscale8);
  grey.fill(255);
  {
    // The inner block ends the painter before the pixels of grey are read below.
    QPainter p(&grey);
    p.setRenderHint(QPainter::Antialiasing);
    // Lets DrawMark use design units for both sets. Print kind 0 is scaled by 480 / 180 across and
    // 592 / 222 down, so its lines are drawn at the larger size and not enlarged from pixels.
    p.scale(static_cast<double>(width) / kScreenWidths[k], static_cast<double>(height) / kDesignHeight);
    DrawMark(p, kind);
  }
  // An 8-bit palette image whose palette is the grey ramp: the index is the grey level.
  QImage indexed(width, height, QImage::Format_Indexed8);
  QList<QRgb> ramp(256);
  for (int i = 0; i < 256; ++i) ramp[i] = qRgb(i, i, i);
  indexed.setColorTable(ramp);
  // Copied row by row because QImage pads each row to a multiple of four bytes: a width of 86
  // takes 88 bytes.
  for (int y = 0; y < height; ++y) {
    std::copy_n(grey.constScanLine(y), width, indexed.scanLine(y));
  }
  return indexed;
}

std::vector<std::uint8_t> Encoded(int kind, bool print) {
  if (kind < 0 || kind >= kNorthArrowKinds) return {};
  // Drawn once per kind and set for the run.
  static std::array<std::vector<std::uint8_t>, 2 * kNorthArrowKinds> cache;
  // Screen images take entries 0 to 3 and print images 4 to 7, so print kind 2 is entry 6.
  std::vector<std::uint8_t>& bytes = cache[static_cast<std::size_t>(kind + (print ? kNorthArrowKinds : 0))];
  if (bytes.empty()) {
    // Through the raster codec, which keeps the palette (a grey palette is not turned into
    // a grey image).
    Ras ras;
    if (!ras.Bitmap().CreateFromBitmap(DrawnImage(kind, print)) ||
        ras.EncodePng(bytes, kWritePngLevel) != kResultSuccess) {
      // An empty entry means "not made yet", so after a failure the next call tries again.
      bytes.clear();
    }
  }
  return bytes;
}

}  // namespace

std::vector<std::uint8_t> GetNorthArrowImage(int kind) { return Encoded(kind, false); }
std::vector<std::uint8_t> GetNorthArrowPrintImage(int kind) { return Encoded(kind, true); }

QImage DecodeNorthArrowImage(int kind, bool print) {
  const std::vector<std::uint8_t> bytes = Encoded(kind, print);
  if (bytes.empty()) return QImage();
  Ras ras;
  CDib dib;
  if (ras.LoadPngFromMemory(bytes, &dib) != kResultSuccess) return QImage();
  return dib.CreateDeviceBitmap();
}

void RecolorMarkImage(QImage& image, const AzimuthSetting& setting) {
  const int n = image.colorCount();
  // An image without a palette has a colour count of 0 and is left as it is.
  if (n <= 0) return;
  std::vector<std::uint32_t> ramp(static_cast<std::size_t>(n));
  MakeColorRamp(setting.markColour, setting.backColour, ramp);
  QList<QRgb> table(n);
  for (int i = 0; i < n; ++i) table[i] = FromColorRef(ramp[static_cast<std::size_t>(i)]);
  // Only the table changes and the pixel indices stay, so the same image can be recoloured again
  // with other settings.
  image.setColorTable(table);
}

QSize ArrowDrawnSize(const QSize& image, int size) {
  // For a 180 × 222 image at 50 percent this gives 90 × 111. Dividing first would make 50 / 100
  // zero. Small sizes can reach zero: 86 × 1 / 100 is 0.
  return QSize(image.width() * size / 100, image.height() * size / 100);
}

QSize ArrowNaturalSize(const QSize& image, int size) {
  return ArrowDrawnSize(image, size) + QSize(2 * kArrowMargin, 2 * kArrowMargin);
}

QImage RenderArrowPicture(const QImage& recoloured, const AzimuthSetting& setting) {
  const QSize drawn = ArrowDrawnSize(recoloured.size(), setting.size);
  QImage picture(drawn + QSize(2 * kArrowMargin, 2 * kArrowMargin), QImage::Format_RGB32);
  if (picture.isNull()) return picture;
  picture.fill(FromColorRef(setting.backColour));
  // With no image or an empty drawn size, the picture is just background.
  if (!recoloured.isNull() && !drawn.isEmpty()) {
    QPainter p(&picture);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(QRect(QPoint(kArrowMargin, kArrowMargin), drawn), recoloured);
  }
  return picture;
}

void DrawScaledNorthArrow(platform::Dc& dc, const RECT& rect, const AzimuthSetting& setting,
                          const QSize& naturalSize) {
  QImage image = DecodeNorthArrowImage(setting.kind, true);
  // Leaves before the fill, so nothing at all is drawn; an empty natural size would also divide by
  // zero below.
  if (image.isNull() || naturalSize.isEmpty()) return;
  RecolorMarkImage(image, setting);
  const int width = rect.right - rect.left;
  const int height = rect.bottom - rect.top;
  const double s = std::min(static_cast<double>(width) / naturalSize.width(),
                            static_cast<double>(height) / naturalSize.height());
  dc.FillRect(rect.left, rect.top, rect.right, rect.bottom, setting.backColour);
  const int inset = RoundToInt(kArrowMargin * s);
  // Rounded from the full double margin, not taken as twice inset, so the error does not double.
  // At s = 1.05 inset is 8 and less is 17, leaving 9 pixels on the far side.
  const int less = RoundToInt(2 * kArrowMargin * s);
  QPainter* p = dc.Painter();
  // Here the background is already down, so a rect too small for the mark still shows its colour.
  if (p == nullptr || width - less <= 0 || height - less <= 0) return;
  // Save and restore keep the smoothing hint from affecting later drawing on the same Dc.
  p->save();
  p->setRenderHint(QPainter::SmoothPixmapTransform);
  p->drawImage(QRect(rect.left + inset, rect.top + inset, width - less, height - less), image);
  p->restore();
}

std::string WriteAzimuthValue(const AzimuthSetting& s, const RECT& w) {
  char text[200];
  std::snprintf(text, sizeof text, "%d,%d,%d,%d,%d,%d,%d,%d", s.kind, s.size,
                static_cast<int>(s.markColour), static_cast<int>(s.backColour), w.left, w.top,
                w.right, w.bottom);
  return text;
}

bool ReadAzimuthValue(std::string_view value, AzimuthSetting& s, RECT& window) {
  std::vector<std::string> f;
  constexpr int kMaxFields = 16;
  if (SplitCsvLine(value, kMaxFields, f) < 8) return false;
  auto number = [&f](int i) {
    // strtol gives 0 for a field without digits, so such a field is read as zero, not refused.
    return std::strtol(f[static_cast<std::size_t>(i)].c_str(), nullptr, 10);
  };
  const long kind = number(0);
  // Kind is tested and size is clamped while still long, so neither can be narrowed into a false
  // valid value.
  s.kind = kind >= 0 && kind < kNorthArrowKinds ? static_cast<int>(kind) : 0;
  s.size = static_cast<int>(std::clamp(number(1), static_cast<long>(kMinStoredArrowSize),
                                            static_cast<long>(kMaxStoredArrowSize)));
  // Keeps the three colour bytes and drops the top one: -1 becomes 0xFFFFFF.
  s.markColour = static_cast<std::uint32_t>(number(2)) & 0xFFFFFF;
  s.backColour = static_cast<std::uint32_t>(number(3)) & 0xFFFFFF;
  window = RECT{static_cast<int>(number(4)), static_cast<int>(number(5)), static_cast<int>(number(6)),
                static_cast<int>(number(7))};
  return true;
}
