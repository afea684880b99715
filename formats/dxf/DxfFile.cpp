#include "formats/dxf/DxfFile.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>
#include <new>
#include <stdexcept>
#include <string_view>
#include <unordered_map>

#include "common/PointArray.h"
#include "common/TextHelpers.h"
#include "platform/TextCodec.h"

namespace formats::dxf {
namespace {

// A code line and a value line hold at least two bytes: no count read from a file may
// reserve more records than a quarter of the bytes that remain.
constexpr std::size_t kBytesPerPairAtLeast = 4;
// Layer names converted once and kept while a file is read.
constexpr std::size_t kMaxKeptLayerNames = 4096;

// Flags of a vertical style: 4, or 4 with the bit of a referenced style.
constexpr std::int32_t kStyleVertical = 4;
constexpr std::int32_t kStyleVerticalReferenced = 68;
constexpr std::int32_t kClosedFlag = 1;
// VERTEX flags: a vertex of a polyface mesh (64), a face record (128).
constexpr std::int32_t kMeshVertexFlag = 64;
constexpr std::int32_t kFaceRecordFlag = 128;

// Below this length of an axis component, the arbitrary-axis rule takes the world y axis.
constexpr double kArbitraryAxisLimit = 1.0 / 64.0;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The value as TrimText leaves it, without a copy.
std::string_view Trim(std::string_view text) {
  std::size_t end = text.size();
  while (end > 0 && (IsBlank(text[end - 1]) || text[end - 1] == '\r' || text[end - 1] == '\n')) --end;
  std::size_t begin = 0;
  while (begin < end && IsBlank(text[begin])) ++begin;
  return text.substr(begin, end - begin);
}

// A decimal integer as atoi reads it (sign, digits, then anything), saturated to the
// int range; 0 when there is no digit.
std::int32_t ToInt(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && IsBlank(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  std::int64_t value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = value * 10 + (text[i] - '0');
    if (value > std::numeric_limits<std::int32_t>::max()) {
      value = static_cast<std::int64_t>(std::numeric_limits<std::int32_t>::max()) + 1;
    }
  }
  if (negative) value = -value;
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min(),
                                                            std::numeric_limits<std::int32_t>::max()));
}

// Exact powers of ten of a double.
constexpr double kPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                   1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// The plain decimals of drawings ("-36000.125000") without the general conversion: when
// the digits make an integer below 2^53 and there are at most 22 of them after the point,
// the integer and the power of ten are exact doubles and one division rounds correctly, so
// the value is the one from_chars gives. False when the text is anything else (exponents,
// long mantissas, trailing characters).
bool FastDecimal(std::string_view text, double& out) {
  const char* p = text.data();
  const char* const end = p + text.size();
  bool negative = false;
  if (p != end && (*p == '-' || *p == '+')) negative = *p++ == '-';
  // Nineteen digits cannot overflow the unsigned accumulator; longer runs wrap and are
  // refused below.
  std::uint64_t mantissa = 0;
  const char* const whole = p;
  while (p != end && static_cast<unsigned char>(*p - '0') < 10) {
    mantissa = mantissa * 10 + static_cast<unsigned>(*p++ - '0');
  }
  std::size_t digits = static_cast<std::size_t>(p - whole);
  std::size_t fraction = 0;
  if (p != end && *p == '.') {
    const char* const decimals = ++p;
    while (p != end && static_cast<unsigned char>(*p - '0') < 10) {
      mantissa = mantissa * 10 + static_cast<unsigned>(*p++ - '0');
    }
    fraction = static_cast<std::size_t>(p - decimals);
    digits += fraction;
  }
  constexpr std::uint64_t kExactIntegers = std::uint64_t{1} << 53;
  constexpr std::size_t kMaxAccumulatedDigits = 19;
  if (p != end || digits == 0 || digits > kMaxAccumulatedDigits || mantissa > kExactIntegers ||
      fraction >= std::size(kPowersOfTen)) {
    return false;
  }
  const double value = static_cast<double>(mantissa) / kPowersOfTen[fraction];
  out = negative ? -value : value;
  return true;
}

// A decimal number as strtod reads it, up to the first character that cannot continue
// it; 0 when nothing converts. Infinities, NaN and numbers beyond the double range read
// as 0: no coordinate of a drawing is one, and they would poison every later step.
double ToDouble(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && IsBlank(text[i])) ++i;
  double value = 0.0;
  if (FastDecimal(text.substr(i), value)) return value;
  if (i < text.size() && text[i] == '+') ++i;
  const char* first = text.data() + i;
  const auto result = std::from_chars(first, text.data() + text.size(), value, std::chars_format::general);
  if (result.ec != std::errc() || !std::isfinite(value)) return 0.0;
  return value;
}

// The drawing version from which texts are stored in UTF-8 ($ACADVER; the versions are
// "AC" and four digits, so they compare as texts).
constexpr std::string_view kFirstUtf8Version = "AC1021";
constexpr std::string_view kAnsiPrefix = "ANSI_";
constexpr const char* kDefaultCodePage = "CP932";
constexpr char32_t kReplacementCharacter = 0xFFFD;

// The code pages of the \M+nXXXX escape by its digit n.
constexpr const char* kMultibyteCodePages[] = {nullptr, "CP932", "CP950", "CP949", "JOHAB", "CP936"};

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Four hex digits at the start of text, either case; -1 when they are not.
int Hex4(std::string_view text) {
  if (text.size() < 4) return -1;
  int value = 0;
  for (int i = 0; i < 4; ++i) {
    const int digit = HexDigit(text[static_cast<std::size_t>(i)]);
    if (digit < 0) return -1;
    value = value * 16 + digit;
  }
  return value;
}

// Writers that cannot store a character in the drawing's code page write it as \U+XXXX
// (its Unicode value) or \M+nXXXX (its two bytes in an East Asian code page n). Anything
// else after a backslash stays as it is.
std::string DecodeCharacterEscapes(std::string_view text) {
  if (text.find('\\') == std::string_view::npos) return std::string(text);
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    const std::string_view rest = text.substr(i);
    if (rest.size() >= 7 && rest[0] == '\\' && (rest[1] == 'U' || rest[1] == 'u') && rest[2] == '+') {
      if (const int cp = Hex4(rest.substr(3)); cp >= 0) {
        AppendUtf8(out, static_cast<char32_t>(cp));
        i += 7;
        continue;
      }
    }
    if (rest.size() >= 8 && rest[0] == '\\' && (rest[1] == 'M' || rest[1] == 'm') && rest[2] == '+' &&
        rest[3] >= '1' && rest[3] <= '5') {
      if (const int code = Hex4(rest.substr(4)); code >= 0) {
        const char bytes[2] = {static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
        const std::string_view pair = (code >> 8) == 0 ? std::string_view(bytes + 1, 1) : std::string_view(bytes, 2);
        std::string decoded;
        if (platform::Utf8FromCodePage(pair, kMultibyteCodePages[rest[3] - '0'], decoded)) {
          out += decoded;
        } else {
          AppendUtf8(out, kReplacementCharacter);
        }
        i += 8;
        continue;
      }
    }
    out += text[i++];
  }
  return out;
}

class Reader {
 public:
  Reader(std::span<const std::uint8_t> bytes, DxfContents& contents)
      : data_(reinterpret_cast<const char*>(bytes.data())), size_(bytes.size()), c_(contents) {}

  ResultCode Load();

 private:
  // --- Pairs -----------------------------------------------------------------------------
  // The next line, at most kLineBytes - 1 bytes of it as a text-mode read delivers it
  // (CR LF counted as one byte); false at the end of the data.
  bool NextLine(std::string_view& line);
  // Reads the code line and the value line; false at the end of the data (nothing read).
  bool ReadPair();
  // The common code line read at once: true when it was one (code_ set, pos_ past it), false
  // with nothing read when it needs the general line reader.
  bool ReadShortCode();
  // Back to the start of the pair just read.
  void PushBack() { pos_ = pairStart_; }
  bool Is(int code, std::string_view value) const { return code_ == code && value_ == value; }
  std::size_t Remaining() const { return size_ - pos_; }
  // A capacity hint from the file, bounded by what the rest of the file can hold.
  std::size_t Hint(std::int32_t count) const {
    if (count <= 0) return 0;
    return std::min<std::size_t>(static_cast<std::size_t>(count), Remaining() / kBytesPerPairAtLeast);
  }

  // --- Sections --------------------------------------------------------------------------
  void SkipSection() { SkipUntil("ENDSEC"); }
  void SkipTable() { SkipUntil("ENDTAB"); }
  void SkipUntil(std::string_view end);
  bool ReadXY(FPOINT& point);
  // The groups of a VERTEX up to the next group 0, which is left unread: its point and its
  // flags (group 70); false (after the warning) when the point is incomplete.
  bool ReadVertex(FPOINT& point, std::int32_t& flags);
  bool ReadHeaderSection();
  bool ReadTablesSection();
  bool ReadLayerTable();
  bool ReadStyleTable();
  // A LAYER or STYLE entry: its name (group 2) and one number (group numberCode); an entry
  // that ends without both fails its table with warning.
  template <typename Entry>
  bool ReadTableEntry(int numberCode, std::int32_t Entry::*number, const char* warning, std::vector<Entry>& into);
  bool ReadEntitiesSection();

  // --- Entities --------------------------------------------------------------------------
  // The groups every entity may carry: its layer (8) and its colour (62).
  struct EntityCommon {
    std::string layer;
    bool haveLayer = false;
    bool haveColour = false;
    std::int32_t colour = 0;
  };
  // Reads the groups of one entity up to the next group 0, which is left unread, handing each
  // group but the layer and the colour to onGroup; false (after warning) when that group 0
  // came before the layer name.
  template <typename OnGroup>
  bool ReadEntityGroups(const char* warning, EntityCommon& common, OnGroup onGroup);
  bool ReadLine();
  bool ReadPolyline();
  bool ReadLwPolyline();
  bool Read3dFace();
  bool ReadCircle();
  bool ReadArc();
  bool ReadText(bool mtext);

  // The layer name of an entity in UTF-8: a drawing has few layers, so each name met is
  // converted once (the number kept is bounded: beyond it names are converted each time).
  // A text or name of the file in UTF-8: from the file's code page (UTF-8 from AC1021 on),
  // its character escapes decoded.
  std::string ToText(std::string_view raw) const {
    // Names and texts of most drawings are plain ASCII, which reads the same in every code.
    if (std::all_of(raw.begin(), raw.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
      return DecodeCharacterEscapes(raw);
    }
    std::string out;
    if (utf8_) {
      out = ReplaceInvalidUtf8(raw);
    } else if (codePage_ == kDefaultCodePage) {
      if (!AnsiToUtf8(raw, out)) out.clear();
    } else if (IsValidUtf8(raw)) {
      // GDAL writes the layer names of its code page 1252 drawings as UTF-8 bytes; a text
      // truly in a single-byte code page is hardly ever valid UTF-8 beyond ASCII.
      out = std::string(raw);
    } else if (!platform::Utf8FromCodePage(raw, codePage_, out)) {
      out.clear();
    }
    if (out.find('\\') == std::string::npos) return out;
    return DecodeCharacterEscapes(out);
  }
  // The text encoding of the HEADER variables $ACADVER and $DWGCODEPAGE.
  void SetVersion(std::string_view version) { utf8_ = version >= kFirstUtf8Version; }
  void SetCodePage(std::string_view name) {
    std::string upper(name);
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (upper.substr(0, kAnsiPrefix.size()) != kAnsiPrefix) return;
    const std::string codePage = "CP" + upper.substr(kAnsiPrefix.size());
    codePage_ = platform::IsKnownCodePage(codePage) ? codePage : kDefaultCodePage;
  }

  const std::string& LayerName(std::string_view raw) {
    std::string key(raw);
    auto it = layerNames_.find(key);
    if (it != layerNames_.end()) return it->second;
    if (layerNames_.size() >= kMaxKeptLayerNames) {
      spareName_ = ToText(raw);
      return spareName_;
    }
    return layerNames_.emplace(std::move(key), ToText(raw)).first->second;
  }

  // The colour of a record: group 62 when read and not negative, else the layer's.
  std::int32_t ColourOf(bool haveColour, std::int32_t colour, const std::string& layer) const {
    return haveColour && colour >= 0 ? colour : FindLayerColor(c_, layer);
  }
  std::int32_t ColourOf(const EntityCommon& common, const std::string& layer) const {
    return ColourOf(common.haveColour, common.colour, layer);
  }

  const char* data_;
  std::size_t size_;
  std::size_t pos_ = 0;
  std::size_t pairStart_ = 0;
  int code_ = 0;
  std::string_view value_;
  DxfContents& c_;
  std::unordered_map<std::string, std::string> layerNames_;
  std::string spareName_;
  bool utf8_ = false;
  std::string codePage_ = kDefaultCodePage;
};

bool Reader::NextLine(std::string_view& line) {
  if (pos_ >= size_) return false;
  const std::size_t limit = kLineBytes - 1;
  const char* start = data_ + pos_;
  // One byte more than the limit: a CR before the LF does not count.
  const std::size_t window = std::min(Remaining(), limit + 1);
  const void* lf = std::memchr(start, '\n', window);
  std::size_t take = 0;
  if (lf != nullptr) {
    const std::size_t raw = static_cast<std::size_t>(static_cast<const char*>(lf) - start) + 1;
    const bool crlf = raw >= 2 && start[raw - 2] == '\r';
    take = raw - (crlf ? 1 : 0) <= limit ? raw : limit;
  } else {
    take = std::min(Remaining(), limit);
  }
  line = std::string_view(start, take);
  pos_ += take;
  return true;
}

bool Reader::ReadPair() {
  pairStart_ = pos_;
  if (!ReadShortCode()) {
    std::string_view line;
    if (!NextLine(line)) return false;
    // ToInt skips the blanks Trim would take and stops at what follows the digits.
    code_ = ToInt(line);
  }
  std::string_view line;
  if (!NextLine(line)) line = {};
  value_ = Trim(line);
  return true;
}

bool Reader::ReadShortCode() {
  // Writers put the code alone on its line, right-aligned in three columns: blanks, up to
  // nine digits (no saturation), an optional CR and the LF. Only the first bytes are looked
  // at, so that a run of blanks is not scanned again for every line.
  constexpr std::size_t kMaxDigits = 9;
  constexpr std::size_t kShortLineBytes = 32;
  const char* p = data_ + pos_;
  const char* const end = p + std::min(Remaining(), kShortLineBytes);
  while (p != end && IsBlank(*p)) ++p;
  const char* const digits = p;
  std::int32_t value = 0;
  const char* const digitsEnd = digits + std::min(static_cast<std::size_t>(end - digits), kMaxDigits);
  while (p != digitsEnd && static_cast<unsigned char>(*p - '0') < 10) value = value * 10 + (*p++ - '0');
  if (p == digits) return false;
  if (p != end && *p == '\r') ++p;
  if (p == end || *p != '\n') return false;
  code_ = value;
  pos_ = static_cast<std::size_t>(p + 1 - data_);
  return true;
}

void Reader::SkipUntil(std::string_view end) {
  while (ReadPair()) {
    if (Is(0, end) || Is(0, "EOF")) return;
  }
}

bool Reader::ReadXY(FPOINT& point) {
  bool haveX = false;
  bool haveY = false;
  while (!(haveX && haveY) && ReadPair()) {
    switch (code_) {
      case 10: point.x = ToDouble(value_); haveX = true; break;
      case 20: point.y = ToDouble(value_); haveY = true; break;
      case 0:
      case 9:
        ShowWarning("readXY\n");
        return false;
      default: break;
    }
  }
  return true;
}

bool Reader::ReadVertex(FPOINT& point, std::int32_t& flags) {
  bool haveX = false;
  bool haveY = false;
  while (ReadPair()) {
    switch (code_) {
      case 10: point.x = ToDouble(value_); haveX = true; break;
      case 20: point.y = ToDouble(value_); haveY = true; break;
      case 70: flags = ToInt(value_); break;
      case 0:
        PushBack();
        if (haveX && haveY) return true;
        ShowWarning("readXY\n");
        return false;
      case 9:
        if (haveX && haveY) break;
        ShowWarning("readXY\n");
        return false;
      default: break;
    }
  }
  return true;
}

bool Reader::ReadHeaderSection() {
  struct Variable {
    std::string_view name;
    FPOINT* point;
    const char* message;
  };
  const Variable variables[] = {{"$EXTMIN", &c_.extMin, "Error HEADER $EXTMIN\n"},
                                {"$EXTMAX", &c_.extMax, "Error HEADER $EXTMAX\n"},
                                {"$LIMMIN", &c_.limMin, "Error HEADER $LIMMIN\n"},
                                {"$LIMMAX", &c_.limMax, "Error HEADER $LIMMAX\n"}};
  while (ReadPair()) {
    if (Is(0, "ENDSEC")) return true;
    if (code_ != 0 && code_ != 9) continue;
    if (code_ == 9 && (value_ == "$ACADVER" || value_ == "$DWGCODEPAGE")) {
      const bool version = value_ == "$ACADVER";
      if (!ReadPair()) return true;
      if (code_ == 0 || code_ == 9) {
        PushBack();
      } else if (version) {
        SetVersion(value_);
      } else {
        SetCodePage(value_);
      }
      continue;
    }
    for (const Variable& v : variables) {
      if (value_ != v.name) continue;
      if (!ReadXY(*v.point)) {
        ShowWarning("%s", v.message);
        return false;
      }
      break;
    }
  }
  return true;
}

bool Reader::ReadTablesSection() {
  for (;;) {
    if (!ReadPair()) return true;
    if (value_ == "ENDSEC") return true;
    if (value_ != "TABLE" && code_ != 0) {
      ShowWarning("readTables TABLE\n");
      return false;
    }
    if (!ReadPair()) return true;
    if (code_ != 2) {
      ShowWarning("readTables GroupCode %d\n", code_);
      return false;
    }
    bool ok = true;
    if (value_ == "STYLE") {
      ok = ReadStyleTable();
    } else if (value_ == "LAYER") {
      ok = ReadLayerTable();
    } else {
      SkipTable();
    }
    if (!ok) return false;
  }
}

bool Reader::ReadLayerTable() {
  while (ReadPair()) {
    if (Is(0, "ENDTAB")) return true;
    if (code_ == 0) {
      if (value_ == "LAYER") {
        if (!ReadTableEntry(62, &DxfLayer::colour, "readLayerSub\n", c_.layers)) return false;
      } else {
        ShowWarning("readLayer GroupVal %s \n", ToText(value_).c_str());
      }
    } else if (code_ == 70) {
      c_.layers.reserve(c_.layers.size() + Hint(ToInt(value_)));
    }
  }
  return true;
}

template <typename Entry>
bool Reader::ReadTableEntry(int numberCode, std::int32_t Entry::*number, const char* warning, std::vector<Entry>& into) {
  Entry entry;
  bool haveName = false;
  bool haveNumber = false;
  while (ReadPair()) {
    if (code_ == 0) {
      PushBack();
      if (!haveName || !haveNumber) {
        ShowWarning("%s", warning);
        return false;
      }
      into.push_back(std::move(entry));
      return true;
    }
    if (code_ == 2) {
      entry.name = ToText(value_);
      haveName = true;
    } else if (code_ == numberCode) {
      entry.*number = ToInt(value_);
      haveNumber = true;
    }
  }
  into.push_back(std::move(entry));
  return true;
}

bool Reader::ReadStyleTable() {
  while (ReadPair()) {
    if (Is(0, "ENDTAB")) return true;
    if (code_ != 0) continue;
    if (value_ == "STYLE") {
      if (!ReadTableEntry(70, &DxfStyle::flags, "readStyleSub\n", c_.styles)) return false;
    } else {
      ShowWarning("readStyle GroupVal %s \n", ToText(value_).c_str());
    }
  }
  return true;
}

bool Reader::ReadEntitiesSection() {
  while (ReadPair()) {
    if (code_ != 0) continue;
    if (value_ == "ENDSEC") return true;
    // Only a failing polyline stops the file; any other entity without its layer is
    // dropped and the reading goes on.
    if (value_ == "ARC") {
      ReadArc();
    } else if (value_ == "CIRCLE") {
      ReadCircle();
    } else if (value_ == "LINE") {
      ReadLine();
    } else if (value_ == "POLYLINE") {
      if (!ReadPolyline()) return false;
    } else if (value_ == "LWPOLYLINE") {
      if (!ReadLwPolyline()) return false;
    } else if (value_ == "TEXT") {
      ReadText(false);
    } else if (value_ == "MTEXT") {
      ReadText(true);
    } else if (value_ == "3DFACE") {
      Read3dFace();
    }
  }
  return true;
}

template <typename OnGroup>
bool Reader::ReadEntityGroups(const char* warning, EntityCommon& common, OnGroup onGroup) {
  bool atZero = false;
  while (ReadPair()) {
    if (code_ == 0) {
      PushBack();
      atZero = true;
      break;
    }
    if (code_ == 8) {
      common.layer = LayerName(value_);
      common.haveLayer = true;
    } else if (code_ == 62) {
      common.colour = ToInt(value_);
      common.haveColour = true;
    } else {
      onGroup();
    }
  }
  // At the end of the data the entity is appended anyway.
  if (!atZero || common.haveLayer) return true;
  ShowWarning("%s", warning);
  return false;
}

bool Reader::ReadLine() {
  DxfPolyline record;
  FPOINT a{};
  FPOINT b{};
  EntityCommon common;
  const bool complete = ReadEntityGroups("readLine\n", common, [&] {
    switch (code_) {
      case 10: a.x = ToDouble(value_); break;
      case 20: a.y = ToDouble(value_); break;
      case 11: b.x = ToDouble(value_); break;
      case 21: b.y = ToDouble(value_); break;
      case 30: record.elevation = ToDouble(value_); break;
      default: break;
    }
  });
  if (!complete) return false;
  record.layer = std::move(common.layer);
  record.colour = ColourOf(common, record.layer);
  record.points = {a, b};
  record.ComputeExtent();
  c_.polylines.push_back(std::move(record));
  ++c_.lineCount;
  return true;
}

bool Reader::Read3dFace() {
  DxfPolyline record;
  FPOINT corner[4]{};
  EntityCommon common;
  const bool complete = ReadEntityGroups("read3Dface\n", common, [&] {
    if (code_ >= 10 && code_ <= 13) {
      corner[code_ - 10].x = ToDouble(value_);
    } else if (code_ >= 20 && code_ <= 23) {
      corner[code_ - 20].y = ToDouble(value_);
    }
  });
  if (!complete) return false;
  record.layer = std::move(common.layer);
  record.colour = ColourOf(common, record.layer);
  // A triangle repeats its third corner as the fourth.
  const bool triangle = corner[3].x == corner[2].x && corner[3].y == corner[2].y;
  record.points.assign(corner, corner + (triangle ? 3 : 4));
  record.points.push_back(corner[0]);
  record.ComputeExtent();
  c_.polylines.push_back(std::move(record));
  ++c_.faceCount;
  return true;
}

bool Reader::ReadCircle() {
  DxfCircle record;
  EntityCommon common;
  const bool complete = ReadEntityGroups("readCircle\n", common, [&] {
    switch (code_) {
      case 10: record.centre.x = ToDouble(value_); break;
      case 20: record.centre.y = ToDouble(value_); break;
      case 40: record.radius = ToDouble(value_); break;
      default: break;
    }
  });
  if (!complete) return false;
  record.colour = ColourOf(common, common.layer);
  record.ComputeExtent();
  c_.circles.push_back(record);
  return true;
}

bool Reader::ReadArc() {
  DxfArc record;
  EntityCommon common;
  const bool complete = ReadEntityGroups("readArk\n", common, [&] {
    switch (code_) {
      case 10: record.centre.x = ToDouble(value_); break;
      case 20: record.centre.y = ToDouble(value_); break;
      case 40: record.radius = ToDouble(value_); break;
      case 50: record.startAngle = ToDouble(value_); break;
      case 51: record.endAngle = ToDouble(value_); break;
      default: break;
    }
  });
  if (!complete) return false;
  record.colour = ColourOf(common, common.layer);
  record.ComputeExtent();
  c_.arcs.push_back(record);
  return true;
}

bool Reader::ReadText(bool mtext) {
  DxfText record;
  std::string style;
  // A long MTEXT comes in chunks: the leading ones as group 3, in order, the last as group
  // 1. They are joined as bytes, before the conversion, since a chunk may end inside a
  // character.
  std::string leading;
  std::string_view last;
  EntityCommon common;
  const bool complete = ReadEntityGroups(mtext ? "readMText\n" : "readText\n", common, [&] {
    switch (code_) {
      case 1: last = value_; break;
      case 3:
        if (mtext) leading += value_;
        break;
      case 7: style = ToText(value_); break;
      case 10: record.position.x = ToDouble(value_); break;
      case 20: record.position.y = ToDouble(value_); break;
      case 40: record.height = record.metricHeight = ToDouble(value_); break;
      case 50: record.rotation = ToDouble(value_); break;
      default: break;
    }
  });
  if (!complete) return false;
  leading += last;
  std::string_view body = leading;
  const bool characterEscape = body.size() > 2 && (body[1] == 'U' || body[1] == 'u' || body[1] == 'M' || body[1] == 'm') &&
                               body[2] == '+';
  if (mtext && !body.empty() && body.front() == '\\' && !characterEscape) {
    // One leading format code (an alignment or a font) up to its ';' goes; a character
    // written as an escape is text.
    const std::size_t semicolon = body.find(';');
    body = semicolon == std::string_view::npos ? body : body.substr(semicolon + 1);
  }
  record.text = ToText(body);
  record.colour = ColourOf(common, common.layer);
  record.vertical = IsVerticalStyle(c_, style);
  c_.texts.push_back(std::move(record));
  ++(mtext ? c_.mtextCount : c_.textCount);
  return true;
}

bool Reader::ReadPolyline() {
  DxfPolyline record;
  bool haveLayer = false;
  bool haveColour = false;
  std::int32_t colour = 0;
  std::int32_t flags = 0;
  bool inVertices = false;
  while (ReadPair()) {
    if (code_ == 66 && ToInt(value_) != 1) return false;
    if (code_ == 0) {
      if (value_ == "SEQEND") break;
      if (value_ == "VERTEX") {
        inVertices = true;
        FPOINT vertex{};
        std::int32_t vertexFlags = 0;
        if (!ReadVertex(vertex, vertexFlags)) return false;
        // A polyface mesh lists its faces as vertex records at the origin: they are no
        // points of the line.
        if ((vertexFlags & kFaceRecordFlag) != 0 && (vertexFlags & kMeshVertexFlag) == 0) continue;
        record.points.push_back(vertex);
      } else {
        ShowWarning("readPolyLine GroupVal %s \n", ToText(value_).c_str());
      }
      continue;
    }
    if (inVertices) continue;  // the vertex's own layer, height, bulge and flags
    switch (code_) {
      case 8: record.layer = LayerName(value_); haveLayer = true; break;
      case 30: record.elevation = ToDouble(value_); break;
      case 62: colour = ToInt(value_); haveColour = true; break;
      case 70: flags = ToInt(value_); break;
      default: break;
    }
  }
  if (!haveLayer) {
    ShowWarning("readPolyLine レイヤなし\n");
    return false;
  }
  if ((flags & kClosedFlag) != 0 && !record.points.empty()) {
    const FPOINT first = record.points.front();
    const FPOINT last = record.points.back();
    if (first.x != last.x || first.y != last.y) record.points.push_back(first);
  }
  record.colour = ColourOf(haveColour, colour, record.layer);
  record.ComputeExtent();
  c_.polylines.push_back(std::move(record));
  ++c_.polylineCount;
  return true;
}

bool Reader::ReadLwPolyline() {
  DxfPolyline record;
  EntityCommon common;
  std::int32_t flags = 0;
  bool haveCount = false;
  std::int32_t count = 0;
  double x = 0.0;
  double n[3] = {0.0, 0.0, 1.0};
  const bool complete = ReadEntityGroups("readLWPolyLine\n", common, [&] {
    switch (code_) {
      case 10: x = ToDouble(value_); break;
      case 20: record.points.push_back(FPOINT{x, ToDouble(value_)}); break;
      case 38: record.elevation = ToDouble(value_); break;
      case 70: flags = ToInt(value_); break;
      case 90:
        count = ToInt(value_);
        haveCount = true;
        record.points.reserve(Hint(count));
        break;
      case 210: n[0] = ToDouble(value_); break;
      case 220: n[1] = ToDouble(value_); break;
      case 230: n[2] = ToDouble(value_); break;
      default: break;
    }
  });
  if (!complete) return false;
  record.layer = std::move(common.layer);
  if (haveCount && static_cast<std::int64_t>(count) != static_cast<std::int64_t>(record.points.size())) {
    ShowWarning("readLWPolyLine pos.size() <> n_point\n");
    return false;
  }
  if ((flags & kClosedFlag) != 0 && !record.points.empty()) {
    const FPOINT first = record.points.front();
    const FPOINT last = record.points.back();
    if (first.x != last.x || first.y != last.y) record.points.push_back(first);
  }
  if (n[0] != 0.0 || n[1] != 0.0 || n[2] != 1.0) {
    // Object coordinates to world coordinates by the arbitrary-axis rule; x and y kept.
    const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    if (length > 0.0 && std::isfinite(length)) {
      const double nx = n[0] / length, ny = n[1] / length, nz = n[2] / length;
      double ax[3];
      if (std::fabs(nx) < kArbitraryAxisLimit && std::fabs(ny) < kArbitraryAxisLimit) {
        ax[0] = nz, ax[1] = 0.0, ax[2] = -nx;
      } else {
        ax[0] = -ny, ax[1] = nx, ax[2] = 0.0;
      }
      const double axLength = std::sqrt(ax[0] * ax[0] + ax[1] * ax[1] + ax[2] * ax[2]);
      for (double& v : ax) v /= axLength;
      double ay[3] = {ny * ax[2] - nz * ax[1], nz * ax[0] - nx * ax[2], nx * ax[1] - ny * ax[0]};
      const double ayLength = std::sqrt(ay[0] * ay[0] + ay[1] * ay[1] + ay[2] * ay[2]);
      for (double& v : ay) v /= ayLength;
      const double e = record.elevation;
      for (FPOINT& p : record.points) {
        const FPOINT o = p;
        p.x = o.x * ax[0] + o.y * ay[0] + e * nx;
        p.y = o.x * ax[1] + o.y * ay[1] + e * ny;
      }
    }
  }
  record.colour = ColourOf(common, record.layer);
  record.ComputeExtent();
  c_.polylines.push_back(std::move(record));
  ++c_.lwPolylineCount;
  return true;
}

ResultCode Reader::Load() {
  while (ReadPair()) {
    if (Is(0, "EOF")) return kResultSuccess;
    if (!Is(0, "SECTION")) continue;
    if (!ReadPair()) return kResultSuccess;
    if (code_ != 2) {
      ShowWarning("m_iGroupCode %d\n", code_);
      return 0;
    }
    bool ok = true;
    if (value_ == "HEADER") {
      ok = ReadHeaderSection();
    } else if (value_ == "TABLES") {
      ok = ReadTablesSection();
    } else if (value_ == "ENTITIES") {
      ok = ReadEntitiesSection();
    } else {
      SkipSection();
    }
    if (!ok) return 0;
  }
  return kResultSuccess;
}

}  // namespace

bool Identify(std::span<const std::uint8_t> head) {
  const std::string_view text(reinterpret_cast<const char*>(head.data()), head.size());
  const std::size_t lf = text.find('\n');
  if (lf == std::string_view::npos) return false;
  const std::string_view first = Trim(text.substr(0, lf));
  if (first.empty() || ToInt(first) != 0 || first.find_first_not_of("+-0") != std::string_view::npos) return false;
  return Trim(text.substr(lf + 1)).substr(0, 7) == "SECTION";
}

ResultCode Read(std::span<const std::uint8_t> bytes, DxfContents& contents) {
  try {
    Reader reader(bytes, contents);
    return reader.Load();
  } catch (const std::bad_alloc&) {
    return kResultNoMemory;
  } catch (const std::length_error&) {
    return kResultNoMemory;
  }
}

std::uint32_t AciToColor(int index) {
  // 0x00BBGGRR
  switch (index) {
    case 1: return 0x0000FF;
    case 2: return 0x00FFFF;
    case 3: return 0x00FF00;
    case 4: return 0xFFFF00;
    case 5: return 0xFF0000;
    case 6: return 0xE000E0;
    case 7: return 0x000000;
    case 9: return 0xC0C0C0;
    default: return 0x808080;
  }
}

std::int32_t FindLayerColor(const DxfContents& contents, const std::string& name) {
  for (const DxfLayer& layer : contents.layers) {
    if (layer.name == name) return layer.colour;
  }
  return 0;
}

std::int32_t IsVerticalStyle(const DxfContents& contents, const std::string& name) {
  for (const DxfStyle& style : contents.styles) {
    if (style.name != name) continue;
    return style.flags == kStyleVertical || style.flags == kStyleVerticalReferenced ? 1 : 0;
  }
  return 0;
}

}  // namespace formats::dxf

void DxfPolyline::ComputeExtent() {
  if (!points.empty()) CalcBounds(points.data(), PointCount(), box);
}

void DxfCircle::ComputeExtent() {
  box = FRECT{centre.x - radius, centre.y - radius, centre.x + radius, centre.y + radius};
}

void DxfArc::ComputeExtent() {
  box = FRECT{centre.x - radius, centre.y - radius, centre.x + radius, centre.y + radius};
}
