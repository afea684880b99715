// The colour classification settings file: a header of "key = value" lines with comments,
// then one row per class.
#include <algorithm>
#include <cstdio>
#include <vector>

#include "common/CsvFields.h"
#include "common/FileUtil.h"
#include "common/Numbers.h"
#include "common/TFile.h"
#include "common/TextHelpers.h"
#include "platform/TextCodec.h"
#include "platform/UiServices.h"
#include "thematic/RankSetting.h"

namespace {

// Description and pattern are parted by "|" and the list ends with "||".
constexpr const char* kFilter = "色分け設定ファイル (*.txt)|*.txt||";
constexpr const char* kOpenTitle = "色分け設定ファイルの選択";
constexpr const char* kSaveTitle = "色分け設定ファイルの保存";
// The record that ends the header (compared without regard to case).
constexpr std::string_view kRowsHeading = "# R,";
// Rows are split into at most this many fields.
constexpr int kMaxRowFields = 20;
// Class-range files hold the boundaries of at most this many classes plus the lowest one.
constexpr int kMaxRangeRows = kMaxRangeClasses + 1;

// snprintf cuts the result at 511 bytes, so this serves lines of numbers; the unit, title and
// class names, whose length varies, are appended outside it.
std::string Printf(const char* format, auto... values) {
  char text[512];
  std::snprintf(text, sizeof text, format, values...);
  return text;
}

// Colours are packed with red in the lowest byte, then green, then blue: 33023 (0x80FF) is red
// 255, green 128, blue 0.
int Red(std::uint32_t c) { return static_cast<int>(c & 0xFF); }
int Green(std::uint32_t c) { return static_cast<int>((c >> 8) & 0xFF); }
int Blue(std::uint32_t c) { return static_cast<int>((c >> 16) & 0xFF); }

// Each part is masked to one byte, not clamped: 256 becomes 0 and -1 becomes 255.
std::uint32_t Rgb(std::int64_t r, std::int64_t g, std::int64_t b) {
  return static_cast<std::uint32_t>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}

// The header keys that carry an integer, and where it goes.
std::int32_t* IntegerField(RankSetting& r, std::string_view key) {
  struct Key {
    const char* name;
    std::int32_t RankSetting::*field;
  };
  // "item" and "item1" lead to the same member, so when a header has both, the later record wins.
  static const Key keys[] = {
      {"type", &RankSetting::type},       {"src", &RankSetting::src},         {"item", &RankSetting::item1},
      {"item1", &RankSetting::item1},     {"item2", &RankSetting::item2},     {"item3", &RankSetting::item3},
      {"item4", &RankSetting::item4},     {"item5", &RankSetting::item5},     {"item6", &RankSetting::item6},
      {"style", &RankSetting::style},     {"style2", &RankSetting::style2},   {"alpha", &RankSetting::alpha},
      {"unmatch", &RankSetting::unmatch}, {"decimal", &RankSetting::decimal},
  };
  for (const Key& k : keys) {
    if (EqualsIgnoreCase(k.name, key)) return &(r.*k.field);
  }
  // Null tells ReadSettingsBytes to try the keys that are not plain integers: color2, unit and
  // title.
  return nullptr;
}

// The first CSV token of a header value, with its quoting resolved, cut to the given length
// counted in CP932 bytes. A value without a token gives an empty text.
std::string FirstToken(std::string_view value, std::size_t bytes) {
  CsvTokenizer tokens(value);
  return platform::CutToCp932Bytes(tokens.Token().value_or(std::string()), bytes);
}

// A header text in double quotes, inner quotes doubled so that the reading's CSV token
// gives it back whole.
std::string QuotedHeaderText(std::string_view text) {
  std::string quoted = "\"";
  for (const char c : text) {
    // A text of 5" is written as "5""" and comes back as 5".
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}

// Where a header record's comment starts: the first "#" outside double quotes, so that a
// quoted unit or title keeps its "#". A record whose quotes are left open (written before
// inner quotes were doubled) is cut at its first "#", as such files were always read.
std::size_t CommentStart(std::string_view record) {
  bool quoted = false;
  for (std::size_t i = 0; i < record.size(); ++i) {
    // A doubled inner quote flips the state twice and so leaves it unchanged, which is why no
    // look-ahead is needed.
    if (record[i] == '"') quoted = !quoted;
    if (record[i] == '#' && !quoted) return i;
  }
  return quoted ? record.find('#') : std::string_view::npos;
}

// Trimming comes before the cut, so that padding around a field does not use up its byte limit.
std::string RowText(const std::string& field) {
  return platform::CutToCp932Bytes(TrimText(field), RankSetting::kTextBytes);
}

}  // namespace

// Builds the whole file as UTF-8 with bare "\n" line ends; SaveSettingsFile turns it into CP932
// with "\r\n". Keys, field order and the "# R," heading must stay in step with ReadSettingsBytes.
std::string RankSetting::FormatSettingsText(bool polygon) const {
  // The value becomes a printf precision, and a negative precision would be taken as none given,
  // which prints six decimals.
  const int decimals = std::clamp(decimal, 0, kMaxDecimals);
  std::string out;
  out += Printf("type = %d\t\t# ランキング方法 0:クラス, 1:種別\n", type);
  out += Printf("src  = %d\t\t# データソース 0:GEN, 1:CSV\n", src);
  out += Printf("item1 = %d\t\t# 項目番号1 0～\n", item1);
  out += Printf("item2 = %d\t\t# 項目番号2 0～\n", item2);
  out += Printf("style = %d\t\t# スタイル 記号,線種,塗りの番号\n", style);
  if (polygon) {
    out += Printf("color2 = %d\t# 面の境界線色\n", static_cast<std::int32_t>(color2));
    out += Printf("style2 = %d\t\t# 面の境界線スタイル 線種の番号\n", style2);
  }
  out += Printf("alpha = %d\t\t# 透明度 0～255\n", alpha);
  out += Printf("unmatch = %d\t\t# アンマッチデータ 0:非表示, 1:表示\n", unmatch);
  out += Printf("decimal = %d\t\t# 小数点以下の桁数 0～ （クラス分け用）\n", decimals);
  out += "unit = " + QuotedHeaderText(unit) + "\t\t# 単位（凡例用）\n";
  out += "title = " + QuotedHeaderText(title) + "\t\t# 凡例のタイトル\n";
  out += "\n";
  // The clamp keeps the row loops inside the class arrays, whatever count holds.
  const int n = std::clamp(count, 0, CapacityOf(type));
  if (type == kByValueRanges) {
    const std::string dashes = "#-----------------------------\n";
    out += dashes + "# R, G, B, 分類値\n" + dashes;
    // One row more than there are classes: with n = 3, rows 0 to 2 carry a colour and a boundary,
    // and row 3 carries the lowest boundary with the colour 0, 0, 0.
    for (int i = 0; i <= n; ++i) {
      const std::uint32_t c = i < n ? colors[static_cast<std::size_t>(i)] : 0;
      out += Printf("%3d, %3d, %3d, %.*f\n", Red(c), Green(c), Blue(c), decimals,
                    bounds[static_cast<std::size_t>(i)]);
    }
    return out;
  }
  const std::string dashes = polygon ? "#------------------------------------------------\n"
                                     : "#--------------------------------\n";
  out += dashes;
  // Both headings begin with "# R,", the text by which the reading finds the end of the header.
  out += polygon ? "# R, G, B, style, R, G, B, style,名称1,名称2,凡例\n" : "# R, G, B, style,名称1,名称2,凡例\n";
  out += dashes;
  for (int i = 0; i < n; ++i) {
    const auto c = static_cast<std::size_t>(i);
    // A polygon row has two groups of colour and style and then three texts, 11 fields in all;
    // other rows have one group and 7 fields. The reading tells the two apart by these counts.
    if (polygon) {
      out += Printf("%3d, %3d, %3d, %2d, ", Red(colors[c]), Green(colors[c]), Blue(colors[c]), styles[c]);
      out += Printf("%3d, %3d, %3d, %2d,", Red(colors2[c]), Green(colors2[c]), Blue(colors2[c]), styles2[c]);
    } else {
      out += Printf("%3d, %3d, %3d, %2d,", Red(colors[c]), Green(colors[c]), Blue(colors[c]), styles[c]);
    }
    WriteCsvField(out, values1[c]);
    WriteCsvField(out, values2[c]);
    WriteCsvLastField(out, legends[c]);
    out += '\n';
  }
  return out;
}

// Reads the header into the members, then the class rows. Keys that the header leaves out keep
// their present values. Both failure returns come before the first assignment, so a failed call
// leaves the settings unchanged.
ResultCode RankSetting::ReadSettingsBytes(std::span<const std::uint8_t> bytes) {
  TFile file;
  if (file.Assign(bytes) != kResultSuccess) return kResultNoMemory;
  // The longest record sizes the limit of the reads below.
  std::uint64_t longest = 0;
  if (file.CountCsvRecords(&longest) == 0) return kResultNoData;
  std::string raw;
  bool rowsFollow = false;
  while (file.ReadCsvRecord(raw, static_cast<std::size_t>(longest) + 10) > 0) {
    // This test must come before the comment is cut off, since the heading itself starts with "#"
    // and would be reduced to nothing.
    if (raw.size() >= kRowsHeading.size() && EqualsIgnoreCase(raw.substr(0, kRowsHeading.size()), kRowsHeading)) {
      rowsFollow = true;
      break;
    }
    std::string record = platform::Utf8FromCp932(raw);
    const std::size_t comment = CommentStart(record);
    if (comment != std::string::npos) record.resize(comment);
    const std::size_t equals = record.find('=');
    // Blank lines and pure comment lines end here, as they hold no "=" once the comment is gone.
    if (equals == std::string::npos) continue;
    const std::string key = TrimText(std::string_view(record).substr(0, equals));
    const std::string value = TrimText(std::string_view(record).substr(equals + 1));
    // A key with nothing after the "=" leaves its setting as it was.
    if (value.empty()) continue;
    if (std::int32_t* field = IntegerField(*this, key)) {
      *field = ClampToInt(ReadLeadingInteger(value));
    } else if (EqualsIgnoreCase(key, "color2")) {
      // The colour is written as a signed number, so it is read as one and its bits are taken
      // over.
      color2 = static_cast<std::uint32_t>(ClampToInt(ReadLeadingInteger(value)));
    } else if (EqualsIgnoreCase(key, "unit")) {
      unit = FirstToken(value, kUnitBytes);
    } else if (EqualsIgnoreCase(key, "title")) {
      title = FirstToken(value, kTextBytes);
    }
  }
  // The boundaries are written through a printf format built from it.
  decimal = std::clamp(decimal, 0, kMaxDecimals);
  int rows = 0;
  // The row limit depends on type, so the whole header has to be read before the first row.
  const int maxRows = type == kByValueRanges ? kMaxRangeRows : kMaxUniqueClasses;
  std::vector<std::string> f;
  // The row count is tested before the next record is read, so c below stays under maxRows. With
  // no heading found, or with another type, no row is read and count becomes 0.
  while (rowsFollow && (type == kByValueRanges || type == kByUniqueValues) && rows < maxRows &&
         file.ReadCsvRecord(raw, static_cast<std::size_t>(longest) + 10) > 0) {
    // This also passes over the dashed line that follows the column heading.
    if (raw.empty() || raw[0] == '#' || raw[0] == '\n') continue;
    while (!raw.empty() && (raw.back() == '\n' || raw.back() == '\r')) raw.pop_back();
    const int n = SplitCsvLine(platform::Utf8FromCp932(raw), kMaxRowFields, f);
    // The index is not checked here; the tests on n below have to come before any call.
    const auto integer = [&](int i) { return ReadLeadingInteger(f[static_cast<std::size_t>(i)]); };
    const auto c = static_cast<std::size_t>(rows);
    if (type == kByValueRanges) {
      // A row that is too short is skipped without taking up a class number.
      if (n < 4) continue;
      colors[c] = Rgb(integer(0), integer(1), integer(2));
      bounds[c] = ReadDouble(f[3]);
      // Range rows carry no style or outline of their own, so each class takes the general ones
      // from the header.
      styles[c] = style;
      colors2[c] = color2;
      styles2[c] = style2;
      ++rows;
      continue;
    }
    // Accepted are one group of colour and style with one name (5), two names (6) or two names and
    // a legend (7), and two groups with two names (10) or two names and a legend (11).
    if (n != 5 && n != 6 && n != 7 && n != 10 && n != 11) continue;
    colors[c] = Rgb(integer(0), integer(1), integer(2));
    styles[c] = ClampToInt(integer(3));
    // The header's outline is the default, replaced below when the row has a second group.
    colors2[c] = color2;
    styles2[c] = style2;
    // Index of the first name: 4 after one group, 8 after two. A row of 11 fields thus has its
    // names at 8 and 9 and its legend at 10.
    int text = 4;
    if (n >= 10) {
      colors2[c] = Rgb(integer(4), integer(5), integer(6));
      styles2[c] = ClampToInt(integer(7));
      text = 8;
    }
    values1[c] = RowText(f[static_cast<std::size_t>(text)]);
    values2[c] = n == 5 ? std::string() : RowText(f[static_cast<std::size_t>(text + 1)]);
    if (n == 7 || n == 11) legends[c] = RowText(f[static_cast<std::size_t>(text + 2)]);
    ++rows;
  }
  // The last range row is the lowest boundary and not a class: 4 rows make 3 classes, and no rows
  // make 0.
  count = type == kByValueRanges ? std::max(rows - 1, 0) : rows;
  return kResultSuccess;
}

// Reports any failure to the user itself, so callers need only the result.
bool RankSetting::ReadSettingsFile(const std::string& path) {
  TFile file;
  if (file.Load(std::filesystem::u8path(path)) != kResultSuccess) {
    ShowFileError(kResultCannotOpen, path);
    return false;
  }
  std::string bytes;
  bytes.reserve(static_cast<std::size_t>(file.Size()));
  std::string line;
  while (file.ReadLine(line)) bytes += line;
  // The span only views bytes, which must stay alive and unchanged during the call.
  const ResultCode result = ReadSettingsBytes(
      std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
  if (result != kResultSuccess) {
    ShowFileError(result, path);
    return false;
  }
  return true;
}

// False means either that the user cancelled, without a message, or that writing failed, which has
// been reported.
bool RankSetting::SaveSettingsFile(bool polygon) const {
  platform::SaveFileRequest request;
  request.title = kSaveTitle;
  request.filter = kFilter;
  request.defaultExtension = "txt";
  const std::optional<platform::SaveFileChoice> choice = platform::Ui().ChooseFileToSave(request);
  if (!choice) return false;
  std::string text;
  // Adding "\r" byte by byte after the conversion cannot split a character, as no double-byte
  // CP932 character contains the byte 0x0A.
  for (const char ch : platform::Cp932FromUtf8(FormatSettingsText(polygon))) {
    if (ch == '\n') text += '\r';
    text += ch;
  }
  if (WriteFileReplacing(std::filesystem::u8path(choice->path), text) != kResultSuccess) {
    ShowFileError(kResultCannotOpen, choice->path);
    return false;
  }
  return true;
}

bool RankSetting::LoadSettingsFile() {
  platform::OpenFileRequest request;
  request.title = kOpenTitle;
  request.filter = kFilter;
  request.multiSelect = false;
  const std::optional<platform::OpenFileChoice> choice = platform::Ui().ChooseFileToOpen(request);
  // Cancelling leaves the settings untouched and shows no message.
  if (!choice) return false;
  return ReadSettingsFile(choice->path);
}
