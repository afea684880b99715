// The colour classes of a user layer: the class of one object found from the classification
// record, the class values of the records kept up to date, and their transfer into the
// objects' own styles.
#include <cstdio>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "common/Messages.h"
#include "common/Numbers.h"
#include "common/TextHelpers.h"
#include "layers/Gen.h"
#include "layers/GenUndo.h"
#include "platform/TextCodec.h"

namespace {

// The attribute-table fields of the style values a row carries (integer keys).
constexpr int kFieldColour = 10;
// Fields 10 to 13 select style1 to style4 of a row when the key is an integer, and 15 selects the
// perimeter of a polygon when it is a real number; ClassLookup::KeyOf does the mapping.
constexpr int kFieldStyle = 11;
constexpr int kFieldBoundaryColour = 12;
constexpr int kFieldBoundaryStyle = 13;
constexpr int kFieldPerimeter = 15;
// An object's text key is cut to this many bytes before it is trimmed, then to the class
// value's own limit.
constexpr std::size_t kKeyReadBytes = 99;
// A line style above this carries an arrowhead.
constexpr std::int32_t kArrowStyleBase = 1000;

// Indexed by geometry kind minus one in TransferClassStyles, so the order must follow the kind
// values.
const char* const kTransferGroups[] = {"点の色分けを属性情報へ転記", "線の色分けを属性情報へ転記",
                                       "面の色分けを属性情報へ転記"};

// The four class values of one object; -1 colour is no class.
struct ClassValues {
  std::int32_t colour = -1;
  std::int32_t style = -1;
  std::int32_t boundaryColour = -1;
  std::int32_t boundaryStyle = -1;
  // Compares all four values, which is why points and lines go through Relevant first: their
  // boundary values would otherwise make equal classes look different.
  bool operator==(const ClassValues&) const = default;
};

// The value of one key of a row as the unique-value lookup compares it.
struct KeyValue {
  // Becomes false only for a text key whose column gives no text; integer and real keys are taken
  // as present.
  bool present = true;
  std::string text;
  std::int32_t integer = 0;
  double real = 0.0;
};

// A measure rounded to a whole number as its "%.0f" text reads back.
double WholeOf(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.0f", value);
  return ReadDouble(text);
}

// The comparison is exact for all three kinds. For real keys this works because KeyOf has already
// rounded the object's measure, so an area of 12.6 matches a class value of 13 and not one of
// 12.6.
bool KeyMatches(std::int32_t kind, const KeyValue& key, const std::string& text, std::int32_t integer,
                double real) {
  switch (kind) {
    case RankSetting::kKeyInteger: return key.integer == integer;
    case RankSetting::kKeyReal: return key.real == real;
    default: return key.text == text;
  }
}

}  // namespace

// Gathers what a class lookup may ask about one object. The id comes from the caller and is not
// read from the record. Lines supply their length as measure1, polygons their area and perimeter
// as measure1 and measure2; for points both measures stay as the row was created.
AttrListRow Gen::ClassLookupRow(int index, int id) const {
  AttrListRow row;
  row.objectIndex = index;
  // GetObjectStyle is handed only the row, so objectIndex has to be set before it.
  GetObjectStyle(row);
  row.userId = id;
  row.attributes = GetAttributes(index);
  if (GeometryKind() == kKindLine && index >= 1 && index <= lineCount_) {
    row.measure1 = lines_[static_cast<std::size_t>(index)].length;
  } else if (GeometryKind() == kKindPolygon && index >= 1 && index <= polygonCount_) {
    row.measure1 = polygons_[static_cast<std::size_t>(index)].area;
    row.measure2 = polygons_[static_cast<std::size_t>(index)].perimeter;
  }
  return row;
}

namespace {

// The lookups over one record and one layer.
class ClassLookup {
 public:
  ClassLookup(const Gen& layer, const RankSetting& rank) : layer_(layer), rank_(rank) {}

  // Fills out when the row falls in a class; false when it does not.
  bool Find(const AttrListRow& row, ClassValues& out) const {
    const bool joined = rank_.src == RankSetting::kFromJoinedTable;
    // In a range classification only the colour differs between classes; style and the boundary
    // values are shared. A negative class number means the value falls in no range.
    if (rank_.type == RankSetting::kByValueRanges) {
      const int c = rank_.RangeClassOf(layer_.GetColumnNumber(joined, rank_.item1, row));
      if (c < 0) return false;
      out.colour = static_cast<std::int32_t>(rank_.colors[static_cast<std::size_t>(c)]);
      out.style = rank_.style;
      out.boundaryColour = static_cast<std::int32_t>(rank_.color2);
      out.boundaryStyle = rank_.style2;
      return true;
    }
    // The stored count is clamped to 0 through kMaxUniqueClasses, because it bounds the loop over
    // the class arrays.
    const int n = rank_.count < 0 ? 0 : rank_.count > kMaxUniqueClasses ? kMaxUniqueClasses : rank_.count;
    // A negative item2 means that one key decides; otherwise both keys must match the same class.
    const bool twoKeys = rank_.item2 >= 0;
    const KeyValue key1 = KeyOf(rank_.keyKind1, rank_.item1, row);
    // A missing text puts the object in no class, even if some class has an empty value.
    if (!key1.present) return false;
    KeyValue key2;
    if (twoKeys) {
      key2 = KeyOf(rank_.keyKind2, rank_.item2, row);
      if (!key2.present) return false;
    }
    for (int i = 0; i < n; ++i) {
      const auto c = static_cast<std::size_t>(i);
      // Classes are tried in order and the first match wins, so a later class with the same values
      // is never reached.
      if (!KeyMatches(rank_.keyKind1, key1, rank_.values1[c], rank_.valueInts1[c], rank_.valueReals1[c])) continue;
      if (twoKeys &&
          !KeyMatches(rank_.keyKind2, key2, rank_.values2[c], rank_.valueInts2[c], rank_.valueReals2[c])) {
        continue;
      }
      out.colour = static_cast<std::int32_t>(rank_.colors[c]);
      out.style = rank_.styles[c];
      out.boundaryColour = static_cast<std::int32_t>(rank_.colors2[c]);
      out.boundaryStyle = rank_.styles2[c];
      return true;
    }
    return false;
  }

 private:
  KeyValue KeyOf(std::int32_t kind, int field, const AttrListRow& row) const {
    KeyValue key;
    if (kind == RankSetting::kKeyInteger) {
      switch (field) {
        case kFieldColour: key.integer = row.style1; break;
        case kFieldStyle: key.integer = row.style2; break;
        case kFieldBoundaryColour: key.integer = row.style3; break;
        case kFieldBoundaryStyle: key.integer = row.style4; break;
        // An integer key on any field other than the four style fields is taken as the user id.
        default: key.integer = row.userId; break;
      }
      return key;
    }
    if (kind == RankSetting::kKeyReal) {
      // Field 15 means the perimeter only on polygon layers; in all other cases measure1 is used,
      // the length of a line or the area of a polygon.
      const bool perimeter = layer_.GeometryKind() == kKindPolygon && field == kFieldPerimeter;
      key.real = WholeOf(perimeter ? row.measure2 : row.measure1);
      return key;
    }
    const std::optional<std::string> text =
        layer_.GetColumnText(rank_.src == RankSetting::kFromJoinedTable, field, row);
    if (!text) {
      key.present = false;
      return key;
    }
    // The text is cut, trimmed and cut again, in that order. Whatever lies beyond the first 99
    // bytes is gone before trimming, and blanks that are trimmed off do not use up the shorter
    // limit of the class value. Limits count CP932 bytes, not characters.
    key.text = platform::CutToCp932Bytes(TrimText(platform::CutToCp932Bytes(*text, kKeyReadBytes)),
                                         RankSetting::kTextBytes);
    return key;
  }

  const Gen& layer_;
  const RankSetting& rank_;
};

}  // namespace

// True means that a classification record exists, not that the row has a class. When no class
// matches, the outputs keep what the caller put in them, so they must be preset. The boundary
// pointers may be null when they are not wanted.
bool Gen::ClassStyleFor(const AttrListRow& row, std::int32_t& colour, std::int32_t& style,
                        std::int32_t* boundaryColour, std::int32_t* boundaryStyle) const {
  const RankSetting* rank = GetRankSetting();
  if (rank == nullptr) return false;
  ClassValues found;
  if (ClassLookup(*this, *rank).Find(row, found)) {
    colour = found.colour;
    style = found.style;
    if (boundaryColour != nullptr) *boundaryColour = found.boundaryColour;
    if (boundaryStyle != nullptr) *boundaryStyle = found.boundaryStyle;
  }
  return true;
}

namespace {

// Reads the class values an object carries now, for comparison with a fresh lookup. Kinds without
// classes give four times -1.
ClassValues StoredClassValues(const Gen& layer, int index) {
  ClassValues v;
  switch (layer.GeometryKind()) {
    case kKindPoint:
      v.colour = layer.Point(index).classColour;
      v.style = layer.Point(index).classSymbol;
      break;
    case kKindLine:
      v.colour = layer.Line(index).classColour;
      v.style = layer.Line(index).classLineStyle;
      break;
    case kKindPolygon: {
      const GenPolygon& p = layer.Polygon(index);
      v.colour = p.classFillColour;
      v.style = p.classFillCode;
      // The field is unsigned while ClassValues is signed. No class is stored as 0xFFFFFFFF and
      // reads back here as -1, so comparisons with a fresh lookup hold.
      v.boundaryColour = static_cast<std::int32_t>(p.classBoundaryColour);
      v.boundaryStyle = p.classBoundaryStyle;
      break;
    }
    default: break;
  }
  return v;
}

// Writes only the class values and leaves the object's own colours and styles alone. It records no
// undo; a caller inside an edit must take the snapshot first.
void StoreClassValues(Gen& layer, int index, const ClassValues& v) {
  switch (layer.GeometryKind()) {
    case kKindPoint:
      layer.Point(index).classColour = v.colour;
      layer.Point(index).classSymbol = v.style;
      break;
    case kKindLine:
      layer.Line(index).classColour = v.colour;
      layer.Line(index).classLineStyle = v.style;
      break;
    case kKindPolygon: {
      GenPolygon& p = layer.Polygon(index);
      p.classFillColour = v.colour;
      p.classFillCode = v.style;
      p.classBoundaryColour = static_cast<std::uint32_t>(v.boundaryColour);
      p.classBoundaryStyle = v.boundaryStyle;
      break;
    }
    default: break;
  }
}

// Points and lines carry two class values: the other two stay -1 in comparisons.
ClassValues Relevant(int kind, ClassValues v) {
  if (kind != kKindPolygon) v.boundaryColour = v.boundaryStyle = -1;
  return v;
}

bool IsClassifiedKind(int kind) { return kind == kKindPoint || kind == kKindLine || kind == kKindPolygon; }

}  // namespace

// Brings the class values of all live objects in line with the classification record and tells
// whether any differed. It records no undo and counts no edit. Without a record, or with a layout
// other than the standard one, it does nothing and returns false.
bool Gen::UpdateThematicValues() {
  RankSetting* rank = MutableRankSetting();
  if (rank == nullptr || AttributeLayout() != kAttributeLayoutStandard) return false;
  const int kind = GeometryKind();
  // The key kinds must be settled before the lookup below, since it compares by them. Keys from
  // the objects' attributes are prepared for their kind, the second only when it is used; value
  // ranges and the joined table fall back to text.
  if (rank->type != RankSetting::kByValueRanges && rank->src == RankSetting::kFromAttributes) {
    const bool polygon = kind == kKindPolygon;
    rank->PrepareKeyValues(1, polygon);
    if (rank->item2 >= 0) rank->PrepareKeyValues(2, polygon);
  } else {
    rank->keyKind1 = rank->keyKind2 = RankSetting::kKeyText;
  }
  if (!IsClassifiedKind(kind)) return false;
  const ClassLookup lookup(*this, *rank);
  bool changed = false;
  const int count = ObjectRecordCount();
  for (int i = 1; i <= count; ++i) {
    if (GetObjectState(i) == kStateDeleted) continue;
    ClassValues found;
    // The result of Find is not needed: when no class matches, found stays at -1 throughout, and
    // storing that clears the values of an object that has left its class.
    lookup.Find(ClassLookupRow(i, GetObjectId(i)), found);
    found = Relevant(kind, found);
    if (Relevant(kind, StoredClassValues(*this, i)) == found) continue;
    StoreClassValues(*this, i, found);
    changed = true;
  }
  return changed;
}

// Recomputes the class of one object after an edit, using the id handed in. Callers write their
// change first and call this inside the same undo group. An index out of range, a missing
// classification record or a kind without classes is ignored.
void Gen::ReclassifyObject(int index, int id) {
  const RankSetting* rank = GetRankSetting();
  const int kind = GeometryKind();
  if (rank == nullptr || !IsClassifiedKind(kind) || index < 1 || index > ObjectRecordCount()) return;
  ClassValues found;
  ClassLookup(*this, *rank).Find(ClassLookupRow(index, id), found);
  found = Relevant(kind, found);
  // An unchanged class leaves the undo group without an extra step.
  if (Relevant(kind, StoredClassValues(*this, index)) == found) return;
  GenUndo& undo = Undo();
  if (undo.GroupCount() == 0) {
    // No edit is recording (a caller outside an edit): the values are simply brought up to
    // date, as UpdateThematicValues does.
    StoreClassValues(*this, index, found);
    return;
  }
  const std::int32_t snapshot = SnapshotKindOf(kind);
  // The change belongs to the edit's own group: without room for its way back it is left
  // undone, as the edit would have been.
  if (!undo.Reserve(undo.SnapshotSize(snapshot, index) + kUndoHeaderSize)) return;
  // The same order as in any recorded change: snapshot of the old values, the write, then the
  // marker that closes the step.
  switch (kind) {
    case kKindPoint: undo.SnapshotPoint(index); break;
    case kKindLine: undo.SnapshotLine(index); break;
    default: undo.SnapshotPolygon(index); break;
  }
  StoreClassValues(*this, index, found);
  undo.AddMarker(MarkerKindOf(kind), index);
}

// Reclassifies the live objects that a changed row of the joined table belongs to. The join type
// decides whether id or key is compared, and the other one is ignored. Several objects may match,
// so the search runs through all records.
void Gen::ReclassifyCsvRow(std::int32_t id, std::string_view key) {
  const int kind = GeometryKind();
  if (GetRankSetting() == nullptr || !IsClassifiedKind(kind)) return;
  const bool byKeyword = JoinType() == kJoinByKeyword;
  const auto joined = [&](int i) {
    if (!byKeyword) return GetObjectId(i) == id;
    const GENATR* record = GetAttributes(i);
    const GenAttrTextPtr keyword = record != nullptr ? record->GetField(kAttrKeyword) : GenAttrTextPtr();
    // An object without a keyword does not match, even when the key is empty.
    return keyword != nullptr && *keyword == key;
  };
  const int count = ObjectRecordCount();
  bool any = false;
  for (int i = 1; i <= count; ++i) {
    if (GetObjectState(i) == kStateDeleted || !joined(i)) continue;
    any = true;
    ReclassifyObject(i, GetObjectId(i));
  }
  // The key is copied because a string_view need not end in a null, which the %s format relies on.
  // The warning is given only for a keyword join that found no live object.
  if (byKeyword && !any) ShowWarning("error %s", std::string(key).c_str());
}

// Gives one object the values of its present class while classes are shown, storing them without
// comparing or recording undo. found starts at -1, which ClassStyleFor leaves in place when no
// class matches, so old values are cleared.
void Gen::GiveClassStyle(int index) {
  const int kind = GeometryKind();
  if (!AreClassesShown() || !IsClassifiedKind(kind) || index < 1 || index > ObjectRecordCount()) return;
  ClassValues found;
  ClassStyleFor(ClassLookupRow(index, GetObjectId(index)), found.colour, found.style, &found.boundaryColour,
                &found.boundaryStyle);
  StoreClassValues(*this, index, Relevant(kind, found));
}

// Copies class values into the objects' own styles, for the parts chosen by the flag bits, and
// returns the number of objects changed. A first pass finds the objects that would change and the
// undo room they need; a second records and writes them. If the room cannot be reserved, no object
// is touched and 0 is returned.
int Gen::TransferClassStyles(int flags) {
  const int kind = GeometryKind();
  if (!AreClassesShown() || !IsClassifiedKind(kind)) return 0;
  // What each classed object becomes; only objects that change are recorded.
  std::vector<int> changing;
  const int count = ObjectRecordCount();
  // One function serves both passes, so the test and the write cannot drift apart: with apply
  // false it only reports a difference, with apply true it also writes.
  const auto transferred = [&](int i, bool apply) {
    bool differs = false;
    const auto set = [&](auto& own, auto value) {
      // The class value is cast to the type of the own field before comparing, since some pairs
      // differ in signedness; a signed 255 and an unsigned 255 then count as equal.
      if (own != static_cast<std::remove_reference_t<decltype(own)>>(value)) {
        differs = true;
        if (apply) own = static_cast<std::remove_reference_t<decltype(own)>>(value);
      }
    };
    if (kind == kKindPoint) {
      GenPoint& p = points_[static_cast<std::size_t>(i)];
      if (flags & kTransferColour) set(p.colour, p.classColour);
      if (flags & kTransferStyle) set(p.symbol, p.classSymbol);
    } else if (kind == kKindLine) {
      GenLine& l = lines_[static_cast<std::size_t>(i)];
      if (flags & kTransferColour) set(l.colour, l.classColour);
      // Class styles carry no arrowhead of their own, so the line's is kept: class style 2 on a
      // line of 1005 gives 1002, and on a line of 5 gives 2.
      if (flags & kTransferStyle) {
        set(l.lineStyle, l.lineStyle > kArrowStyleBase ? l.classLineStyle + kArrowStyleBase : l.classLineStyle);
      }
    } else {
      GenPolygon& p = polygons_[static_cast<std::size_t>(i)];
      if (flags & kTransferColour) set(p.fillColour, p.classFillColour);
      if (flags & kTransferStyle) set(p.fillCode, p.classFillCode);
      if (flags & kTransferBoundaryColour) set(p.boundaryColour, p.classBoundaryColour);
      if (flags & kTransferBoundaryStyle) set(p.boundaryStyle, p.classBoundaryStyle);
    }
    return differs;
  };
  GenUndo& undo = Undo();
  const std::int32_t snapshot = SnapshotKindOf(kind);
  std::int64_t need = 0;
  for (int i = 1; i <= count; ++i) {
    // A class colour of -1 means no class. Such objects are passed over, so that -1 does not end
    // up as their own colour or style.
    if (GetObjectState(i) == kStateDeleted || StoredClassValues(*this, i).colour == -1) continue;
    if (!transferred(i, false)) continue;
    changing.push_back(i);
    need += undo.SnapshotSize(snapshot, i) + kUndoHeaderSize;
  }
  if (!undo.Reserve(need)) return 0;
  undo.BeginGroup(kTransferGroups[kind - 1], true);
  for (const int i : changing) {
    // The snapshot comes before the write so that undo restores the object's former style, and the
    // marker follows it.
    switch (kind) {
      case kKindPoint: undo.SnapshotPoint(i); break;
      case kKindLine: undo.SnapshotLine(i); break;
      default: undo.SnapshotPolygon(i); break;
    }
    transferred(i, true);
    undo.AddMarker(MarkerKindOf(kind), i);
  }
  if (!changing.empty()) AddEdits(1);
  return static_cast<int>(changing.size());
}
