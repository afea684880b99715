// The system's own walkers of the first TIFF directory: the header query (ReadTiffInfo)
// and the georeferencing tag reader (TiffGeoInfo).
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <cstdint>
#include <string>
#include <vector>

#include "raster/ByteOrder.h"
#include "raster/TiffGeoInfo.h"
#include "raster/TiffInfo.h"
#include "tests/raster/TiffFixtures.h"
#include "tests/support/TestSupport.h"

namespace {

// Copies the file's text into unsigned bytes, a private buffer that a test can patch in place
// without touching the fixture on disk, which the other tests share.
std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& path) {
  const std::string s = testsupport::ReadFileBytes(path);
  return std::vector<std::uint8_t>(s.begin(), s.end());
}

// A TIFF of one directory built entry by entry, little- or big-endian; values that do not
// fit their field go after the directory.
class TiffBuilder {
 public:
  explicit TiffBuilder(bool bigEndian) : big_(bigEndian) {}

  // Encodes the values in the file's byte order straight away, so Bytes() only has to place them.
  // Entries are written in the order of these calls and are not sorted by tag.
  void Short(std::uint16_t tag, std::vector<std::uint16_t> values) {
    std::vector<std::uint8_t> data;
    for (std::uint16_t v : values) big_ ? WriteUInt16BE(data, v) : WriteUInt16LE(data, v);
    // Type 3 is SHORT. The count is the number of values, not of bytes: three values give count 3
    // and six bytes of data.
    entries_.push_back({tag, 3, static_cast<std::uint32_t>(values.size()), data});
  }
  void Long(std::uint16_t tag, std::vector<std::uint32_t> values) {
    std::vector<std::uint8_t> data;
    for (std::uint32_t v : values) big_ ? WriteUInt32BE(data, v) : WriteUInt32LE(data, v);
    // Type 4 is LONG, four bytes each, so a single value still fits the entry's own field and two
    // values do not.
    entries_.push_back({tag, 4, static_cast<std::uint32_t>(values.size()), data});
  }
  void Double(std::uint16_t tag, std::vector<double> values) {
    std::vector<std::uint8_t> data;
    for (double v : values) {
      std::uint64_t u = 0;
      // The bit pattern is copied, not converted, because the file holds the IEEE 754 form. 1.5
      // becomes 0x3FF8000000000000, which the two 32-bit writes below emit high half first for
      // big-endian and low half first for little-endian.
      std::memcpy(&u, &v, 8);
      if (big_) {
        WriteUInt32BE(data, static_cast<std::uint32_t>(u >> 32));
        WriteUInt32BE(data, static_cast<std::uint32_t>(u));
      } else {
        WriteUInt32LE(data, static_cast<std::uint32_t>(u));
        WriteUInt32LE(data, static_cast<std::uint32_t>(u >> 32));
      }
    }
    entries_.push_back({tag, 12, static_cast<std::uint32_t>(values.size()), data});
  }

  // Lays out an 8-byte header, the directory right behind it and then the values too long for
  // their entries. Nothing is changed in the builder, so more entries could be added and the bytes
  // taken again.
  std::vector<std::uint8_t> Bytes() const {
    std::vector<std::uint8_t> out = big_ ? std::vector<std::uint8_t>{'M', 'M', 0, 42}
                                         : std::vector<std::uint8_t>{'I', 'I', 42, 0};
    Put32(out, 8);
    // Where the long values start: header 8, entry count 2, 12 per entry and 4 for the
    // next-directory offset. With five entries that is 8 + 2 + 60 + 4 = 74. The sum must match
    // what the loop below writes, or every stored offset points to the wrong place.
    const std::uint32_t extra = 8 + 2 + 12 * static_cast<std::uint32_t>(entries_.size()) + 4;
    std::vector<std::uint8_t> tail;
    big_ ? WriteUInt16BE(out, static_cast<std::uint16_t>(entries_.size()))
         : WriteUInt16LE(out, static_cast<std::uint16_t>(entries_.size()));
    for (const Entry& e : entries_) {
      big_ ? WriteUInt16BE(out, e.tag) : WriteUInt16LE(out, e.tag);
      big_ ? WriteUInt16BE(out, e.type) : WriteUInt16LE(out, e.type);
      Put32(out, e.count);
      // Up to four bytes stand in the entry itself, left-justified and padded with zeros behind. A
      // big-endian SHORT of 50 thus becomes 00 32 00 00, so a reader must not take the field as
      // one 32-bit number.
      if (e.data.size() <= 4) {
        std::vector<std::uint8_t> field = e.data;
        field.resize(4, 0);
        out.insert(out.end(), field.begin(), field.end());
      } else {
        // The offset is taken before the data is appended, so it names the start of this entry's
        // values. The first long entry gets extra itself, and one following 24 bytes of doubles
        // gets extra + 24.
        Put32(out, extra + static_cast<std::uint32_t>(tail.size()));
        tail.insert(tail.end(), e.data.begin(), e.data.end());
      }
    }
    // A next-directory offset of 0 ends the chain after this directory.
    Put32(out, 0);
    out.insert(out.end(), tail.begin(), tail.end());
    return out;
  }

 private:
  // One directory entry before it is placed. The data is already in the file's byte order, and
  // count must agree with its length divided by the size of the type.
  struct Entry {
    std::uint16_t tag;
    std::uint16_t type;
    std::uint32_t count;
    std::vector<std::uint8_t> data;
  };
  void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) const {
    big_ ? WriteUInt32BE(out, v) : WriteUInt32LE(out, v);
  }

  bool big_;
  std::vector<Entry> entries_;
};

TEST(ByteOrder, ReadersStopAtTheEndAndWritersAppend) {
  std::vector<std::uint8_t> bytes;
  WriteUInt16LE(bytes, 0x1234);
  WriteUInt16BE(bytes, 0x1234);
  WriteUInt32LE(bytes, 0x89ABCDEF);
  WriteUInt32BE(bytes, 0x89ABCDEF);
  EXPECT_EQ(bytes, (std::vector<std::uint8_t>{0x34, 0x12, 0x12, 0x34, 0xEF, 0xCD, 0xAB, 0x89, 0x89,
                                              0xAB, 0xCD, 0xEF}));
  // The twelve bytes hold a 2-byte and a 4-byte number in both orders, and one source reads them
  // all. The position therefore has to advance by exactly 2, 2, 4 and 4 for the values to come out
  // right.
  ByteSource in{bytes, 0};
  std::uint16_t a = 0, b = 0;
  std::uint32_t c = 0, d = 0;
  ASSERT_TRUE(ReadUInt16LE(in, a) && ReadUInt16BE(in, b) && ReadUInt32LE(in, c) && ReadUInt32BE(in, d));
  EXPECT_EQ(a, 0x1234);
  EXPECT_EQ(b, 0x1234);
  EXPECT_EQ(c, 0x89ABCDEFu);
  EXPECT_EQ(d, 0x89ABCDEFu);
  EXPECT_FALSE(ReadUInt16LE(in, a)) << "nothing left";
  // Position 10 leaves two of the twelve bytes, enough for a 16-bit read but not for a 32-bit one.
  ASSERT_TRUE(in.Seek(10));
  EXPECT_FALSE(ReadUInt32BE(in, c)) << "two bytes are not four";
  EXPECT_EQ(in.pos, 10u) << "a failed read leaves the position";
  EXPECT_FALSE(in.Seek(13));

  // 1.5 as a double: 3F F8 00 ... in big-endian order, reversed in little-endian.
  const std::uint8_t big[8] = {0x3F, 0xF8, 0, 0, 0, 0, 0, 0};
  const std::uint8_t little[8] = {0, 0, 0, 0, 0, 0, 0xF8, 0x3F};
  EXPECT_EQ(GetDoubleBE(big), 1.5);
  EXPECT_EQ(GetDoubleLE(little), 1.5);
  // One byte short of a double: the read has to fail rather than use what is there.
  ByteSource seven{std::span<const std::uint8_t>(big, 7), 0};
  double v = 0;
  EXPECT_FALSE(ReadDoubleBE(seven, v));
}

// Shares one set of fixtures among the tests, since making them starts external tools. The tests
// must leave the fixture files as they are and change only copies in memory.
class TiffWalkers : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new testsupport::TempDir;
    // The outcome is only stored here. SetUp then asserts it before each test, so a missing tool
    // fails every test with the step that went wrong instead of with odd file errors.
    made_ = tifffixtures::Make(dir_->path(), error_);
  }
  static void TearDownTestSuite() {
    delete dir_;
    dir_ = nullptr;
  }
  void SetUp() override { ASSERT_TRUE(made_) << error_; }
  static std::vector<std::uint8_t> Bytes(const std::string& name) {
    return ReadBytes(dir_->path() / name);
  }

  static testsupport::TempDir* dir_;
  static bool made_;
  static std::string error_;
};

testsupport::TempDir* TiffWalkers::dir_ = nullptr;
bool TiffWalkers::made_ = false;
std::string TiffWalkers::error_;

TEST_F(TiffWalkers, HeaderQuery) {
  // The hand-made big-endian file: directory at 1000, both resolutions one RATIONAL after
  // the directory, the unit in the last entry.
  std::vector<std::uint8_t> cm = Bytes("grey-at1000.tif");
  // The directory has twelve entries, so it ends at 1000 + 2 + 144 + 4 = 1150, where the RATIONAL
  // begins: numerator in bytes 0 to 3, denominator in 4 to 7.
  const std::size_t rational = 1000 + 2 + 12 * 12 + 4;
  // The value field lies 8 bytes into the twelfth entry: 1000 + 2 + 132 + 8 = 1142.
  const std::size_t unitField = 1000 + 2 + 12 * 11 + 8;
  // Guards the two computed offsets: if the fixture's layout changes, the test stops here and does
  // not patch unrelated bytes.
  ASSERT_EQ(GetUInt32BE(cm.data() + rational), 72u);
  // 601 is 0x0259, so the big-endian numerator ends in 02 59. With the denominator set to 2 the
  // resolution is 300.5, and unit 3 means centimetres.
  cm[rational + 3] = static_cast<std::uint8_t>(601 & 0xFF);
  cm[rational + 2] = static_cast<std::uint8_t>(601 >> 8);
  cm[rational + 7] = 2;
  cm[unitField + 1] = 3;

  // A null resolution means that the text is not compared. For the failing cases only the code
  // counts, as the loop goes on before it looks at the sizes.
  struct Case {
    std::vector<std::uint8_t> bytes;
    ResultCode code;
    int width, height, bits;
    const char* resolution;
    const char* note;
  } const cases[] = {
      {Bytes("grey-at1000.tif"), kResultSuccess, 37, 23, 8, "72dpi",
       "big-endian, directory at 1000, 72/1 per inch"},
      {cm, kResultSuccess, 37, 23, 8, "300.500dots/cm", "601/2 per centimetre"},
      {Bytes("rgb.tif"), kResultSuccess, 37, 23, 24, "0", "no resolution tags; 8+8+8 at an offset"},
      {Bytes("pal4.tif"), kResultSuccess, 37, 23, 4, nullptr, "4-bit palette"},
      {Bytes("bw.tif"), kResultSuccess, 37, 23, 1, nullptr, "bilevel without BitsPerSample: one bit, the default"},
      {{'B', 'M', 0, 0, 0, 0, 0, 0, 0}, kResultDecoderFailed, 0, 0, 0, nullptr, "not a TIFF"},
      {{'I', 'I', 42, 0, 8, 0, 0}, kResultDecoderFailed, 0, 0, 0, nullptr, "cut in the header"},
      {{'I', 'I', 42, 0, 200, 0, 0, 0}, kResultDecoderFailed, 0, 0, 0, nullptr,
       "directory past the end"},
  };
  for (const Case& c : cases) {
    // No successful case expects these starting values, so a field that the query forgets to set
    // shows up.
    int w = -1, h = -1, bits = -1;
    std::string resolution = "unchanged";
    ASSERT_EQ(ReadTiffInfo(c.bytes, w, h, bits, resolution), c.code) << c.note;
    if (c.code != kResultSuccess) continue;
    EXPECT_EQ(w, c.width) << c.note;
    EXPECT_EQ(h, c.height) << c.note;
    EXPECT_EQ(bits, c.bits) << c.note;
    if (c.resolution != nullptr) {
      EXPECT_EQ(resolution, c.resolution) << c.note;
    }
  }
  int w = 0, h = 0, bits = 0;
  std::string resolution;
  EXPECT_EQ(ReadTiffInfo((dir_->path() / "grey-at1000.tif").string(), w, h, bits, resolution),
            kResultSuccess);
  EXPECT_EQ(resolution, "72dpi");
  EXPECT_EQ(ReadTiffInfo((dir_->path() / "none.tif").string(), w, h, bits, resolution),
            kResultCannotOpen);
}

// The corners run from lower left to upper left, upper right and lower right. Callers must list
// them in this order, since they are compared index by index.
void ExpectCorners(const TiffGeoInfo& info, const std::array<FPOINT, 4>& expected,
                   const std::string& note) {
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_NEAR(info.corners[i].x, expected[i].x, 1e-9) << note << " corner " << i;
    EXPECT_NEAR(info.corners[i].y, expected[i].y, 1e-9) << note << " corner " << i;
  }
}

TEST_F(TiffWalkers, GeoTiffCornersFromGdal) {
  const std::string tif = (dir_->path() / "geo.tif").string();
  // The numbers after -a_ullr are left, top, right and bottom. The image therefore spans 140.5 -
  // 139.25 = 1.25 degrees over 37 columns and 36.5 - 35.75 = 0.75 degrees over 23 rows, which
  // gives the two pixel scales checked below.
  ASSERT_EQ(testsupport::Run({"gdal_translate", "-q", "-a_srs", "EPSG:6668", "-a_ullr", "139.25",
                              "36.5", "140.5", "35.75", (dir_->path() / "rgb.png").string(), tif})
                .exitCode,
            0);
  TiffGeoInfo info;
  ASSERT_EQ(info.Read(tif), kResultSuccess);
  EXPECT_EQ(info.width, 37);
  EXPECT_EQ(info.height, 23);
  EXPECT_EQ(info.samplesPerPixel, 3);
  EXPECT_EQ(info.stripOffsets.size(), info.stripByteCounts.size());
  EXPECT_FALSE(info.stripOffsets.empty());
  EXPECT_NEAR(info.pixelScaleX, 1.25 / 37, 1e-15);
  EXPECT_NEAR(info.pixelScaleY, 0.75 / 23, 1e-15);
  ExpectCorners(info, {{{139.25, 35.75}, {139.25, 36.5}, {140.5, 36.5}, {140.5, 35.75}}}, "gdal");
  // Free has to empty the strip lists, and Clear has to reset the size as well.
  info.Free();
  EXPECT_TRUE(info.stripOffsets.empty());
  info.Clear();
  EXPECT_EQ(info.width, 0);
}

TEST_F(TiffWalkers, GeoTiffTagCases) {
  const double sx = 0.01, sy = 0.02;
  // The common part of each case: 100 x 50 pixels, three samples, one strip of 50 rows. With sx
  // and sy the image covers 100 x 0.01 = 1 degree across and 50 x 0.02 = 1 degree down.
  auto base = [](bool big) {
    TiffBuilder b(big);
    b.Long(256, {100});
    b.Short(257, {50});
    b.Short(277, {3});
    b.Long(278, {50});
    return b;
  };
  struct Case {
    std::vector<std::uint8_t> bytes;
    ResultCode code;
    std::array<FPOINT, 4> corners;
    const char* note;
  };
  std::vector<Case> cases;
  {
    TiffBuilder b = base(true);
    b.Long(273, {1000});
    b.Short(279, {15000});
    b.Double(33550, {sx, sy, 0});
    // A tie point is pixel i, j, k followed by the place x, y, z. Pixel (0, 0) lies at (140, 36),
    // so the right edge is 140 + 1 = 141 and the bottom edge 36 - 1 = 35, as y falls while rows go
    // down.
    b.Double(33922, {0, 0, 0, 140, 36, 0});
    cases.push_back({b.Bytes(), kResultSuccess,
                     {{{140, 35}, {140, 36}, {141, 36}, {141, 35}}},
                     "big-endian; one strip with LONG offsets and SHORT counts"});
  }
  {
    TiffBuilder b = base(false);
    b.Double(33550, {sx, sy, 0});
    // The corner is found by going back half a pixel: x = 140 - 0.005 = 139.995 and y = 36 + 0.01
    // = 36.01. All four corners shift alike.
    b.Double(33922, {0.5, 0.5, 0, 140, 36, 0});
    cases.push_back({b.Bytes(), kResultSuccess,
                     {{{140 - sx / 2, 35 + sy / 2}, {140 - sx / 2, 36 + sy / 2},
                       {141 - sx / 2, 36 + sy / 2}, {141 - sx / 2, 35 + sy / 2}}},
                     "a tie point at the first pixel's centre: half a pixel west and north"});
  }
  {
    TiffBuilder b = base(false);
    // x = 0.01 i + 0.002 j + 140, y = 0.001 i - 0.02 j + 36
    b.Double(34264, {0.01, 0.002, 0, 140, 0.001, -0.02, 0, 36, 0, 0, 0, 0, 0, 0, 0, 1});
    cases.push_back({b.Bytes(), kResultSuccess,
                     {{{140 + 0.1, 36 - 1.0}, {140, 36}, {141, 36.1}, {141.1, 35.1}}},
                     "a transformation matrix maps the pixel corners"});
  }
  {
    TiffBuilder b = base(false);
    b.Double(33550, {sx, sy, 0});
    b.Double(33922, {1, 1, 0, 140, 36, 0});
    cases.push_back({b.Bytes(), kResultBadFormat, {}, "a tie point elsewhere"});
  }
  {
    TiffBuilder b = base(false);
    // A scale of 0 would put all columns on one meridian, so it is refused and not taken as a
    // valid width.
    b.Double(33550, {0, sy, 0});
    b.Double(33922, {0, 0, 0, 140, 36, 0});
    cases.push_back({b.Bytes(), kResultBadFormat, {}, "a zero pixel scale"});
  }
  {
    TiffBuilder b = base(false);
    b.Double(33550, {sx, sy, 0});
    b.Double(33922, {0, 0, 0, 140, 36, 5});
    cases.push_back({b.Bytes(), kResultBadFormat, {}, "a tie point above the ground"});
  }
  {
    TiffBuilder b = base(false);
    // Two offsets but one byte count: the lists are read in pairs, so unequal lengths must be
    // refused.
    b.Long(273, {8, 16});
    b.Long(279, {8});
    b.Double(33550, {sx, sy, 0});
    b.Double(33922, {0, 0, 0, 140, 36, 0});
    cases.push_back({b.Bytes(), kResultBadFormat, {}, "strip lists of different lengths"});
  }
  {
    TiffBuilder b = base(false);
    cases.push_back({b.Bytes(), kResultBadFormat, {}, "no georeferencing"});
  }
  {
    TiffBuilder b = base(false);
    b.Double(33922, {0, 0, 0, 140, 36, 0});
    std::vector<std::uint8_t> cut = b.Bytes();
    // The six doubles are the last 48 bytes. Dropping 20 leaves the directory whole, but its tie
    // point values now run past the end of the data.
    cut.resize(cut.size() - 20);
    cases.push_back({cut, kResultBadFormat, {}, "tie point values cut off"});
  }
  cases.push_back({{'X', 'X', 0, 0, 0, 0, 0, 0}, kResultBadFormat, {}, "not a TIFF"});
  for (const Case& c : cases) {
    TiffGeoInfo info;
    ASSERT_EQ(info.Read(c.bytes), c.code) << c.note;
    if (c.code == kResultSuccess) ExpectCorners(info, c.corners, c.note);
  }
  TiffGeoInfo oneStrip;
  // Relies on the big-endian case staying first in the list. Its strip offset of 1000 lies beyond
  // the 182 bytes of the file and Read still succeeds, so the reader records strip positions
  // without looking up the pixels.
  ASSERT_EQ(oneStrip.Read(cases[0].bytes), kResultSuccess);
  EXPECT_EQ(oneStrip.stripOffsets, std::vector<std::uint32_t>{1000});
  EXPECT_EQ(oneStrip.stripByteCounts, std::vector<std::uint32_t>{15000});
  EXPECT_EQ(oneStrip.width, 100);
  EXPECT_EQ(oneStrip.height, 50);
  EXPECT_EQ(oneStrip.rowsPerStrip, 50);
  TiffGeoInfo missing;
  EXPECT_EQ(missing.Read((dir_->path() / "none.tif").string()), kResultCannotOpen);
}

}  // namespace
