/*
 * Lays out, paints and prints the measurement texts of one map object. Recalculate reads the texts
 * from the layer, measures them, renders a bordered picture of exactly that size and hands it to
 * SetPicture; Layout runs the same path. DrawScaled reuses the stored texts and the natural client
 * size to draw them as text at page resolution, so a layout must come first. Both go through
 * Measure, Place and DrawTexts, which keeps screen and print arrangement alike.
 */
#include "furniture/ui/CLeadCalcDlg.h"

#include <QImage>
#include <QKeyEvent>
#include <QMenu>

#include <algorithm>
#include <cmath>

#include "layers/Gen.h"
#include "platform/Dc.h"

namespace {

// The window's thin border: one pixel on every side.
constexpr int kBorder = 1;
constexpr int kBorderTotal = 2 * kBorder;
constexpr platform::Colour kBlack = 0x000000;
constexpr platform::Colour kWhite = 0xFFFFFF;
// Printed pen widths grow by one pixel per this many dots per inch.
constexpr int kPrintPenDpi = 109;

// By the Windows font convention a negative height asks for the character height itself, not the
// taller line cell.
constexpr int kFontHeight = -16;
constexpr int kFontWeight = 400;
constexpr int kShiftJisCharset = 128;
constexpr const char* kFontFace = "ＭＳ ゴシック";

platform::Pen SolidPen(int width, platform::Colour colour) {
  platform::Pen pen;
  pen.style = platform::kPenSolid;
  pen.width = width;
  pen.colour = colour;
  return pen;
}

struct Extents {
  platform::TextSize first;
  platform::TextSize second;
  int labelWidth = 0;
};

// Extents depend on the font selected in dc, so the caller must select it first. The label is
// measured even when the format leaves it out.
Extents Measure(platform::Dc& dc, const std::string& first, const std::string& second) {
  Extents e;
  e.first = dc.GetTextExtent(first);
  e.second = dc.GetTextExtent(second);
  e.labelWidth = dc.GetTextExtent(CLeadCalcDlg::kPerimeterLabel).cx;
  return e;
}

// Where the texts stand in a box whose top-left inside corner is origin, with margin m and
// inside width w: the first line, the perimeter label and the second line (x, y); a
// negative x leaves the text out.
struct Placement {
  POINT first{-1, 0};
  POINT label{-1, 0};
  POINT second{-1, 0};
};

Placement Place(int kind, int format, const Extents& e, int m, int insideWidth) {
  Placement p;
  const int h1 = e.first.cy;
  switch (kind) {
    case CLeadCalcDlg::kPosition:
      p.first = {m, m};
      p.second = {m, h1 + 2 * m};
      break;
    case CLeadCalcDlg::kDistance:
      p.first = {m, m};
      break;
    case CLeadCalcDlg::kArea:
      if (format == CLeadCalcDlg::kAreaOnly) {
        p.first = {m, m};
      } else if (format == CLeadCalcDlg::kPerimeterOnly) {
        // With the area left out, the label and perimeter move up to the first line's place.
        p.label = {m, m};
        p.second = {m + e.labelWidth, m};
      } else {
        // The area is centred between the margins: inside width 100, m 2 and text width 60 give x
        // = 2 + (96 - 60) / 2 = 20.
        p.first = {m + (insideWidth - 2 * m - e.first.cx) / 2, m};
        p.label = {m, h1 + 2 * m};
        p.second = {m + e.labelWidth, h1 + 2 * m};
      }
      break;
    default:
      break;
  }
  return p;
}

// dx and dy shift the placement from the box's own origin to its place in the target: the border
// on screen, the page corner in print.
void DrawTexts(platform::Dc& dc, const Placement& p, int dx, int dy, const std::string& first,
               const std::string& second) {
  if (p.first.x >= 0) dc.TextOut(dx + p.first.x, dy + p.first.y, first);
  if (p.label.x >= 0) dc.TextOut(dx + p.label.x, dy + p.label.y, CLeadCalcDlg::kPerimeterLabel);
  if (p.second.x >= 0) dc.TextOut(dx + p.second.x, dy + p.second.y, second);
}

// Halves move away from zero on both sides: 2.5 gives 3 and -2.5 gives -3.
int RoundHalfAway(double v) { return static_cast<int>(v >= 0 ? std::floor(v + 0.5) : -std::floor(-v + 0.5)); }

}  // namespace

CLeadCalcDlg::CLeadCalcDlg() : CLeadDlg(FloatingKind::kMeasure) {
  textFont_.height = kFontHeight;
  textFont_.weight = kFontWeight;
  textFont_.charSet = kShiftJisCharset;
  textFont_.faceName = kFontFace;
  resize(kInitialWidth, kInitialHeight);
}

CLeadCalcDlg::~CLeadCalcDlg() = default;

void CLeadCalcDlg::Init(const ObjectRef& target, LeaderView* view, int measureKind,
                        int displayFormat) {
  SetTarget(target, view);
  measureKind_ = measureKind;
  displayFormat_ = displayFormat;
  SetLeaderKind(kLeaderMeasure);
}

void CLeadCalcDlg::ReadTexts() {
  // Cleared first, so a window without a layer, or a distance window with no second line, does not
  // show texts from an earlier reading.
  firstLine_.clear();
  secondLine_.clear();
  const Gen* layer = Target().layer;
  if (layer == nullptr) return;
  const int index = Target().index;
  switch (measureKind_) {
    case kPosition: layer->FormatPointLonLat(index, firstLine_, secondLine_); break;
    case kDistance: layer->FormatLineLength(index, firstLine_); break;
    case kArea: layer->FormatPolygonMeasures(index, firstLine_, secondLine_); break;
    default: break;
  }
}

void CLeadCalcDlg::Recalculate() {
  ReadTexts();
  // The picture's size depends on the texts, so they are measured on a one-pixel scratch image
  // before the real one can be created.
  QImage scratch(1, 1, QImage::Format_RGB32);
  Extents e;
  {
    platform::Dc dc(&scratch);
    dc.SelectFont(textFont_);
    e = Measure(dc, firstLine_, secondLine_);
  }
  const int m = kMargin;
  const int w1 = e.first.cx, h1 = e.first.cy, w2 = e.second.cx, h2 = e.second.cy;
  const int wL = e.labelWidth;
  int width = 0;
  int height = 0;
  // Two lines need three margins in height. A position with texts 120 and 130 wide and 16 high
  // gives height 16 + 16 + 6 + 2 = 40 and width 130 + 4 + 2 = 136.
  if (measureKind_ == kPosition || (measureKind_ == kArea && displayFormat_ == kAreaAndPerimeter)) {
    height = h2 + h1 + 3 * m + kBorderTotal;
    width = (measureKind_ == kPosition ? std::max(w1, w2) : std::max(w1, w2 + wL)) + 2 * m + kBorderTotal;
  } else if (measureKind_ == kArea && displayFormat_ == kPerimeterOnly) {
    height = h2 + 2 * m + kBorderTotal;
    width = w2 + wL + 2 * m + kBorderTotal;
  } else {
    height = h1 + 2 * m + kBorderTotal;
    width = w1 + 2 * m + kBorderTotal;
  }
  // Kept without the border, because resizing and printing scale the contents and treat the frame
  // separately.
  clientSize_ = QSize(width - kBorderTotal, height - kBorderTotal);
  QImage picture(width, height, QImage::Format_RGB32);
  picture.fill(Qt::white);
  {
    platform::Dc dc(&picture);
    dc.SelectPen(SolidPen(1, kBlack));
    // The null brush makes Rectangle draw just the frame and leave the white fill alone.
    dc.SelectBrush(platform::Brush{platform::BrushKind::Null, 0, 0, nullptr});
    dc.Rectangle(0, 0, width, height);
    dc.SelectFont(textFont_);
    dc.SetTextColour(kBlack);
    dc.SetBackgroundOpaque(false);
    dc.SetTextAlign(platform::kTextLeft | platform::kTextTop);
    DrawTexts(dc, Place(measureKind_, displayFormat_, e, m, clientSize_.width()), kBorder, kBorder,
              firstLine_, secondLine_);
  }
  // SetPicture also resizes the window to the picture, so a recalculation undoes an earlier shrink
  // by the user.
  SetPicture(picture);
}

// Fits the width first, then the height if that is too tall. For a 130 x 38 picture, window 102 x
// 52 has 100 x 50 inside and becomes 102 x 31; window 102 x 22 has 20 for the height, so the width
// becomes 68 and the result is 70 x 22.
QSize CLeadCalcDlg::ProportionalSize(const QSize& window, const QSize& picture) {
  // Without a picture size there is no proportion, and the divisions below would be by zero.
  if (picture.width() <= 0 || picture.height() <= 0) return window;
  int w = window.width() - kBorderTotal;
  int h = window.height() - kBorderTotal;
  int fitted = RoundHalfAway(static_cast<double>(w) * picture.height() / picture.width());
  if (h < fitted) {
    fitted = h;
    w = RoundHalfAway(static_cast<double>(h) * picture.width() / picture.height());
  }
  return {w + kBorderTotal, fitted + kBorderTotal};
}

void CLeadCalcDlg::UserResized(int /*handle*/) {
  // Before the first layout clientSize_ holds no proportion to keep.
  if (!IsLaidOut()) return;
  const QSize size = ProportionalSize(this->size(), clientSize_);
  resize(size);
}

void CLeadCalcDlg::DrawScaled(platform::Dc& dc, const RECT& page, double /*magnification*/,
                              int dpi) {
  if (clientSize_.isEmpty()) return;
  // Integer division: 600 dpi gives 5, and 96 dpi gives 0. The pen is held to at least one pixel,
  // but the scale below subtracts the unraised d.
  const int d = dpi / kPrintPenDpi;
  dc.SelectPen(SolidPen(std::max(d, 1), kBlack));
  // The white brush covers whatever the page already shows under the window.
  dc.SelectBrush(platform::Brush{platform::BrushKind::Solid, kWhite, 0, nullptr});
  dc.Rectangle(page.left, page.top, page.right, page.bottom);
  dc.SelectBrush(platform::Brush{platform::BrushKind::Null, 0, 0, nullptr});
  dc.SelectPen(SolidPen(1, kBlack));
  // The smaller ratio makes the contents fit both ways. A 600 x 200 page area with d 5 and client
  // size 130 x 38 gives 195 / 38 = 5.13 and 595 / 130 = 4.58, so s is 4.58, the font height -73
  // and the margin 9.
  const double s = std::min(static_cast<double>(page.bottom - page.top - d) / clientSize_.height(),
                            static_cast<double>(page.right - page.left - d) / clientSize_.width());
  platform::LogFont font = textFont_;
  font.height = static_cast<int>(textFont_.height * s);
  const int t = static_cast<int>(kMargin * s);
  dc.SelectFont(font);
  dc.SetTextColour(kBlack);
  dc.SetBackgroundOpaque(false);
  dc.SetTextAlign(platform::kTextLeft | platform::kTextTop);
  // Measured again in the scaled font, since its text widths need not be exact multiples of the
  // screen widths.
  const Extents e = Measure(dc, firstLine_, secondLine_);
  DrawTexts(dc, Place(measureKind_, displayFormat_, e, t, page.right - page.left), page.left,
            page.top, firstLine_, secondLine_);
}

// mousePressEvent fills a new menu for each right press, so the check mark and enabled state are
// current whenever it opens.
void CLeadCalcDlg::FillWindowMenu(QMenu& menu) {
  // The popup is the menu "距離・面積・位置ウィンドウ" itself.
  menu.setTitle(QStringLiteral("距離・面積・位置ウィンドウ"));
  QAction* leader = menu.addAction(QStringLiteral("引き出し線の表示"));
  leader->setObjectName(QString::number(kToggleLeaderCommand));
  leader->setCheckable(true);
  leader->setChecked(IsLeaderOn());
  // The leader can be switched here only while the view's settings show measurement leaders at
  // all.
  leader->setEnabled(View() != nullptr && View()->LeaderSettings().showMeasureLeader);
  connect(leader, &QAction::triggered, this, [this] { OnToggleLeader(); });
  menu.addSeparator();
  QAction* close = menu.addAction(QStringLiteral("閉じる"));
  close->setObjectName(QString::number(kCloseCommand));
  connect(close, &QAction::triggered, this, [this] { this->close(); });
}

void CLeadCalcDlg::keyPressEvent(QKeyEvent* event) {
  // Escape and Enter do nothing to a measurement window.
  if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    // Accepting the event stops Qt from passing the key on to the parent widget.
    event->accept();
    return;
  }
  CLeadDlg::keyPressEvent(event);
}
