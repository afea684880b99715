// The Exif record: reading photos made by exiftool in both byte orders, the result codes,
// hostile blocks, and the three writes read back by exiftool and exiv2.
#include "fielddata/ExifInfo.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "fielddata/ExifEditRules.h"
#include "raster/Ras.h"
#include "tests/fielddata/ExifBlocks.h"
#include "tests/fielddata/PhotoFixtures.h"
#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using photofixtures::ExiftoolValue;
using photofixtures::Exiv2Value;

// GTEST_SKIP returns from the function it stands in, so the macro belongs directly in a test body,
// before the first call that needs a tool. Tests that only build and parse blocks in memory leave
// it out and still run on a machine without the tools.
#define REQUIRE_TOOLS() \
  if (!photofixtures::HaveTools()) GTEST_SKIP() << "ImageMagick, exiftool or exiv2 missing"

// The iterator pair copies by length, so zero bytes inside the file survive and each char becomes
// an unsigned byte, which the marker and size arithmetic on these vectors relies on.
std::vector<std::uint8_t> Bytes(const fs::path& path) {
  const std::string s = testsupport::ReadFileBytes(path);
  return {s.begin(), s.end()};
}
// The inverse of Bytes: the string is built from a range and not from a C string, because Exif
// data is full of zero bytes that would end it early.
void Put(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
  testsupport::WriteFileBytes(path, std::string(bytes.begin(), bytes.end()));
}

using exifblocks::JpegWith;
// Hand-made little-endian blocks.
struct TiffBuilder : exifblocks::TiffBuilder {
  // Fixing little-endian order lets the tests pass short texts as plain numbers: a value of 'N'
  // comes out as the bytes 'N', 0, 0, 0, which is an inline ASCII "N" with its terminator.
  TiffBuilder() : exifblocks::TiffBuilder(false) {}
};

// IFD0 with only the GPS pointer; a GPS IFD with latitude and longitude rationals and the
// given date and time texts (dates of other lengths than 10 are written as they are).
std::vector<std::uint8_t> GpsBlock(std::uint32_t lonMinutesDen, const std::string& date, const std::string& time) {
  // Offsets in the block count from the TIFF header, which takes the first 8 bytes. IFD0 follows
  // with a count (2 bytes), one entry (12) and the next-IFD offset (4), so it ends at 8 + 18 = 26,
  // the value given to the GPS pointer.
  TiffBuilder t;
  t.U16(1);
  t.Entry(34853, 4, 1, 26);
  t.U32(0);
  // GPS IFD at 26: five entries.
  t.U16(5);
  // The first byte behind the GPS IFD: 26 + 2 + 60 + 4 = 92. The out-of-line values follow in the
  // order latitude 92, longitude 116, time 140, date 164, since three rationals of 8 bytes take
  // 24. Adding an entry means changing the 5 here and in the count above together, or every offset
  // points 12 bytes too low.
  const std::uint32_t data = 26 + 2 + 5 * 12 + 4;
  t.Entry(2, 5, 3, data);
  t.Entry(4, 5, 3, data + 24);
  t.Entry(7, 5, 3, data + 48);
  // The count includes the terminating zero, so "2014:03:09" gives 11. The text is placed out of
  // line whatever its length, which fits the TIFF rule only for counts above four, so date needs
  // at least four characters.
  t.Entry(29, 2, static_cast<std::uint32_t>(date.size() + 1), data + 72);
  // Two bytes, the letter and its terminator, fit into the value field, so this entry has no data
  // behind the table.
  t.Entry(1, 2, 2, 'N');
  t.U32(0);
  // 35/1, 30/1 and 0/1 are degrees, minutes and seconds, or 35.5 degrees.
  for (std::uint32_t v : {35u, 1u, 30u, 1u, 0u, 1u}) t.U32(v);
  // With a denominator of 1 this is 139 degrees 45 minutes, or 139.75. Passing 0 makes the minutes
  // an impossible fraction while the layout of the block stays valid, so a test can tell a bad
  // value from a bad structure.
  for (std::uint32_t v : {139u, 1u, 45u, lonMinutesDen, 0u, 1u}) t.U32(v);
  // The time is cut at fixed places and must have the form HH:MM:SS with two digits each. Unlike
  // the date it is stored as numbers, and std::stoi throws on text that is not a number.
  const int h = std::stoi(time.substr(0, 2)), m = std::stoi(time.substr(3, 2)), s = std::stoi(time.substr(6, 2));
  for (int v : {h, 1, m, 1, s, 1}) t.U32(static_cast<std::uint32_t>(v));
  // The date goes last because its length varies; nothing behind it has an offset that would have
  // to move.
  t.b.insert(t.b.end(), date.begin(), date.end());
  t.b.push_back(0);
  return t.b;
}

// GoogleTest makes a new fixture object for each test, so each test has a directory object of its
// own and names such as "nogps.jpg" can be used in several tests.
class ExifInfoTest : public ::testing::Test {
 protected:
  testsupport::TempDir dir_;
};

// --- Reading ------------------------------------------------------------------------------

TEST_F(ExifInfoTest, ReadsWhatExiftoolWroteInBothByteOrders) {
  REQUIRE_TOOLS();
  // "II" and "MM" are the TIFF marks for little-endian and big-endian. The same expectations hold
  // for both, so a number read in the wrong order shows up in one of the two passes.
  for (const char* order : {"II", "MM"}) {
    SCOPED_TRACE(order);
    const fs::path photo = dir_ / (std::string(order) + ".jpg");
    // Both coordinates are negative so that the references must come out as S and W. A northern
    // and eastern position would not show whether the sign had leaked into the magnitudes.
    photofixtures::MakeGeotagged(photo, -35.6812345, -139.7671234, order,
                                 {"-Make=Cam", "-Model=Model X", "-ImageDescription=東京駅", "-Orientation#=6",
                                  "-Copyright=Taro", "-DateTimeOriginal=2020:01:02 03:04:05",
                                  "-ModifyDate=2021:02:03 04:05:06", "-GPSAltitude=12.3", "-GPSImgDirection=123",
                                  "-GPSImgDirectionRef=T", "-GPSMapDatum=TOKYO", "-GPSDateStamp=2014:03:09",
                                  "-GPSTimeStamp=23:30:00"});
    // A fresh record for each byte order, so that no value from the first pass can satisfy an
    // expectation in the second.
    ExifInfo exif;
    ASSERT_EQ(exif.ReadJpeg(photo.string()), kResultSuccess);
    EXPECT_EQ(exif.BigEndian(), std::string(order) == "MM");
    // Magnitudes; the hemisphere only in the references.
    EXPECT_NEAR(exif.latitude, std::fabs(std::stod(ExiftoolValue(photo, "GPSLatitude"))), 1e-9);
    EXPECT_NEAR(exif.longitude, std::fabs(std::stod(ExiftoolValue(photo, "GPSLongitude"))), 1e-9);
    EXPECT_GT(exif.latitude, 0);
    EXPECT_EQ(exif.latitudeRef, "S");
    EXPECT_EQ(exif.longitudeRef, "W");
    EXPECT_NEAR(exif.altitude, 12.3, 1e-9);
    EXPECT_NEAR(exif.direction, 123, 1e-9);
    EXPECT_EQ(exif.directionRef, "T");
    EXPECT_EQ(exif.maker, "Cam");
    EXPECT_EQ(exif.model, "Model X");
    EXPECT_EQ(exif.title, "東京駅");
    EXPECT_EQ(exif.orientation, 6u);
    EXPECT_EQ(exif.photographerCopyright, "Taro");
    // The tag held "Taro" with no second part, so the whole text belongs to the photographer and
    // the editor stays empty.
    EXPECT_EQ(exif.editorCopyright, "");
    EXPECT_EQ(exif.originalDateTime, "2020:01:02 03:04:05");
    EXPECT_EQ(exif.fileDateTime, "2021:02:03 04:05:06");
    EXPECT_EQ(exif.mapDatum, "TOKYO");
    EXPECT_EQ(exif.gpsVersion, "2.3.0.0");
    EXPECT_EQ(exif.gpsTime, "23:30:00");
    EXPECT_EQ(exif.gpsDate, "2014:03:09");
    // Japan time is UTC plus nine hours: 23:30 on 9 March becomes 32:30, which is 08:30 on 10
    // March. The raw gpsTime and gpsDate above stay in UTC as stored.
    EXPECT_EQ(exif.gpsDateTimeJapan, "2014-03-10T08:30:00+09:00");
    EXPECT_EQ(exif.gpsDateTimeUtc, "2014-03-09T23:30:00Z");
    // The tool adds this tag without being asked, so the expected value is taken from the file and
    // not written down here.
    EXPECT_EQ(exif.exifVersion, ExiftoolValue(photo, "ExifVersion"));
    EXPECT_TRUE(exif.HasTag(ExifInfo::kAltitude));
    EXPECT_EQ(exif.photoPath, photo.string());
  }
}

// The codes follow the stages of a read: open the file, find the Exif block, find the GPS IFD,
// find a usable position. Each case passes the stages before its own and stops at the next one.
TEST_F(ExifInfoTest, ResultCodes) {
  REQUIRE_TOOLS();
  const fs::path plain = dir_ / "plain.jpg";
  photofixtures::MakeJpeg(plain, 8, 8);
  const fs::path png = dir_ / "a.png";
  photofixtures::MakePng(png, 8, 8);
  const fs::path noGps = dir_ / "nogps.jpg";
  photofixtures::MakeJpeg(noGps, 8, 8);
  ASSERT_TRUE(photofixtures::Exiftool(noGps, {"-Make=Cam"}));
  const fs::path noLatLon = dir_ / "nolatlon.jpg";
  photofixtures::MakeJpeg(noLatLon, 8, 8);
  // An altitude alone makes exiftool create a GPS IFD, which gets the read past kResultNoGps and
  // leaves just the position missing.
  ASSERT_TRUE(photofixtures::Exiftool(noLatLon, {"-GPSAltitude=5"}));
  const fs::path zeroDen = dir_ / "zeroden.jpg";
  // The latitude in this block is good and the longitude has minutes of 45/0. One unusable
  // coordinate is enough to lose the position.
  Put(zeroDen, JpegWith(GpsBlock(0, "2014:03:09", "23:30:00")));
  struct Case {
    fs::path path;
    ResultCode expected;
    const char* note;
  } cases[] = {
      {dir_ / "missing.jpg", kResultCannotOpen, "no file"},
      {dir_.path(), kResultCannotOpen, "a folder"},
      {png, kResultNoExif, "a PNG does not begin with SOI"},
      {plain, kResultNoExif, "no APP1"},
      {noGps, kResultNoGps, "Exif without GPS IFD"},
      {noLatLon, kResultNoLatLon, "GPS IFD without a position"},
      {zeroDen, kResultNoLatLon, "a zero denominator in the longitude"},
  };
  for (const Case& c : cases) {
    ExifInfo exif;
    EXPECT_EQ(exif.ReadJpeg(c.path.string()), c.expected) << c.note;
    // photoPath is set by a successful read, as the first test shows, and stays empty for each
    // failure here, including those that filled other fields.
    EXPECT_TRUE(exif.photoPath.empty()) << c.note;
  }
  // A result other than success does not mean an empty record. The writing tests build on this:
  // they read a photo without GPS, add a position and write it.
  ExifInfo gps;
  EXPECT_EQ(gps.ReadJpeg(noGps.string()), kResultNoGps);
  EXPECT_EQ(gps.maker, "Cam") << "the record is filled as far as the block gives it";
}

// A JPEG whose first APP1 is an XMP packet still has its Exif found in the later APP1.
TEST_F(ExifInfoTest, XmpFirstFindsTheLaterExif) {
  REQUIRE_TOOLS();
  for (const char* order : {"II", "MM"}) {
    const fs::path photo = dir_ / (std::string("xmp") + order + ".jpg");
    photofixtures::MakeGeotagged(photo, 35.5, 139.5, order, {"-Model=M"});
    // exiftool has already put in the Exif block, so this places a second APP1 ahead of it. A
    // reader that stopped at the first APP1 would answer kResultNoExif.
    photofixtures::MakeXmpFirst(photo, "xmp title");
    ExifInfo exif;
    EXPECT_EQ(exif.ReadJpeg(photo.string()), kResultSuccess) << order;
    EXPECT_NEAR(exif.latitude, 35.5, 1e-9);
    EXPECT_EQ(exif.model, "M");
  }
}

// The cases walk the carry of the nine hours through a day, a year and a leap day. 31 December
// 15:00:00 becomes exactly 24:00:00, which must be written as 00:00:00 on 1 January 2015; 28
// February 2016 20:00:01 lands on the 29th because 2016 is a leap year.
TEST_F(ExifInfoTest, GpsDateTimeForms) {
  struct Case {
    const char* date;
    const char* time;
    const char* japan;
    const char* utc;
  } cases[] = {
      {"2014:03:09", "23:30:00", "2014-03-10T08:30:00+09:00", "2014-03-09T23:30:00Z"},
      {"2014:12:31", "15:00:00", "2015-01-01T00:00:00+09:00", "2014-12-31T15:00:00Z"},
      {"2016:02:28", "20:00:01", "2016-02-29T05:00:01+09:00", "2016-02-28T20:00:01Z"},
      {"2014:3:09", "23:30:00", "", ""},  // a date of 9 characters gives neither form
  };
  for (const Case& c : cases) {
    ExifInfo exif;
    // The position decides the result, so the read succeeds for the malformed date too and just
    // leaves both derived texts empty.
    EXPECT_EQ(exif.ReadJpegBytes(JpegWith(GpsBlock(1, c.date, c.time))), kResultSuccess) << c.date;
    EXPECT_EQ(exif.gpsDateTimeJapan, c.japan) << c.date;
    EXPECT_EQ(exif.gpsDateTimeUtc, c.utc) << c.date;
  }
}

// Every IFD, entry table and out-of-line value must lie inside the block, or the block is
// refused; a thumbnail outside it is no thumbnail. Cut files never read beyond their end.
TEST_F(ExifInfoTest, BlocksThatPointOutsideThemselvesAreRefused) {
  // The undamaged block is read first. Without that check the refusals below could come from a
  // mistake in GpsBlock and not from the planted damage.
  const std::vector<std::uint8_t> good = GpsBlock(1, "2014:03:09", "23:30:00");
  ExifInfo ok;
  ASSERT_EQ(ok.ReadJpegBytes(JpegWith(good)), kResultSuccess);
  // The field at is an offset in the TIFF block: 4 holds the IFD0 offset, 8 + 2 + 8 = 18 the value
  // of the GPS pointer (an entry's value field starts 8 bytes in), 36 the latitude offset and 56
  // the count of the third GPS entry. That count, 0x40000000 rationals of 8 bytes, is 0x200000000
  // bytes, which is 0 in 32 bits: a size computed in 32 bits would seem to fit.
  struct Case {
    std::size_t at;
    std::uint32_t value;
    const char* note;
  } cases[] = {
      {4, 0xFFFFFFF0u, "IFD0 offset beyond the block"},
      {4, static_cast<std::uint32_t>(good.size() - 4), "IFD0 table cut by the end"},
      {8 + 2 + 8, 0x7FFFFFFFu, "GPS IFD offset beyond the block"},
      {26, 0x0000FFFFu, "GPS entry count beyond the block (low half of the count)"},
      {26 + 2 + 8, 0xFFFFFF00u, "latitude value offset beyond the block"},
      {26 + 2 + 12 * 2 + 4, 0x40000000u, "time count whose size overflows 32 bits"},
  };
  for (const Case& c : cases) {
    std::vector<std::uint8_t> bad = good;
    // Four bytes are overwritten, lowest first, to match the little-endian block. For the case at
    // 26 this sets the two-byte entry count to 0xFFFF and clears the tag of the first entry behind
    // it.
    for (int i = 0; i < 4; ++i) bad[c.at + i] = (c.value >> (8 * i)) & 0xFF;
    ExifInfo exif;
    EXPECT_EQ(exif.ReadJpegBytes(JpegWith(bad)), kResultNoExif) << c.note;
  }
  const std::vector<std::uint8_t> jpeg = JpegWith(good);
  // Each length from the empty file to one byte short of the whole is tried, so a cut falls inside
  // each marker, size, table and value once.
  for (std::size_t n = 0; n < jpeg.size(); ++n) {
    ExifInfo exif;
    const std::vector<std::uint8_t> cut(jpeg.begin(), jpeg.begin() + static_cast<std::ptrdiff_t>(n));
    const ResultCode r = exif.ReadJpegBytes(cut);
    // The segment is complete from the end of the block on.
    EXPECT_EQ(r, n < jpeg.size() - 7 ? kResultNoExif : kResultSuccess) << n;
  }
}

TEST_F(ExifInfoTest, ThumbnailOutsideTheBlockIsNone) {
  TiffBuilder t;
  t.U16(1);
  // A GPS pointer of 0 leads to no IFD, hence kResultNoGps below. The entry keeps IFD0 at one
  // entry, so IFD1 starts at 26.
  t.Entry(34853, 4, 1, 0);
  t.U32(26);  // IFD1
  // IFD1 at 26.
  t.U16(2);
  // Tags 513 and 514 are the offset and length of the thumbnail. The block is 26 + 2 + 24 + 4 = 56
  // bytes long, so the offset 10 lies inside it but 10 + 100000 does not: the sum has to be
  // checked, not the offset alone.
  t.Entry(513, 4, 1, 10);
  t.Entry(514, 4, 1, 100000);
  t.U32(0);
  ExifInfo exif;
  EXPECT_EQ(exif.ReadJpegBytes(JpegWith(t.b)), kResultNoGps);
  // Both fields are zeroed together. A caller that looks at one of them cannot find half a
  // thumbnail, and the rest of the block is still read.
  EXPECT_EQ(exif.thumbnailOffset, 0u);
  EXPECT_EQ(exif.thumbnailLength, 0u);
}

// One tag holds both names, each ended by a zero byte. When only the editor is given, a single
// space stands for the photographer so that the editor's name stays the second part: " \0Hanako\0"
// is 2 + 7 = 9 bytes. The lengths are written out because a string built from a literal alone
// would end at the first zero.
TEST_F(ExifInfoTest, CopyrightValues) {
  struct Case {
    const char* photographer;
    const char* editor;
    std::string value;
  } cases[] = {
      {"Taro", "Hanako", std::string("Taro\0Hanako\0", 12)},
      {"Taro", "", std::string("Taro\0", 5)},
      {"", "Hanako", std::string(" \0Hanako\0", 9)},
      {"", "", std::string()},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ExifInfo::BuildCopyrightValue(c.photographer, c.editor), c.value) << c.photographer << c.editor;
    // With both names empty there is no value to store, so there is nothing to read back.
    if (c.value.empty()) continue;
    // Read back from a block holding it.
    TiffBuilder t;
    t.U16(1);
    // The value sits right behind IFD0 at 26. Each value that gets here has at least five bytes,
    // so it may not lie in the entry itself.
    t.Entry(33432, 2, static_cast<std::uint32_t>(c.value.size()), 26);
    t.U32(0);
    t.b.insert(t.b.end(), c.value.begin(), c.value.end());
    ExifInfo exif;
    exif.ReadJpegBytes(JpegWith(t.b));
    EXPECT_EQ(exif.photographerCopyright, c.photographer);
    EXPECT_EQ(exif.editorCopyright, c.editor);
  }
}

// Pairs of numerator and denominator for degrees, minutes and seconds, the seconds in
// ten-thousandths. For 35.6812345 the fraction times 60 is 40.87407 minutes, and 0.87407 times 60
// is 52.4442 seconds, or 524442/10000. For 35.99999999 the seconds are 59.999964, which round to
// 600000/10000; that is a full minute and then a full degree, so the result is 36, 0, 0.
TEST_F(ExifInfoTest, DegreesToRationalsCarry) {
  struct Case {
    double value;
    std::array<std::uint32_t, 6> expected;
  } cases[] = {
      {35.6812345, {35, 1, 40, 1, 524442, 10000}},
      {35.99999999, {36, 1, 0, 1, 0, 10000}},  // seconds round to 60 and carry twice
      {-139.5, {139, 1, 30, 1, 0, 10000}},      // the magnitude
      {0.0, {0, 1, 0, 1, 0, 10000}},
      {179.99999999, {180, 1, 0, 1, 0, 10000}},
  };
  for (const Case& c : cases) EXPECT_EQ(ExifInfo::DmsRationals(c.value), c.expected) << c.value;
}

TEST_F(ExifInfoTest, ItemNames) {
  std::vector<std::string> names;
  // The size and the names at positions 0, 9, 10 and 20 are pinned, so a name added, dropped or
  // moved across one of them is noticed.
  GetExifItemNames(names);
  ASSERT_EQ(names.size(), 21u);
  EXPECT_EQ(names.front(), "タイトル");
  EXPECT_EQ(names[9], "画像高さ");
  EXPECT_EQ(names[10], "GPSタグバージョン");
  EXPECT_EQ(names.back(), "GPS日付(UTC)");
}

// --- Writing --------------------------------------------------------------------------------

void SetPosition(ExifInfo& exif, double lat, double lon) {
  // The record keeps magnitudes and puts the hemisphere into the references, so all four fields
  // must be set together. A zero counts as north or east.
  exif.latitude = std::fabs(lat);
  exif.longitude = std::fabs(lon);
  exif.latitudeRef = lat < 0 ? "S" : "N";
  exif.longitudeRef = lon < 0 ? "W" : "E";
  // The in-place update writes flagged fields, so the references are flagged along with the
  // numbers; otherwise a move across the equator would change the number and keep the old letter.
  // The full rewrite takes the fields as they are: the rewrite test sets a title and an altitude
  // without any flag.
  for (auto f : {ExifInfo::kLatitude, ExifInfo::kLatitudeRef, ExifInfo::kLongitude, ExifInfo::kLongitudeRef}) {
    exif.changed[f] = true;
  }
}

TEST_F(ExifInfoTest, NewBlockFromJpegIsLittleEndianAndReadsBack) {
  REQUIRE_TOOLS();
  struct Case {
    const char* title;
    const char* order;
  } cases[] = {{"", "MM"}, {"abc", "II"}, {"皇居の写真", "MM"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    const fs::path source = dir_ / "src.jpg";
    // A source with an Exif block of its own (no position) and an XMP packet ahead of it.
    photofixtures::MakeJpeg(source, 40, 30);
    // The source's own byte order and maker are set so that the test can show neither is carried
    // over: the new block is little-endian and names kExifMaker, not "Old".
    ASSERT_TRUE(photofixtures::Exiftool(source, {std::string("-ExifByteOrder=") + c.order, "-Make=Old"}));
    photofixtures::MakeXmpFirst(source, "keep me");
    const std::string before = testsupport::ReadFileBytes(source);
    const fs::path out = dir_ / "out.jpg";
    ExifInfo exif;
    // kResultNoGps is the expected start here; the record can be used for writing once SetPosition
    // has filled the missing part.
    ASSERT_EQ(exif.ReadJpeg(source.string()), kResultNoGps);
    exif.title = c.title;
    SetPosition(exif, 35.6812345, 139.7671234);
    // Without a fixed time the DateTime tag would depend on when the test runs. 1700000000 is
    // 22:13:20 UTC on 14 November 2023, and nine hours more give the text expected below.
    exif.SetWriteTime(1700000000);  // 2023-11-15 07:13:20 Japan time
    ASSERT_EQ(exif.CreateGeotaggedJpeg(out.string(), source.string()), kResultSuccess);
    EXPECT_EQ(testsupport::ReadFileBytes(source), before) << "the source stays";
    EXPECT_EQ(ExiftoolValue(out, "ExifByteOrder"), "II");
    EXPECT_EQ(Exiv2Value(out, "Exif.GPSInfo.GPSLatitude"), "35/1 40/1 524442/10000");
    // 139.7671234 degrees leave 46.027404 minutes, and 0.027404 minutes are 1.64424 seconds,
    // rounded to 16442 ten-thousandths.
    EXPECT_EQ(Exiv2Value(out, "Exif.GPSInfo.GPSLongitude"), "139/1 46/1 16442/10000");
    EXPECT_EQ(Exiv2Value(out, "Exif.GPSInfo.GPSLatitudeRef"), "N");
    EXPECT_EQ(Exiv2Value(out, "Exif.GPSInfo.GPSMapDatum"), "WGS-84");
    EXPECT_EQ(Exiv2Value(out, "Exif.Image.Make"), kExifMaker);
    EXPECT_EQ(Exiv2Value(out, "Exif.Image.Software"), kExifSoftware);
    EXPECT_EQ(Exiv2Value(out, "Exif.Image.DateTime"), "2023:11:15 07:13:20");
    EXPECT_EQ(Exiv2Value(out, "Exif.Photo.PixelXDimension"), "40");
    EXPECT_EQ(ExiftoolValue(out, "ImageDescription"), c.title);
    EXPECT_EQ(ExiftoolValue(out, "XMP-dc:Title"), "keep me") << "the XMP packet is kept";
    // The source had the XMP packet first and an Exif block behind it. The old Exif block must be
    // gone and the new one placed in front, or readers that take the first Exif block would see
    // stale data.
    EXPECT_EQ(photofixtures::App1Kinds(out), (std::vector<std::string>{"Exif", "XMP"}))
        << "one Exif block, ahead of everything";
    ExifInfo back;
    ASSERT_EQ(back.ReadJpeg(out.string()), kResultSuccess);
    EXPECT_EQ(back.title, c.title);
    // The length counts bytes, so this picks "abc" alone. Its three bytes and the terminator just
    // fill the four-byte value field, and the position is 8 + 2 + 8 = 18 and not an offset to data
    // elsewhere.
    if (std::strlen(c.title) == 3) {
      // A title of three characters sits in the entry: IFD0 at 8, its first entry, the value
      // field.
      EXPECT_EQ(back.valuePositions[ExifInfo::kTitle], 8u + 2 + 8);
    }
    if (std::strlen(c.title) == 0) {
      EXPECT_EQ(back.valueCounts[ExifInfo::kTitleCount], 0u);
    }
    // Decoding the output shows that the picture segments came through the exchange of the APP1
    // segments intact.
    Ras decoded;
    EXPECT_EQ(decoded.ReadJpeg(out.string()), kResultSuccess);
    EXPECT_EQ(decoded.Bitmap().Width(), 40);
  }
}

TEST_F(ExifInfoTest, NewGeotaggedJpegFromPngLeavesThePng) {
  REQUIRE_TOOLS();
  const fs::path png = dir_ / "a.png";
  photofixtures::MakePng(png, 33, 21, "green");
  const std::string before = testsupport::ReadFileBytes(png);
  ExifInfo exif;
  // Reading a PNG fails, yet the same record can then be used to create a JPEG: the create call
  // gets its picture from the source path, not from the earlier read.
  EXPECT_EQ(exif.ReadJpeg(png.string()), kResultNoExif);
  SetPosition(exif, -33.5, -70.25);
  const fs::path out = dir_ / "a.jpg";
  ASSERT_EQ(exif.CreateGeotaggedJpeg(out.string(), png.string()), kResultSuccess);
  EXPECT_EQ(testsupport::ReadFileBytes(png), before);
  EXPECT_EQ(ExiftoolValue(out, "GPSLatitude"), "-33.5") << "exiftool applies the reference";
  EXPECT_EQ(ExiftoolValue(out, "GPSLongitude"), "-70.25");
  EXPECT_EQ(ExiftoolValue(out, "ImageWidth"), "33");
  EXPECT_EQ(ExiftoolValue(out, "JFIFVersion"), "") << "the encoder's JFIF segment gave way";
  EXPECT_TRUE(photofixtures::Exiv2Reads(out));
  Ras decoded;
  ASSERT_EQ(decoded.ReadJpeg(out.string()), kResultSuccess);
  EXPECT_EQ(decoded.Bitmap().Height(), 21);
  ExifInfo other;
  // A source that is missing gives kResultBadFormat here, unlike ReadJpeg, which gives
  // kResultCannotOpen for a missing file.
  EXPECT_EQ(other.CreateGeotaggedJpeg((dir_ / "b.jpg").string(), (dir_ / "none.png").string()), kResultBadFormat);
}

TEST_F(ExifInfoTest, RewriteKeepsByteOrderTagsAndThumbnail) {
  REQUIRE_TOOLS();
  const fs::path thumb = dir_ / "thumb.jpg";
  photofixtures::MakeJpeg(thumb, 16, 12, "blue");
  for (const char* order : {"II", "MM"}) {
    SCOPED_TRACE(order);
    const fs::path photo = dir_ / (std::string("rw") + order + ".jpg");
    // The starting tags are chosen so that each has to change, vanish or stay: the datum must
    // change, the model must vanish, and the dates, maker, interoperability index and thumbnail
    // must stay.
    photofixtures::MakeGeotagged(photo, 35.0, 135.0, order,
                                 {"-Make=Cam", "-Model=ModelName", "-GPSMapDatum=TOKYO", "-GPSDateStamp=2014:03:09",
                                  "-GPSTimeStamp=23:30:00", "-GPSAltitude=50", "-GPSAltitudeRef#=1",
                                  "-DateTimeOriginal=2020:01:02 03:04:05", "-InteropIndex=R98",
                                  "-ThumbnailImage<=" + thumb.string()});
    photofixtures::MakeXmpFirst(photo, "xmp");
    // The thumbnail is compared as raw bytes before and after, since its offset moves when the
    // values ahead of it change length.
    const std::string thumbBefore = testsupport::Run({"exiftool", "-b", "-ThumbnailImage", photo.string()}).out;
    ASSERT_FALSE(thumbBefore.empty());
    ExifInfo exif;
    ASSERT_EQ(exif.ReadJpeg(photo.string()), kResultSuccess);
    SetPosition(exif, -10.25, -20.5);
    exif.title = "新しい題名";
    // An empty text is a request to remove the tag, not to store an empty value.
    exif.model = "";
    exif.photographerCopyright = "P";
    exif.editorCopyright = "E";
    exif.altitude = 7.25;
    // The direction is written in whole degrees, so 359.6 becomes 360 and is not wrapped to 0. The
    // altitude goes to tenths: 7.25 is 72.5 tenths, rounded up to 7.3.
    exif.direction = 359.6;
    exif.directionRef = "M";
    // Source and destination are the same path, so the source must have been read in full before
    // the file is replaced.
    ASSERT_EQ(exif.RewriteJpeg(photo.string(), photo.string()), kResultSuccess);
    EXPECT_EQ(ExiftoolValue(photo, "ExifByteOrder"), order) << "the byte order is kept";
    EXPECT_EQ(ExiftoolValue(photo, "GPSLatitude"), "-10.25");
    EXPECT_EQ(ExiftoolValue(photo, "GPSLongitude"), "-20.5");
    // The position just written counts as WGS-84, so the datum is replaced even though the test
    // never touches it; leaving TOKYO would shift the point on a map.
    EXPECT_EQ(ExiftoolValue(photo, "GPSMapDatum"), "WGS-84");
    EXPECT_EQ(ExiftoolValue(photo, "GPSDateStamp"), "2014:03:09");
    EXPECT_EQ(ExiftoolValue(photo, "GPSTimeStamp"), "23:30:00");
    EXPECT_EQ(ExiftoolValue(photo, "GPSAltitude"), "7.3") << "tenths, rounded";
    EXPECT_EQ(ExiftoolValue(photo, "GPSAltitudeRef"), "0") << "above sea level now";
    EXPECT_EQ(ExiftoolValue(photo, "GPSImgDirection"), "360");
    EXPECT_EQ(ExiftoolValue(photo, "GPSImgDirectionRef"), "M");
    EXPECT_EQ(ExiftoolValue(photo, "ImageDescription"), "新しい題名");
    EXPECT_EQ(ExiftoolValue(photo, "Model"), "") << "an empty text removes its tag";
    EXPECT_EQ(ExiftoolValue(photo, "Make"), "Cam");
    EXPECT_EQ(ExiftoolValue(photo, "Software"), kExifSoftware);
    EXPECT_EQ(ExiftoolValue(photo, "DateTimeOriginal"), "2020:01:02 03:04:05");
    EXPECT_EQ(ExiftoolValue(photo, "InteropIndex"), "R98");
    EXPECT_EQ(ExiftoolValue(photo, "XMP-dc:Title"), "xmp");
    EXPECT_EQ(photofixtures::App1Kinds(photo), (std::vector<std::string>{"Exif", "XMP"}));
    EXPECT_EQ(testsupport::Run({"exiftool", "-b", "-ThumbnailImage", photo.string()}).out, thumbBefore);
    EXPECT_EQ(Exiv2Value(photo, "Exif.GPSInfo.GPSLatitude"), "10/1 15/1 0/10000");
    EXPECT_EQ(Exiv2Value(photo, "Exif.Image.Copyright"), "P");
    EXPECT_TRUE(photofixtures::Exiv2Reads(photo));
    const auto warnings = testsupport::Run({"exiftool", "-validate", "-warning", "-a", "-s3", photo.string()});
    // Warnings are allowed; an "Error" from exiftool's validation fails the test, and the whole
    // output is then printed.
    EXPECT_EQ(warnings.out.find("Error"), std::string::npos) << warnings.out;
    ExifInfo back;
    ASSERT_EQ(back.ReadJpeg(photo.string()), kResultSuccess);
    EXPECT_EQ(back.photographerCopyright, "P");
    EXPECT_EQ(back.editorCopyright, "E");
    Ras thumbnail;
    EXPECT_EQ(thumbnail.LoadExifThumbnail(photo.string()), kResultSuccess);
    EXPECT_EQ(thumbnail.Bitmap().Width(), 16);

    // Clearing the altitude removes the tag; the times stay.
    ExifInfo again;
    ASSERT_EQ(again.ReadJpeg(photo.string()), kResultSuccess);
    // A value of -1.0 stands for no altitude and no direction. The record holds a magnitude with a
    // separate reference, so a negative number is free to carry that meaning. The direction
    // reference is cleared too, or it would be left behind without its number.
    again.altitude = -1.0;
    again.direction = -1.0;
    again.directionRef.clear();
    ASSERT_EQ(again.RewriteJpeg(photo.string(), photo.string()), kResultSuccess);
    EXPECT_EQ(ExiftoolValue(photo, "GPSAltitude"), "");
    EXPECT_EQ(ExiftoolValue(photo, "GPSImgDirection"), "");
    EXPECT_EQ(ExiftoolValue(photo, "GPSImgDirectionRef"), "");
    EXPECT_EQ(ExiftoolValue(photo, "GPSTimeStamp"), "23:30:00");
  }
}

TEST_F(ExifInfoTest, RewriteOfABlockWithoutGpsAddsThePosition) {
  REQUIRE_TOOLS();
  const fs::path photo = dir_ / "nogps.jpg";
  photofixtures::MakeJpeg(photo, 20, 20);
  // The block is big-endian and has no GPS IFD, so the rewrite must add an IFD and its pointer in
  // the byte order already there.
  ASSERT_TRUE(photofixtures::Exiftool(photo, {"-ExifByteOrder=MM", "-Make=Cam"}));
  ExifInfo exif;
  ASSERT_EQ(exif.ReadJpeg(photo.string()), kResultNoGps);
  SetPosition(exif, 43.0, 141.25);
  ASSERT_EQ(exif.RewriteJpeg(photo.string(), photo.string()), kResultSuccess);
  EXPECT_EQ(ExiftoolValue(photo, "GPSLatitude"), "43");
  EXPECT_EQ(ExiftoolValue(photo, "GPSLongitude"), "141.25");
  EXPECT_EQ(ExiftoolValue(photo, "ExifByteOrder"), "MM");
  EXPECT_EQ(ExiftoolValue(photo, "Make"), "Cam");
  // A record that has read nothing can still drive a rewrite, because the block is taken from the
  // source file. The result therefore depends on the source: success for the photo, kResultNoExif
  // for the JPEG without a block.
  ExifInfo plain;
  EXPECT_EQ(plain.RewriteJpeg((dir_ / "x.jpg").string(), photo.string()), kResultSuccess);
  photofixtures::MakeJpeg(dir_ / "noexif.jpg", 8, 8);
  EXPECT_EQ(plain.RewriteJpeg((dir_ / "y.jpg").string(), (dir_ / "noexif.jpg").string()), kResultNoExif);
  // A refused rewrite leaves no output file, so a caller need not clean up after it.
  EXPECT_FALSE(fs::exists(dir_ / "y.jpg"));
}

TEST_F(ExifInfoTest, InPlaceUpdateChangesOnlyTheValues) {
  REQUIRE_TOOLS();
  for (const char* order : {"II", "MM"}) {
    SCOPED_TRACE(order);
    const fs::path photo = dir_ / (std::string("ip") + order + ".jpg");
    photofixtures::MakeGeotagged(photo, 35.0, 135.0, order,
                                 {"-GPSAltitude=100", "-GPSAltitudeRef#=1", "-Model=LongModelName",
                                  "-DateTimeOriginal=2020:01:02 03:04:05"});
    const std::string before = testsupport::ReadFileBytes(photo);
    ExifInfo exif;
    ASSERT_EQ(exif.ReadJpeg(photo.string()), kResultSuccess);
    SetPosition(exif, 36.5, -140.75);
    exif.altitude = 12.34;
    exif.changed[ExifInfo::kAltitude] = true;
    // An in-place value may be no longer than the room of the old one. "Short" goes into the room
    // of "LongModelName", and the rest must be cleared for the tag to read exactly "Short"; the
    // date has the same 19 characters as before.
    exif.model = "Short";
    exif.changed[ExifInfo::kModel] = true;
    exif.originalDateTime = "2021:12:31 23:59:58";
    exif.changed[ExifInfo::kOriginalDateTime] = true;
    ASSERT_TRUE(exif.FlaggedValuesFitInPlace());
    // To another path: the source stays byte for byte, the output keeps its size.
    const fs::path out = dir_ / "copy.jpg";
    ASSERT_EQ(exif.UpdateInPlace(out.string(), photo.string()), kResultSuccess);
    EXPECT_EQ(testsupport::ReadFileBytes(photo), before);
    const std::string after = testsupport::ReadFileBytes(out);
    // Equal size is asserted first, because the byte comparison below indexes both files with one
    // counter.
    ASSERT_EQ(after.size(), before.size());
    std::size_t differing = 0;
    for (std::size_t i = 0; i < after.size(); ++i) differing += after[i] != before[i];
    EXPECT_LT(differing, 80u) << "only the values changed";
    EXPECT_EQ(ExiftoolValue(out, "GPSLatitude"), "36.5");
    EXPECT_EQ(ExiftoolValue(out, "GPSLongitude"), "-140.75");
    EXPECT_EQ(ExiftoolValue(out, "GPSAltitude"), "12.3");
    // Only the altitude was flagged, yet its reference goes from 1 to 0 with it. The two belong
    // together: 12.3 with the old reference would read as 12.3 m below sea level.
    EXPECT_EQ(ExiftoolValue(out, "GPSAltitudeRef"), "0");
    EXPECT_EQ(ExiftoolValue(out, "Model"), "Short");
    EXPECT_EQ(ExiftoolValue(out, "DateTimeOriginal"), "2021:12:31 23:59:58");
    EXPECT_EQ(Exiv2Value(out, "Exif.GPSInfo.GPSLongitude"), "140/1 45/1 0/10000");
  }
}

// References of two letters ("NX", as some writers leave them) are replaced whole in place:
// a one-byte write would leave "SX", which reads as north again.
TEST_F(ExifInfoTest, InPlaceReferencesAreWrittenWhole) {
  REQUIRE_TOOLS();
  // The block is made by hand because it needs reference values without a terminator, two letters
  // filling the count of 2.
  TiffBuilder t;
  t.U16(1);
  t.Entry(34853, 4, 1, 26);
  t.U32(0);
  // GPS IFD at 26: four entries, the references of two bytes inside their entries.
  t.U16(4);
  // Four entries put the data at 26 + 2 + 48 + 4 = 80, with the latitude there and the longitude
  // at 104.
  const std::uint32_t data = 26 + 2 + 4 * 12 + 4;
  // Little-endian order turns this number into the bytes 'N', 'X', 0, 0, of which the count of 2
  // covers the letters.
  t.Entry(1, 2, 2, 'N' | ('X' << 8));
  t.Entry(2, 5, 3, data);
  t.Entry(3, 2, 2, 'E' | ('X' << 8));
  t.Entry(4, 5, 3, data + 24);
  t.U32(0);
  for (std::uint32_t v : {35u, 1u, 30u, 1u, 0u, 1u}) t.U32(v);
  for (std::uint32_t v : {139u, 1u, 45u, 1u, 0u, 1u}) t.U32(v);
  std::vector<std::uint8_t> bytes = JpegWith(t.b);
  ExifInfo exif;
  ASSERT_EQ(exif.ReadJpegBytes(bytes), kResultSuccess);
  // The magnitudes equal those already stored, 35.5 and 139.75, so the move to the other
  // hemisphere rests on the references alone.
  SetPosition(exif, -35.5, -139.75);
  ASSERT_TRUE(exif.FlaggedValuesFitInPlace());
  // Starting from true proves that the call itself reports false, meaning that the values were
  // written in place without a rewrite.
  bool rewritten = true;
  ASSERT_EQ(exif.UpdateInPlaceBytes(bytes, rewritten), kResultSuccess);
  EXPECT_FALSE(rewritten);
  const fs::path out = dir_ / "south.jpg";
  Put(out, bytes);
  EXPECT_EQ(ExiftoolValue(out, "GPSLatitudeRef"), "S");
  EXPECT_EQ(ExiftoolValue(out, "GPSLongitudeRef"), "W");
  EXPECT_EQ(Exiv2Value(out, "Exif.GPSInfo.GPSLatitudeRef"), "S");
  EXPECT_EQ(Exiv2Value(out, "Exif.GPSInfo.GPSLongitudeRef"), "W");
}

TEST_F(ExifInfoTest, InPlaceWithoutAPlaceRewrites) {
  REQUIRE_TOOLS();
  // No reference tags: the hemisphere cannot be written in place.
  const fs::path photo = dir_ / "noref.jpg";
  photofixtures::MakeJpeg(photo, 20, 20);
  // No reference is given, so the block lacks both reference tags. Reading still succeeds, as a
  // position needs just the two coordinates.
  ASSERT_TRUE(photofixtures::Exiftool(photo, {"-ExifByteOrder=MM", "-GPSLatitude=35", "-GPSLongitude=135"}));
  ExifInfo exif;
  ASSERT_EQ(exif.ReadJpeg(photo.string()), kResultSuccess);
  EXPECT_FALSE(exif.HasTag(ExifInfo::kLatitudeRef));
  SetPosition(exif, -35.0, -135.0);
  EXPECT_FALSE(exif.FlaggedValuesFitInPlace());
  // UpdateInPlace falls back to the full rewrite by itself when a flagged value has no place, so
  // callers get the right file either way and need not test first.
  ASSERT_EQ(exif.UpdateInPlace(photo.string(), photo.string()), kResultSuccess);
  EXPECT_EQ(ExiftoolValue(photo, "GPSLatitude"), "-35");
  EXPECT_EQ(ExiftoolValue(photo, "GPSLongitude"), "-135");
  // A record read from another photo does not fit this one: nothing is written.
  const fs::path other = dir_ / "other.jpg";
  // The other byte order and the longer maker text give this block a different layout, so
  // positions remembered from the first photo do not belong to it.
  photofixtures::MakeGeotagged(other, 1, 1, "II", {"-Make=A much longer maker text than before"});
  const std::string otherBefore = testsupport::ReadFileBytes(other);
  ExifInfo stale;
  ASSERT_EQ(stale.ReadJpeg(photo.string()), kResultSuccess);
  // One flag is raised so that there is something to write; with none, an unchanged file would
  // prove nothing.
  stale.changed[ExifInfo::kLatitude] = true;
  EXPECT_EQ(stale.UpdateInPlace(other.string(), other.string()), kResultNoExif);
  EXPECT_EQ(testsupport::ReadFileBytes(other), otherBefore);
}

// Every IFD the system reads, made by hand in both byte orders: read, rewritten, and read
// back by exiftool; the interoperability IFD moves with its out-of-line value.
TEST_F(ExifInfoTest, HandMadePhotoRoundTrip) {
  REQUIRE_TOOLS();
  const fs::path picture = dir_ / "picture.jpg";
  photofixtures::MakeJpeg(picture, 30, 20);
  const fs::path thumb = dir_ / "thumb.jpg";
  photofixtures::MakeJpeg(thumb, 12, 8, "blue");
  for (const bool big : {false, true}) {
    SCOPED_TRACE(big);
    const fs::path photo = dir_ / (big ? "mm.jpg" : "ii.jpg");
    // FullPhoto puts both JPEGs in as whole files, so the thumbnail can later be compared with its
    // source byte for byte.
    Put(photo, exifblocks::FullPhoto(big, Bytes(picture), Bytes(thumb)));
    ExifInfo exif;
    ASSERT_EQ(exif.ReadJpeg(photo.string()), kResultSuccess);
    EXPECT_EQ(exif.title, "Photo title");
    EXPECT_EQ(exif.photographerCopyright, "P");
    EXPECT_EQ(exif.editorCopyright, "E");
    EXPECT_TRUE(exif.hasMakerNote);
    // The fixture lies below sea level, but the record shows 12.5, the magnitude without a sign.
    EXPECT_NEAR(exif.altitude, 12.5, 1e-12);
    EXPECT_EQ(exif.mapDatum, "TOKYO");
    EXPECT_EQ(exif.thumbnailLength, Bytes(thumb).size());
    // "JPEG ok" is longer than four bytes, so it lies outside its entry. Its offset counts from
    // the TIFF header and must be corrected when the rewrite moves the interoperability IFD; the
    // same check after the rewrite shows that it was.
    EXPECT_EQ(ExiftoolValue(photo, "RelatedImageFileFormat"), "JPEG ok");
    // A changed altitude is taken as above sea level, so the reference expected below is 0. An
    // altitude left alone keeps its reference, as the next test shows.
    exif.altitude = 3.0;
    ASSERT_EQ(exif.RewriteJpeg(photo.string(), photo.string()), kResultSuccess);
    EXPECT_EQ(ExiftoolValue(photo, "ExifByteOrder"), big ? "MM" : "II");
    EXPECT_EQ(ExiftoolValue(photo, "RelatedImageFileFormat"), "JPEG ok");
    EXPECT_EQ(ExiftoolValue(photo, "InteropIndex"), "R98");
    EXPECT_EQ(ExiftoolValue(photo, "GPSMapDatum"), "WGS-84");
    EXPECT_EQ(ExiftoolValue(photo, "GPSAltitude"), "3");
    EXPECT_EQ(ExiftoolValue(photo, "GPSAltitudeRef"), "0");
    EXPECT_EQ(ExiftoolValue(photo, "GPSImgDirection"), "90");
    EXPECT_EQ(ExiftoolValue(photo, "GPSDateStamp"), "2014:03:09");
    EXPECT_EQ(ExiftoolValue(photo, "ImageWidth"), "30");
    EXPECT_EQ(testsupport::Run({"exiftool", "-b", "-ThumbnailImage", photo.string()}).out,
              testsupport::ReadFileBytes(thumb));
    EXPECT_TRUE(photofixtures::Exiv2Reads(photo));
  }
}

// A photo taken 5 m below sea level keeps its "below sea level" flag through every rewrite
// that leaves its altitude alone: a title typed into the edit dialog of a phone photo without
// a title (which needs the full rewrite), and a position given to a photo without one.
TEST_F(ExifInfoTest, RewritesThatLeaveTheAltitudeKeepItsReference) {
  REQUIRE_TOOLS();
  const struct {
    const char* note;
    bool withPosition;
  } cases[] = {
      {"title only, through the edit dialog's rules", true},
      {"a position given to a photo without one", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.note);
    const fs::path photo = dir_ / (std::string(c.withPosition ? "titled" : "placed") + ".jpg");
    photofixtures::MakeJpeg(photo, 24, 16);
    // The "#" gives exiftool the raw number: 1 in this tag means below sea level.
    std::vector<std::string> tags = {"-Make=Phone", "-Model=P1", "-GPSAltitude=5", "-GPSAltitudeRef#=1"};
    if (c.withPosition) {
      for (const char* t : {"-GPSLatitude=35.5", "-GPSLatitudeRef=N", "-GPSLongitude=139.5", "-GPSLongitudeRef=E"}) {
        tags.push_back(t);
      }
    }
    ASSERT_TRUE(photofixtures::Exiftool(photo, tags));
    // The fixture is checked before the rewrite, so a tool that ignored the reference would not
    // pass for a rewrite that lost it.
    ASSERT_EQ(ExiftoolValue(photo, "GPSAltitude"), "-5") << "the fixture lies below sea level";
    ExifInfo exif;
    const ResultCode read = exif.ReadJpeg(photo.string());
    if (c.withPosition) {
      ASSERT_EQ(read, kResultSuccess);
      ExifEditValues values = ExifEditValuesFrom(exif);
      values.title = "海抜下";
      // True tells the caller that the change has no place in the file and needs RewriteJpeg. The
      // title is such a case, as there is no title entry to overwrite.
      ASSERT_TRUE(ApplyExifEditValues(exif, values)) << "a title the photo lacks needs the full rewrite";
    } else {
      // The altitude gives this photo a GPS IFD, so the read gets as far as the missing position.
      ASSERT_EQ(read, kResultNoLatLon);
      SetPosition(exif, 35.25, 139.25);
    }
    ASSERT_EQ(exif.RewriteJpeg(photo.string(), photo.string()), kResultSuccess);
    EXPECT_EQ(ExiftoolValue(photo, "GPSAltitude"), "-5");
    // With false as the last argument the value comes in exiftool's worded form, which names the
    // side of sea level; the number above shows the same by its sign.
    EXPECT_EQ(ExiftoolValue(photo, "GPSAltitude", false), "5 m Below Sea Level");
    if (c.withPosition) {
      EXPECT_EQ(ExiftoolValue(photo, "ImageDescription"), "海抜下");
    } else {
      EXPECT_EQ(ExiftoolValue(photo, "GPSLatitude"), "35.25");
    }
  }
}

TEST_F(ExifInfoTest, HostileSourcesNeverBreakTheWriters) {
  REQUIRE_TOOLS();
  const fs::path photo = dir_ / "h.jpg";
  photofixtures::MakeGeotagged(photo, 35, 135, "MM", {"-Model=M", "-GPSAltitude=3"});
  const std::vector<std::uint8_t> whole = Bytes(photo);
  ExifInfo read;
  ASSERT_EQ(read.ReadJpegBytes(whole), kResultSuccess);
  // Every prefix: the writers give a result code and what they give reads again.
  for (std::size_t n = 0; n < whole.size(); n += 7) {
    const std::vector<std::uint8_t> cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(n));
    // Each length starts from a copy of the intact record, because the flag and altitude set at
    // the end of the loop must not reach the next pass.
    ExifInfo exif = read;
    std::vector<std::uint8_t> out;
    // The cut source and the record disagree on purpose. A refusal is a fine answer; the rule is
    // that a reported success must come with bytes that read back with a position.
    if (exif.RewriteBytes(cut, out) == kResultSuccess) {
      ExifInfo again;
      EXPECT_EQ(again.ReadJpegBytes(out), kResultSuccess) << n;
    }
    if (exif.ReplaceApp1Bytes(cut, out) == kResultSuccess) {
      ExifInfo again;
      EXPECT_EQ(again.ReadJpegBytes(out), kResultSuccess) << n;
    }
    std::vector<std::uint8_t> copy = cut;
    bool rewritten = false;
    exif.changed[ExifInfo::kAltitude] = true;
    exif.altitude = 4;
    // The result is not checked: a cut block may be updated or refused. The call must return
    // without reading or writing outside the shortened buffer.
    exif.UpdateInPlaceBytes(copy, rewritten);
  }
}

TEST_F(ExifInfoTest, ThumbnailLoading) {
  REQUIRE_TOOLS();
  const fs::path thumb = dir_ / "t.jpg";
  photofixtures::MakeJpeg(thumb, 24, 18, "yellow");
  const fs::path with = dir_ / "with.jpg";
  photofixtures::MakeGeotagged(with, 35, 135, "MM", {"-ThumbnailImage<=" + thumb.string()});
  const fs::path without = dir_ / "without.jpg";
  photofixtures::MakeGeotagged(without, 35, 135, "II");
  const fs::path noGps = dir_ / "nogps.jpg";
  photofixtures::MakeJpeg(noGps, 8, 8);
  // The thumbnail is there, but the photo has no GPS IFD. LoadExifThumbnail hands on the result of
  // the Exif read, so this case gives kResultNoGps and not the picture.
  ASSERT_TRUE(photofixtures::Exiftool(noGps, {"-ThumbnailImage<=" + thumb.string()}));
  // A thumbnail that is no JPEG: the decoder's own answer.
  const fs::path bad = dir_ / "bad.jpg";
  photofixtures::MakeGeotagged(bad, 35, 135, "II", {"-ThumbnailImage<=" + thumb.string()});
  {
    ExifInfo exif;
    ASSERT_EQ(exif.ReadJpeg(bad.string()), kResultSuccess);
    std::vector<std::uint8_t> bytes = Bytes(bad);
    // thumbnailOffset counts from the TIFF header and tiffHeaderPosition is where that header lies
    // in the file, so the sum is the thumbnail's first byte. Overwriting the 0xFF of its SOI
    // leaves the Exif block readable and makes the decoder refuse the picture.
    bytes[static_cast<std::size_t>(exif.tiffHeaderPosition) + exif.thumbnailOffset] = 0x00;
    Put(bad, bytes);
  }
  struct Case {
    fs::path path;
    ResultCode expected;
    const char* note;
  } cases[] = {
      {with, kResultSuccess, "a thumbnail"},
      {without, kResultNoData, "no thumbnail"},
      {noGps, kResultNoGps, "the Exif read's own result"},
      {bad, kResultBadFormat, "the decoder's result"},
      {dir_ / "missing.jpg", kResultCannotOpen, "no file"},
  };
  for (const Case& c : cases) {
    // A new Ras for each case, so that an image loaded by one case cannot be mistaken for the
    // result of the next.
    Ras ras;
    EXPECT_EQ(ras.LoadExifThumbnail(c.path.string()), c.expected) << c.note;
  }
  Ras ras;
  ASSERT_EQ(ras.LoadExifThumbnail(with.string()), kResultSuccess);
  EXPECT_EQ(ras.Bitmap().Width(), 24);
  EXPECT_EQ(ras.Bitmap().Height(), 18);
}

}  // namespace
