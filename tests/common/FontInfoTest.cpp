/*
 * Checks how FontInfo is written to and read from two comma-separated forms. Format and
 * ParseFields use one field order, FormatTextStyleSetting and ParseSettingFields another, in which
 * the background colour comes last. Each line goes through Split first, since the parsers take a
 * list of fields and decide by its length what to change. Most tests start from MarkedStyle, so a
 * field that is wrongly kept, cleared or skipped shows up in the comparison.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/CsvFields.h"
#include "common/FontInfo.h"
#include "platform/TextCodec.h"

namespace {

std::vector<std::string> Split(const std::string& line) {
  std::vector<std::string> fields;
  SplitCsvToVector(line, fields);
  return fields;
}

// A style unlike the defaults in every field the text forms carry.
FontInfo MarkedStyle() {
  FontInfo s;
  s.SetDefaults();
  s.font.height = -27;
  s.font.weight = 700;
  s.font.italic = 1;
  s.font.charSet = 1;
  s.font.faceName = "IPAGothic";
  // Written as decimals in the text forms: 0x0000FF is 255 and 0x00FF00 is 65280.
  s.textColor = 0x0000FF;
  s.backColor = 0x00FF00;
  s.backMode = 2;
  s.horzPlace = 2;
  s.vertPlace = 0;
  return s;
}

TEST(FontInfo, DefaultsAndTheirTextForm) {
  FontInfo s;
  s.SetDefaults();
  // The expected text is the worked example for the defaults: -13, 400, 0, 128, the face,
  // black, white, transparent, right of the anchor, centred.
  EXPECT_EQ(s.Format(), "-13,400,0,128,ＭＳ Ｐゴシック,0,16777215,1,0,1");
  // The same values as above, but 16777215, the background colour, moves from seventh place to the
  // end.
  EXPECT_EQ(FormatTextStyleSetting(s), "-13,400,0,128,ＭＳ Ｐゴシック,0,1,0,1,16777215");
  EXPECT_EQ(s.font.width, 0);
  EXPECT_EQ(s.font.escapement, 0);
  EXPECT_EQ(s.font.underline, 0);
}

TEST(FontInfo, ParseFieldsByFieldCount) {
  FontInfo before = MarkedStyle();
  FontInfo defaults;
  defaults.SetDefaults();

  FontInfo fontAndColours = before;  // 7 to 9 fields: font and both colours, nothing more
  // Italic is 1 in the style before and 0 in the line, and the members that the line does not
  // carry go back to their cleared values.
  fontAndColours.font = LogFont{};
  fontAndColours.font.height = -16;
  fontAndColours.font.weight = 400;
  fontAndColours.font.charSet = 128;
  fontAndColours.font.faceName = "ＭＳ ゴシック";
  fontAndColours.textColor = 255;
  fontAndColours.backColor = 16777215;

  // Built on the previous expectation, so the two differ only in the background mode and the
  // placements.
  FontInfo everything = fontAndColours;  // exactly 10 fields: also mode and placements
  everything.backMode = 1;
  everything.horzPlace = 1;
  everything.vertPlace = 2;

  struct Case {
    std::string line;
    FontInfo expected;
    const char* note;
  } const cases[] = {
      {"-16,400,0,128,ＭＳ ゴシック,255", before, "6 fields change nothing"},
      {"", before, "no fields change nothing"},
      {"-16,400,0,128,ＭＳ ゴシック,255,16777215", fontAndColours,
       "7 fields keep background mode and placements"},
      {"-16,400,0,128,ＭＳ ゴシック,255,16777215,1", fontAndColours, "8 fields as 7"},
      {"-16,400,0,128,ＭＳ ゴシック,255,16777215,1,1", fontAndColours, "9 fields as 7"},
      {"-16,400,0,128,ＭＳ ゴシック,255,16777215,1,1,2", everything, "10 fields replace all"},
      {"-16,400,0,128,ＭＳ ゴシック,255,16777215,1,1,2,9", fontAndColours,
       "11 fields: only exactly 10 carry the placements"},
  };
  for (const Case& c : cases) {
    // Each case starts from the marked style again, so "change nothing" means equal to that style
    // and not to the result of the row before.
    FontInfo s = before;
    s.ParseFields(Split(c.line));
    EXPECT_EQ(s, c.expected) << c.note;
  }
}

TEST(FontInfo, ParseFieldsClearsTheUnstoredFontMembers) {
  FontInfo s = MarkedStyle();
  // Neither value has a place in the text form, so parsing must reset them; otherwise the old
  // font's slant and underline would stay with the new face.
  s.font.escapement = 900;
  s.font.underline = 1;
  s.ParseFields(Split("-13,400,0,128,Face,0,16777215"));
  EXPECT_EQ(s.font.escapement, 0);
  EXPECT_EQ(s.font.underline, 0);
}

TEST(FontInfo, FaceNameIsCutTo31Cp932Bytes) {
  struct Case {
    std::string face;
    std::string expected;
    const char* note;
  } const cases[] = {
      {std::string(40, 'A'), std::string(31, 'A'), "single-byte letters"},
      {std::string(31, 'B'), std::string(31, 'B'), "exactly 31 bytes stay"},
      // 20 full-width letters take 40 CP932 bytes; 15 take 30, a 16th would split.
      {"ＡＢＣＤＥＦＧＨＩＪＫＬＭＮＯＰＱＲＳＴ", "ＡＢＣＤＥＦＧＨＩＪＫＬＭＮＯ",
       "never half a double-byte character"},
  };
  for (const Case& c : cases) {
    FontInfo s;
    s.SetDefaults();
    // All ten fields are given here, while the settings order below needs only the first five to
    // set the face.
    s.ParseFields(Split("-13,400,0,128," + c.face + ",0,16777215,1,0,1"));
    EXPECT_EQ(s.font.faceName, c.expected) << c.note;
    // The limit counts CP932 bytes, not UTF-8 bytes or characters: 15 full-width letters take 30,
    // and the 31st byte stays unused.
    EXPECT_LE(platform::Cp932Length(s.font.faceName), FontInfo::kFaceNameBytes);
    s.ParseSettingFields(Split("-13,400,0,128," + c.face));
    EXPECT_EQ(s.font.faceName, c.expected) << c.note << " (settings order)";
  }
}

TEST(FontInfo, TextFormsRoundTrip) {
  const FontInfo style = MarkedStyle();
  FontInfo back;
  // The defaults differ from the marked style in every stored field, so a field lost on the way
  // would keep its default and fail the comparison.
  back.SetDefaults();
  back.ParseFields(Split(style.Format()));
  EXPECT_EQ(back, style);
  EXPECT_EQ(style.Format(), "-27,700,1,1,IPAGothic,255,65280,2,2,0");

  // Needs no SetDefaults, because ParseSettingFields clears the record before it fills it.
  FontInfo settings;
  settings.ParseSettingFields(Split(FormatTextStyleSetting(style)));
  EXPECT_EQ(settings, style);
  EXPECT_EQ(FormatTextStyleSetting(style), "-27,700,1,1,IPAGothic,255,2,2,0,65280");
}

TEST(FontInfo, ColoursWithTheHighByteSetSurviveAsSignedDecimals) {
  FontInfo s;
  s.SetDefaults();
  s.textColor = 0xFFFFFFFFu;
  // Index 5 is the text colour. All 32 bits set read as a signed number give -1, and turning -1
  // back into an unsigned value gives 0xFFFFFFFF again.
  EXPECT_EQ(Split(s.Format())[5], "-1");
  FontInfo back;
  back.ParseFields(Split(s.Format()));
  EXPECT_EQ(back.textColor, 0xFFFFFFFFu);
}

TEST(FontInfo, ParseSettingFieldsByFieldCount) {
  const FontInfo before = MarkedStyle();
  // The parameters follow the order of the settings line from its sixth field on, so the
  // background colour is last.
  auto make = [](std::uint32_t text, std::int32_t mode, std::int32_t horz, std::int32_t vert,
                 std::uint32_t back) {
    FontInfo s;  // cleared record, then the fields present
    s.font.height = -12;
    s.font.weight = 700;
    s.font.italic = 1;
    s.font.charSet = 128;
    s.font.faceName = "Face";
    s.textColor = text;
    s.backMode = mode;
    s.horzPlace = horz;
    s.vertPlace = vert;
    s.backColor = back;
    return s;
  };
  struct Case {
    std::string line;
    FontInfo expected;
    const char* note;
  } const cases[] = {
      {"-12,700,1,128", before, "4 fields change nothing"},
      {"-12,700,1,128,Face", make(0, 0, 0, 0, 0), "5 fields: the record is cleared first"},
      {"-12,700,1,128,Face,255", make(255, 0, 0, 0, 0), "6: text colour"},
      {"-12,700,1,128,Face,255,2", make(255, 2, 0, 0, 0), "7: background mode"},
      {"-12,700,1,128,Face,255,2,1", make(255, 2, 1, 0, 0), "8: horizontal placement"},
      {"-12,700,1,128,Face,255,2,1,1", make(255, 2, 1, 1, 0), "9: vertical placement"},
      {"-12,700,1,128,Face,255,2,1,1,65535", make(255, 2, 1, 1, 65535),
       "10: background colour last"},
  };
  for (const Case& c : cases) {
    // Starting from the marked style shows the clearing: with five fields its text colour 255 must
    // become 0. ParseFields differs here, as it keeps the old mode and placements when a line of 7
    // to 9 fields leaves them out.
    FontInfo s = before;
    s.ParseSettingFields(Split(c.line));
    EXPECT_EQ(s, c.expected) << c.note;
  }
}

}  // namespace
