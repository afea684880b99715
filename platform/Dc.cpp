#include "platform/Dc.h"

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QImage>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QPoint>
#include <QPolygon>
#include <QRect>
#include <QRectF>
#include <QString>
#include <QTransform>
#include <QVector>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <optional>
#include <utility>

#include "platform/GlyphRuns.h"

namespace platform {
namespace {

// Dash and gap lengths of a one-pixel cosmetic pen, alternating. These are the lengths the
// screen shows, and the base that printers multiply (18, 6 at 600 dpi become 99, 33 dots).
const std::array<std::vector<int>, 5> kCosmeticDashes = {{
    {},                    // solid
    {18, 6},               // dash
    {3, 3},                // dot
    {9, 6, 3, 6},          // dash dot
    {9, 3, 3, 3, 3, 3},    // dash dot dot
}};

// Dashes of geometric pens without a user pattern, in units of the pen width: the visible
// length of each dash and gap whatever the caps are.
const std::array<std::vector<qreal>, 5> kGeometricDashUnits = {{
    {},
    {4, 2},
    {1, 2},
    {4, 2, 1, 2},
    {4, 2, 1, 2, 1, 2},
}};

struct FaceSubstitution {
  const char* face;
  const char* family;
};

// The Windows faces the system's texts and settings name, and the installed fonts that take
// their place. Fixed-pitch Gothic faces go to IPAGothic, proportional ones to IPAPGothic.
const FaceSubstitution kFaceSubstitutions[] = {
    {"ＭＳ ゴシック", "IPAGothic"},
    {"MS Gothic", "IPAGothic"},
    {"ＭＳ Ｐゴシック", "IPAPGothic"},
    {"MS PGothic", "IPAPGothic"},
    {"MS UI Gothic", "IPAPGothic"},
};

// The largest em a font is given, in pixels: heights come from data, and a text this large
// is already wider than any page at any scale that shows it whole.
constexpr int kLargestFontPixels = 1 << 24;

QColor ToQColor(Colour c) { return QColor(RedOf(c), GreenOf(c), BlueOf(c)); }

QString FromUtf8(std::string_view s) {
  return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

QPen ToQPen(const Pen& pen) {
  const int base = pen.style & kPenPatternMask;
  if (base == kPenNull || base > kPenNull) return QPen(Qt::NoPen);
  QColor colour = ToQColor(pen.colour);
  const bool geometric = (pen.style & kPenGeometric) != 0;
  if (!geometric) {
    if (pen.width <= 1) {
      QPen q(colour, 1);
      q.setCapStyle(Qt::FlatCap);
      q.setJoinStyle(Qt::MiterJoin);
      if (base != kPenSolid) {
        QVector<qreal> dashes;
        for (int v : kCosmeticDashes[base]) dashes.push_back(v);
        q.setDashPattern(dashes);
      }
      return q;
    }
    // A wide ordinary pen draws solid whatever its pattern.
    QPen q(colour, pen.width);
    q.setCapStyle(Qt::RoundCap);
    q.setJoinStyle(Qt::RoundJoin);
    return q;
  }
  const int width = std::max(pen.width, 1);
  QPen q(colour, width);
  const bool flat = (pen.style & kPenEndcapFlat) != 0;
  q.setCapStyle(flat ? Qt::FlatCap : Qt::RoundCap);
  if ((pen.style & kPenJoinMiter) != 0) {
    q.setJoinStyle(Qt::MiterJoin);
  } else if ((pen.style & kPenJoinBevel) != 0) {
    q.setJoinStyle(Qt::BevelJoin);
  } else {
    q.setJoinStyle(Qt::RoundJoin);
  }
  QVector<qreal> dashes;
  if (!pen.userPattern.empty()) {
    for (int v : pen.userPattern) dashes.push_back(static_cast<qreal>(std::max(v, 0)) / width);
  } else if (base != kPenSolid) {
    for (qreal v : kGeometricDashUnits[base]) dashes.push_back(v);
  }
  if (!dashes.isEmpty()) {
    if (dashes.size() % 2 != 0) dashes.push_back(dashes.back());
    if (!flat) {
      // Round caps add half a width to both ends of every dash; take it from the dashes and
      // give it to the gaps so the pattern keeps its visible lengths. A dash of length 0
      // would draw nothing, so a dot keeps a sliver that its caps round off.
      constexpr qreal kDotDash = 0.01;
      for (qsizetype i = 0; i < dashes.size(); ++i) {
        dashes[i] = (i % 2 == 0) ? std::max<qreal>(dashes[i] - 1, kDotDash) : dashes[i] + 1;
      }
    }
    q.setDashPattern(dashes);
  }
  return q;
}

QFont ToQFont(const LogFont& lf) {
  QFont f(FromUtf8(FontFamilyForFace(lf.faceName)));
  f.setStyleStrategy(QFont::NoAntialias);
  int weight = lf.weight <= 0 ? 400 : std::clamp(lf.weight, 1, 1000);
  f.setWeight(static_cast<QFont::Weight>(weight));
  f.setItalic(lf.italic != 0);
  f.setUnderline(lf.underline != 0);
  f.setStrikeOut(lf.strikeOut != 0);
  // Heights come from data (a text's height in metres times the scale): the em is found in
  // doubles and kept within what the font engines measure in 26.6 fixed point.
  double pixels = kDefaultFontPixels;
  if (lf.height < 0) {
    pixels = -static_cast<double>(lf.height);
  } else if (lf.height > 0) {
    // A positive height is the whole cell; find the em size that gives that cell.
    QFont probe = f;
    probe.setPixelSize(1000);
    qreal cell = QFontMetricsF(probe).height();
    pixels = cell > 0 ? lf.height * 1000.0 / cell : lf.height;
  }
  f.setPixelSize(static_cast<int>(std::clamp(pixels, 1.0, static_cast<double>(kLargestFontPixels))));
  return f;
}

}  // namespace

QFont QtFontOf(const LogFont& font) { return ToQFont(font); }

const std::vector<int>& DashLengths(int basePattern) {
  if (basePattern < 0 || basePattern >= static_cast<int>(kCosmeticDashes.size())) {
    return kCosmeticDashes[0];
  }
  return kCosmeticDashes[static_cast<std::size_t>(basePattern)];
}

std::string FontFamilyForFace(std::string_view face) {
  std::string_view name = face;
  if (!name.empty() && name.front() == '@') name.remove_prefix(1);
  for (const FaceSubstitution& s : kFaceSubstitutions) {
    if (name == s.face) return s.family;
  }
  return std::string(name);
}

struct SavedState {
  QColor textColour;
  QColor backColour;
  bool opaque;
  int align;
  FillMode fill;
  int escapement;
  bool vertical;
};

struct Dc::State {
  std::optional<QPainter> owned;
  QPainter* p = nullptr;
  bool borrowed = false;
  QColor textColour = Qt::black;
  QPen textPen{Qt::black};  // the pen of textColour, made once for every text of that colour
  QColor backColour = Qt::white;
  // The two colours as pixels, for the texts written into images by hand: a map sets the
  // colour of every label again.
  QRgb textRgb = qRgb(0, 0, 0);
  QRgb backRgb = qRgb(255, 255, 255);
  bool opaque = false;
  int align = kTextLeft | kTextTop;
  FillMode fill = FillMode::Alternate;
  int escapement = 0;  // of the selected font, tenths of a degree
  bool vertical = false;  // the selected face is the vertical form ("@" before its name)
  std::vector<SavedState> saved;
  std::vector<QPoint> points;  // the last polyline or polygon, as Qt takes it
};

Dc::Dc(QPaintDevice* device) : s_(std::make_unique<State>()) {
  if (device == nullptr) return;
  s_->owned.emplace();
  if (!s_->owned->begin(device)) {
    s_->owned.reset();
    return;
  }
  s_->p = &*s_->owned;
  s_->p->setRenderHint(QPainter::Antialiasing, false);
  s_->p->setRenderHint(QPainter::TextAntialiasing, false);
  s_->p->setPen(QPen(Qt::black, 1));
  s_->p->setBrush(QBrush(Qt::white));
}

Dc::Dc(QPainter* painter) : s_(std::make_unique<State>()) {
  if (painter == nullptr || !painter->isActive()) return;
  s_->p = painter;
  s_->borrowed = true;
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing, false);
  painter->setRenderHint(QPainter::TextAntialiasing, false);
}

Dc::~Dc() {
  if (s_->p == nullptr) return;
  if (s_->borrowed) {
    s_->p->restore();
  } else {
    s_->p->end();
  }
}

bool Dc::IsValid() const { return s_->p != nullptr; }

int Dc::Dpi() const {
  if (s_->p == nullptr || s_->p->device() == nullptr) return 96;
  return s_->p->device()->logicalDpiX();
}

void Dc::SelectPen(const Pen& pen) {
  if (s_->p) s_->p->setPen(ToQPen(pen));
}

namespace {

constexpr Qt::BrushStyle kHatchStyles[] = {Qt::HorPattern,   Qt::VerPattern,
                                           Qt::FDiagPattern, Qt::BDiagPattern,
                                           Qt::CrossPattern, Qt::DiagCrossPattern};

// The pattern with its black pixels in colour and every other pixel transparent.
QImage PatternTexture(const QImage& pattern, Colour colour) {
  QImage texture(pattern.size(), QImage::Format_ARGB32);
  const QRgb ink = qRgb(RedOf(colour), GreenOf(colour), BlueOf(colour));
  for (int y = 0; y < pattern.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(texture.scanLine(y));
    for (int x = 0; x < pattern.width(); ++x) {
      line[x] = (pattern.pixel(x, y) & 0xFFFFFF) == 0 ? ink : 0;
    }
  }
  return texture;
}

struct Box {
  int left, top, right, bottom;
};

int LimitCorner(int v) { return std::clamp(v, -Dc::kBoxCornerLimit, Dc::kBoxCornerLimit); }

Box LimitBox(int left, int top, int right, int bottom) {
  return {LimitCorner(left), LimitCorner(top), LimitCorner(right), LimitCorner(bottom)};
}

}  // namespace

void Dc::SelectBrush(const Brush& brush) {
  if (!s_->p) return;
  switch (brush.kind) {
    case BrushKind::Null: s_->p->setBrush(QBrush(Qt::NoBrush)); break;
    case BrushKind::Solid: s_->p->setBrush(QBrush(ToQColor(brush.colour))); break;
    case BrushKind::Hatch: {
      const int hatch = std::clamp(brush.hatch, 0, kHatchDiagonalCross);
      s_->p->setBrush(QBrush(ToQColor(brush.colour), kHatchStyles[hatch]));
      break;
    }
    case BrushKind::Pattern:
      if (brush.pattern == nullptr || brush.pattern->isNull()) {
        s_->p->setBrush(QBrush(Qt::NoBrush));
      } else {
        s_->p->setBrush(QBrush(PatternTexture(*brush.pattern, brush.colour)));
      }
      break;
  }
}

void Dc::SelectFont(const LogFont& font) {
  if (!s_->p) return;
  s_->p->setFont(ToQFont(font));
  s_->escapement = font.escapement;
  s_->vertical = !font.faceName.empty() && font.faceName.front() == '@';
}

void Dc::SetTextColour(Colour colour) {
  const QRgb rgb = qRgb(RedOf(colour), GreenOf(colour), BlueOf(colour));
  if (rgb == s_->textRgb) return;
  s_->textRgb = rgb;
  s_->textColour = ToQColor(colour);
  s_->textPen = QPen(s_->textColour);
}

void Dc::SetBackgroundOpaque(bool opaque) { s_->opaque = opaque; }

void Dc::SetBackgroundColour(Colour colour) {
  s_->backColour = ToQColor(colour);
  s_->backRgb = s_->backColour.rgb();
}

void Dc::SetTextAlign(int flags) { s_->align = flags; }

void Dc::SetFillMode(FillMode mode) { s_->fill = mode; }

void Dc::SetBrushOrigin(int x, int y) {
  if (s_->p) s_->p->setBrushOrigin(x, y);
}

void Dc::SetViewportOrigin(int x, int y) {
  if (!s_->p) return;
  QTransform t = s_->p->worldTransform();
  t.setMatrix(t.m11(), t.m12(), t.m13(), t.m21(), t.m22(), t.m23(), x, y, t.m33());
  s_->p->setWorldTransform(t);
}

void Dc::SaveDC() {
  if (!s_->p) return;
  s_->p->save();
  s_->saved.push_back({s_->textColour, s_->backColour, s_->opaque, s_->align, s_->fill,
                       s_->escapement, s_->vertical});
}

void Dc::RestoreDC() {
  if (!s_->p || s_->saved.empty()) return;
  s_->p->restore();
  const SavedState& saved = s_->saved.back();
  if (s_->textColour != saved.textColour) s_->textPen = QPen(saved.textColour);
  s_->textColour = saved.textColour;
  s_->textRgb = saved.textColour.rgb();
  s_->backColour = saved.backColour;
  s_->backRgb = saved.backColour.rgb();
  s_->opaque = saved.opaque;
  s_->align = saved.align;
  s_->fill = saved.fill;
  s_->escapement = saved.escapement;
  s_->vertical = saved.vertical;
  s_->saved.pop_back();
}

void Dc::FillRect(int left, int top, int right, int bottom, Colour colour) {
  if (!s_->p || right <= left || bottom <= top) return;
  const Box b = LimitBox(left, top, right, bottom);
  if (b.right <= b.left || b.bottom <= b.top) return;  // wholly beyond the limit
  s_->p->fillRect(QRect(b.left, b.top, b.right - b.left, b.bottom - b.top), ToQColor(colour));
}

void Dc::SetPixel(int x, int y, Colour colour) {
  if (x >= kBoxCornerLimit || y >= kBoxCornerLimit || x < -kBoxCornerLimit || y < -kBoxCornerLimit) {
    return;  // far off every surface
  }
  FillRect(x, y, x + 1, y + 1, colour);
}

namespace {

// The points as Qt takes them, in one buffer for every call: a map draws hundreds of
// thousands of small rings.
const QPoint* QtPoints(std::vector<QPoint>& out, const POINT* points, int n) {
  if (out.size() < static_cast<std::size_t>(n)) out.resize(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) out[static_cast<std::size_t>(i)] = QPoint(points[i].x, points[i].y);
  return out.data();
}

}  // namespace

void Dc::Polyline(const POINT* points, int n) {
  if (!s_->p || points == nullptr || n < 2) return;
  s_->p->drawPolyline(QtPoints(s_->points, points, n), n);
}

void Dc::Polygon(const POINT* points, int n) {
  if (!s_->p || points == nullptr || n < 2) return;
  s_->p->drawPolygon(QtPoints(s_->points, points, n), n, s_->fill == FillMode::Winding ? Qt::WindingFill : Qt::OddEvenFill);
}

void Dc::PolyPolygon(const POINT* points, const int* counts, int rings) {
  if (!s_->p || points == nullptr || counts == nullptr || rings <= 0) return;
  QPainterPath path;
  path.setFillRule(s_->fill == FillMode::Winding ? Qt::WindingFill : Qt::OddEvenFill);
  int at = 0;
  for (int r = 0; r < rings; ++r) {
    const int n = counts[r];
    if (n <= 0) continue;
    QPolygon ring(n);
    for (int i = 0; i < n; ++i) ring.setPoint(i, points[at + i].x, points[at + i].y);
    path.addPolygon(ring);
    path.closeSubpath();
    at += n;
  }
  s_->p->drawPath(path);
}

namespace {

// Characters that a vertical face stands upright in a column: the wide letters of East
// Asian scripts and the full-width forms. Narrow letters lie on their side, along the
// baseline, as in a horizontal run turned with the text.
bool StandsUpright(char32_t c) {
  return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF) ||
         (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) ||
         (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
         (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x20000 && c <= 0x3FFFD);
}

// A face name that starts with "@" is the vertical form of its face: TextOut then stands
// the wide (Japanese) characters upright along the baseline, so that a run turned a quarter
// turn clockwise (escapement −900) reads down the page as a column.
//
// A run of a vertical face, in the frame already turned to the baseline: each upright
// character is turned back by a quarter turn about the middle of its cell, so that with
// the baseline pointing down the page it stands as in a column of Japanese text.
void DrawVerticalRun(QPainter& p, const QFontMetricsF& fm, QPointF origin, const QString& text) {
  const qreal cellMiddle = (fm.descent() - fm.ascent()) / 2;  // relative to the baseline
  qreal x = origin.x();
  const QList<uint> codes = text.toUcs4();
  for (uint code : codes) {
    const QString one = QString::fromUcs4(reinterpret_cast<const char32_t*>(&code), 1);
    const qreal advance = fm.horizontalAdvance(one);
    if (StandsUpright(static_cast<char32_t>(code))) {
      p.save();
      p.translate(x + advance / 2, origin.y() + cellMiddle);
      p.rotate(-90);
      p.drawText(QPointF(-advance / 2, -cellMiddle), one);
      p.restore();
    } else {
      p.drawText(QPointF(x, origin.y()), one);
    }
    x += advance;
  }
}

// Text larger than the glyph cache is for is drawn as its outlines, made at the largest
// cached size and scaled up: the font engine never works at the full size (whose glyph
// images would take gigabytes), the shapes are the same, and the text is dropped only when
// its box cannot touch the device.
class OutlineText {
 public:
  OutlineText(const QFont& font, const QPaintDevice* device)
      : font_(font), scale_(FontEmPixels(font, device) / kLargestTableGlyphPixels) {
    font_.setPixelSize(kLargestTableGlyphPixels);
    font_.setHintingPreference(QFont::PreferNoHinting);
    metrics_.emplace(font_, device);
  }

  // Metrics at the text's own size.
  qreal Advance(const QString& text) const { return metrics_->horizontalAdvance(text) * scale_; }
  qreal Ascent() const { return metrics_->ascent() * scale_; }
  qreal Descent() const { return metrics_->descent() * scale_; }

  // The outline of text with the start of its baseline at origin (in the text's frame).
  QPainterPath Run(QPointF origin, const QString& text) const {
    QPainterPath path;
    path.addText(QPointF(0, 0), font_, text);
    return QTransform::fromTranslate(origin.x(), origin.y()).scale(scale_, scale_).map(path);
  }

  // The outline of a vertical face's run, as DrawVerticalRun lays it.
  QPainterPath VerticalRun(QPointF origin, const QString& text) const {
    QPainterPath path;
    const qreal cellMiddle = (Descent() - Ascent()) / 2;
    qreal x = origin.x();
    const QList<uint> codes = text.toUcs4();
    for (uint code : codes) {
      const QString one = QString::fromUcs4(reinterpret_cast<const char32_t*>(&code), 1);
      const qreal advance = Advance(one);
      if (StandsUpright(static_cast<char32_t>(code))) {
        QTransform turn;
        turn.translate(x + advance / 2, origin.y() + cellMiddle);
        turn.rotate(-90);
        path.addPath(turn.map(Run(QPointF(-advance / 2, -cellMiddle), one)));
      } else {
        path.addPath(Run(QPointF(x, origin.y()), one));
      }
      x += advance;
    }
    return path;
  }

 private:
  QFont font_;
  qreal scale_;
  std::optional<QFontMetricsF> metrics_;
};

// Whether box, in the painter's current frame, can touch its device.
bool MayTouchDevice(const QPainter& p, const QRectF& box) {
  const QPaintDevice* device = p.device();
  if (device == nullptr) return false;
  const QRectF onDevice = p.deviceTransform().mapRect(box);
  return onDevice.intersects(QRectF(0, 0, device->width(), device->height()));
}

// The image behind p when p paints on it plainly: no transform, clip, opacity, composition
// or smoothing that the pixels written by hand would have to follow.
QImage* PlainImage(QPainter& p) {
  if (p.device()->devType() != QInternal::Image || p.hasClipping() || p.opacity() != 1.0 ||
      p.compositionMode() != QPainter::CompositionMode_SourceOver ||
      p.deviceTransform().type() != QTransform::TxNone || p.testRenderHint(QPainter::Antialiasing) ||
      p.testRenderHint(QPainter::TextAntialiasing)) {
    return nullptr;
  }
  return static_cast<QImage*>(p.device());
}

// Fills box with the opaque colour argb as a plain painter fills it (its edges rounded to
// whole pixels, the part outside the image dropped), without the painter's per-call set-up:
// every opaque label has one. False, nothing written, for an image format or colour the
// painter would blend or convert.
bool FillAliasedBox(QImage& image, const QRectF& box, QRgb argb) {
  const QImage::Format format = image.format();
  if (qAlpha(argb) != 255 || (format != QImage::Format_RGB32 && format != QImage::Format_ARGB32 &&
                              format != QImage::Format_ARGB32_Premultiplied)) {
    return false;
  }
  constexpr qreal kFar = 1 << 30;  // beyond it the rounding below would leave int
  if (!(std::fabs(box.left()) < kFar && std::fabs(box.right()) < kFar && std::fabs(box.top()) < kFar &&
        std::fabs(box.bottom()) < kFar)) {
    return false;
  }
  int left = qRound(box.left());
  int right = qRound(box.right());
  int top = qRound(box.top());
  int bottom = qRound(box.bottom());
  if (right < left) std::swap(left, right);
  if (bottom < top) std::swap(top, bottom);
  left = std::max(left, 0);
  top = std::max(top, 0);
  right = std::min(right, image.width());
  bottom = std::min(bottom, image.height());
  if (left >= right || top >= bottom) return true;
  // Written into the painter's own buffer, as the painter would: no detach behind its back.
  uchar* bits = const_cast<uchar*>(image.constBits());
  const qsizetype stride = image.bytesPerLine();
  for (int row = top; row < bottom; ++row) {
    auto* line = reinterpret_cast<QRgb*>(bits + row * stride);
    std::fill(line + left, line + right, argb);
  }
  return true;
}

}  // namespace

void Dc::TextOut(int x, int y, std::string_view utf8) {
  if (!s_->p || utf8.empty()) return;
  QPainter& p = *s_->p;
  // Upright text on an image: the run from the font's table of characters (the same glyphs
  // at the same positions as the full layout below, without shaping every text again).
  const bool image = p.paintEngine() != nullptr && p.paintEngine()->type() == QPaintEngine::Raster;
  SimpleRunMetrics run;
  if (image && s_->escapement == 0 && !s_->vertical && LayOutSimpleRun(p.font(), p.device(), utf8, &run)) {
    qreal dx = 0;
    if ((s_->align & kTextCenter) == kTextCenter) {
      dx = -run.width / 2;
    } else if ((s_->align & kTextCenter) == kTextRight) {
      dx = -run.width;
    }
    qreal baseline = run.ascent;
    if ((s_->align & kTextBaseline) == kTextBaseline) {
      baseline = 0;
    } else if ((s_->align & kTextBaseline) == kTextBottom) {
      baseline = -run.descent;
    }
    // The full layout rounds the start of the run to 1/64 pixel and adds the advances to it.
    const auto fixed = [](qreal v) { return std::round(v * 64) / 64; };
    const QPointF origin(fixed(x + dx), fixed(y + baseline));
    // On an image painted plainly (no transform, clip, opacity or smoothing) the box and
    // the glyphs are written into its pixels directly.
    QImage* plain = PlainImage(p);
    if (s_->opaque) {
      // The box where the full layout puts it: the glyphs start at a whole 64th, the box
      // where the alignment says.
      const QRectF box = QRectF(dx, baseline - run.ascent, run.width, run.ascent + run.descent).translated(x, y);
      if (plain == nullptr || !FillAliasedBox(*plain, box, s_->backRgb)) p.fillRect(box, s_->backColour);
    }
    if (plain != nullptr && WriteLastSimpleRun(*plain, origin, s_->textRgb)) return;
    const QGlyphRun& glyphs = LastSimpleGlyphRun();
    if (p.pen() == s_->textPen) {
      p.drawGlyphRun(origin, glyphs);
      return;
    }
    const QPen before = p.pen();
    p.setPen(s_->textPen);
    p.drawGlyphRun(origin, glyphs);
    p.setPen(before);
    return;
  }
  const QString text = FromUtf8(utf8);
  if (IsOutlineTextFont(p.font(), p.device())) {
    const OutlineText outline(p.font(), p.device());
    const qreal width = outline.Advance(text);
    qreal dx = 0;
    if ((s_->align & kTextCenter) == kTextCenter) {
      dx = -width / 2;
    } else if ((s_->align & kTextCenter) == kTextRight) {
      dx = -width;
    }
    qreal baseline = outline.Ascent();  // top alignment
    if ((s_->align & kTextBaseline) == kTextBaseline) {
      baseline = 0;
    } else if ((s_->align & kTextBaseline) == kTextBottom) {
      baseline = -outline.Descent();
    }
    p.save();
    p.translate(x, y);
    if (s_->escapement != 0) p.rotate(-s_->escapement / 10.0);
    const QRectF box(dx, baseline - outline.Ascent(), width, outline.Ascent() + outline.Descent());
    // The outlines may reach beyond the box (italics, tall marks): a margin of an em.
    const qreal em = outline.Ascent() + outline.Descent();
    if (MayTouchDevice(p, box.adjusted(-em, -em, em, em))) {
      if (s_->opaque) p.fillRect(box, s_->backColour);
      const QPainterPath path = s_->vertical ? outline.VerticalRun(QPointF(dx, baseline), text)
                                             : outline.Run(QPointF(dx, baseline), text);
      p.fillPath(path, s_->textColour);
    }
    p.restore();
    return;
  }
  const QFontMetricsF fm(p.font(), p.device());
  // The width is measured only when the alignment or the background needs it: measuring
  // lays the text out once more.
  const bool leftAligned = (s_->align & kTextCenter) == kTextLeft;
  const qreal width = leftAligned && !s_->opaque ? 0 : fm.horizontalAdvance(text);
  qreal dx = 0;
  if ((s_->align & kTextCenter) == kTextCenter) {
    dx = -width / 2;
  } else if ((s_->align & kTextCenter) == kTextRight) {
    dx = -width;
  }
  qreal baseline = fm.ascent();  // top alignment
  if ((s_->align & kTextBaseline) == kTextBaseline) {
    baseline = 0;
  } else if ((s_->align & kTextBaseline) == kTextBottom) {
    baseline = -fm.descent();
  }
  p.save();
  p.translate(x, y);
  if (s_->escapement != 0) p.rotate(-s_->escapement / 10.0);
  if (s_->opaque) {
    p.fillRect(QRectF(dx, baseline - fm.ascent(), width, fm.ascent() + fm.descent()),
               s_->backColour);
  }
  p.setPen(QPen(s_->textColour));
  if (s_->vertical) {
    DrawVerticalRun(p, fm, QPointF(dx, baseline), text);
  } else {
    p.drawText(QPointF(dx, baseline), text);
  }
  p.restore();
}

TextSize Dc::GetTextExtent(std::string_view utf8) {
  if (!s_->p) return {};
  const QString text = FromUtf8(utf8);
  double width = 0;
  double height = 0;
  if (IsOutlineTextFont(s_->p->font(), s_->p->device())) {
    const OutlineText outline(s_->p->font(), s_->p->device());
    width = outline.Advance(text);
    height = outline.Ascent() + outline.Descent();
  } else {
    const QFontMetricsF fm(s_->p->font(), s_->p->device());
    width = fm.horizontalAdvance(text);
    height = fm.ascent() + fm.descent();
  }
  constexpr double kWidest = std::numeric_limits<int>::max();
  TextSize size;
  size.cx = static_cast<int>(std::min(std::ceil(width), kWidest));
  size.cy = static_cast<int>(std::min(std::ceil(height), kWidest));
  return size;
}

void Dc::Ellipse(int left, int top, int right, int bottom) {
  if (!s_->p || right <= left || bottom <= top) return;
  const Box b = LimitBox(left, top, right, bottom);
  if (b.right <= b.left || b.bottom <= b.top) return;  // wholly beyond the limit
  // QPainter's outline of a rectangle reaches one pixel beyond its width and height.
  s_->p->drawEllipse(QRect(b.left, b.top, b.right - b.left - 1, b.bottom - b.top - 1));
}

void Dc::Rectangle(int left, int top, int right, int bottom) {
  if (!s_->p || right <= left || bottom <= top) return;
  const Box b = LimitBox(left, top, right, bottom);
  if (b.right <= b.left || b.bottom <= b.top) return;  // wholly beyond the limit
  s_->p->drawRect(QRect(b.left, b.top, b.right - b.left - 1, b.bottom - b.top - 1));
}

void Dc::TransparentBlt(int x, int y, int width, int height, const QImage& image, Colour key) {
  if (!s_->p || image.isNull() || width <= 0 || height <= 0) return;
  QImage masked = image.convertToFormat(QImage::Format_ARGB32);
  const QRgb keyRgb = qRgb(RedOf(key), GreenOf(key), BlueOf(key));
  for (int row = 0; row < masked.height(); ++row) {
    auto* line = reinterpret_cast<QRgb*>(masked.scanLine(row));
    for (int col = 0; col < masked.width(); ++col) {
      if ((line[col] & 0xFFFFFF) == (keyRgb & 0xFFFFFF)) line[col] = 0;
    }
  }
  s_->p->save();
  s_->p->setRenderHint(QPainter::SmoothPixmapTransform, false);
  s_->p->drawImage(QRect(x, y, width, height), masked);
  s_->p->restore();
}

void Dc::DrawImage(int x, int y, const QImage& image) {
  if (!s_->p || image.isNull()) return;
  s_->p->drawImage(QPoint(x, y), image);
}

void Dc::BitBlt(int x, int y, int width, int height, const QImage& image, int srcX, int srcY) {
  if (!s_->p || image.isNull() || width <= 0 || height <= 0) return;
  const QRect src = QRect(srcX, srcY, width, height) & image.rect();
  if (src.isEmpty()) return;
  s_->p->save();
  s_->p->setCompositionMode(QPainter::CompositionMode_Source);
  s_->p->drawImage(QPoint(x + src.left() - srcX, y + src.top() - srcY), image, src);
  s_->p->restore();
}

void Dc::BlendNonWhite(int x, int y, const QImage& image, int opacity) {
  if (!s_->p || image.isNull() || opacity <= 0) return;
  const int a = std::min(opacity, 255);
  QImage layer = image.convertToFormat(QImage::Format_ARGB32);
  for (int row = 0; row < layer.height(); ++row) {
    auto* line = reinterpret_cast<QRgb*>(layer.scanLine(row));
    for (int col = 0; col < layer.width(); ++col) {
      const QRgb c = line[col] & 0xFFFFFF;
      line[col] = c == 0xFFFFFF ? 0 : (c | (static_cast<QRgb>(a) << 24));
    }
  }
  s_->p->save();
  s_->p->setCompositionMode(QPainter::CompositionMode_SourceOver);
  s_->p->drawImage(QPoint(x, y), layer);
  s_->p->restore();
}

void Dc::AlphaBlend(int x, int y, const QImage& image, int opacity) {
  if (!s_->p || image.isNull() || opacity <= 0) return;
  s_->p->save();
  s_->p->setCompositionMode(QPainter::CompositionMode_SourceOver);
  s_->p->setOpacity(std::min(opacity, 255) / 255.0);
  s_->p->drawImage(QPoint(x, y), image);
  s_->p->restore();
}

void Dc::MultiplyBlend(int x, int y, const QImage& image, int strength) {
  if (!s_->p || image.isNull() || strength <= 0) return;
  // A multiply at opacity s is exactly surface × (image × s + 255 × (1 − s)) / 255.
  s_->p->save();
  s_->p->setCompositionMode(QPainter::CompositionMode_Multiply);
  s_->p->setOpacity(std::min(strength, 255) / 255.0);
  s_->p->drawImage(QPoint(x, y), image);
  s_->p->restore();
}

void Dc::SetSmoothing(bool on) {
  if (!s_->p) return;
  s_->p->setRenderHint(QPainter::Antialiasing, on);
  s_->p->setRenderHint(QPainter::TextAntialiasing, on);
}

QPainter* Dc::Painter() { return s_->p; }

}  // namespace platform
