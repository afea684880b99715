/*
 * Turns the two relief settings records into editable text and back, and moves that text to and
 * from files the user picks. On reading, a dialog yields a path, ReadText decodes the file to
 * UTF-8, and one LineReader is passed first to ReadHeader and then to ReadRows, so the rows start
 * where the header stopped. Both parsers fill a copy of the caller's record and assign it back as
 * their last step, which leaves the record untouched on failure. Writing runs the other way:
 * format in memory, encode to code page 932, replace the file.
 */
#include "raster/ReliefSettingsFile.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <cmath>
#include <cstdio>
#include <vector>

#include "common/CsvFields.h"
#include "common/FileUtil.h"
#include "common/MappedFile.h"
#include "common/Numbers.h"
#include "common/TextHelpers.h"
#include "platform/TextCodec.h"
#include "platform/UiServices.h"

namespace {

constexpr const char* kNotReliefFile = "段彩陰影設定ファイルではありません。";
constexpr const char* kNotIntervalFile = "段彩設定ファイルではありません。";
constexpr const char* kReliefFilter = "段彩陰影設定ファイル (*.txt)|*.txt||";
constexpr const char* kIntervalOpenFilter = "段彩設定ファイル (*.txt)|*.txt||";
constexpr const char* kIntervalSaveFilter = "回帰段彩設定ファイル (*.txt)|*.txt||";
// The fourth field of the water row. The parsers recognise that row by its position as the last
// one, not by this text.
constexpr const char* kWaterRowText = "水部の色";
constexpr const char* kEol = "\r\n";

// The line buffers of the readers: longer lines are read as several pieces.
constexpr std::size_t kHeaderLineChars = 99;
constexpr std::size_t kRowLineChars = 999;
// The parsers use the row number as an index into arrays of kReliefCapacity (24) entries, so
// neither row limit may exceed that. The rows counted include the bottom boundary and, where
// present, the water row.
constexpr int kReliefMaxRows = 24;
constexpr int kIntervalMaxRows = 23;
// A settings file is a few hundred bytes; anything far larger is no settings file.
constexpr std::size_t kMaxFileBytes = 1 << 20;

// The three helpers split a 0x00BBGGRR value: 0xFFC896 gives red 150 (0x96), green 200 (0xC8) and
// blue 255 (0xFF).
std::uint8_t Red(std::uint32_t c) { return static_cast<std::uint8_t>(c & 0xFF); }
std::uint8_t Green(std::uint32_t c) { return static_cast<std::uint8_t>((c >> 8) & 0xFF); }
std::uint8_t Blue(std::uint32_t c) { return static_cast<std::uint8_t>((c >> 16) & 0xFF); }

// The comment must start with a number sign, because ReadHeader cuts the line there before it
// takes the value.
void AppendHeader(std::string& out, const char* keyAndValue, const char* comment) {
  out += keyAndValue;
  out += "\t\t";
  out += comment;
  out += kEol;
}

// The middle line doubles as the end mark of the header: ReadHeader stops at a line beginning "#
// R,". If that beginning changed, the header loop would run to the end of the text and leave no
// rows to read.
void AppendComments(std::string& out) {
  out += kEol;
  out += "#-----------------------------";
  out += kEol;
  out += "# R, G, B, 分割値";
  out += kEol;
  out += "#-----------------------------";
  out += kEol;
}

void AppendRow(std::string& out, std::uint32_t colour, const std::string& text) {
  char row[96];
  std::snprintf(row, sizeof row, "%3d, %3d, %3d, ", Red(colour), Green(colour), Blue(colour));
  out += row;
  // Appended outside the fixed buffer, so the length of the text does not matter.
  out += text;
  out += kEol;
}

// Tenths to metres with one decimal: 105 becomes "10.5" and -5 becomes "-0.5". TenthsOf is the
// reverse.
std::string Tenths(std::int32_t v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", v / 10.0);
  return text;
}

// The text as the readers see it: lines without their ends, each cut into pieces of at most
// width characters as a fixed line buffer reads them.
class LineReader {
 public:
  // Keeps a view, not a copy: the text must outlive the reader.
  explicit LineReader(std::string_view text) : text_(text) {}
  // The next piece; false at the end.
  bool Next(std::size_t width, std::string& piece) {
    if (pos_ >= text_.size()) return false;
    std::size_t end = text_.find('\n', pos_);
    const bool lineEnds = end != std::string_view::npos;
    if (!lineEnds) end = text_.size();
    std::size_t take = end - pos_;
    bool whole = true;
    // A line longer than width is handed out over several calls: 250 characters at width 99 come
    // as 99, 99 and 52. The width counts bytes of the UTF-8 text.
    if (take > width) {
      take = width;
      whole = false;
    }
    piece.assign(text_.substr(pos_, take));
    pos_ += take;
    // The line end is skipped only once the whole line has been taken; after a cut, pos_ stays
    // inside the line so that the next call continues it. An empty line still returns true, with
    // an empty piece.
    if (whole && lineEnds) ++pos_;
    while (!piece.empty() && piece.back() == '\r') piece.pop_back();
    return true;
  }

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
};

bool StartsWithNoCase(std::string_view text, std::string_view head) {
  if (text.size() < head.size()) return false;
  for (std::size_t i = 0; i < head.size(); ++i) {
    // The cast to unsigned char is needed because tolower is undefined for negative values, which
    // bytes of UTF-8 Japanese text can be where char is signed.
    if (std::tolower(static_cast<unsigned char>(text[i])) != std::tolower(static_cast<unsigned char>(head[i]))) {
      return false;
    }
  }
  return true;
}

bool EqualsNoCase(std::string_view a, std::string_view b) { return a.size() == b.size() && StartsWithNoCase(a, b); }

// Reads header lines up to the "# R," line, handing each key and non-empty value on.
template <typename Take>
void ReadHeader(LineReader& reader, Take take) {
  std::string line;
  while (reader.Next(kHeaderLineChars, line)) {
    // Tested before the comment is cut off, since the mark itself begins with a number sign and
    // would otherwise become an empty line. The reader is left just behind the mark, ready for
    // ReadRows.
    if (StartsWithNoCase(line, "# R,")) return;
    const std::size_t hash = line.find('#');
    // "alpha = 255", two tabs and a comment shrink to the part before the sign, which gives key
    // "alpha" and value "255" after trimming.
    if (hash != std::string::npos) line.resize(hash);
    const std::size_t equals = line.find('=');
    if (equals == std::string::npos) continue;
    const std::string key = TrimText(std::string_view(line).substr(0, equals));
    const std::string value = TrimText(std::string_view(line).substr(equals + 1));
    if (value.empty()) continue;
    take(key, value);
  }
}

// The colour rows after the header: the colour of each and its fourth field.
struct ColourRow {
  std::uint32_t colour = 0;
  std::string value;
};

std::vector<ColourRow> ReadRows(LineReader& reader, int maxRows) {
  std::vector<ColourRow> rows;
  std::string line;
  std::vector<std::string> fields;
  // The row limit is tested first, so no further line is consumed once it is reached.
  while (static_cast<int>(rows.size()) < maxRows && reader.Next(kRowLineChars, line)) {
    // Also passes over the closing dashed comment line, which still lies ahead when ReadHeader
    // returns.
    if (line.empty() || line[0] == '#') continue;
    if (SplitCsvLine(line, 4, fields) < 4) continue;
    auto byte = [&](int i) {
      // Keeps the low eight bits, so a component cannot spill into its neighbours when the three
      // are combined.
      return static_cast<std::uint32_t>(ReadLeadingInteger(TrimText(fields[static_cast<std::size_t>(i)]))) & 0xFFu;
    };
    // Red goes into the lowest byte: 150, 200, 255 gives 0xFFC896, the reverse of Red, Green and
    // Blue.
    rows.push_back(ColourRow{byte(0) | byte(1) << 8 | byte(2) << 16, fields[3]});
  }
  return rows;
}

int Integer(const std::string& value) {
  // Clamped to the range of int before narrowing, so a huge number ends at the limit instead of
  // wrapping.
  return static_cast<int>(std::clamp(ReadLeadingInteger(value), -2147483648LL, 2147483647LL));
}

std::int32_t TenthsOf(const std::string& value) {
  // Rounds half away from zero: "10.5" gives 105 and "-0.25" gives -3. The clamp comes first so
  // that the result fits 32 bits for both lround and the cast.
  return static_cast<std::int32_t>(std::lround(std::clamp(ReadDouble(TrimText(value)) * 10.0, -2e9, 2e9)));
}

ResultCode ReadText(const std::string& path, std::string& text) {
  MappedFile file;
  if (file.Open(path) != kResultSuccess) return kResultCannotOpen;
  const std::span<const std::uint8_t> bytes = file.Bytes();
  // A larger file is not refused; its first kMaxFileBytes bytes are read and the parser judges
  // those.
  const std::size_t size = std::min(bytes.size(), kMaxFileBytes);
  text = platform::Utf8FromCp932(std::string_view(reinterpret_cast<const char*>(bytes.data()), size));
  return kResultSuccess;
}

ResultCode WriteText(const std::string& path, const std::string& text) {
  return WriteFileReplacing(path, platform::Cp932FromUtf8(text)) == kResultSuccess ? kResultSuccess
                                                                                   : kResultCannotOpen;
}

}  // namespace

std::string FormatReliefSettingsText(const ReliefSetting& s) {
  std::string out;
  char line[64];
  std::snprintf(line, sizeof line, "alpha = %d", s.alpha);
  AppendHeader(out, line, "# 透明度 0～255");
  // The Digital Map 25000 text leaves out these two keys; when it is read back, the record keeps
  // the quad and multi it already had.
  if (s.sourceKind != ReliefSetting::kSourceDigitalMap25000) {
    std::snprintf(line, sizeof line, "quad  = %d", s.quad ? 1 : 0);
    AppendHeader(out, line, "# 図郭線 0:非表示, 1:表示");
    std::snprintf(line, sizeof line, "multi = %d", s.multi ? 1 : 0);
    AppendHeader(out, line, "# 乗算 0:オフ, 1:オン");
  }
  std::snprintf(line, sizeof line, "shadeFactor = %d", s.shadeFactor);
  AppendHeader(out, line, "# 陰影レベル");
  std::snprintf(line, sizeof line, "shadeScale  = %d", s.shadeScale);
  AppendHeader(out, line, "# 高さの倍率");
  AppendComments(out);
  // At most 23, so that index n, the bottom boundary, is still inside the 24-entry arrays.
  const int n = std::clamp(s.classCount, 0, kReliefMaxClasses);
  for (int k = 0; k < n; ++k) AppendRow(out, s.classColors[static_cast<std::size_t>(k)], s.FormatClassValue(k));
  // The closing row carries the bottom boundary classValues[n]; its colour belongs to no class and
  // is written as black.
  AppendRow(out, 0, s.FormatClassValue(n));
  // The condition must match the one in ParseReliefSettingsText, which takes the last row of a
  // mesh setting as water. Ten classes thus make 12 rows here and 11 for the other kinds.
  if (s.sourceKind == ReliefSetting::kSourceMesh) AppendRow(out, s.waterColor, kWaterRowText);
  return out;
}

bool ParseReliefSettingsText(std::string_view text, ReliefSetting& setting) {
  // Starting from the caller's record keeps the fields whose keys are absent, and also valueMode
  // and sourceKind, which no key sets but which decide the unit of the boundaries and the row
  // layout.
  ReliefSetting read = setting;
  // -1 marks a key not yet seen. Both shading keys are required, while a value of 0 is accepted
  // and means that shading is off.
  read.shadeFactor = -1;
  read.shadeScale = -1;
  int type = -1;
  LineReader reader(text);
  ReadHeader(reader, [&](const std::string& key, const std::string& value) {
    const int v = Integer(value);
    if (EqualsNoCase(key, "type")) {
      type = v;
    } else if (EqualsNoCase(key, "alpha")) {
      read.alpha = std::clamp(v, 0, ReliefSetting::kOpaque);
    } else if (EqualsNoCase(key, "quad")) {
      read.quad = v != 0;
    } else if (EqualsNoCase(key, "multi")) {
      read.multi = v != 0;
    } else if (EqualsNoCase(key, "kaisui")) {
      read.kaisui = v != 0;
    } else if (EqualsNoCase(key, "naisui")) {
      read.naisui = v != 0;
    } else if (EqualsNoCase(key, "shadeFactor")) {
      read.shadeFactor = v;
    } else if (EqualsNoCase(key, "shadeScale")) {
      read.shadeScale = v;
    }
  });
  // A file of another kind of settings names its type.
  if (read.shadeFactor < 0 || read.shadeScale < 0 || type != -1) {
    ShowWarning("%s", kNotReliefFile);
    return false;
  }
  const std::vector<ColourRow> rows = ReadRows(reader, kReliefMaxRows);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    read.classColors[i] = rows[i].colour;
    read.ParseClassValue(static_cast<int>(i), rows[i].value);
  }
  const int r = static_cast<int>(rows.size());
  if (read.sourceKind == ReliefSetting::kSourceMesh) {
    if (r < 3) {
      ShowWarning("%s", kNotReliefFile);
      return false;
    }
    // Two rows are not classes: the bottom boundary and the water row. 12 rows give 10 classes,
    // and the minimum of 3 rows gives one.
    read.classCount = r - 2;
    read.waterColor = rows.back().colour;
  } else {
    if (r < 2) {
      ShowWarning("%s", kNotReliefFile);
      return false;
    }
    // Without a water row just the bottom boundary is deducted, so 11 rows give 10 classes.
    read.classCount = r - 1;
  }
  setting = read;
  return true;
}

std::string FormatIntervalReliefText(const IntervalReliefSetting& s) {
  std::string out;
  char line[64];
  std::snprintf(line, sizeof line, "elev  = %.1f", s.elev / 10.0);
  AppendHeader(out, line, "# 最高標高値（m）");
  std::snprintf(line, sizeof line, "inter = %.1f", s.inter / 10.0);
  AppendHeader(out, line, "# 分類間隔（m）");
  std::snprintf(line, sizeof line, "alpha = %d", s.alpha);
  AppendHeader(out, line, "# 透明度 0～255");
  std::snprintf(line, sizeof line, "multi = %d", s.multi ? 1 : 0);
  AppendHeader(out, line, "# 乗算 0:OFF, 1:ON");
  std::snprintf(line, sizeof line, "quad  = %d", s.quad ? 1 : 0);
  AppendHeader(out, line, "# 図郭線 0:非表示, 1:表示");
  AppendComments(out);
  const int n = std::clamp(s.classCount, 0, kReliefMaxClasses);
  for (int k = 0; k < n; ++k) {
    // The boundaries are written as stored, not computed from elev and inter.
    AppendRow(out, s.classColors[static_cast<std::size_t>(k)], Tenths(s.classValues[static_cast<std::size_t>(k)]));
  }
  AppendRow(out, 0, Tenths(s.classValues[static_cast<std::size_t>(n)]));
  AppendRow(out, s.waterColor, kWaterRowText);
  return out;
}

bool ParseIntervalReliefText(std::string_view text, IntervalReliefSetting& setting) {
  IntervalReliefSetting read = setting;
  // 0 stands for a missing key, so a file that gives 0, or a value that rounds to 0 tenths, is
  // refused as well.
  read.elev = 0;
  read.inter = 0;
  LineReader reader(text);
  ReadHeader(reader, [&](const std::string& key, const std::string& value) {
    if (EqualsNoCase(key, "elev")) {
      read.elev = TenthsOf(value);
    } else if (EqualsNoCase(key, "inter")) {
      read.inter = TenthsOf(value);
    } else if (EqualsNoCase(key, "alpha")) {
      read.alpha = std::clamp(Integer(value), 0, ReliefSetting::kOpaque);
    } else if (EqualsNoCase(key, "multi")) {
      read.multi = Integer(value) != 0;
    } else if (EqualsNoCase(key, "quad")) {
      read.quad = Integer(value) != 0;
    }
  });
  if (read.elev == 0 || read.inter == 0) {
    ShowWarning("%s", kNotIntervalFile);
    return false;
  }
  const std::vector<ColourRow> rows = ReadRows(reader, kIntervalMaxRows);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    read.classColors[i] = rows[i].colour;
    // The boundaries come from the rows; elev and inter from the header are stored beside them
    // without being compared.
    read.classValues[i] = TenthsOf(rows[i].value);
  }
  const int r = static_cast<int>(rows.size());
  if (r < 3) {
    ShowWarning("%s", kNotIntervalFile);
    return false;
  }
  read.classCount = r - 2;
  read.waterColor = rows.back().colour;
  setting = read;
  return true;
}

ResultCode ReadReliefSettingsPath(const std::string& path, ReliefSetting& setting) {
  std::string text;
  if (ReadText(path, text) != kResultSuccess) return kResultCannotOpen;
  return ParseReliefSettingsText(text, setting) ? kResultSuccess : kResultReported;
}

ResultCode ReadIntervalReliefPath(const std::string& path, IntervalReliefSetting& setting) {
  std::string text;
  if (ReadText(path, text) != kResultSuccess) return kResultCannotOpen;
  return ParseIntervalReliefText(text, setting) ? kResultSuccess : kResultReported;
}

ResultCode WriteReliefSettingsPath(const std::string& path, const ReliefSetting& setting) {
  return WriteText(path, FormatReliefSettingsText(setting));
}

ResultCode WriteIntervalReliefPath(const std::string& path, const IntervalReliefSetting& setting) {
  return WriteText(path, FormatIntervalReliefText(setting));
}

namespace {

std::string AskOpen(const char* title, const char* filter) {
  platform::OpenFileRequest request;
  request.title = title;
  request.filter = filter;
  request.multiSelect = false;
  const std::vector<std::string> chosen = platform::Ui().ChooseFilesToOpen(request);
  // An empty path stands for a cancelled dialog, here and in AskSave; the callers test for it.
  return chosen.empty() ? std::string() : chosen.front();
}

std::string AskSave(const char* title, const char* filter) {
  platform::SaveFileRequest request;
  request.title = title;
  request.filter = filter;
  request.defaultExtension = "txt";
  request.confirmOverwrite = true;
  const std::optional<platform::SaveFileChoice> chosen = platform::Ui().ChooseFileToSave(request);
  return chosen ? chosen->path : std::string();
}

bool Reported(ResultCode code, const std::string& path) {
  if (code == kResultSuccess) return true;
  // A kResultReported failure has already shown its message in the parser, so it adds none here;
  // other failures are shown as a file that cannot be opened.
  if (code != kResultReported) ShowFileError(kResultCannotOpen, path);
  return false;
}

}  // namespace

bool ReadReliefSettingsFile(ReliefSetting& setting) {
  const std::string path = AskOpen("段彩陰影設定ファイルの選択", kReliefFilter);
  // The empty path ends the expression early: cancelling returns false without a message and
  // without touching the record. The other three dialog functions work the same way.
  return !path.empty() && Reported(ReadReliefSettingsPath(path, setting), path);
}

bool WriteReliefSettingsFile(const ReliefSetting& setting) {
  const std::string path = AskSave("段彩陰影設定ファイルの保存", kReliefFilter);
  return !path.empty() && Reported(WriteReliefSettingsPath(path, setting), path);
}

bool ReadIntervalReliefFile(IntervalReliefSetting& setting) {
  const std::string path = AskOpen("段彩設定ファイルの選択", kIntervalOpenFilter);
  return !path.empty() && Reported(ReadIntervalReliefPath(path, setting), path);
}

bool WriteIntervalReliefFile(const IntervalReliefSetting& setting) {
  const std::string path = AskSave("段彩設定ファイルの保存", kIntervalSaveFilter);
  return !path.empty() && Reported(WriteIntervalReliefPath(path, setting), path);
}
