// The user-layer drawer's labels, text objects, anchors and label stores.
#include <QImage>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

#include "common/CoordinateCodes.h"
#include "common/FieldFormula.h"
#include "common/PointArray.h"
#include "common/ProjDistance.h"
#include "common/StrCalculator.h"
#include "common/WebMercator.h"
#include "draw/ArcAttrPos.h"
#include "draw/CPolFill.h"
#include "draw/DrawerHost.h"
#include "draw/GenDraw.h"
#include "draw/MarkManager.h"
#include "layers/Gen.h"
#include "layers/GenEx.h"

namespace {

using platform::Colour;
using platform::Dc;

constexpr Colour kWhite = 0xFFFFFF;
// The label item and column that stand for the label formula.
constexpr int kFormulaItem = DrawSetting::kExpressionSource;
constexpr int kLastAttributeItem = 9;
// Label lines beyond this many are dropped (as KivDraw::TextOutLines does).
constexpr int kMaxLabelLines = 10;
// The clearance of a point label from its mark when no mark manager is there to ask.
constexpr int kDefaultLabelOffsetX = 10;
constexpr int kDefaultLabelOffsetY = 8;
// Pixel size of the fonts measured for the margins: the label font is not scaled then.
constexpr int kMeasureImageSide = 4;

// The attribute record field of label items 1-9, in the order of the display dialog's list.
constexpr int kItemField[kLastAttributeItem + 1] = {
    -1,           kAttrTitle,     kAttrKeyword,  kAttrRegistrationDate, kAttrRegistrant,
    kAttrContent, kAttrImageFile, kAttrLinkFile, kAttrRemarks,          kAttrUpdateDate};

// Sixteen characters hold the longest 32-bit number, -2147483648, with its terminator.
std::string IdText(int id) {
  char text[16];
  std::snprintf(text, sizeof text, "%d", id);
  return text;
}

// The right and bottom edges lie outside: a rectangle from 0 to 100 holds the positions 0 to 99.
bool InsideRect(const RECT& r, const POINT& p) {
  return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

// A scratch surface at the screen's resolution for measuring texts outside a paint.
class MeasureSurface {
 public:
  MeasureSurface() : image_(kMeasureImageSide, kMeasureImageSide, QImage::Format_RGB32), dc_(&image_) {}
  Dc& dc() { return dc_; }

 private:
  // The image has to be declared before the surface that paints on it, because members are
  // constructed in this order and destroyed in the reverse one.
  QImage image_;
  Dc dc_;
};

}  // namespace

// --- Label texts ------------------------------------------------------------------------------

std::string_view GenDraw::LongestLabelLine(std::string_view text) {
  // Compares the pieces between semicolons by their bytes, not by their drawn width; of equal ones
  // the first wins. From "ab;cdef;g" it returns "cdef". The result points into the caller's text
  // and must not outlive it.
  std::string_view longest;
  bool first = true;
  std::size_t start = 0;
  for (int line = 0; line < kMaxLabelLines; ++line) {
    const std::size_t end = text.find(';', start);
    const std::string_view piece = text.substr(start, end == std::string_view::npos ? text.npos : end - start);
    if (first || piece.size() > longest.size()) longest = piece;
    first = false;
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return longest;
}

// The result -1, given without a layer or for other kinds of geometry, is no attribute item, and
// AttributeLabelView answers it with an empty text.
int GenDraw::LabelItemOf(const DrawSetting& s) const {
  switch (gen_ != nullptr ? gen_->GeometryKind() : 0) {
    case kKindPoint: return s.pointLabelSource;
    case kKindLine: return s.lineLabelSource;
    case kKindPolygon: return s.polygonLabelSource;
    default: return -1;
  }
}

int GenDraw::LabelColumnOf(const DrawSetting& s) const {
  switch (gen_ != nullptr ? gen_->GeometryKind() : 0) {
    case kKindPoint: return s.pointLabelColumn;
    case kKindLine: return s.lineLabelColumn;
    case kKindPolygon: return s.polygonLabelColumn;
    default: return -1;
  }
}

namespace {

// Attribute item 1-9 of object as it stands in the layer's record, valid until the record
// changes; empty when there is none.
std::string_view AttributeLabelView(const Gen& layer, int object, int item) {
  // The range check protects the index into the field table. Item 0 is turned away too, because it
  // stands for the object number, which LabelText makes itself.
  if (item < 1 || item > kLastAttributeItem) return {};
  const GENATR* record = layer.GetAttributes(object);
  const GenAttrTextPtr text = record != nullptr ? record->GetField(kItemField[item]) : GenAttrTextPtr();
  if (text == nullptr) return {};
  return *text;
}

}  // namespace

// Returns a copy, so the text survives later changes to the record, unlike the view it is made
// from. An empty attribute counts as no label.
std::optional<std::string> GenDraw::GetAttributeLabelText(int object, int item) const {
  const std::string_view text = AttributeLabelView(*gen_, object, item);
  if (text.empty()) return std::nullopt;
  return std::string(text);
}

namespace {

// The dBase table that stands for the joined table of a shapefile-backed layer; none for
// other layers. Its field k is label column k, and its record n belongs to object n.
const Dbase* DbfTableOf(const Gen* layer) {
  // The cast gives null for a null layer as well, so callers need no test of their own before
  // asking for the table.
  const auto* ex = dynamic_cast<const GenEx*>(layer);
  return ex != nullptr ? &ex->Table() : nullptr;
}

}  // namespace

// Column 0 is the key by which a table is joined, and the data columns follow from 1. A layer with
// a dBase table reads the column straight from it; other layers build the key here and take the
// remaining columns from the CSV data.
std::optional<std::string> GenDraw::GetJoinedLabelText(int object, int column) const {
  if (const Dbase* table = DbfTableOf(gen_)) {
    std::optional<std::string> text = table->GetText(object, column);
    if (!text || text->empty()) return std::nullopt;
    return text;
  }
  const int id = gen_->GetObjectId(object);
  if (column == 0) {
    // With a join by keyword the key is the object's keyword attribute; otherwise it is the
    // object's number.
    if (gen_->JoinType() == kJoinByKeyword) {
      const GENATR* record = gen_->GetAttributes(object);
      const GenAttrTextPtr keyword = record != nullptr ? record->GetField(kAttrKeyword) : GenAttrTextPtr();
      if (keyword == nullptr || keyword->empty()) return std::nullopt;
      return *keyword;
    }
    return IdText(id);
  }
  // The CSV fields are counted without the key, so label column 3 reads field 2.
  std::optional<std::string> text = gen_->GetCsvFieldText(object, id, column - 1);
  if (!text || text->empty()) return std::nullopt;
  return text;
}

// Compiles the label formula once ahead of a painter's loop, and EvaluateLabelFormula then uses
// the result for one object after another. A painter has to call this before writing labels, or it
// would work with the formula of an earlier paint.
bool GenDraw::PrepareLabelFormula(const DrawSetting& s) {
  // Cleared first, so that any early return below also stops EvaluateLabelFormula from using the
  // previous formula.
  formulaReady_ = false;
  if (LabelItemOf(s) != kFormulaItem) return false;
  const bool joined = s.labelDataSource == DrawSetting::kFromJoinedTable;
  const std::string& formula = joined ? s.tableExpression : s.attributeExpression;
  // A formula that failed is not compiled again while its text stays the same. Another formula
  // that compiles clears this memory, and another that fails takes its place.
  if (formula.empty() || formula == failedFormula_) return false;
  // References: "UserID" and the attribute names, or the joined table's columns with the
  // key column first; reference k stands for column k of that list.
  std::vector<std::string> names;
  if (joined && DbfTableOf(gen_) != nullptr) {
    DbfTableOf(gen_)->GetFieldNames(names);
  } else if (joined) {
    names = gen_->JoinedCsv().Header();
  } else {
    names.push_back("UserID");
    gen_->GetAttributeFieldNames(names);
  }
  std::vector<int> fields;
  if (!fieldformula::CompileFormula(names, formula, true, &fields)) {
    // Told once: every later paint would otherwise repeat the same message.
    failedFormula_ = formula;
    return false;
  }
  failedFormula_.clear();
  // The evaluated text is the expanded one, while failedFormula_ keeps the text from the settings,
  // since that is what the test at the top compares.
  formula_ = fieldformula::ExpandStringSlots(formula);
  formulaFields_ = std::move(fields);
  formulaReady_ = true;
  return true;
}

// Collects the values the compiled formula refers to, in the order of formulaFields_, and hands
// them to the calculator. A formula that is not ready, fails or yields an empty text gives no
// label.
std::optional<std::string> GenDraw::EvaluateLabelFormula(const DrawSetting& s, int object) {
  if (!formulaReady_) return std::nullopt;
  const bool joined = s.labelDataSource == DrawSetting::kFromJoinedTable;
  const int id = gen_->GetObjectId(object);
  formulaValues_.clear();
  const Dbase* table = joined ? DbfTableOf(gen_) : nullptr;
  for (int field : formulaFields_) {
    std::optional<std::string> value;
    if (table != nullptr) {
      value = table->GetText(object, field);
    } else if (field == 0) {
      // Field 0 is the first name in the list given to the compiler: the object number for
      // attributes, the key for a joined table. The other fields are shifted by one for it, so
      // field 3 reads attribute 2.
      value = joined ? GetJoinedLabelText(object, 0) : IdText(id);
    } else if (joined) {
      value = gen_->GetCsvFieldText(object, id, field - 1);
    } else {
      value = gen_->GetAttributeText(object, field - 1);
    }
    // A missing value is pushed as an empty string. Leaving it out would shift the values behind
    // it to the wrong references.
    formulaValues_.push_back(value.value_or(std::string()));
  }
  if (!formulaCalculator_.Evaluate(formula_, formulaValues_)) return std::nullopt;
  const std::string& result = formulaCalculator_.Result();
  if (result.empty()) return std::nullopt;
  return result;
}

// The formula is tested before the data source because it can draw on either. The flag multiLine
// tells the caller whether semicolons split the text into lines: so for formulas and attribute
// texts, but not for object numbers or joined columns.
std::optional<std::string> GenDraw::LabelText(const DrawSetting& s, int object, bool* multiLine) {
  const int item = LabelItemOf(s);
  bool lines = false;
  std::optional<std::string> text;
  if (item == kFormulaItem) {
    text = EvaluateLabelFormula(s, object);
    lines = true;
  } else if (s.labelDataSource == DrawSetting::kFromAttributes) {
    if (item == 0) {
      const int id = gen_->GetObjectId(object);
      // An object number of 0 counts as none and gives no label.
      if (id != 0) text = IdText(id);
    } else {
      text = GetAttributeLabelText(object, item);
      lines = true;
    }
  } else {
    text = GetJoinedLabelText(object, LabelColumnOf(s));
  }
  if (multiLine != nullptr) *multiLine = lines;
  return text;
}

// --- The label painters -----------------------------------------------------------------------

struct GenDraw::LabelPass {
  int h0 = 0;          // half the height of "0" in the label font
  int lineHeight = 0;  // the height of "0"
  // The vertical placement of the label style: 0 puts the text below its anchor, 1 centres it and
  // 2 puts it above.
  int vertical = 0;
  bool opaque = false;
  // The view extent as it was before BeginLabels widened it, for EndLabels to put back.
  FRECT savedExtent{};
};

// Sets up font, alignment and background for a run of labels. Once it has returned true, every way
// out of the painter must go through EndLabels, or the saved device state and the widened extent
// would stay. When it returns false there is nothing to undo.
bool GenDraw::BeginLabels(LabelPass& pass) {
  if (dc_ == nullptr) return false;
  const FontInfo& style = settings_.labelStyle;
  Dc& dc = *dc_;
  dc.SaveDC();
  platform::LogFont font;
  CreateScaledFont(style.font, font);
  dc.SelectFont(font);
  // Centred labels use top alignment too and are moved up by h0 before writing. With a line height
  // of 16 and an anchor at 100, the text starts at 92 and ends at 108.
  int align = style.vertPlace == 2 ? platform::kTextBottom : platform::kTextTop;
  if (style.horzPlace == 1) {
    align |= platform::kTextCenter;
  } else if (style.horzPlace == 2) {
    align |= platform::kTextRight;
  }
  dc.SetTextAlign(align);
  pass.opaque = style.backMode == FontInfo::kBackOpaque;
  dc.SetBackgroundOpaque(pass.opaque);
  if (pass.opaque) dc.SetBackgroundColour(style.backColor);
  // Measured after the label font has been selected, since the height belongs to that font.
  pass.lineHeight = dc.GetTextExtent("0").cy;
  pass.h0 = pass.lineHeight / 2;
  pass.vertical = style.vertPlace;
  // Labels of objects outside the part repainted now still paint their share of it.
  pass.savedExtent = ViewExtent();
  FRECT whole;
  if (DeviceRectToWorld(DrawingRect(), whole)) SetViewExtent(whole);
  return true;
}

void GenDraw::EndLabels(const LabelPass& pass) {
  if (pass.opaque) dc_->SetBackgroundColour(kWhite);
  dc_->RestoreDC();
  SetViewExtent(pass.savedExtent);
}

// Writes one object's label at one place, or at several when more is given, in which case at is
// not used. For a single place the caller has already made the shift for vertical centring; for
// several it is made here.
void GenDraw::WriteLabel(int object, const POINT& at, const LabelPass& pass, Colour colour,
                         const std::vector<POINT>* more) {
  bool multiLine = false;
  std::optional<std::string> made;
  std::string_view text;
  const int item = LabelItemOf(settings_);
  if (settings_.labelDataSource == DrawSetting::kFromAttributes && item >= 1 && item <= kLastAttributeItem) {
    // An attribute item is written from the record itself, without a copy for every label.
    text = AttributeLabelView(*gen_, object, item);
    multiLine = true;
  } else {
    made = LabelText(settings_, object, &multiLine);
    // The view points into made, which therefore lives outside this branch until the text has been
    // written.
    if (made) text = *made;
  }
  if (text.empty()) return;
  dc_->SetTextColour(colour);
  auto write = [&](POINT p) {
    if (multiLine) {
      TextOutLines(p.x, p.y, text, pass.vertical, pass.lineHeight);
    } else {
      dc_->TextOut(p.x, p.y, text);
    }
  };
  if (more == nullptr) {
    write(at);
    return;
  }
  // Line labels: the text found once is written at every anchor.
  for (POINT p : *more) {
    // The loop works on a copy of the point, so the caller's anchors stay as they were.
    if (pass.vertical == 1) p.y -= pass.h0;
    write(p);
  }
}

// Labels the point with the given number, or all points when object is 0. The label starts from
// the mark's position and is moved clear of it by an offset that depends on the mark's symbol.
void GenDraw::DrawPointLabels(int object) {
  if (gen_->PointRecordCount() == 0 || (settings_.pointFlags & DrawSetting::kLabelBit) == 0) return;
  LabelPass pass;
  if (!BeginLabels(pass)) return;
  PrepareLabelFormula(settings_);
  const FontInfo& style = settings_.labelStyle;
  const bool screen = OutputMode() == kOutputScreen;
  // The clearances grow with the marks on printers and in images.
  const int previousDpi = marks_ != nullptr ? marks_->GetDpi() : 0;
  if (marks_ != nullptr && !screen) marks_->SetDpi(Dpi());
  const int first = object == 0 ? 1 : object;
  // Records are numbered from 1. A number beyond the count leaves the range empty: object 12 of 10
  // records gives first 12 and last 10, and nothing is drawn.
  const int last = object == 0 ? gen_->PointRecordCount() : std::min(object, gen_->PointRecordCount());
  for (bool selectedPass : {false, true}) {
    for (int i = std::max(first, 1); i <= last; ++i) {
      const GenPoint& p = gen_->Point(i);
      if (IsObjectSkipped(selectedPass, p.state) || ClipCodeXY(p.x, p.y) != 0) continue;
      if (IsHidden(p.classColour)) continue;
      POINT d;
      if (!WorldXYToDevice(p.x, p.y, d)) continue;
      ApplyPrintOffset(&d, 1);
      if (IsFarOffDevice(d)) continue;
      // An object that belongs to a class takes the clearance of the class symbol instead of that
      // of its own.
      const int code = HasClass(p.classColour) ? p.classSymbol : p.symbol;
      int ox = kDefaultLabelOffsetX;
      int oy = kDefaultLabelOffsetY;
      if (marks_ != nullptr) marks_->GetLabelOffset(code, &ox, &oy);
      // Text to the right of the mark moves right by the clearance, text to the left moves left,
      // and centred text keeps its x. With the default clearances, a mark at (50, 50) and both
      // placements 0, the label is written at (60, 58).
      if (style.horzPlace == 0) {
        d.x += ox;
      } else if (style.horzPlace == 2) {
        d.x -= ox;
      }
      if (style.vertPlace == 0) {
        d.y += oy;
      } else if (style.vertPlace == 1) {
        d.y -= pass.h0;
      } else if (style.vertPlace == 2) {
        d.y -= oy;
      }
      const Colour colour = DrawsSelected(p.state) ? kSelectionColour : style.textColor;
      WriteLabel(i, d, pass, colour);
    }
  }
  // The mark manager keeps its resolution after this call, so the earlier value goes back under
  // the same condition under which it was changed.
  if (marks_ != nullptr && !screen) marks_->SetDpi(previousDpi);
  EndLabels(pass);
}

void GenDraw::DrawLineLabels(int object) {
  if (gen_->LineRecordCount() == 0 || (settings_.lineFlags & DrawSetting::kLabelBit) == 0) return;
  if (ScrollTracking()) return;
  LabelPass pass;
  if (!BeginLabels(pass)) return;
  // The labels have already begun here, so this early return has to end them as well.
  if (MaxVisibleLineVertices() == 0) {
    EndLabels(pass);
    return;
  }
  PrepareLabelFormula(settings_);
  const FontInfo& style = settings_.labelStyle;
  const bool screen = OutputMode() == kOutputScreen;
  std::vector<POINT> anchors;
  const int first = object == 0 ? 1 : object;
  const int last = object == 0 ? gen_->LineRecordCount() : std::min(object, gen_->LineRecordCount());
  for (bool selectedPass : {false, true}) {
    for (int i = std::max(first, 1); i <= last; ++i) {
      const GenLine& line = gen_->Line(i);
      if (IsObjectSkipped(selectedPass, line.state) || IsRectOutside(line.extent)) continue;
      if (IsHidden(line.classColour)) continue;
      anchors.clear();
      if (screen) {
        // Away from the screen the anchors come from PrepareLabelPositions, which found them for
        // the screen view. A line beyond the end of that store, for instance when nothing has been
        // prepared, gets no label.
        GetLineLabelPoints(line.VertexCount(), line.points.data(), anchors);
      } else if (i < static_cast<int>(lineAnchors_.size())) {
        for (const FPOINT& w : lineAnchors_[static_cast<std::size_t>(i)]) {
          POINT d;
          if (!WorldToDevice(w, d)) continue;
          ApplyPrintOffset(&d, 1);
          if (!IsFarOffDevice(d)) anchors.push_back(d);
        }
      }
      if (anchors.empty()) continue;
      const Colour colour = DrawsSelected(line.state) ? kSelectionColour : style.textColor;
      // The anchors are passed as the list, so the text is looked up once and written at each of
      // them; the first one merely fills the single-place parameter.
      WriteLabel(i, anchors.front(), pass, colour, &anchors);
    }
  }
  EndLabels(pass);
}

void GenDraw::DrawPolygonLabels(int object) {
  if (gen_->PolygonRecordCount() == 0 || (settings_.polygonFlags & DrawSetting::kLabelBit) == 0) return;
  if (ScrollTracking()) return;
  LabelPass pass;
  if (!BeginLabels(pass)) return;
  PrepareLabelFormula(settings_);
  const FontInfo& style = settings_.labelStyle;
  const bool screen = OutputMode() == kOutputScreen;
  std::vector<POINT> points;
  const int first = object == 0 ? 1 : object;
  const int last = object == 0 ? gen_->PolygonRecordCount() : std::min(object, gen_->PolygonRecordCount());
  for (bool selectedPass : {false, true}) {
    for (int i = std::max(first, 1); i <= last; ++i) {
      const GenPolygon& p = gen_->Polygon(i);
      if (IsObjectSkipped(selectedPass, p.state) || IsRectOutside(p.extent)) continue;
      if (IsHidden(p.classFillColour)) continue;
      POINT d;
      if (screen) {
        // GetPolygonLabelPoints returns the regions by falling area, so a polygon of several parts
        // is labelled once, in its largest part.
        if (GetPolygonLabelPoints(i, points) == 0) continue;
        d = points.front();
      } else {
        // The store is indexed by polygon number and may be shorter than the layer, so the index
        // is tested before the access. The next test skips polygons that had no label point in the
        // prepared view.
        if (i >= static_cast<int>(polygonLabelPoints_.size())) continue;
        const FPOINT& w = polygonLabelPoints_[static_cast<std::size_t>(i)];
        if (w.y == kNoLabelPoint) continue;
        if (!WorldToDevice(w, d)) continue;
        ApplyPrintOffset(&d, 1);
        if (IsFarOffDevice(d)) continue;
      }
      // The style centres the text vertically here, because WriteLabel does not shift a single
      // place.
      if (pass.vertical == 1) d.y -= pass.h0;
      // A transparent label stays readable over the magenta of a selected polygon only in
      // its own colour; an opaque one carries the selection colour on its own background.
      const bool magenta = DrawsSelected(p.state) && pass.opaque;
      WriteLabel(i, d, pass, magenta ? kSelectionColour : style.textColor);
    }
  }
  EndLabels(pass);
}

// --- Anchors ----------------------------------------------------------------------------------

int GenDraw::GetLineLabelPoints(int n, const FPOINT* points, std::vector<POINT>& out) {
  // Converts the line to device points and lets ArcAttrPos search for anchors within the clip. The
  // points lie in labelBuffer_, which grows but never shrinks here and is shared with the polygon
  // search, so its contents last only until the next search.
  out.clear();
  if (n < 2 || points == nullptr) return 0;
  if (static_cast<int>(labelBuffer_.size()) < n) labelBuffer_.resize(static_cast<std::size_t>(n));
  // The conversion reports how many points it wrote. The search must go by this count and not by
  // n, since the buffer can hold points of an earlier call behind them.
  const int count = WorldToDevicePolyline(n, points, labelBuffer_.data());
  RECT clip = DrawingRect();
  if (!NoPrintOffset()) {
    // Unless the offset is switched off, the clip is moved by the corner of the print rectangle.
    // With that rectangle's left at 100, a clip from 0 to 800 becomes one from -100 to 700.
    const RECT& offset = PrintRect();
    clip = {clip.left - offset.left, clip.top - offset.top, clip.right - offset.left,
            clip.bottom - offset.top};
  }
  ArcAttrPos search;
  search.Compute(clip, count, labelBuffer_.data());
  out = search.Anchors();
  return static_cast<int>(out.size());
}

// Finds at most one point for each region and returns them by falling area. The rings of a region
// are joined into a single outline in labelBuffer_, so that FindLabelPoint can treat the holes
// together with the outer ring.
int GenDraw::GetPolygonLabelPoints(int polygon, std::vector<POINT>& out) {
  out.clear();
  if (polygon < 1 || polygon > gen_->PolygonRecordCount()) return 0;
  const GenPolygon& p = gen_->Polygon(polygon);
  if (p.lines.empty()) return 0;
  // Room for every vertex and one seam point per ring.
  const std::size_t room = static_cast<std::size_t>(gen_->GetPolygonPointCount(polygon)) + p.lines.size();
  if (labelBuffer_.size() < room) labelBuffer_.resize(room);
  POINT* buffer = labelBuffer_.data();
  std::vector<std::int32_t> regions;
  if (p.LineCount() == 1) {
    regions.push_back(1);
  } else {
    regions = p.ringsPerRegion;
    // Rings not yet ordered into regions count as one region.
    if (regions.empty()) regions.push_back(p.LineCount());
  }
  const RECT& client = DrawingRect();
  CPolFill fill;
  fill.SetClipRect(client);
  struct Candidate {
    POINT point;
    double area;
  };
  std::vector<Candidate> candidates;
  // Runs on from one region to the next and is deliberately not reset, because the regions share
  // one sequence of boundary lines.
  int line = 0;
  for (std::int32_t rings : regions) {
    double area = 0;
    int end = 0;
    for (int r = 0; r < rings && line < p.LineCount(); ++r, ++line) {
      const GenLine* ring = gen_->BoundaryLine(p, line);
      const double ringArea = ring != nullptr ? PolygonArea(ring->points.data(), ring->VertexCount()) : 0.0;
      // The first ring is the outer one and the others are holes, so areas of 100 and 30 give 70.
      area += r == 0 ? ringArea : -ringArea;
      const bool seam = r > 0 && end > 0;
      // The point at which the next ring is joined. Since a joined ring is closed by a seam back
      // to this point, the ring after it starts from the same place again.
      const POINT before = seam ? buffer[end - 1] : POINT{};
      const int next = gen_->PolygonLineToDevice(*this, polygon, line, buffer, end);
      // A ring that adds no points needs no way back, so it gets no seam point.
      if (next > end) {
        end = next;
        // The seam back to where the ring was joined, so the two crossings of a scan line
        // through the seam cancel out.
        if (seam) buffer[end++] = before;
      }
    }
    POINT found{};
    if (end == 0) {
      // Too small to show a ring: the first boundary vertex stands for the region.
      const GenLine* firstRing = gen_->BoundaryLine(p, 0);
      if (firstRing == nullptr || firstRing->points.empty()) continue;
      if (!WorldToDevice(firstRing->points.front(), found)) continue;
      // An area of 0 ranks this substitute behind the regions that have a real area.
      area = 0;
    } else if (!fill.FindLabelPoint(buffer, end, found)) {
      area = 0;
    }
    // The point is compared with the drawing rectangle before the print offset is applied, because
    // the rectangle does not include that offset.
    if (!InsideRect(client, found)) continue;
    ApplyPrintOffset(&found, 1);
    candidates.push_back({found, area});
  }
  std::stable_sort(candidates.begin(), candidates.end(),
                   [](const Candidate& a, const Candidate& b) { return a.area > b.area; });
  for (const Candidate& c : candidates) out.push_back(c.point);
  return static_cast<int>(out.size());
}

// Gives the one place that stands for an object: the point itself, the first label anchor of a
// line, or the label point of a polygon's largest region. It fails for deleted objects, for
// numbers out of range and for objects without an anchor in the drawing rectangle, and then leaves
// out unchanged.
bool GenDraw::GetAnchorPoint(int object, POINT& out) {
  if (gen_ == nullptr || object < 1) return false;
  switch (gen_->GeometryKind()) {
    case kKindPoint: {
      if (object > gen_->PointRecordCount()) return false;
      const GenPoint& p = gen_->Point(object);
      if (p.state == kStateDeleted) return false;
      POINT d;
      if (!WorldXYToDevice(p.x, p.y, d) || !InsideRect(DrawingRect(), d)) return false;
      ApplyPrintOffset(&d, 1);
      out = d;
      return true;
    }
    case kKindLine: {
      if (object > gen_->LineRecordCount()) return false;
      const GenLine& line = gen_->Line(object);
      if (line.state == kStateDeleted) return false;
      std::vector<POINT> anchors;
      if (GetLineLabelPoints(line.VertexCount(), line.points.data(), anchors) == 0) return false;
      out = anchors.front();
      return true;
    }
    case kKindPolygon: {
      if (object > gen_->PolygonRecordCount() || gen_->Polygon(object).state == kStateDeleted) return false;
      std::vector<POINT> points;
      if (GetPolygonLabelPoints(object, points) == 0) return false;
      out = points.front();
      return true;
    }
    default: return false;
  }
}

// Finds an object's anchor for a given view and returns it in world coordinates. The transform and
// the drawing rectangle stay set afterwards; only the offset switch is put back.
bool GenDraw::GetAnchorPointInRect(const VcTransform& transform, const RECT& client, int object,
                                   FPOINT& out) {
  if (gen_ == nullptr || gen_->GetObjectState(object) == kStateDeleted) return false;
  SetTransform(transform);
  SetDrawingRect(client);
  // The offset must be off while the anchor is searched, as DeviceToWorld would otherwise convert
  // a shifted position.
  const bool before = SetNoPrintOffset(true);
  POINT d;
  const bool found = GetAnchorPoint(object, d) && DeviceToWorld(d, out) != 0;
  SetNoPrintOffset(before);
  return found;
}

// Finds the places of labels and graphs in the given screen view and keeps them in world
// coordinates. Painting at another scale reads these stores, so labels keep their places on the
// map. The transform, the rectangles and the extent must be set before the searches, which all
// depend on them.
void GenDraw::PrepareLabelPositions(const VcTransform& transform, const RECT& client) {
  if (gen_ == nullptr) return;
  SetTransform(transform);
  SetThinningFromScale();
  SetDrawingRect(client);
  SetPrintRect(client);
  FRECT extent;
  if (DeviceRectToWorld(client, extent)) SetViewExtent(extent);
  const bool before = SetNoPrintOffset(true);
  // A position that cannot be converted is stored as the sentinel in both coordinates; the polygon
  // and graph painters look for it in y.
  auto toWorld = [&](const POINT& d) {
    FPOINT w{kNoLabelPoint, kNoLabelPoint};
    if (!DeviceToWorld(d, w)) w = {kNoLabelPoint, kNoLabelPoint};
    return w;
  };
  // GraphPrintRatio later divides the output's scale by this one to enlarge the charts.
  graphScreenScale_ = transform.scaleX;
  StoreGraphAnchors();
  const int kind = gen_->GeometryKind();
  if (kind == kKindLine && (settings_.lineFlags & DrawSetting::kLabelBit) != 0 &&
      MaxVisibleLineVertices() > 0) {
    // One slot more than there are lines, because records are numbered from 1 and slot 0 stays
    // unused: 10 lines need 11 slots.
    const std::size_t size = static_cast<std::size_t>(gen_->LineRecordCount()) + 1;
    if (lineAnchors_.size() != size) lineAnchors_.resize(size);
    std::vector<POINT> anchors;
    for (int i = 1; i <= gen_->LineRecordCount(); ++i) {
      std::vector<FPOINT>& stored = lineAnchors_[static_cast<std::size_t>(i)];
      // Cleared before the tests below, so that a line that has since been deleted or left the
      // view does not keep its old anchors.
      stored.clear();
      const GenLine& line = gen_->Line(i);
      if (line.state == kStateDeleted || IsRectOutside(line.extent)) continue;
      GetLineLabelPoints(line.VertexCount(), line.points.data(), anchors);
      for (const POINT& a : anchors) stored.push_back(toWorld(a));
    }
  }
  if (kind == kKindPolygon && (settings_.polygonFlags & DrawSetting::kLabelBit) != 0) {
    const std::size_t size = static_cast<std::size_t>(gen_->PolygonRecordCount()) + 1;
    if (polygonLabelPoints_.size() != size) polygonLabelPoints_.resize(size);
    std::vector<POINT> points;
    for (int i = 1; i <= gen_->PolygonRecordCount(); ++i) {
      FPOINT& stored = polygonLabelPoints_[static_cast<std::size_t>(i)];
      // Reset before the tests for the same reason: a skipped polygon must not keep the point of
      // an earlier view.
      stored = {kNoLabelPoint, kNoLabelPoint};
      const GenPolygon& p = gen_->Polygon(i);
      if (p.state == kStateDeleted || IsRectOutside(p.extent)) continue;
      if (GetPolygonLabelPoints(i, points) > 0) stored = toWorld(points.front());
    }
  }
  SetNoPrintOffset(before);
}

// --- Text objects -----------------------------------------------------------------------------

struct GenDraw::TextLayout {
  platform::LogFont font;
  POINT at{};         // the left of the text's baseline box bottom
  platform::TextSize size;
  double theta = 0;   // radians, counter-clockwise
  std::string text;
};

// Takes the latitude in the middle of the view, since the ground length of a second of longitude
// shrinks towards the poles. A view from 30 to 40 degrees is measured at 35. An extent without
// height falls back to the given y, which must be in the layer's own coordinates.
double GenDraw::MetresPerSecondAt(const VcCoord& coord, double fallbackY) const {
  const FRECT& e = coord.ViewExtent();
  double y = (e.ymin + e.ymax) / 2.0;
  if (!(e.ymax > e.ymin)) y = fallbackY;
  const double lat = gen_->CoordinateKind() == kCoordWebMercator ? MercatorYToLat(y) : y;
  return MetresPerSecondLon(lat);
}

// Works out font, size, angle and starting point of a text object without drawing it, so that
// painting, frames and bounds agree. The device serves only to measure. On failure out may be
// partly filled and must not be used.
bool GenDraw::LayoutTextObject(Dc& dc, const VcCoord& coord, int number, double dx, double dy,
                               double rotation, bool scalePixelHeight, TextLayout& out) const {
  if (number < 1 || number > gen_->TextRecordCount()) return false;
  const GenText& t = gen_->Text(number);
  const GENATR* record = gen_->GetAttributes(number);
  const GenAttrTextPtr text = record != nullptr ? record->GetField(kAttrTitle) : GenAttrTextPtr();
  if (text == nullptr || text->empty()) return false;
  out.text = *text;
  platform::LogFont& font = out.font;
  font = platform::LogFont{};
  font.faceName = t.faceName;
  font.charSet = 1;
  font.weight = t.weight;
  font.italic = t.italic;
  // Escapement counts tenths of a degree counter-clockwise, while rotation comes in radians and
  // turns clockwise: a rotation of pi / 2 takes 900 off the angle.
  font.escapement = t.angle - Round(rotation * 180.0 / std::numbers::pi * 10.0);
  if (t.groundSize > 0) {
    // The value DrawTextObjects stored for the whole view comes first, so that its texts share one
    // scale. Without a positive one it is worked out from the given view. If the result is still
    // not positive, the size cannot be converted and the text is left out.
    const double perSecond = metresPerSecond_ > 0 ? metresPerSecond_ : MetresPerSecondAt(coord, t.y);
    if (!(perSecond > 0)) return false;
    // Turns the ground size, in hundredths of a metre, into degrees. At 30 metres a second a
    // degree measures 108000 metres, so a size of 10800 is 108 metres or 0.001 degree, which at
    // 20000 pixels a degree makes a font 20 pixels high.
    double worldSize = t.groundSize / 100.0 / (perSecond * 3600.0);
    if (gen_->CoordinateKind() == kCoordWebMercator) worldSize = LonToMercatorX(worldSize);
    const int h = Round(worldSize * coord.ScaleX());
    // A height that rounds to 0 means the text is too small to show at this scale.
    if (h == 0) return false;
    font.height = h;
  } else {
    font.height = t.pixelHeight;
    if (scalePixelHeight) {
      platform::LogFont scaled;
      coord.CreateScaledFont(font, scaled);
      font = scaled;
    }
  }
  if (t.vertical != 0) {
    // A quarter turn clockwise makes the line of text run down the screen.
    font.escapement -= 900;
    // The vertical form of the face stands the characters upright down the column.
    if (font.faceName.empty() || font.faceName.front() != '@') font.faceName = std::string("@") + font.faceName;
  }
  POINT p;
  if (!coord.WorldXYToDevice(t.x + dx, t.y + dy, p)) return false;
  // The font is selected only for measuring, and the saved state gives the caller's own font back.
  dc.SaveDC();
  dc.SelectFont(font);
  out.size = dc.GetTextExtent(out.text);
  dc.RestoreDC();
  const double w = out.size.cx;
  const double h = out.size.cy;
  const double theta = font.escapement / 10.0 * std::numbers::pi / 180.0;
  out.theta = theta;
  const double up = theta + std::numbers::pi / 2;
  // Moves the point back by a distance against the given direction. Device y grows downwards,
  // hence the plus sign for the sine.
  auto shift = [&](double angle, double by) {
    p.x -= Round(std::cos(angle) * by);
    p.y += Round(std::sin(angle) * by);
  };
  // The share of the text's length that lies before the anchor: nothing for placement 0, half for
  // 1 and the whole for 2.
  auto part = [](int placement, double whole) {
    return placement == 1 ? whole / 2 : placement == 2 ? whole : 0.0;
  };
  if (t.vertical == 0) {
    // Across the baseline by the vertical placement, then along it by the horizontal one.
    const double across = t.verticalPlacement == 0 ? h : t.verticalPlacement == 1 ? h / 2 : 0.0;
    shift(up, across);
    shift(theta, part(t.horizontalPlacement, w));
  } else {
    // A column: across it by the horizontal placement, along it by the vertical one.
    shift(up, part(t.horizontalPlacement, h));
    // The text's width runs down the column here. With placement 2 and a width of 80, an unrotated
    // column starts 80 pixels higher and ends level with its anchor.
    shift(theta, part(t.verticalPlacement, w));
  }
  out.at = p;
  return true;
}

// Draws one text object, or all of them when object is 0. Colours, background and alignment are
// set here, while DrawTextObject adds the font and the position.
void GenDraw::DrawTextObjects(int object) {
  if (gen_->TextRecordCount() == 0 || (settings_.textFlags & DrawSetting::kLabelBit) == 0) return;
  if (dc_ == nullptr) return;
  Dc& dc = *dc_;
  dc.SaveDC();
  dc.SetTextAlign(platform::kTextLeft | platform::kTextBottom);
  const FRECT saved = ViewExtent();
  // The size of map-sized texts follows the middle of the whole view, not of the part
  // repainted now, so that every strip of a partial repaint draws a text at one size.
  FRECT whole;
  if (DeviceRectToWorld(DrawingRect(), whole)) SetViewExtent(whole);
  // Has to follow the change of the extent, because MetresPerSecondAt reads its middle.
  // LayoutTextObject then uses this one value for all the texts.
  metresPerSecond_ = MetresPerSecondAt(*this, 0.0);
  const int first = object == 0 ? 1 : object;
  const int last = object == 0 ? gen_->TextRecordCount() : std::min(object, gen_->TextRecordCount());
  for (bool selectedPass : {false, true}) {
    for (int i = std::max(first, 1); i <= last; ++i) {
      const GenText& t = gen_->Text(i);
      if (IsObjectSkipped(selectedPass, t.state) || ClipCodeXY(t.x, t.y) != 0) continue;
      dc.SetTextColour(DrawsSelected(t.state) ? kSelectionColour : t.textColour);
      const bool opaque = t.backgroundMode == FontInfo::kBackOpaque;
      dc.SetBackgroundOpaque(opaque);
      if (opaque) dc.SetBackgroundColour(t.backgroundColour);
      // A null device means the drawer's own, for which DrawTextObject also applies the print
      // offset.
      DrawTextObject(nullptr, i, 0, 0, 0);
    }
  }
  dc.SetBackgroundColour(kWhite);
  SetViewExtent(saved);
  dc.RestoreDC();
}

// Changes nothing but the font on the target. The position it writes at is the bottom left of the
// text, so the caller must have set the matching alignment, and also the colours, beforehand.
void GenDraw::DrawTextObject(Dc* dc, int text, double dx, double dy, double rotation) {
  Dc* target = dc != nullptr ? dc : dc_;
  if (target == nullptr || gen_ == nullptr) return;
  TextLayout layout;
  if (!LayoutTextObject(*target, *this, text, dx, dy, rotation, true, layout)) return;
  // A device handed in by the caller is drawn on without the print offset.
  if (dc == nullptr) ApplyPrintOffset(&layout.at, 1);
  if (IsFarOffDevice(layout.at)) return;
  target->SaveDC();
  target->SelectFont(layout.font);
  target->TextOut(layout.at.x, layout.at.y, layout.text);
  target->RestoreDC();
}

// Draws a text as it would look after being moved by dx and dy in world units and turned by
// rotation; the stored record is not changed.
void GenDraw::DrawTextPreview(Dc& dc, int text, double dx, double dy, double rotation) {
  DrawTextObject(&dc, text, dx, dy, rotation);
}

bool GenDraw::GetTextObjectFrame(Dc& dc, int text, double dx, double dy, double rotation,
                                 POINT frame[5]) {
  if (gen_ == nullptr) return false;
  TextLayout layout;
  if (!LayoutTextObject(dc, *this, text, dx, dy, rotation, false, layout)) return false;
  const double w = layout.size.cx;
  const double t = layout.size.cy;
  const double c = std::cos(layout.theta);
  const double s = std::sin(layout.theta);
  const POINT p0 = layout.at;
  // The corners run from bottom left over top left and top right to bottom right, and the fifth
  // point closes the outline. An unrotated text at (100, 120), 80 wide and 20 high, gives (100,
  // 120), (100, 100), (180, 100) and (180, 120).
  const POINT p1{p0.x - Round(t * s), p0.y - Round(t * c)};
  const POINT along{Round(w * c), -Round(w * s)};
  frame[0] = p0;
  frame[1] = p1;
  frame[2] = {p1.x + along.x, p1.y + along.y};
  frame[3] = {p0.x + along.x, p0.y + along.y};
  frame[4] = p0;
  return true;
}

// Takes the text's frame and pushes its corners outwards from the centre, which leaves a margin
// around the text for the rotation frame.
bool GenDraw::GetTextRotateFrame(Dc& dc, int text, double dx, double dy, double rotation,
                                 POINT frame[5]) {
  if (!GetTextObjectFrame(dc, text, dx, dy, rotation, frame)) return false;
  const double cx = (frame[0].x + frame[1].x + frame[2].x + frame[3].x) / 4.0;
  const double cy = (frame[0].y + frame[1].y + frame[2].y + frame[3].y) / 4.0;
  // The distance between the first two corners is the text's height, so a text 30 pixels high has
  // its corners moved 10 pixels along the diagonals.
  const double grow = std::hypot(frame[1].x - frame[0].x, frame[1].y - frame[0].y) / 3.0;
  for (int k = 0; k < 4; ++k) {
    const double vx = frame[k].x - cx;
    const double vy = frame[k].y - cy;
    const double length = std::hypot(vx, vy);
    // A corner that coincides with the centre has no direction to move in, and dividing by its
    // length would fail.
    if (length == 0) continue;
    frame[k].x = Round(frame[k].x + vx / length * grow);
    frame[k].y = Round(frame[k].y + vy / length * grow);
  }
  // The closing point is copied again because the loop moved the first corner.
  frame[4] = frame[0];
  return true;
}

bool GenDraw::GetTextObjectBounds(int text, FRECT& box) const {
  if (gen_ == nullptr || text < 1 || text > gen_->TextRecordCount()) return false;
  const GenText& t = gen_->Text(text);
  // Set ahead of the layout, so that a text that cannot be laid out still leaves its anchor in the
  // box, although the result is false.
  box = {t.x, t.y, t.x, t.y};
  // The view's transform when there is a view; the last paint's otherwise.
  VcCoord coord = *this;
  if (host_ != nullptr) {
    if (const std::optional<VcTransform> view = host_->ViewTransform()) coord.SetTransform(*view);
  }
  MeasureSurface surface;
  TextLayout layout;
  if (!LayoutTextObject(surface.dc(), coord, text, 0, 0, 0, false, layout)) return false;
  const double w = layout.size.cx;
  const double h = layout.size.cy;
  const double c = std::cos(layout.theta);
  const double s = std::sin(layout.theta);
  const POINT p0 = layout.at;
  const POINT p1{p0.x - Round(h * s), p0.y - Round(h * c)};
  const POINT corners[4] = {p0, p1, {p1.x + Round(w * c), p1.y - Round(w * s)},
                            {p0.x + Round(w * c), p0.y - Round(w * s)}};
  bool first = true;
  // The box spans all four corners, as those of a turned text may each mark a different edge. The
  // first corner starts the box, so the anchor set above does not widen it.
  for (const POINT& corner : corners) {
    FPOINT world;
    if (!coord.DeviceToWorld(corner, world)) return false;
    if (first) {
      box = {world.x, world.y, world.x, world.y};
      first = false;
    } else {
      box.xmin = std::min(box.xmin, world.x);
      box.ymin = std::min(box.ymin, world.y);
      box.xmax = std::max(box.xmax, world.x);
      box.ymax = std::max(box.ymax, world.y);
    }
  }
  return true;
}

// --- Margins ----------------------------------------------------------------------------------

RECT GenDraw::ComputeLabelMargin(const DrawSetting& settings, bool selectedOnly) const {
  // Finds how far labels can reach beyond their anchors by measuring the texts in view, then
  // assigns the widest and the tallest to the sides on which the placement puts them. The margin
  // stays zero without a layer or with labels switched off.
  RECT margin{0, 0, 0, 0};
  if (gen_ == nullptr) return margin;
  const int kind = gen_->GeometryKind();
  const FontInfo& style = settings.labelStyle;
  MeasureSurface surface;
  Dc& dc = surface.dc();
  dc.SelectFont(style.font);
  int widest = 0;
  int tallest = 0;
  auto measure = [&](std::string_view text) {
    if (text.empty()) return;
    const platform::TextSize size = dc.GetTextExtent(text);
    widest = std::max(widest, size.cx);
    tallest = std::max(tallest, size.cy);
  };
  // Objects anywhere in the view count, not only those of the strip painted last: an edit
  // elsewhere must still repaint the whole reach of its labels.
  VcCoord view = *this;
  FRECT whole;
  if (DeviceRectToWorld(DrawingRect(), whole)) view.SetViewExtent(whole);
  // Deleted objects never count; with selectedOnly, just the selected ones do.
  auto counts = [&](int state) {
    return state != kStateDeleted && (!selectedOnly || state == kStateSelected);
  };
  // The texts of labels as they would be drawn with settings (formula labels excepted:
  // their layers repaint whole).
  auto measureLabel = [&](int object) {
    const int item = LabelItemOf(settings);
    if (settings.labelDataSource == DrawSetting::kFromJoinedTable) {
      if (std::optional<std::string> text = GetJoinedLabelText(object, LabelColumnOf(settings))) measure(*text);
    } else if (item == 0) {
      const int id = gen_->GetObjectId(object);
      if (id != 0) measure(IdText(id));
    } else if (std::optional<std::string> text = GetAttributeLabelText(object, item)) {
      measure(LongestLabelLine(*text));
    }
  };
  switch (kind) {
    case kKindPoint:
      if ((settings.pointFlags & DrawSetting::kLabelBit) == 0) return margin;
      for (int i = 1; i <= gen_->PointRecordCount(); ++i) {
        const GenPoint& p = gen_->Point(i);
        if (counts(p.state) && view.ClipCodeXY(p.x, p.y) == 0) measureLabel(i);
      }
      break;
    case kKindLine:
      if ((settings.lineFlags & DrawSetting::kLabelBit) == 0) return margin;
      for (int i = 1; i <= gen_->LineRecordCount(); ++i) {
        const GenLine& l = gen_->Line(i);
        if (counts(l.state) && !view.IsRectOutside(l.extent)) measureLabel(i);
      }
      break;
    case kKindPolygon:
      if ((settings.polygonFlags & DrawSetting::kLabelBit) == 0) return margin;
      for (int i = 1; i <= gen_->PolygonRecordCount(); ++i) {
        const GenPolygon& p = gen_->Polygon(i);
        if (counts(p.state) && !view.IsRectOutside(p.extent)) measureLabel(i);
      }
      break;
    case kKindText:
      if ((settings.textFlags & DrawSetting::kLabelBit) == 0) return margin;
      for (int i = 1; i <= gen_->TextRecordCount(); ++i) {
        const GenText& t = gen_->Text(i);
        if (!counts(t.state) || view.ClipCodeXY(t.x, t.y) != 0) continue;
        const GENATR* record = gen_->GetAttributes(i);
        if (const GenAttrTextPtr text = record != nullptr ? record->GetField(kAttrTitle) : GenAttrTextPtr()) measure(*text);
      }
      return RECT{0, tallest, widest, 0};
    default: return margin;
  }
  // The margin lies on the side towards which the text runs. For a widest label of 80 pixels,
  // placement 0 needs 80 on the right, placement 1 needs 40 on both sides and placement 2 needs 80
  // on the left.
  switch (style.horzPlace) {
    case 0: margin.right = widest; break;
    case 1: margin.left = margin.right = widest / 2; break;
    case 2: margin.left = widest; break;
    default: break;
  }
  // Likewise, placement 0 writes below the anchor and needs room at the bottom, while placement 2
  // writes above it and needs room at the top.
  switch (style.vertPlace) {
    case 0: margin.bottom = tallest; break;
    case 1: margin.top = margin.bottom = tallest / 2; break;
    case 2: margin.top = tallest; break;
    default: break;
  }
  return margin;
}
