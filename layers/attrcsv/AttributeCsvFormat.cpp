#include "layers/attrcsv/AttributeCsvFormat.h"

#include <array>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <system_error>

#include "common/CoordinateCodes.h"
#include "common/CsvFields.h"
#include "common/FileUtil.h"
#include "common/LoadProgress.h"
#include "common/GeoConstants.h"
#include "common/Messages.h"
#include "common/Numbers.h"
#include "common/FolderListings.h"
#include "common/PathUtil.h"
#include "common/ProjGK.h"
#include "common/LineStream.h"
#include "common/TextHelpers.h"
#include "common/WebMercator.h"
#include "layers/Gen.h"
#include "layers/GenAttrPaths.h"
#include "platform/TextCodec.h"
#include "platform/UiServices.h"

namespace formats::attrcsv {

namespace {

constexpr const char* kLineEnd = "\r\n";
constexpr std::uint32_t kMaxColour = 0xFFFFFF;
constexpr int kMaxBoundaryStyle = 10;
// Fields split from one attribute row, and from the first line when telling a text
// layer's CSV.
constexpr int kCsvRowFields = 20;
constexpr int kHeaderProbeFields = 256;
constexpr int kTextCsvMinFields = 12;
constexpr std::size_t kFaceNameBytes = 31;
constexpr int kRoadRouteColumns = 4;
// The attribute file's share of a load's progress range (the geometry file reads first):
// counting the records, then reading them.
constexpr int kProgressStart = 450;
constexpr int kProgressCountEnd = 550;

void AppendFormat(std::string& out, const char* format, ...) __attribute__((format(printf, 2, 3)));
void AppendFormat(std::string& out, const char* format, ...) {
  char text[128];
  va_list args;
  va_start(args, format);
  const int n = std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  if (n <= 0) return;
  const std::size_t len = static_cast<std::size_t>(n);
  out.append(text, len < sizeof text ? len : sizeof text - 1);
}

// A record holding nothing but blanks, tabs and line breaks.
bool IsBlankRecord(std::string_view record) {
  return record.find_first_not_of(" \t\r\n") == std::string_view::npos;
}

int ToInt(long long value) {
  if (value > INT32_MAX) return INT32_MAX;
  if (value < INT32_MIN) return INT32_MIN;
  return static_cast<int>(value);
}

std::uint32_t ColourOrZero(long long value) {
  return value < 0 || value > static_cast<long long>(kMaxColour) ? 0 : static_cast<std::uint32_t>(value);
}

// Reads the next non-blank CSV record as UTF-8 fields; false at the end of the data. A
// record of one line is split where the stream read it, and each field converted from
// CP932 as it is split: a long record is copied once, into its fields. A record over
// several lines is put together in spill, kept by the caller so that its storage serves
// every such record.
bool NextRecord(LineStream& file, std::size_t limit, int maxFields, std::string& spill,
                std::vector<std::string>& fields) {
  std::string_view record;
  while (file.ReadCsvRecordView(record, spill, limit) > 0) {
    if (IsBlankRecord(record)) continue;
    if (!record.empty() && record.back() == '\n') record.remove_suffix(1);
    SplitCsvLineFromCp932(record, maxFields, fields);
    // What a long record made the window or spill grow to is given back at once: its
    // fields and the packed row made from them are all that need to stand together.
    file.ShrinkWindow();
    constexpr std::size_t kKeptRecordBytes = 1 << 20;
    if (spill.capacity() > kKeptRecordBytes) std::string().swap(spill);
    return true;
  }
  return false;
}

const GENATR& EmptyRecord() {
  static const GENATR empty;
  return empty;
}

void WriteTextRows(const Gen& layer, std::string& out, bool selectedOnly) {
  const std::vector<GENATR>& attributes = layer.Attributes();
  out += "UserID,注記,3,4,5,6,7,8,9,10,11,12,13,14";
  out += kLineEnd;
  int number = 0;
  for (int i = 1; i <= layer.TextRecordCount(); ++i) {
    const GenText& t = layer.Text(i);
    if (t.state == kStateDeleted || (selectedOnly && t.state != kStateSelected)) continue;
    AppendFormat(out, "%d,", ++number);
    WriteCsvField(out, i < static_cast<int>(attributes.size()) ? attributes[i].fields[kAttrTitle]
                                                               : std::string());
    AppendFormat(out, "%u,%u,%u,%u,%u,", t.textColour, t.backgroundColour,
                 static_cast<unsigned>(t.backgroundMode), static_cast<unsigned>(t.vertical),
                 static_cast<unsigned>(t.groundSize));
    WriteCsvField(out, t.faceName);
    AppendFormat(out, "%d,%d,%d,%d,%d,%d", t.pixelHeight, t.weight, t.angle, t.italic,
                 t.horizontalPlacement, t.verticalPlacement);
    out += kLineEnd;
  }
}

void WriteRoadRows(const Gen& layer, std::string& out, bool selectedOnly) {
  static const char* const kRoadNames[] = {
      "路線番号ID", "路線名", "通称名", "区間延長", "事務所名", "住所",
      "重用路線２", "重用路線３", "重用路線４", "重用路線５", "通称名２", "通称名３"};
  const std::vector<GENATR>& attributes = layer.Attributes();
  out += "UserID,";
  for (const char* name : kRoadNames) {
    out += name;
    out += ',';
  }
  out += "表示色,線種";
  const std::string& extraHeader =
      attributes.empty() ? std::string() : attributes[0].fields[kAttrUpdateDate];
  if (!extraHeader.empty()) {
    out += ',';
    WriteCsvText(out, extraHeader);
  }
  out += kLineEnd;
  const bool lines = layer.GeometryKind() == kKindLine;
  std::vector<std::string> routes;
  for (std::size_t i = 1; i < attributes.size(); ++i) {
    const GENATR& r = attributes[i];
    const int index = static_cast<int>(i);
    if (r.state == kStateDeleted) continue;
    if (selectedOnly && layer.GetObjectState(index) != kStateSelected) continue;
    const bool haveLine = lines && index <= layer.LineRecordCount();
    AppendFormat(out, "%d,", layer.GetObjectId(index));
    WriteCsvField(out, r.fields[0]);
    WriteCsvField(out, r.fields[1]);
    WriteCsvField(out, r.fields[2]);
    AppendFormat(out, "%.0f,", haveLine ? layer.Line(index).length : 0.0);
    WriteCsvField(out, r.fields[3]);
    WriteCsvField(out, r.fields[4]);
    routes.clear();
    SplitCsvToVector(r.fields[5], routes);
    for (int k = 0; k < kRoadRouteColumns; ++k) {
      WriteCsvField(out, k < static_cast<int>(routes.size()) ? routes[k] : std::string());
    }
    WriteCsvField(out, r.fields[6]);
    WriteCsvField(out, r.fields[7]);
    AppendFormat(out, "%u,%d", haveLine ? layer.Line(index).colour : 0u,
                 haveLine ? layer.Line(index).lineStyle : 0);
    if (!r.fields[kAttrUpdateDate].empty()) {
      out += ',';
      WriteCsvText(out, r.fields[kAttrUpdateDate]);
    }
    out += kLineEnd;
  }
}

// Texts may hold line breaks, commas and quotes, so the rows are read as CSV records.
void ReadTextRows(LineStream& file, Gen& layer, int n) {
  std::uint64_t longest = 0;
  file.CountCsvRecords(&longest);
  const std::size_t limit = static_cast<std::size_t>(longest) + 10;
  std::vector<GENATR>& attributes = layer.Attributes();
  layer.ClearAttributes();
  attributes.reserve(static_cast<std::size_t>(n) + 1);
  std::vector<std::string> fields;
  std::string spill;
  while (static_cast<long long>(attributes.size()) < static_cast<long long>(n) + 1 &&
         NextRecord(file, limit, kCsvRowFields, spill, fields)) {
    GENATR record;
    if (fields.size() > 1) record.fields[kAttrTitle] = fields[1];
    const int j = static_cast<int>(attributes.size());
    attributes.push_back(std::move(record));
    if (j == 0 || j > layer.TextRecordCount()) continue;
    GenText& t = layer.Text(j);
    auto value = [&fields](std::size_t f, long long& out) {
      if (f >= fields.size()) return false;
      out = ReadLeadingInteger(fields[f]);
      return true;
    };
    long long v = 0;
    if (value(2, v)) t.textColour = ColourOrZero(v);
    if (value(3, v)) t.backgroundColour = ColourOrZero(v);
    if (value(4, v)) t.backgroundMode = static_cast<std::int32_t>(v);
    if (value(5, v)) t.vertical = static_cast<std::int32_t>(v);
    if (value(6, v)) t.groundSize = static_cast<std::int32_t>(v);
    if (fields.size() > 7) t.faceName = platform::CutToCp932Bytes(fields[7], kFaceNameBytes);
    if (value(8, v)) t.pixelHeight = static_cast<std::int32_t>(v);
    if (value(9, v)) t.weight = static_cast<std::int32_t>(v);
    if (value(10, v)) t.angle = static_cast<std::int32_t>(v);
    if (value(11, v)) t.italic = static_cast<std::uint8_t>(v);
    if (value(12, v)) t.horizontalPlacement = static_cast<std::int32_t>(v);
    if (value(13, v)) t.verticalPlacement = static_cast<std::int32_t>(v);
  }
  attributes.resize(static_cast<std::size_t>(n) + 1);
}

// The style values of one row of a layer that is not a text layer.
struct RowStyle {
  long long id = 0;
  int fieldCount = 0;
  long long values[4] = {};  // fields 10 to 13
};

// Gives object i of the layer the id and styles its row carries; counts the ids changed.
void ApplyRowStyle(Gen& layer, int kind, int i, const RowStyle& s, int& idChanges) {
  const bool haveColour = s.fieldCount > 10;
  const bool haveStyle = s.fieldCount > 11;
  const std::uint32_t colour = haveColour ? ColourOrZero(s.values[0]) : 0;
  const std::int32_t code = haveStyle && s.values[1] > 0 ? ToInt(s.values[1]) : 0;
  std::int32_t* id = nullptr;
  if (kind == kKindPoint) {
    GenPoint& p = layer.Point(i);
    if (haveStyle) {
      p.colour = colour;
      p.symbol = code;
    } else {
      // Files of old versions held one mark number in the colour column.
      SplitLegacyMarkNumber(haveColour ? s.values[0] : 0, p.colour, p.symbol);
    }
    id = &p.id;
  } else if (kind == kKindLine) {
    GenLine& l = layer.Line(i);
    if (haveColour) l.colour = colour;
    if (haveStyle) l.lineStyle = code;
    id = &l.id;
  } else if (kind == kKindPolygon) {
    GenPolygon& p = layer.Polygon(i);
    if (haveColour) p.fillColour = colour;
    if (haveStyle) p.fillCode = code;
    constexpr int kFullPolygonRow = 16;
    if (s.fieldCount < kFullPolygonRow) {
      SetBoundaryFromFill(p);
    } else {
      p.boundaryColour = ColourOrZero(s.values[2]);
      p.boundaryStyle = s.values[3] >= 0 && s.values[3] <= kMaxBoundaryStyle
                            ? static_cast<std::int32_t>(s.values[3])
                            : 0;
    }
    id = &p.id;
  }
  if (id != nullptr && !layer.HasDbf() && *id != ToInt(s.id)) {
    *id = ToInt(s.id);
    ++idChanges;
  }
}

// The records of the objects of a layer that is not a text layer (nor becomes one), with
// the ids and styles their rows carry. Each row's texts go straight into its packed record
// and its styles straight into its object: nothing of a row outlives its reading.
ResultCode ReadRows(LineStream& file, Gen& layer, int n, std::size_t limit, std::string_view folder) {
  const int kind = layer.GeometryKind();
  std::vector<GENATR>& attributes = layer.Attributes();
  std::vector<std::string> fields;
  std::string spill;
  layer.ClearAttributes();
  attributes.reserve(static_cast<std::size_t>(n) + 1);
  int idChanges = 0;
  LoadProgressTicker progress(kProgressCountEnd, kLoadProgressRange);
  FolderListings listings;
  while (static_cast<long long>(attributes.size()) < static_cast<long long>(n) + 1 &&
         NextRecord(file, limit, kCsvRowFields, spill, fields)) {
    progress.Tick(file.Tell(), file.Size());
    RowStyle style;
    style.fieldCount = static_cast<int>(fields.size());
    style.id = fields.empty() ? 0 : ReadLeadingInteger(fields[0]);
    std::array<std::string_view, kAttrFieldCount> texts{};
    for (int f = 0; f < kAttrFieldCount && f + 1 < style.fieldCount; ++f) {
      texts[static_cast<std::size_t>(f)] = fields[static_cast<std::size_t>(f) + 1];
    }
    const std::string image = ResolveStoredPath(folder, texts[kAttrImageFile], listings);
    const std::string link = ResolveStoredPath(folder, texts[kAttrLinkFile], listings);
    texts[kAttrImageFile] = image;
    texts[kAttrLinkFile] = link;
    for (int k = 0; k < 4 && 10 + k < style.fieldCount; ++k) {
      style.values[k] = ReadLeadingInteger(fields[static_cast<std::size_t>(10 + k)]);
    }
    const int i = static_cast<int>(attributes.size());
    attributes.emplace_back().fields.Assign(texts);
    // Row 0 is the header.
    if (i > 0) ApplyRowStyle(layer, kind, i, style, idChanges);
  }
  attributes.resize(static_cast<std::size_t>(n) + 1);

  if (idChanges != 0) {
    ShowWarning("%s \n図形データと属性データの UserID が一致しませんでした。\n"
                "属性データの UserID %d 個を図形データに転記しました。",
                layer.PathName().c_str(), idChanges);
  }
  return kResultSuccess;
}

// Everything after the file is open.
ResultCode ReadLoaded(LineStream& file, Gen& layer, std::string_view folder) {
  const int kind = layer.GeometryKind();
  const int n = kind == kKindText ? 0 : layer.ObjectRecordCount();
  std::uint64_t longest = 0;
  std::uint64_t nonBlank = 0;
  // The count is one quick pass over the bytes: a long file reports it done at once.
  if (file.CountCsvRecords(&longest, &nonBlank) >= kLoadProgressLines) {
    ReportLoadProgress(kProgressStart, kProgressCountEnd, file.Size(), file.Size());
  }
  const std::size_t limit = static_cast<std::size_t>(longest) + 10;
  if (file.Failed()) {
    ShowFileError(kResultCannotOpen, layer.PathName());
    return kResultReported;
  }
  if (nonBlank != static_cast<std::uint64_t>(n) + 1) {
    const std::string question =
        layer.PathName() + " の図形データと属性データの数が異なります。\n読み込みを続行しますか？";
    if (platform::Ui().AskYesNo(question) != platform::Answer::Yes) return kResultReported;
  }
  file.Rewind();

  if (kind == kKindPoint) {
    std::vector<std::string> fields;
    std::string_view first;
    file.ReadLineView(first);
    if (!first.empty() && first.back() == '\n') first.remove_suffix(1);
    SplitCsvLineFromCp932(first, kHeaderProbeFields, fields);
    if (fields.size() >= static_cast<std::size_t>(kTextCsvMinFields) && fields[1] == "注記") {
      // A text layer comes back from a Generate file as points with this header.
      layer.TurnPointsIntoTexts();
      file.Rewind();
      ReadTextRows(file, layer, n);
      return kResultSuccess;
    }
    file.Rewind();
  }
  return ReadRows(file, layer, n, limit, folder);
}

}  // namespace

// --- Reading ------------------------------------------------------------------------------

ResultCode Read(std::span<const std::uint8_t> bytes, Gen& layer, std::string_view folder) {
  try {
    LineStream file;
    file.Assign(bytes);
    return ReadLoaded(file, layer, folder);
  } catch (const std::bad_alloc&) {
    return kResultNoMemory;
  }
}

std::string CompanionCsvPath(const std::string& layerPath) {
  const std::string exact = ReplaceExtension(layerPath, ".csv");
  std::error_code error;
  if (std::filesystem::exists(exact, error) || error) return exact;
  // Only the extension may differ in case: a title in another case belongs to another layer
  // here ("a.gen" and "A.gen" are two files), whose attributes a save would overwrite.
  const std::filesystem::path wanted(exact);
  const std::string title = wanted.stem().string();
  const std::filesystem::path folder =
      wanted.has_parent_path() ? wanted.parent_path() : std::filesystem::path(".");
  std::string found;
  for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end;
       it.increment(error)) {
    const std::filesystem::path& candidate = it->path();
    if (candidate.stem().string() == title && EqualsIgnoreCase(candidate.extension().string(), ".csv") &&
        (found.empty() || candidate.filename().string() < std::filesystem::path(found).filename().string())) {
      found = (wanted.has_parent_path() ? wanted.parent_path() / candidate.filename()
                                        : candidate.filename()).string();
    }
  }
  return found.empty() ? exact : found;
}

ResultCode ReadFile(const std::string& path, Gen& layer) {
  LineStream file;
  if (file.Open(path) != kResultSuccess) {
    // Only a file that is not there may be replaced by empty records: one that is there
    // but cannot be read holds attributes that the next save would lose.
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(path, error);
    if (status.type() != std::filesystem::file_type::not_found) {
      ShowFileError(kResultCannotOpen, path);
      return kResultReported;
    }
    if (!layer.HasDbf()) {
      const std::string question =
          layer.PathName() + " には属性データファイルがありません。\n読み込みを続行しますか？";
      if (platform::Ui().AskYesNo(question) != platform::Answer::Yes) return kResultReported;
    }
    const int n = layer.GeometryKind() == kKindText ? 0 : layer.ObjectRecordCount();
    layer.Attributes().assign(static_cast<std::size_t>(n) + 1, GENATR{});
    return kResultSuccess;
  }
  return ReadLoaded(file, layer, GetFolderPart(path));
}

void SplitLegacyMarkNumber(long long mark, std::uint32_t& colour, std::int32_t& symbol) {
  if (mark <= 0) {
    colour = 0x0000FF;
    symbol = 1;
    return;
  }
  static const std::int32_t kSymbols[] = {1, 2, 3, 6, 7, 8};
  symbol = mark <= 30 ? kSymbols[(mark - 1) / 5] : 1;
  static const std::uint32_t kColours[] = {0x00FFFF, 0x0000FF, 0x00FF00, 0xFF0000, 0xFFFF00};
  colour = kColours[mark % 5];
}

// --- Writing ------------------------------------------------------------------------------

int WriteFile(Gen& layer, const std::string& path, int coordinateColumns, bool selectedOnly) {
  std::string bytes;
  if (!Write(layer, path, coordinateColumns, selectedOnly, bytes)) return 0;
  const ResultCode result = WriteFileReplacing(path, bytes);
  if (result == kResultCannotOpen) {
    ShowWarning("ファイル %s を開くことができません。", path.c_str());
    return 0;
  }
  if (result != kResultSuccess) {
    ShowWarning("%s\n\nの書き込みに失敗しました。", path.c_str());
    return 0;
  }
  return 1;
}

bool Write(Gen& layer, const std::string& csvPath, int coordinateColumns, bool selectedOnly,
           std::string& out) {
  std::vector<GENATR>& attributes = layer.Attributes();
  const int records = layer.ObjectRecordCount();
  const int expected = records + 1;
  if (!attributes.empty() && static_cast<int>(attributes.size()) != expected) {
    ShowWarning("属性データが壊れています。%d,%d\n属性ファイルの保存を中止します。",
                static_cast<int>(attributes.size()), expected);
    return false;
  }
  for (int i = 1; i < static_cast<int>(attributes.size()); ++i) {
    const bool recordDeleted = attributes[i].state == kStateDeleted;
    const bool objectDeleted = layer.GetObjectState(i) == kStateDeleted;
    if (recordDeleted != objectDeleted) {
      ShowWarning("属性データが壊れています。\n属性ファイルの保存を中止します。");
      return false;
    }
    attributes[i].state = layer.GetObjectState(i);
  }

  std::optional<ProjGK> projection;
  if (coordinateColumns == kCsvPlaneXY) {
    const int zone = platform::Ui().AskPlaneZone(layer.DisplayName(), false);
    if (zone == 0) return false;
    projection = ProjGK::ForPlaneZone(zone, "GRS80");
    if (!projection) return false;
  }

  std::string text;
  text.reserve(static_cast<std::size_t>(records) * 64 + 256);
  if (layer.UsesRoadColumns()) {
    WriteRoadRows(layer, text, selectedOnly);
  } else if (layer.GeometryKind() == kKindText) {
    WriteTextRows(layer, text, selectedOnly);
  } else {
    const int kind = layer.GeometryKind();
    text += "UserID,";
    if (coordinateColumns == kCsvLatLon) text += "緯度,経度,";
    if (coordinateColumns == kCsvPlaneXY) text += "X座標,Y座標,";
    for (const char* name : StandardAttributeNames()) {
      text += name;
      text += ',';
    }
    if (kind == kKindPoint) text += "表示色,記号";
    if (kind == kKindLine) text += "表示色,線種,距離(m)";
    if (kind == kKindPolygon) text += "表示色,塗り,境界線色,境界線,面積(m2),周長(m)";
    text += kLineEnd;

    int rowNumber = 0;
    for (int i = 1; i <= records; ++i) {
      // A layer without records (objects made before any record existed) writes empty
      // texts for its objects rather than losing their ids and styles.
      const GENATR& record = attributes.empty() ? EmptyRecord() : attributes[i];
      const int state = layer.GetObjectState(i);
      if (state == kStateDeleted || (selectedOnly && state != kStateSelected)) continue;
      // The shapefile-backed layer numbers its rows instead (its ids live in its table).
      ++rowNumber;
      AppendFormat(text, "%d,", layer.HasDbf() ? rowNumber : layer.GetObjectId(i));
      if (kind == kKindPoint && coordinateColumns != kCsvNoCoordinates) {
        double lon = layer.Point(i).x;
        double lat = layer.Point(i).y;
        if (layer.CoordinateKind() == kCoordWebMercator) MercatorXYToLonLat(lon, lat, lon, lat);
        if (coordinateColumns == kCsvLatLon) {
          AppendFormat(text, "%.8f,%.8f,", lat, lon);
        } else {
          FPOINT xy;
          projection->Forward(xy, FPOINT{lon * kDegToRad, lat * kDegToRad});
          AppendFormat(text, "%.4f,%.4f,", xy.y, xy.x);
        }
      }
      for (int f = 0; f < kAttrFieldCount; ++f) {
        if (f == kAttrImageFile) {
          WriteCsvField(text, GENATR::RelativeImagePath(csvPath, record.fields[f]));
        } else if (f == kAttrLinkFile) {
          WriteCsvField(text, GENATR::RelativeLinkPath(csvPath, record.fields[f]));
        } else {
          WriteCsvField(text, record.fields[f]);
        }
      }
      if (kind == kKindPoint) {
        AppendFormat(text, "%u,%d", layer.Point(i).colour, layer.Point(i).symbol);
      } else if (kind == kKindLine) {
        AppendFormat(text, "%u,%d,%.0f", layer.Line(i).colour, layer.Line(i).lineStyle, layer.Line(i).length);
      } else if (kind == kKindPolygon) {
        const GenPolygon& p = layer.Polygon(i);
        AppendFormat(text, "%u,%d,%u,%d,%.0f,%.0f", p.fillColour, p.fillCode, p.boundaryColour,
                     p.boundaryStyle, p.area, p.perimeter);
      }
      text += kLineEnd;
    }
  }
  out = platform::Cp932FromUtf8(text);
  return true;
}

}  // namespace formats::attrcsv
