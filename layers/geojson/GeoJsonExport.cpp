// The user layer written as a GeoJSON FeatureCollection.
#include <algorithm>
#include <cstdio>
#include <span>
#include <new>
#include <string>
#include <vector>

#include "common/FileUtil.h"
#include "common/Json.h"
#include "common/TextHelpers.h"
#include "layers/Gen.h"

namespace {

// Attribute items of the options dialog.
constexpr int kItemUserId = 0;
// Items 1 up to this one are the fields of the object's attribute record, shifted by one:
// WriteItem takes item 9 from fields[8]. The items above it mean different things for points,
// lines and polygons.
constexpr int kItemLastField = 9;
constexpr int kItemColour = 10;
constexpr int kItemStyle = 11;
// One number with two meanings: for a line WriteItem gives its length here, for a polygon its
// boundary colour.
constexpr int kItemLengthOrBoundaryColour = 12;
constexpr int kItemBoundaryStyle = 13;
constexpr int kItemArea = 14;
constexpr int kItemPerimeter = 15;

// The file is a text file of CR LF lines: the line ends are written as such.
constexpr const char* kNewline = "\r\n";

// The format must take exactly one double. snprintf returns the length the full text would have,
// which can exceed the buffer, so the count is cut to the 63 characters really stored; without
// that, append would read past the buffer.
void AppendFormat(std::string& out, const char* format, double value) {
  char buffer[64];
  const int n = std::snprintf(buffer, sizeof buffer, format, value);
  if (n > 0) out.append(buffer, static_cast<std::size_t>(n < static_cast<int>(sizeof buffer) ? n : sizeof buffer - 1));
}

void AppendInt(std::string& out, long long value) { out += std::to_string(value); }

// GeoJSON puts longitude first, so x comes before y. Eight decimals of a degree are about a
// millimetre on the ground: 139.5 and 35.25 become [139.50000000,35.25000000].
void AppendPosition(std::string& out, const FPOINT& p) {
  out += '[';
  AppendFormat(out, "%.8f", p.x);
  out += ',';
  AppendFormat(out, "%.8f", p.y);
  out += ']';
}

// The vertices of a line; closeRing repeats the first vertex at the end when the ring is
// not closed already, as GeoJSON readers require of a linear ring.
void AppendVertices(std::string& out, const std::vector<FPOINT>& points, bool closeRing) {
  out += '[';
  for (std::size_t i = 0; i < points.size(); ++i) {
    if (i > 0) out += ',';
    AppendPosition(out, points[i]);
  }
  // The ends are compared exactly: A, B, C gains a final A, while A, B, C, A stays as it is. The
  // test for an empty vector must come first, because front() and back() need an element.
  if (closeRing && !points.empty() &&
      (points.front().x != points.back().x || points.front().y != points.back().y)) {
    out += ',';
    AppendPosition(out, points.front());
  }
  out += ']';
}

// Builds the whole text in out_, feature by feature. It keeps references to the layer and to both
// selections, so these must outlive the writer and the layer must not change while it runs.
class GeoJsonWriter {
 public:
  GeoJsonWriter(const Gen& layer, const std::vector<int>& items, const std::vector<int>& columns)
      : layer_(layer), items_(items), columns_(columns) {}

  // The geometry kind picks the record count and the geometry writer; WriteFeatures does the rest
  // alike for each kind. The result is moved out, since returning a member by name would copy the
  // whole text.
  std::string Write() {
    out_ = "{\"type\":\"FeatureCollection\",\"features\":[";
    out_ += kNewline;
    switch (layer_.GeometryKind()) {
      case kKindPoint: WriteFeatures(layer_.PointRecordCount(), [&](int i) { WritePoint(i); }); break;
      case kKindLine: WriteFeatures(layer_.LineRecordCount(), [&](int i) { WriteLine(i); }); break;
      case kKindPolygon: WriteFeatures(layer_.PolygonRecordCount(), [&](int i) { WritePolygon(i); }); break;
      default: break;  // a text layer writes no feature
    }
    out_ += "]}";
    out_ += kNewline;
    return std::move(out_);
  }

 private:
  template <typename Geometry>
  void WriteFeatures(int count, Geometry geometry) {
    // The comma after a feature is left out exactly for the last live object.
    int live = 0;
    // Counting first is needed because the last records may be deleted: with three records and the
    // third deleted, live is 2 and the second feature gets no comma.
    for (int i = 1; i <= count; ++i) live += layer_.GetObjectState(i) != kStateDeleted;
    int written = 0;
    for (int i = 1; i <= count; ++i) {
      if (layer_.GetObjectState(i) == kStateDeleted) continue;
      out_ += "{\"type\":\"Feature\",";
      // The properties go before the geometry because they end with a comma of their own, which
      // needs a member after it.
      WriteProperties(i);
      geometry(i);
      out_ += '}';
      if (++written < live) out_ += ',';
      out_ += kNewline;
    }
  }

  void WriteProperties(int index) {
    if (items_.empty() && columns_.empty()) return;
    out_ += "\"properties\":{";
    bool first = true;
    // Keys have to be unique only within one feature, so each feature starts with an empty list.
    keys_.clear();
    for (int item : items_) {
      if (!first) out_ += ',';
      first = false;
      // The names of the items are noted without a check; it is the joined columns, written later,
      // that give way to them.
      keys_.push_back(layer_.GetColumnName(item));
      WriteItem(item, index);
    }
    const std::int32_t id = layer_.GetObjectId(index);
    for (int column : columns_) {
      std::string member;
      // One column per call, so that each member comes back alone and its key can be tested. The
      // text stays empty for a column that has no header name, and then no comma may be written
      // either.
      layer_.WriteGeoJsonProperties(member, std::span<const int>(&column, 1), index, id);
      if (member.empty()) continue;
      if (!first) out_ += ',';
      first = false;
      AppendWithFreeKey(member);
    }
    out_ += "},";
  }

  // Appends one "key":value member; a key the feature has already is written as the first
  // free name of key_2, key_3, ...: readers keep only one member of a name, so the second
  // would hide the object's own value.
  void AppendWithFreeKey(const std::string& member) {
    const char* cursor = member.data();
    const char* end = cursor + member.size();
    std::string key;
    // Parsing leaves cursor on the colon behind the key. A member that does not have this form is
    // written unchanged and its key is not noted.
    if (!ParseJsonString(key, cursor, end) || cursor >= end || *cursor != ':') {
      out_ += member;
      return;
    }
    auto taken = [this](const std::string& name) { return std::find(keys_.begin(), keys_.end(), name) != keys_.end(); };
    if (!taken(key)) {
      keys_.push_back(key);
      out_ += member;
      return;
    }
    std::string name;
    // With "name" and "name_2" taken, the loop stops at "name_3". It must end, since keys_ holds a
    // finite number of names.
    for (int n = 2;; ++n) {
      name = key + "_" + std::to_string(n);
      if (!taken(name)) break;
    }
    keys_.push_back(name);
    WriteJsonKey(out_, name);
    // WriteJsonKey has already written the colon, so the copy starts one character behind the
    // member's own.
    out_.append(cursor + 1, end);
  }

  // Writes the key and then exactly one value on every path, as a key without a value would break
  // the JSON. The id and the record fields are handled before the kind is looked at, because they
  // are common to all kinds.
  void WriteItem(int item, int index) {
    WriteJsonKey(out_, layer_.GetColumnName(item));
    const int kind = layer_.GeometryKind();
    if (item == kItemUserId) {
      AppendInt(out_, layer_.GetObjectId(index));
    } else if (item <= kItemLastField) {
      const GENATR* record = layer_.GetAttributes(index);
      // An object without an attribute record still gets the key, with null as its value.
      if (record == nullptr) {
        out_ += "null";
      } else {
        WriteJsonString(out_, std::string_view(record->fields[static_cast<std::size_t>(item - 1)]));
      }
    } else if (kind == kKindPoint) {
      const GenPoint& p = layer_.Point(index);
      AppendInt(out_, item == kItemColour ? static_cast<long long>(p.colour) : p.symbol);
    } else if (kind == kKindLine) {
      const GenLine& l = layer_.Line(index);
      if (item == kItemColour) {
        AppendInt(out_, l.colour);
      } else if (item == kItemStyle) {
        AppendInt(out_, l.lineStyle);
      } else {
        // What is left for a line is its length, rounded to a whole number: 1234.6 is written as
        // 1235.
        AppendFormat(out_, "%.0f", l.length);
      }
    } else {
      const GenPolygon& g = layer_.Polygon(index);
      switch (item) {
        case kItemColour: AppendInt(out_, g.fillColour); break;
        case kItemStyle: AppendInt(out_, g.fillCode); break;
        case kItemLengthOrBoundaryColour: AppendInt(out_, g.boundaryColour); break;
        case kItemBoundaryStyle: AppendInt(out_, g.boundaryStyle); break;
        case kItemArea: AppendFormat(out_, "%.0f", g.area); break;
        case kItemPerimeter: AppendFormat(out_, "%.0f", g.perimeter); break;
        default: out_ += "null"; break;
      }
    }
  }

  void WritePoint(int index) {
    const GenPoint& p = layer_.Point(index);
    out_ += "\"geometry\":{\"type\":\"Point\",\"coordinates\":";
    AppendPosition(out_, {p.x, p.y});
    out_ += "}";
  }

  void WriteLine(int index) {
    out_ += "\"geometry\":{\"type\":\"LineString\",\"coordinates\":";
    AppendVertices(out_, layer_.Line(index).points, false);
    out_ += "}";
  }

  // Sorts the ring numbers into parts first, then writes a Polygon for a single part and a
  // MultiPolygon for several.
  void WritePolygon(int index) {
    const GenPolygon& polygon = layer_.Polygon(index);
    // The rings of each part: the part table when the polygon has more than one ring and
    // parts, else one part of every ring.
    std::vector<std::vector<int>> parts;
    const int rings = polygon.LineCount();
    if (rings > 1 && polygon.RegionCount() > 1) {
      int at = 0;
      // Rings are dealt out in order: with four rings and a table of 2 and 1, the parts are {0, 1}
      // and {2, 3}, the last ring being the one not covered. The test against rings stops a table
      // that counts more rings than there are.
      for (std::int32_t count : polygon.ringsPerRegion) {
        std::vector<int>& part = parts.emplace_back();
        for (std::int32_t k = 0; k < count && at < rings; ++k) part.push_back(at++);
      }
      // Rings the part table does not cover belong to the last part.
      while (at < rings) parts.back().push_back(at++);
    } else {
      std::vector<int>& part = parts.emplace_back();
      for (int k = 0; k < rings; ++k) part.push_back(k);
    }
    auto writeRings = [&](const std::vector<int>& part) {
      bool first = true;
      for (int k : part) {
        const GenLine* line = layer_.BoundaryLine(polygon, k);
        if (line == nullptr) continue;
        // The comma depends on the rings written, not on k, because a ring without a boundary line
        // is skipped.
        if (!first) out_ += ',';
        first = false;
        AppendVertices(out_, line->points, true);
      }
    };
    out_ += "\"geometry\":{\"type\":";
    if (parts.size() == 1) {
      out_ += "\"Polygon\",\"coordinates\":[";
      writeRings(parts[0]);
      out_ += "]}";
    } else {
      out_ += "\"MultiPolygon\",\"coordinates\":[";
      for (std::size_t p = 0; p < parts.size(); ++p) {
        if (p > 0) out_ += ',';
        out_ += '[';
        writeRings(parts[p]);
        out_ += ']';
      }
      out_ += "]}";
    }
  }

  const Gen& layer_;
  const std::vector<int>& items_;
  const std::vector<int>& columns_;
  std::string out_;
  std::vector<std::string> keys_;  // the keys of the feature being written, as written
};

}  // namespace

// Columns count from 1, the field text from 0, hence column - 1 below. Equal header names are
// written as they are; GeoJsonWriter passes one column at a time and renames them itself.
void Gen::WriteGeoJsonProperties(std::string& out, std::span<const int> columns, int index,
                                 std::int32_t id) const {
  bool first = true;
  for (int column : columns) {
    const std::optional<std::string> name = GetCsvHeaderName(column);
    if (!name || column < 1) continue;
    if (!first) out += ',';
    first = false;
    WriteJsonKey(out, *name);
    const std::optional<std::string> text = GetCsvFieldText(index, id, column - 1);
    // A missing text is passed on as nullopt, which keeps it apart from a field that is there but
    // empty.
    WriteJsonString(out, text ? std::optional<std::string_view>(*text) : std::nullopt);
  }
}

// The writer prints the stored coordinates, so a layer in Web Mercator is itself turned into
// degrees for the export and turned back afterwards. Non-finite coordinates are refused before
// anything is changed.
ResultCode Gen::ExportGeoJson(const std::string& path, const std::vector<int>& items,
                              const std::vector<int>& columns) {
  if (RefuseSavingNonFinite(*this)) return kResultReported;
  const bool mercator = WebMercatorToGeographic();
  ResultCode result = kResultNoMemory;
  try {
    const std::string text = GeoJsonWriter(*this, items, columns).Write();
    // The text is complete before the file is touched, so running out of memory while building it
    // leaves an existing file alone.
    result = WriteFileReplacing(path, text);
  } catch (const std::bad_alloc&) {
    // Caught here rather than by the caller, so that control still reaches the conversion back to
    // metres.
    result = kResultNoMemory;
  }
  if (mercator) ToWebMercator();
  return result;
}
