/*
 * Turns the files of the Dm background into calls on a device context, one step at a time.
 * DrawDmSteps prepares the drawer and then passes every file to DrawStep, which tests the scale
 * range and hands over to the method of that step. Lines, contours and marks are culled against
 * the extent that Prepare leaves, while the text methods widen it first, so Prepare has to run
 * again before another step. Display rows decide what is shown and in which colour, and entry 0 of
 * each record list is skipped.
 */
#include "draw/DmDraw.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "draw/BaseMapDraw.h"
#include "draw/MarkManager.h"
#include "draw/PaintPrepare.h"

using platform::Brush;
using platform::BrushKind;

namespace {

// The step numbers DrawStep switches on. DrawDmSteps takes them as a half-open range, so first 1
// and end 3 run the lines and the contours.
constexpr int kStepLines = 1;
constexpr int kStepContours = 2;
constexpr int kStepSymbols = 3;
constexpr int kStepControlPoints = 4;
constexpr int kStepTexts = 5;

// Half the side of a symbol before scaling.
constexpr int kMarkHalf = 8;

// Group indexes.
constexpr int kG35 = 7;
constexpr int kG71 = kDmGroupContours;
constexpr int kG73 = kDmGroupControlPoints;
constexpr int kG81 = kDmGroupAnnotations;

// The groups whose lines step 1 draws.
constexpr int kLineGroups[] = {0, 1, 2, 3, 4, 5, 6, 8, 9, 10, 11, 12, 13, 14, 16};
// The groups whose points step 3 draws with their row 1.
constexpr int kSymbolGroups[] = {4, kG35, 9, 13, 14};
// DrawLines styles a two-row group from row 0; the marks take their switch and colour from row 1.
constexpr int kSymbolRow = 1;

// The recorded-text weight and character set.
constexpr int kNormalWeight = 400;
constexpr int kDefaultCharSet = 1;
// Escapement counts tenths of a degree, counter-clockwise positive, so -900 makes the writing run
// down the page.
constexpr int kVerticalEscapement = -900;
// Texts taller than this on the output are not written: no glyph of that size is legible,
// and making one would take the memory of a huge bitmap.
constexpr int kMaxTextPixels = 32767;

bool On(std::int32_t v) { return v != 0; }

// The text groups: their first label row, their first text style, their class count and
// their record-attribute switch.
struct TextGroup {
  // Class c of a group has its display row at firstRow + c and its font at firstStyle + c;
  // recordSwitch is the index into recordedText.
  int group;
  int firstRow;
  int firstStyle;
  int classes;
  int recordSwitch;
};
// Control labels of class 1, for instance, use row kDmControlLabelRow + 1, style
// kDmFirstControlLabelStyle + 1 and recorded-text switch 1.
constexpr TextGroup kTextGroups[] = {
    {kG71, kDmContourLabelRow, kDmFirstContourLabelStyle, 2, 0},
    {kG73, kDmControlLabelRow, kDmFirstControlLabelStyle, 2, 1},
    {kG81, 0, kDmFirstAnnotationStyle, 9, 2},
};

// Null for a group that has no entry in the table; both text methods return in that case.
const TextGroup* TextGroupOf(int group) {
  for (const TextGroup& t : kTextGroups) {
    if (t.group == group) return &t;
  }
  return nullptr;
}

// The index found here also selects the height computed from RecordedSizes; -1 sends the text to a
// font of its own.
int SizeIndexOf(int size) {
  for (std::size_t i = 0; i < kDmSizeCodes.size(); ++i) {
    if (kDmSizeCodes[i] == size) return static_cast<int>(i);
  }
  return -1;
}

}  // namespace

// marks is kept as a pointer and has to outlive the painting. With null, steps 3 and 4 return at
// once while lines, contours and texts are still drawn.
DmDraw::DmDraw(MarkManager* marks) : marks_(marks) {}

// Only the address of dc is kept, so the surface must stay alive for every DrawStep up to the next
// Prepare.
void DmDraw::Prepare(platform::Dc* dc, const VcTransform& transform, const RECT& client, const RECT& update) {
  dc_ = dc;
  PrepareCoordForPaint(*this, dc, transform, client, update);
}

// Widens the extent to the whole drawing area, so that a text anchored outside the repainted part
// but reaching into it still passes ClipCodeXY. If the rectangle cannot be converted, the extent
// stays as it was.
void DmDraw::UseWholeViewExtent() {
  FRECT whole;
  if (DeviceRectToWorld(DrawingRect(), whole)) SetViewExtent(whole);
}

void DmDraw::DrawStep(const DmData& file, int step, const DmDispSetting& s) {
  if (dc_ == nullptr) return;
  // The limits are scale denominators and both are inclusive: with largestScale 500 and
  // smallestScale 10000, 1:500 and 1:10000 are drawn and 1:12000 is not. Any scaleLimited other
  // than 1 leaves the range off.
  if (s.scaleLimited == 1 && (ScaleDenominator() < s.largestScale || ScaleDenominator() > s.smallestScale)) return;
  switch (step) {
    case kStepLines: DrawLines(file, s); break;
    case kStepContours: DrawContours(file, s); break;
    case kStepSymbols: DrawPointSymbols(file, s); break;
    case kStepControlPoints: DrawControlPoints(file, s); break;
    case kStepTexts: DrawTexts(file, s); break;
    default: break;
  }
}

void DmDraw::DrawLines(const DmData& file, const DmDispSetting& s) {
  dc_->SaveDC();
  dc_->SetBackgroundOpaque(false);
  dc_->SelectBrush(Brush{BrushKind::Null, 0});
  // The buffer grows to the file's longest line and never shrinks here, so later lines and files
  // reuse it.
  if (buffer_.size() < static_cast<std::size_t>(file.LongestLine())) buffer_.resize(static_cast<std::size_t>(file.LongestLine()));
  for (int g : kLineGroups) {
    const std::size_t gi = static_cast<std::size_t>(g);
    if (!On(s.groupShown[gi])) continue;
    const bool twoRows = kDmBlockRows[gi] == 2;
    const auto& lines = file.Store().lines[gi];
    for (std::size_t i = 1; i < lines.size(); ++i) {
      const DmLine& line = lines[i];
      // A two-row group has one style for all its lines, in row 0; in the other groups the line's
      // class is the row number.
      const DmClassRow* row = s.RowOf(g, twoRows ? 0 : line.drawClass);
      // Fewer than two points make no line, and the extent test spares the conversion of lines
      // wholly outside the view.
      if (row == nullptr || row->show == 0 || line.points.size() < 2 || IsRectOutside(line.extent)) continue;
      DrawBaseMapLine(*dc_, *this, line.PointCount(), line.points.data(), row->colour, row->style, buffer_);
    }
  }
  dc_->RestoreDC();
}

void DmDraw::DrawContours(const DmData& file, const DmDispSetting& s) {
  if (!On(s.groupShown[kG71]) || file.ContourCount() == 0) return;
  dc_->SaveDC();
  dc_->SetBackgroundOpaque(false);
  dc_->SelectBrush(Brush{BrushKind::Null, 0});
  const auto& contours = file.Store().contours;
  for (std::size_t i = 1; i < contours.size(); ++i) {
    const DmContour& c = contours[i];
    // Contour rows are 0-8; the label rows after them are not contour styles.
    const DmClassRow* row = c.drawClass < kDmContourLabelRow ? s.RowOf(kG71, c.drawClass) : nullptr;
    // The null test covers a class in the label rows as well as one for which RowOf finds no row.
    if (row == nullptr || row->show == 0 || c.points.size() < 2 || IsRectOutside(c.extent)) continue;
    DrawBaseMapLine(*dc_, *this, c.PointCount(), c.points.data(), row->colour, row->style, buffer_);
  }
  dc_->RestoreDC();
}

// half is half the side of the mark in device units. Bitmaps are placed by their top-left corner
// and symbols by their centre: at device (100, 50) with half 8, a bitmap goes to (92, 42) and a
// symbol to (100, 50).
void DmDraw::DrawMark(double x, double y, std::uint32_t colour, int code, int half) {
  if (ClipCodeXY(x, y) != 0) return;
  POINT dp;
  if (WorldXYToDevice(x, y, dp) == 0) return;
  ApplyPrintOffset(&dp, 1);
  if (OutputMode() == kOutputScreen) {
    marks_->DrawBitmapMark(*dc_, dp.x - half, dp.y - half, colour, code);
  } else if (!marks_->DrawSymbol(*dc_, dp.x, dp.y, colour, code)) {
    // Off the screen the bitmap is the fallback for a code that DrawSymbol refuses by returning
    // false.
    marks_->DrawBitmapMark(*dc_, dp.x - half, dp.y - half, colour, code);
  }
}

// The mark code comes from each point and only the colour from the row; code 0 means the point has
// no mark.
void DmDraw::DrawGroupSymbols(const std::vector<DmPoint>& points, const DmClassRow& row) {
  if (points.size() < 2 || row.show == 0) return;
  const int half = ScaleLineWidth(kMarkHalf);
  marks_->BeginDraw();
  for (std::size_t i = 1; i < points.size(); ++i) {
    if (points[i].symbol != 0) DrawMark(points[i].x, points[i].y, row.colour, points[i].symbol, half);
  }
  marks_->EndDraw();
}

// Unlike DrawGroupSymbols, the mark code here is the style of the row, so one row gives both shape
// and colour.
void DmDraw::DrawClassSymbols(const DmData& file, const DmDispSetting& s) {
  const auto& points = file.Store().points[kG81];
  if (points.size() < 2) return;
  const int half = ScaleLineWidth(kMarkHalf);
  marks_->BeginDraw();
  for (std::size_t i = 1; i < points.size(); ++i) {
    // The 8199 points name their row by their symbol code; the others use row 0, whose
    // style names no mark.
    const int r = points[i].symbol == kDmAnnotationSymbolRow ? kDmAnnotationSymbolRow : 0;
    const DmClassRow& row = s.Row(kG81, r);
    if (row.show == 0 || row.style == 0) continue;
    DrawMark(points[i].x, points[i].y, row.colour, row.style, half);
  }
  marks_->EndDraw();
}

void DmDraw::DrawPointSymbols(const DmData& file, const DmDispSetting& s) {
  if (marks_ == nullptr) return;
  const bool screen = OutputMode() == kOutputScreen;
  // The mark manager belongs to the caller, so its dpi is saved and put back at the end. A return
  // added between the two SetDpi calls would leave the output's dpi set for the next user.
  const int oldDpi = marks_->GetDpi();
  if (!screen) marks_->SetDpi(Dpi());
  for (int g : kSymbolGroups) {
    if (On(s.groupShown[static_cast<std::size_t>(g)])) {
      DrawGroupSymbols(file.Store().points[static_cast<std::size_t>(g)], s.Row(g, kSymbolRow));
    }
  }
  if (On(s.groupShown[kG81])) DrawClassSymbols(file, s);
  if (!screen) marks_->SetDpi(oldDpi);
}

void DmDraw::DrawControlPoints(const DmData& file, const DmDispSetting& s) {
  if (marks_ == nullptr || !On(s.groupShown[kG73])) return;
  const auto& points = file.Store().controlPoints;
  if (points.size() < 2) return;
  const bool screen = OutputMode() == kOutputScreen;
  const int oldDpi = marks_->GetDpi();
  if (!screen) marks_->SetDpi(Dpi());
  const int half = ScaleLineWidth(kMarkHalf);
  marks_->BeginDraw();
  for (std::size_t i = 1; i < points.size(); ++i) {
    // Control point rows are 0-11; the label rows follow.
    const DmClassRow* row = points[i].drawClass < kDmControlLabelRow ? s.RowOf(kG73, points[i].drawClass) : nullptr;
    // The class of the point selects the row, and the row's style is the mark code passed on.
    if (row == nullptr || row->show == 0) continue;
    DrawMark(points[i].x, points[i].y, row->colour, row->style, half);
  }
  marks_->EndDraw();
  if (!screen) marks_->SetDpi(oldDpi);
}

void DmDraw::DrawTexts(const DmData& file, const DmDispSetting& s) {
  for (const TextGroup& t : kTextGroups) {
    if (!On(s.groupShown[static_cast<std::size_t>(t.group)])) continue;
    // The recorded look needs both the group's switch and a file level other than 0; files of
    // level 0 are drawn by style whatever the switch says.
    if (On(s.recordedText[static_cast<std::size_t>(t.recordSwitch)]) && file.Level() != 0) {
      DrawTextsAsRecorded(file, s, t.group);
    } else {
      DrawTextsByStyle(file, s, t.group);
    }
  }
}

// Goes class by class, so that font and colours are set once per class, at the price of scanning
// the list for each one. A text whose class is outside the group's range matches no pass and is
// not drawn.
void DmDraw::DrawTextsByStyle(const DmData& file, const DmDispSetting& s, int group) {
  const TextGroup* t = TextGroupOf(group);
  const auto& texts = file.Store().texts[static_cast<std::size_t>(group)];
  if (t == nullptr || texts.size() < 2) return;
  for (int c = 0; c < t->classes; ++c) {
    if (s.Row(group, t->firstRow + c).show == 0) continue;
    const FontInfo& style = s.textStyles[static_cast<std::size_t>(t->firstStyle + c)];
    dc_->SaveDC();
    // The SaveDC before this and the RestoreDC after the loop keep the label set-up of one class
    // from reaching the next.
    const int h = SetUpBaseMapLabels(*dc_, *this, style);
    UseWholeViewExtent();
    for (std::size_t i = 1; i < texts.size(); ++i) {
      const DmText& text = texts[i];
      if (text.drawClass != c || text.text.empty() || ClipCodeXY(text.x, text.y) != 0) continue;
      POINT dp;
      if (WorldXYToDevice(text.x, text.y, dp) == 0) continue;
      ApplyPrintOffset(&dp, 1);
      dp = BaseMapLabelAnchor(dp, style, h);
      dc_->TextOut(dp.x, dp.y, text.text);
    }
    dc_->RestoreDC();
  }
}

// Draws the texts in list order, each with a font built from its own size, direction and angle.
// The class row only switches a text on or off; the colour of the whole group is that of its first
// style.
void DmDraw::DrawTextsAsRecorded(const DmData& file, const DmDispSetting& s, int group) {
  const TextGroup* t = TextGroupOf(group);
  const auto& texts = file.Store().texts[static_cast<std::size_t>(group)];
  if (t == nullptr || texts.size() < 2) return;
  auto makeFont = [](int height, bool vertical, int escapement) {
    platform::LogFont f;
    // A negative height asks for the height of the characters; a positive one would mean the cell,
    // which includes internal leading.
    f.height = -height;
    f.weight = kNormalWeight;
    f.charSet = kDefaultCharSet;
    f.escapement = escapement;
    f.orientation = escapement;
    f.faceName = vertical ? kRecordedVerticalFace : kRecordedFace;
    return f;
  };
  // Ten fonts shared by every text of a recorded size.
  std::array<int, kDmSizeCodes.size()> sizes{};
  for (std::size_t i = 0; i < sizes.size(); ++i) {
    const double size = ScaleX() * file.RecordedSizes()[i];
    // 0 marks a size that cannot be shared: not finite, too tall or rounded away. Texts with that
    // size code fall through to the branch that uses groundSize.
    sizes[i] = std::isfinite(size) && std::fabs(size) <= kMaxTextPixels ? Round(size) : 0;
  }
  dc_->SaveDC();
  dc_->SetBackgroundOpaque(false);
  dc_->SetTextColour(s.textStyles[static_cast<std::size_t>(t->firstStyle)].textColor);
  dc_->SetTextAlign(platform::kTextLeft | platform::kTextBottom);
  UseWholeViewExtent();
  for (std::size_t i = 1; i < texts.size(); ++i) {
    const DmText& text = texts[i];
    const DmClassRow* row = text.drawClass >= 0 && text.drawClass < t->classes ? s.RowOf(group, t->firstRow + text.drawClass)
                                                                               : nullptr;
    if (row == nullptr || row->show == 0 || text.text.empty() || ClipCodeXY(text.x, text.y) != 0) continue;
    const int sizeIndex = SizeIndexOf(text.size);
    platform::LogFont font;
    // The shared heights serve only the two plain cases, horizontal at angle 0 and vertical at
    // -90; anything else gets its own font below.
    if (text.direction == 0 && text.angle == 0 && sizeIndex >= 0 && sizes[static_cast<std::size_t>(sizeIndex)] != 0) {
      font = makeFont(sizes[static_cast<std::size_t>(sizeIndex)], false, 0);
    } else if (text.direction == 1 && text.angle == -90 && sizeIndex >= 0 &&
               sizes[static_cast<std::size_t>(sizeIndex)] != 0) {
      font = makeFont(sizes[static_cast<std::size_t>(sizeIndex)], true, kVerticalEscapement);
    } else {
      // A font of the text's own: its size on the ground and its angle.
      const double height = text.groundSize * ScaleX();
      if (!std::isfinite(height) || std::fabs(height) > kMaxTextPixels) continue;
      const int h = Round(height);
      if (h == 0) continue;
      // Degrees become tenths, in 64 bits so that a huge angle cannot overflow before the clamp:
      // 30 gives 300, while 5000 gives 50000 and is cut to 36000.
      const long long escapement = static_cast<long long>(text.angle) * 10;
      font = makeFont(h, text.direction != 0, static_cast<int>(std::clamp(escapement, -36000LL, 36000LL)));
    }
    POINT dp;
    if (WorldXYToDevice(text.x, text.y, dp) == 0) continue;
    ApplyPrintOffset(&dp, 1);
    dc_->SelectFont(font);
    dc_->TextOut(dp.x, dp.y, text.text);
  }
  dc_->RestoreDC();
}

void DrawDmSteps(DmDraw& drawer, const Dm& dm, platform::Dc& dc, const VcTransform& transform, const RECT& client,
                 const RECT& update, int first, int end) {
  // An empty background leaves the drawer unprepared, still holding whatever surface an earlier
  // Prepare gave it.
  if (dm.IsEmpty()) return;
  for (int step = first; step < end; ++step) {
    // Every step starts from the paint's own extent: the text step widens it.
    drawer.Prepare(&dc, transform, client, update);
    for (const auto& file : dm.Files()) drawer.DrawStep(*file, step, dm.DispSetting());
  }
}
