/*
 * Converts a text style (font, colours, background mode and placement) to and from two
 * comma-separated text forms and one fixed-size binary block. Both text forms start with the same
 * five font fields, read by ReadFontFields, and then differ in order: Format puts the background
 * colour sixth from zero, FormatTextStyleSetting puts it last. Text from one writer must therefore
 * go to its own parser, ParseFields or ParseSettingFields. The parsers take fields that are
 * already split. Input that is too short leaves the style as it was.
 */
#include "common/FontInfo.h"

#include <algorithm>
#include <limits>

#include "common/ByteCursor.h"
#include "common/CsvFields.h"
#include "common/Numbers.h"
#include "platform/TextCodec.h"

namespace {

// As in a Windows LOGFONT, a negative height asks for a character height rather than a cell
// height.
constexpr std::int32_t kDefaultHeight = -13;
constexpr std::int32_t kNormalWeight = 400;
constexpr std::uint8_t kShiftJisCharSet = 128;
constexpr const char* kDefaultFace = "ＭＳ Ｐゴシック";
constexpr std::uint32_t kWhite = 0xFFFFFF;

// Fields of the two text forms.
constexpr std::size_t kShortFormFields = 7;
constexpr std::size_t kFullFormFields = 10;
// Only the font fields are required here; the writer of this form puts out ten.
constexpr std::size_t kSettingFontFields = 5;

// An integer field as the C library's atoi reads it, kept inside the int range.
std::int32_t IntField(const std::string& text) {
  const long long v = ReadLeadingInteger(text);
  // Clamping keeps the narrowing from wrapping: 3000000000 becomes 2147483647.
  return static_cast<std::int32_t>(std::clamp<long long>(v, std::numeric_limits<std::int32_t>::min(),
                                                         std::numeric_limits<std::int32_t>::max()));
}

// A COLORREF field: the number's low 32 bits, as a signed decimal is stored into one.
std::uint32_t ColorField(const std::string& text) {
  return static_cast<std::uint32_t>(ReadLeadingInteger(text));
}

// Height, weight, italic, character set and face name from the first five fields.
void ReadFontFields(LogFont& font, std::span<const std::string> fields) {
  // The text forms carry only five font fields, so the reset keeps the others, such as width and
  // underline, from surviving from an earlier font.
  font = LogFont{};
  font.height = IntField(fields[0]);
  font.weight = IntField(fields[1]);
  // Only the low 8 bits are kept, so a field of 256 gives 0.
  font.italic = static_cast<std::uint8_t>(IntField(fields[2]));
  font.charSet = static_cast<std::uint8_t>(IntField(fields[3]));
  // The limit counts CP932 bytes, not UTF-8 bytes, because the binary block stores the name in
  // CP932.
  font.faceName = platform::CutToCp932Bytes(fields[4], FontInfo::kFaceNameBytes);
}

// The first part must not be empty, since a comma is added only once out holds text; both callers
// begin with the height.
std::string Join(std::initializer_list<std::string> parts) {
  std::string out;
  for (const std::string& part : parts) {
    if (!out.empty()) out += ',';
    out += part;
  }
  return out;
}

// A COLORREF written as the signed decimal the files have always held.
std::string ColorText(std::uint32_t color) {
  // Values from 0x80000000 up come out negative: 0xFFFFFFFF is written as -1, which ColorField
  // turns back into 0xFFFFFFFF.
  return std::to_string(static_cast<std::int32_t>(color));
}

// A face name as a field: quoted when it holds a comma or a quote, so that the split of
// the line gives it back whole.
std::string FaceField(const std::string& face) {
  std::string out;
  WriteCsvText(out, face);
  return out;
}

}  // namespace

void FontInfo::SetDefaults() {
  font = LogFont{};
  font.height = kDefaultHeight;
  font.weight = kNormalWeight;
  font.charSet = kShiftJisCharSet;
  font.faceName = kDefaultFace;
  textColor = 0;
  backColor = kWhite;
  backMode = kBackTransparent;
  horzPlace = 0;
  vertPlace = 1;
}

std::string FontInfo::Format() const {
  return Join({std::to_string(font.height), std::to_string(font.weight),
               std::to_string(font.italic), std::to_string(font.charSet), FaceField(font.faceName),
               ColorText(textColor), ColorText(backColor), std::to_string(backMode),
               std::to_string(horzPlace), std::to_string(vertPlace)});
}

void FontInfo::ParseFields(std::span<const std::string> fields) {
  if (fields.size() < kShortFormFields) return;
  ReadFontFields(font, fields);
  textColor = ColorField(fields[5]);
  backColor = ColorField(fields[6]);
  // With any other count, such as 8 or 9, the extra fields are ignored and the mode and placement
  // keep their earlier values.
  if (fields.size() == kFullFormFields) {
    backMode = IntField(fields[7]);
    horzPlace = IntField(fields[8]);
    vertPlace = IntField(fields[9]);
  }
}

void FontInfo::ParseSettingFields(std::span<const std::string> fields) {
  if (fields.size() < kSettingFontFields) return;
  *this = FontInfo{};
  ReadFontFields(font, fields);
  // From here each field is optional; one that is absent keeps the initial value of a new
  // FontInfo, not the one SetDefaults gives.
  if (fields.size() > 5) textColor = ColorField(fields[5]);
  if (fields.size() > 6) backMode = IntField(fields[6]);
  if (fields.size() > 7) horzPlace = IntField(fields[7]);
  if (fields.size() > 8) vertPlace = IntField(fields[8]);
  if (fields.size() > 9) backColor = ColorField(fields[9]);
}

std::string FormatTextStyleSetting(const FontInfo& style) {
  return Join({std::to_string(style.font.height), std::to_string(style.font.weight),
               std::to_string(style.font.italic), std::to_string(style.font.charSet),
               FaceField(style.font.faceName), ColorText(style.textColor), std::to_string(style.backMode),
               std::to_string(style.horzPlace), std::to_string(style.vertPlace),
               ColorText(style.backColor)});
}

// The order and widths must match ReadFontInfoBlock: five 32-bit values, eight single bytes, the
// face field, then five more 32-bit values.
void AppendFontInfoBlock(std::string& out, const FontInfo& style) {
  const LogFont& f = style.font;
  AppendI32(out, f.height);
  AppendI32(out, f.width);
  AppendI32(out, f.escapement);
  AppendI32(out, f.orientation);
  AppendI32(out, f.weight);
  for (std::uint8_t b : {f.italic, f.underline, f.strikeOut, f.charSet, f.outPrecision,
                         f.clipPrecision, f.quality, f.pitchAndFamily}) {
    out.push_back(static_cast<char>(b));
  }
  constexpr std::size_t kFaceField = FontInfo::kFaceNameBytes + 1;
  std::string face = platform::Cp932FromUtf8(platform::CutToCp932Bytes(f.faceName, FontInfo::kFaceNameBytes));
  // The name was cut to kFaceNameBytes, so the padding always leaves at least one zero byte as
  // terminator.
  face.resize(kFaceField, '\0');
  out += face;
  AppendU32(out, style.textColor);
  AppendU32(out, style.backColor);
  AppendI32(out, style.backMode);
  AppendI32(out, style.horzPlace);
  AppendI32(out, style.vertPlace);
}

bool ReadFontInfoBlock(std::span<const std::uint8_t> bytes, FontInfo& style) {
  // The length is checked up front because the results of the reads below are not looked at; bytes
  // beyond the block are ignored.
  if (bytes.size() < kFontInfoBlockBytes) return false;
  ByteReader in(bytes.first(kFontInfoBlockBytes));
  FontInfo s;
  LogFont& f = s.font;
  in.ReadI32(f.height);
  in.ReadI32(f.width);
  in.ReadI32(f.escapement);
  in.ReadI32(f.orientation);
  in.ReadI32(f.weight);
  for (std::uint8_t* b : {&f.italic, &f.underline, &f.strikeOut, &f.charSet, &f.outPrecision,
                          &f.clipPrecision, &f.quality, &f.pitchAndFamily}) {
    in.ReadU8(*b);
  }
  std::span<const std::uint8_t> face;
  in.ReadBytes(FontInfo::kFaceNameBytes + 1, face);
  std::size_t n = 0;
  while (n < FontInfo::kFaceNameBytes && face[n] != 0) ++n;  // the last byte is the terminator
  f.faceName = platform::Utf8FromCp932(
      std::string_view(reinterpret_cast<const char*>(face.data()), n));
  in.ReadU32(s.textColor);
  in.ReadU32(s.backColor);
  in.ReadI32(s.backMode);
  in.ReadI32(s.horzPlace);
  in.ReadI32(s.vertPlace);
  style = s;
  return true;
}
