/*
 * Builds map features from the parse events of a cadastral map XML and turns them into attribute
 * rows. The element being read is tracked by flags: startElement picks the part of the document
 * that is open and where its text goes, characters stores the text or coordinate, and endElement
 * calls the make method for what has closed. Points, curves and surfaces are stored first and
 * indexed by id; features then look them up, so geometry must precede its users in the file.
 * Working members such as id_, refs_, x_ and y_ are shared by the element kinds and reset between
 * them. Stored vertices are charged to one budget, and exceeding it stops the parse.
 */
#include "fielddata/ZmnHandler.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <tuple>

#include "common/XmlParse.h"
#include "platform/TextCodec.h"

namespace zmn {
namespace {

constexpr std::string_view kPublicCoordinates = "公共座標";
// The placeholders take the path and the vertex limit, in the order in which Read passes them.
constexpr const char* kTooLarge = "%s\n地図XMLファイルが大きすぎます。読み込めるのは %zu 点までです。";
// The largest zone number kept from a 座標系 text; more digits only make it larger.
constexpr int kZoneDigitCap = 1000;

// Each non-empty piece replaces what out held, cut to the byte limit; an empty one leaves out
// alone, so a preset value such as the "+" orientation survives an empty element.
void KeepText(std::string_view text, std::string& out) {
  std::string converted;
  platform::WideToAnsi(text, converted);
  if (converted.empty()) return;
  out = platform::CutToCp932Bytes(converted, kMaxZmnTextBytes);
}

// first marks that no point has been seen yet. Without it the zero rectangle would pull the extent
// to the origin: (5,5) and (7,3) must give 5 to 7 and 3 to 5.
void Grow(FRECT& r, const FPOINT& p, bool& first) {
  if (first) {
    r = {p.x, p.y, p.x, p.y};
    first = false;
    return;
  }
  r.xmin = std::min(r.xmin, p.x);
  r.ymin = std::min(r.ymin, p.y);
  r.xmax = std::max(r.xmax, p.x);
  r.ymax = std::max(r.ymax, p.y);
}

// The index holds positions, not addresses, so it stays right while the vector grows. The returned
// pointer does not: it is valid only until the next record is added. Null for an unknown id.
template <typename Record>
const Record* Find(const std::vector<Record>& records,
                   const std::map<std::string, std::size_t, std::less<>>& index,
                   const std::string& id) {
  const auto it = index.find(id);
  return it == index.end() ? nullptr : &records[it->second];
}

std::string Joined(std::initializer_list<const std::string*> parts) {
  std::string out;
  for (const std::string* p : parts) out += *p;
  return out;
}

}  // namespace

// "公共座標9系" gives 9. A text with another beginning, or without a digit right after it, gives 0.
int ZoneOfCoordinateSystem(std::string_view text) {
  if (!text.starts_with(kPublicCoordinates)) return 0;
  text.remove_prefix(kPublicCoordinates.size());
  int zone = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') break;
    // The cap is applied at every digit, so no length of number overflows: 99999 runs through 9,
    // 99, 999, 1000, 1000.
    zone = std::min(zone * 10 + (c - '0'), kZoneDigitCap);
  }
  return zone;
}

ZmnHandler::ZmnHandler(std::unique_ptr<ZmnMessageWindow> window, std::size_t maxVertices)
    : window_(std::move(window)), maxVertices_(maxVertices) {}

// Closes the window when the end of the map was never reached, as after a stopped parse. The
// normal end closes and releases it in endElement, so it is not closed twice.
ZmnHandler::~ZmnHandler() {
  if (window_) window_->Close();
}

// Looks at features only: a file with points, curves and surfaces but no feature using them is
// still empty.
bool ZmnHandler::Empty() const {
  return controlPoints_.empty() && boundaryPoints_.empty() && boundaryLines_.empty() &&
         provisionalLines_.empty() && parcels_.empty() && sheets_.empty();
}

// Charges units to the vertex budget before anything is stored. Once a request is refused, later
// ones are refused too, whatever their size, and the parse is told to stop.
bool ZmnHandler::Spend(std::size_t units) {
  if (tooLarge_) return false;
  // spent_ never exceeds maxVertices_, so the subtraction cannot wrap, while adding units to
  // spent_ could. With a limit of 10 and 8 spent, 2 units still pass and 3 do not.
  if (units > maxVertices_ - spent_) {
    tooLarge_ = true;
    StopParse();
    return false;
  }
  spent_ += units;
  return true;
}

void ZmnHandler::Diagnostic(const char* format, ...) {
  // Messages past the limit are only counted, so a badly damaged file does not bury the user in
  // them.
  if (++diagnostics_ > kMaxZmnDiagnostics) return;
  char text[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  // The finished text goes through "%s" because it can contain ids from the file, and a percent
  // sign there must not be read as a format.
  ShowWarning("%s", text);
}

// Adds an entry for each reference element, since the make methods judge a curve or ring by the
// number of entries. The bound is needed because references are not charged to the vertex budget
// until they are resolved.
void ZmnHandler::AddReference(platform::SaxAttributes attributes) {
  if (refs_.size() >= kMaxZmnReferences) {
    tooLarge_ = true;
    StopParse();
    return;
  }
  std::string ref;
  platform::GetSaxAttribute(attributes, "idref", ref);
  refs_.push_back(std::move(ref));
}

// --- Events ------------------------------------------------------------------------------

void ZmnHandler::startElement(const platform::SaxName& name, platform::SaxAttributes attributes) {
  const std::string_view local = name.localName;
  // Cleared for every element, so text is stored only directly inside an element that sets a
  // target below.
  textTarget_ = nullptr;
  // inMap_ ends with the element, while isMap_ stays set as the record that a map was seen.
  if (local == "地図" && !inMap_) {
    inMap_ = isMap_ = true;
    return;
  }
  if (!inMap_) return;
  // Handled before the dispatch because points, direct positions and sheet corners all use these
  // two. Elsewhere they are ignored.
  if (name.qName == "zmn:X" || name.qName == "zmn:Y") {
    if (inPoint_ || inDirect_ || inCorner_) {
      readingX_ = name.qName == "zmn:X";
      readingY_ = !readingX_;
    }
    return;
  }
  // At most one of these three parts is open at a time: they are entered only from StartTopLevel,
  // which is not reached while one of them is open.
  if (inSpatial_) return StartSpatial(local, attributes);
  if (inThematic_) return StartThematic(local, attributes);
  if (inSheet_) return StartSheet(local);
  StartTopLevel(local);
}

void ZmnHandler::StartTopLevel(std::string_view local) {
  if (local == "地図名") textTarget_ = &mapName_;
  else if (local == "市区町村コード") textTarget_ = &municipalityCode_;
  else if (local == "市区町村名") textTarget_ = &municipalityName_;
  else if (local == "座標系") {
    // Only collected here; the zone is worked out when the element ends and its text is in.
    inCoordinateSystem_ = true;
    coordinateSystem_.clear();
    textTarget_ = &coordinateSystem_;
  } else if (local == "空間属性") inSpatial_ = true;
  else if (local == "主題属性") inThematic_ = true;
  else if (local == "図郭") inSheet_ = true;
}

// While a primitive is open only its own children matter, so the open one is tested first and
// returns. A new primitive can start only when none is open.
void ZmnHandler::StartSpatial(std::string_view local, platform::SaxAttributes attributes) {
  if (inPoint_) return;
  if (inCurve_) {
    if (local == "GM_PointRef.point") {
      AddReference(attributes);
    } else if (local == "GM_Position.direct") {
      inDirect_ = true;
      x_ = y_ = 0.0;
    }
    return;
  }
  if (inOriented_) {
    if (local == "GM_OrientablePrimitive.orientation") textTarget_ = &orientation_;
    else if (local == "GM_OrientablePrimitive.primitive") AddReference(attributes);
    return;
  }
  if (inSurface_) {
    if (local == "GM_SurfaceBoundary.exterior") {
      inExterior_ = true;
      // refs_ serves one ring at a time, so each boundary starts with an empty list.
      refs_.clear();
    } else if (local == "GM_SurfaceBoundary.interior") {
      inInterior_ = true;
      refs_.clear();
    } else if (local == "GM_CompositeCurve.generator" && (inExterior_ || inInterior_)) {
      AddReference(attributes);
    }
    return;
  }
  // Cleared before the kind is known, so that a primitive without an id does not take over the
  // previous one's.
  id_.clear();
  if (local == "GM_Point") {
    inPoint_ = true;
    // An axis missing from the file then reads as 0 instead of the previous point's value.
    x_ = y_ = 0.0;
  } else if (local == "GM_Curve") {
    inCurve_ = true;
  } else if (local == "GM_OrientableCurve") {
    inOriented_ = true;
    // Without an orientation element the curve keeps its base's direction.
    orientation_.assign(1, '+');
  } else if (local == "GM_Surface") {
    inSurface_ = true;
  } else {
    return;
  }
  platform::GetSaxAttribute(attributes, "id", id_);
}

void ZmnHandler::StartThematic(std::string_view local, platform::SaxAttributes attributes) {
  // Between features only a feature's start element is of interest; it decides which child names
  // count until that same element ends.
  if (feature_ == Feature::kNone) {
    if (local == "筆") feature_ = Feature::kParcel;
    else if (local == "筆界点") feature_ = Feature::kBoundaryPoint;
    else if (local == "筆界線") feature_ = Feature::kBoundaryLine;
    else if (local == "仮行政界線") feature_ = Feature::kProvisionalLine;
    else if (local == "基準点") feature_ = Feature::kControlPoint;
    return;
  }
  // Common to all feature kinds: id_ becomes the id of the geometry the feature refers to, which
  // its make method looks up.
  if (local == "形状") {
    platform::GetSaxAttribute(attributes, "idref", id_);
    return;
  }
  switch (feature_) {
    case Feature::kParcel: {
      // A name's position here is its index in parcelTexts_, so the order must agree with the
      // index constants used in ParcelRows. "大字名" is at position 4 and fills parcelTexts_[4].
      static constexpr std::array<std::string_view, kParcelTextCount> kNames = {
          "大字コード", "丁目コード", "小字コード", "予備コード", "大字名", "丁目名",
          "小字名",     "予備名",     "地番",       "精度区分",   "座標値種別"};
      const auto it = std::find(kNames.begin(), kNames.end(), local);
      if (it != kNames.end()) textTarget_ = &parcelTexts_[static_cast<std::size_t>(it - kNames.begin())];
      break;
    }
    case Feature::kBoundaryPoint:
      if (local == "点番名") textTarget_ = &number_;
      else if (local == "境界標種別") textTarget_ = &markerKind_;
      break;
    case Feature::kBoundaryLine:
    case Feature::kProvisionalLine:
      if (local == "線種別") textTarget_ = &lineKind_;
      break;
    case Feature::kControlPoint:
      if (local == "名称") textTarget_ = &name_;
      else if (local == "基準点種別") textTarget_ = &kind_;
      else if (local == "埋標区分") textTarget_ = &marker_;
      break;
    case Feature::kNone: break;
  }
}

// While the date is open only its three parts are taken, so the other sheet elements cannot be
// mixed up with them.
void ZmnHandler::StartSheet(std::string_view local) {
  if (inDate_) {
    if (local == "年") textTarget_ = &year_;
    else if (local == "月") textTarget_ = &month_;
    else if (local == "日") textTarget_ = &day_;
    return;
  }
  // The order fixes the index into corners_ and must match the order in which makeSheet unpacks
  // them: lower left, upper left, lower right, upper right.
  static constexpr std::array<std::string_view, 4> kCorners = {"左下座標", "左上座標", "右下座標",
                                                               "右上座標"};
  if (const auto it = std::find(kCorners.begin(), kCorners.end(), local); it != kCorners.end()) {
    inCorner_ = true;
    corner_ = static_cast<int>(it - kCorners.begin());
    x_ = y_ = 0.0;
  } else if (local == "地図番号") textTarget_ = &sheetNumber_;
  else if (local == "縮尺分母") textTarget_ = &sheetScale_;
  else if (local == "地図種類") textTarget_ = &sheetKind_;
  else if (local == "地図分類") textTarget_ = &sheetClass_;
  else if (local == "地図材質") textTarget_ = &sheetMaterial_;
  else if (local == "地図作成年月日") inDate_ = true;
}

void ZmnHandler::characters(std::string_view text) {
  // Coordinates come before the text target; text with neither, such as the white space between
  // elements, is dropped.
  if (readingX_) x_ = platform::WideToDouble(text);
  else if (readingY_) y_ = platform::WideToDouble(text);
  else if (textTarget_ != nullptr) KeepText(text, *textTarget_);
}

void ZmnHandler::endElement(const platform::SaxName& name) {
  const std::string_view local = name.localName;
  // Reset here as well as at each start, so the white space after a closed child is not stored as
  // its parent's text.
  textTarget_ = nullptr;
  readingX_ = readingY_ = false;
  if (!inMap_) return;
  if (name.qName == "zmn:X" || name.qName == "zmn:Y") return;
  if (inSpatial_) {
    if (inPoint_ && local == "GM_Point") {
      inPoint_ = false;
      makePoint();
    } else if (inCurve_ && local == "GM_Position.direct" && inDirect_) {
      inDirect_ = false;
      // The axes change places: the file's zmn:Y becomes x and its zmn:X becomes y, so X=100,
      // Y=200 is stored as (200,100). Points and sheet corners are stored the same way, and all
      // three must agree.
      if (positions_.size() < kMaxZmnReferences) positions_.push_back({y_, x_});
    } else if (inCurve_ && local == "GM_Curve") {
      inCurve_ = inDirect_ = false;
      makeArc();
    } else if (inOriented_ && local == "GM_OrientableCurve") {
      inOriented_ = false;
      makeArc2();
    } else if (inSurface_ && local == "GM_SurfaceBoundary.exterior") {
      inExterior_ = false;
      makeExterior();
    } else if (inSurface_ && local == "GM_SurfaceBoundary.interior") {
      inInterior_ = false;
      makeInterior();
    } else if (inSurface_ && local == "GM_Surface") {
      inSurface_ = inExterior_ = inInterior_ = false;
      makePol();
    } else if (!inPoint_ && !inCurve_ && !inOriented_ && !inSurface_ && local == "空間属性") {
      // Lookups go through the identifier indexes, which are kept sorted all along.
      inSpatial_ = false;
    }
    return;
  }
  if (inThematic_) {
    if (feature_ == Feature::kNone) {
      if (local == "主題属性") inThematic_ = false;
      return;
    }
    // A feature closes only on the element that opened it; the ends of its children change
    // nothing.
    const bool ends = (feature_ == Feature::kParcel && local == "筆") ||
                      (feature_ == Feature::kBoundaryPoint && local == "筆界点") ||
                      (feature_ == Feature::kBoundaryLine && local == "筆界線") ||
                      (feature_ == Feature::kProvisionalLine && local == "仮行政界線") ||
                      (feature_ == Feature::kControlPoint && local == "基準点");
    if (!ends) return;
    switch (feature_) {
      case Feature::kParcel: makeParcel(); break;
      case Feature::kBoundaryPoint: makeBoundaryPoint(); break;
      case Feature::kBoundaryLine: makeBoundaryLine(); break;
      case Feature::kProvisionalLine: makeProvisionalLine(); break;
      case Feature::kControlPoint: makeControlPoint(); break;
      case Feature::kNone: break;
    }
    feature_ = Feature::kNone;
    // Done even when the feature was dropped, or its texts would appear in the next feature that
    // lacks them.
    ClearFeature();
    return;
  }
  if (inSheet_) {
    if (inDate_ && local == "地図作成年月日") {
      inDate_ = false;
    } else if (inCorner_ && (local == "左下座標" || local == "左上座標" || local == "右下座標" ||
                             local == "右上座標")) {
      inCorner_ = false;
      // The index is set only by a corner's start element, and going back to -1 keeps one corner
      // from being stored twice.
      if (corner_ >= 0) corners_[static_cast<std::size_t>(corner_)] = {y_, x_};
      corner_ = -1;
    } else if (local == "図郭") {
      inSheet_ = inDate_ = inCorner_ = false;
      makeSheet();
    }
    return;
  }
  if (local == "座標系" && inCoordinateSystem_) {
    inCoordinateSystem_ = false;
    zone_ = ZoneOfCoordinateSystem(coordinateSystem_);
  } else if (local == "地図") {
    inMap_ = false;
    if (window_) {
      window_->Close();
      window_.reset();
    }
  }
}

// --- Primitives --------------------------------------------------------------------------

void ZmnHandler::makePoint() {
  if (Spend(1)) {
    // The size before the push is the position the new point will take, so the index entry is made
    // first. For a repeated id emplace keeps the earlier entry, and lookups go on finding the
    // first point.
    pointIndex_.emplace(id_, points_.size());
    points_.push_back({id_, y_, x_});
  }
  x_ = y_ = 0.0;
  id_.clear();
}

// A curve is a straight piece between two ends, given either as two point references or as two
// direct positions. References win when there are two. Any other count gives a message and no
// curve; a reference to an unknown point drops the curve without one.
void ZmnHandler::makeArc() {
  if (refs_.size() == 2) {
    const ZmnPoint* a = FindPoint(refs_[0]);
    const ZmnPoint* b = FindPoint(refs_[1]);
    if (a != nullptr && b != nullptr && Spend(2)) {
      curveIndex_.emplace(id_, curves_.size());
      curves_.push_back({id_, {a->x, a->y}, {b->x, b->y}});
    }
  } else if (positions_.size() == 2) {
    if (Spend(2)) {
      curveIndex_.emplace(id_, curves_.size());
      curves_.push_back({id_, positions_[0], positions_[1]});
    }
  } else {
    Diagnostic("makeArc %s, %d\n", id_.c_str(), static_cast<int>(refs_.size()));
  }
  refs_.clear();
  positions_.clear();
  id_.clear();
}

// Stores a directed copy of an existing curve under its own id, in the same list, so a ring can
// refer to either kind. The base must already have been read.
void ZmnHandler::makeArc2() {
  if (refs_.size() == 1) {
    if (const ZmnCurve* base = FindCurve(refs_[0]); base != nullptr && Spend(2)) {
      // Copied before the push, which may move the records and leave base dangling.
      ZmnCurve curve{id_, base->start, base->end};
      // With any orientation but "+", a base from (0,0) to (5,0) is stored as (5,0) to (0,0).
      if (orientation_ != "+") std::swap(curve.start, curve.end);
      curveIndex_.emplace(id_, curves_.size());
      curves_.push_back(std::move(curve));
    }
  } else {
    Diagnostic("makeArc2 %d\n", static_cast<int>(refs_.size()));
  }
  refs_.clear();
  orientation_.clear();
  id_.clear();
}

// Takes the first curve's start and then every curve's end. Curves (0,0)-(4,0), (4,0)-(4,3) and
// (4,3)-(0,0) give (0,0), (4,0), (4,3), (0,0), so the ring closes only if the curves do. Fewer
// than three references give an empty ring, and unknown curves are passed over.
Ring ZmnHandler::RingFromReferences() const {
  Ring ring;
  if (refs_.size() < 3) return ring;
  if (const ZmnCurve* first = FindCurve(refs_.front())) ring.push_back(first->start);
  for (const std::string& ref : refs_) {
    if (const ZmnCurve* c = FindCurve(ref)) ring.push_back(c->end);
  }
  return ring;
}

// A second exterior in the same surface is reported and its points are added to the first.
void ZmnHandler::makeExterior() {
  if (!exterior_.empty()) {
    Diagnostic("makeExterior %s, %d\n", id_.c_str(), static_cast<int>(exterior_.size()));
  }
  Ring ring = RingFromReferences();
  if (Spend(ring.size())) exterior_.insert(exterior_.end(), ring.begin(), ring.end());
  refs_.clear();
}

void ZmnHandler::makeInterior() {
  Ring ring = RingFromReferences();
  // An empty ring is not kept, so every stored interior has vertices.
  if (!ring.empty() && Spend(ring.size())) interiors_.push_back(std::move(ring));
  refs_.clear();
}

// Finishes a surface from the rings gathered since the last one; without an exterior there is a
// message and no surface. The vertices were charged when the rings were made, so nothing is spent
// here.
void ZmnHandler::makePol() {
  if (exterior_.empty()) {
    Diagnostic("makePol %d\n", 0);
  } else {
    surfaceIndex_.emplace(id_, surfaces_.size());
    surfaces_.push_back({id_, std::move(exterior_), std::move(interiors_)});
  }
  // Needed after the moves too: a moved-from vector has no guaranteed content, and makeExterior
  // takes leftover points for a second exterior.
  exterior_.clear();
  interiors_.clear();
  refs_.clear();
  id_.clear();
}

const ZmnPoint* ZmnHandler::FindPoint(const std::string& id) const { return Find(points_, pointIndex_, id); }
const ZmnCurve* ZmnHandler::FindCurve(const std::string& id) const { return Find(curves_, curveIndex_, id); }
const ZmnSurface* ZmnHandler::FindSurface(const std::string& id) const {
  return Find(surfaces_, surfaceIndex_, id);
}

// --- Features ----------------------------------------------------------------------------

void ZmnHandler::makeParcel() {
  const ZmnSurface* s = FindSurface(id_);
  if (s == nullptr) return;
  // The parcel gets its own copy of the rings, so they are charged again: an exterior of 5 points
  // and one interior of 4 cost 5 + 1 + 4 = 10.
  std::size_t vertices = s->exterior.size() + 1;
  for (const Ring& r : s->interiors) vertices += r.size();
  if (!Spend(vertices)) return;
  parcels_.push_back({parcelTexts_, s->exterior, s->interiors});
}

// A point feature whose geometry is unknown is left out without a message, as are the other
// features.
void ZmnHandler::makeBoundaryPoint() {
  const ZmnPoint* p = FindPoint(id_);
  if (p != nullptr && Spend(1)) boundaryPoints_.push_back({number_, markerKind_, p->x, p->y});
}

void ZmnHandler::makeBoundaryLine() {
  const ZmnCurve* c = FindCurve(id_);
  if (c == nullptr || lineKind_ == "未描画線") return;
  // Two features over the same two ends (either way round) draw one line.
  const auto key = [](const FPOINT& a, const FPOINT& b) {
    // The smaller end by x, then y, goes first: (5,1)-(2,3) and (2,3)-(5,1) both give the key 2,
    // 3, 5, 1. Coordinates must be exactly equal to match.
    const bool swap = std::tie(b.x, b.y) < std::tie(a.x, a.y);
    const FPOINT& p = swap ? b : a;
    const FPOINT& q = swap ? a : b;
    return std::array<double, 4>{p.x, p.y, q.x, q.y};
  };
  // The first feature over a pair of ends is the one kept, with its line kind.
  if (!boundaryKeys_.insert(key(c->start, c->end)).second) return;
  if (Spend(2)) boundaryLines_.push_back({lineKind_, c->start, c->end});
}

// Unlike boundary lines, these are all kept, even when two share the same ends.
void ZmnHandler::makeProvisionalLine() {
  const ZmnCurve* c = FindCurve(id_);
  if (c != nullptr && Spend(2)) provisionalLines_.push_back({lineKind_, c->start, c->end});
}

void ZmnHandler::makeControlPoint() {
  const ZmnPoint* p = FindPoint(id_);
  if (p != nullptr && Spend(1)) controlPoints_.push_back({name_, kind_, marker_, p->x, p->y});
}

void ZmnHandler::ClearFeature() {
  id_.clear();
  for (std::string& t : parcelTexts_) t.clear();
  name_.clear();
  kind_.clear();
  marker_.clear();
  number_.clear();
  markerKind_.clear();
  lineKind_.clear();
}

void ZmnHandler::makeSheet() {
  // Five units for the five points of the closed ring built below.
  if (Spend(5)) {
    ZmnSheet sheet{sheetNumber_, sheetScale_, sheetKind_, sheetClass_, sheetMaterial_, {}, {}};
    // Missing parts are left out: year 2020 and month 4 without a day give "2020年4月".
    if (!year_.empty()) sheet.date += year_ + "年";
    if (!month_.empty()) sheet.date += month_ + "月";
    if (!day_.empty()) sheet.date += day_ + "日";
    const auto& [lowerLeft, upperLeft, lowerRight, upperRight] = corners_;
    // The stored corner order is not the drawing order: upper right has to come before lower
    // right, or the outline would cross itself. The first corner is repeated to close the ring.
    sheet.ring = {lowerLeft, upperLeft, upperRight, lowerRight, lowerLeft};
    sheets_.push_back(std::move(sheet));
  }
  for (std::string* t : {&sheetNumber_, &sheetScale_, &sheetKind_, &sheetClass_, &sheetMaterial_, &year_,
                         &month_, &day_})
    t->clear();
  // Like the texts, reset even if the sheet was refused, so a corner missing from the next sheet
  // is not taken from this one.
  corners_ = {};
}

// --- Results -----------------------------------------------------------------------------

FRECT ZmnHandler::GetExtent() const {
  // Covers all points and curves read, used by a feature or not. Surfaces add nothing, as their
  // rings consist of curve ends, and sheet outlines are not included. All zero when there is no
  // geometry.
  FRECT r{};
  bool first = true;
  for (const ZmnPoint& p : points_) Grow(r, {p.x, p.y}, first);
  for (const ZmnCurve& c : curves_) {
    Grow(r, c.start, first);
    Grow(r, c.end, first);
  }
  return r;
}

std::size_t ZmnHandler::CountParcelRings() const {
  std::size_t rings = 0;
  // One exterior plus the interiors: a parcel with two holes counts as 3.
  for (const ZmnParcel& p : parcels_) rings += 1 + p.interiors.size();
  return rings;
}

// Appends one row per point in stored order, which ties a row to its geometry. mapping gives, for
// each target attribute, the column of the row that fills it; title and keyword share column 0,
// and attributes not named here are left as they were.
void ZmnHandler::ControlPointRows(std::vector<SourceRow>& rows, AttributeMapping& mapping) const {
  for (const ZmnControlPoint& p : controlPoints_) rows.push_back({p.name, p.marker, p.kind});
  mapping.source[kAttrTitle] = 0;
  mapping.source[kAttrKeyword] = 0;
  mapping.source[kAttrContent] = 1;
  mapping.source[kAttrRemarks] = 2;
}

// Column 0 is the point number, used for both title and keyword; column 1 is the marker kind.
void ZmnHandler::BoundaryPointRows(std::vector<SourceRow>& rows, AttributeMapping& mapping) const {
  for (const ZmnBoundaryPoint& p : boundaryPoints_) rows.push_back({p.number, p.markerKind});
  mapping.source[kAttrTitle] = 0;
  mapping.source[kAttrKeyword] = 0;
  mapping.source[kAttrRemarks] = 1;
}

// The line kind is the only column, so the other attributes get no source from here.
void ZmnHandler::BoundaryLineRows(std::vector<SourceRow>& rows, AttributeMapping& mapping) const {
  for (const ZmnLine& l : boundaryLines_) rows.push_back({l.kind});
  mapping.source[kAttrRemarks] = 0;
}

void ZmnHandler::ProvisionalLineRows(std::vector<SourceRow>& rows, AttributeMapping& mapping) const {
  for (const ZmnLine& l : provisionalLines_) rows.push_back({l.kind});
  mapping.source[kAttrRemarks] = 0;
}

void ZmnHandler::ParcelRows(std::vector<SourceRow>& rows, AttributeMapping& mapping,
                            std::vector<std::string>& header, std::vector<SourceRow>& table) const {
  // These names label the columns of table, so the order must be changed in both places together.
  header = {"市区町村コード", "大字コード", "丁目コード", "小字コード", "予備コード", "市区町村名", "大字名",
            "丁目名",         "小字名",     "予備名",     "地番",       "精度区分",   "座標値種別"};
  for (const ZmnParcel& p : parcels_) {
    const auto& t = p.texts;
    // The parts are joined without separators, and the parcel number follows after a space: "本町"
    // with "5-1" gives "本町 5-1". The spare name and code go only into table.
    const std::string place = Joined({&municipalityName_, &t[kOazaName], &t[kChomeName], &t[kKoazaName]});
    const std::string codes = Joined({&municipalityCode_, &t[kOazaCode], &t[kChomeCode], &t[kKoazaCode]});
    rows.push_back({t[kParcelNumber], place + " " + t[kParcelNumber], codes + " " + t[kParcelNumber], place});
    table.push_back({municipalityCode_, t[kOazaCode], t[kChomeCode], t[kKoazaCode], t[kSpareCode],
                     municipalityName_, t[kOazaName], t[kChomeName], t[kKoazaName], t[kSpareName],
                     t[kParcelNumber], t[kAccuracyClass], t[kCoordinateKind]});
  }
  mapping.source[kAttrTitle] = 0;
  mapping.source[kAttrKeyword] = 1;
  mapping.source[kAttrContent] = 2;
  mapping.source[kAttrRemarks] = 3;
}

// Fills rows and table side by side, one entry each per sheet in the same order, so an index means
// the same sheet in both.
void ZmnHandler::SheetRows(std::vector<SourceRow>& rows, AttributeMapping& mapping,
                           std::vector<std::string>& header, std::vector<SourceRow>& table) const {
  header = {"地図番号", "縮尺分母", "地図種類", "地図分類", "地図材質", "地図作成年月日"};
  for (const ZmnSheet& s : sheets_) {
    // The scale is stored as its denominator only: "500" becomes "1:500".
    rows.push_back({s.number, s.date, "1:" + s.scale});
    table.push_back({s.number, s.scale, s.kind, s.cls, s.material, s.date});
  }
  mapping.source[kAttrTitle] = 0;
  mapping.source[kAttrRegistrationDate] = 1;
  mapping.source[kAttrKeyword] = 0;
  mapping.source[kAttrRemarks] = 2;
}

// --- The driver --------------------------------------------------------------------------

bool Identify(std::span<const std::uint8_t> bytes) {
  // Decides from the first 4096 bytes without parsing: an optional byte order mark, the XML
  // declaration, and the map element at the very start of the second line. A blank line or a
  // comment between the two makes it false.
  std::string_view text(reinterpret_cast<const char*>(bytes.data()), std::min<std::size_t>(bytes.size(), 4096));
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  if (!text.starts_with("<?xml")) return false;
  const std::size_t eol = text.find('\n');
  if (eol == std::string_view::npos) return false;
  return text.substr(eol + 1).starts_with("<地図");
}

ResultCode Read(platform::ByteSource& source, const std::string& path, ZmnHandler& handler) {
  if (ParseXmlSource(source, path, handler)) return kResultSuccess;
  // Only the exceeded limit gets its message here; after any other failed parse the result is
  // returned without a further one.
  if (handler.TooLarge()) ShowWarning(kTooLarge, path.c_str(), handler.MaxVertices());
  return kResultReported;
}

// Reads from the caller's memory through a local source, so the bytes have to stay valid only
// during the call.
ResultCode Read(std::span<const std::uint8_t> bytes, const std::string& path, ZmnHandler& handler) {
  platform::SpanByteSource source(bytes);
  return Read(source, path, handler);
}

ResultCode ReadFile(const std::string& path, ZmnHandler& handler) {
  platform::FileByteSource file;
  // A file that does not open is reported here, before the handler has received any event.
  if (!file.Open(path)) {
    ShowWarning("%s を開けませんでした。　%s", path.c_str(), "");
    return kResultReported;
  }
  return Read(file, path, handler);
}

}  // namespace zmn
