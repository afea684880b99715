/*
 * Decodes TIFF files into a Ras and holds the resulting bitmap against the colours PIL finds in
 * the same files, from a path and from bytes in memory. The fixtures are made once for the suite
 * and then only read; damaged variants are patched or cut copies in memory. Little-endian helpers
 * find a directory entry and overwrite its value, which lets a test break one property at a time.
 * For the failures the tests check the result code and, where a bitmap was there before, that it
 * survived.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "platform/UiServices.h"
#include "raster/ByteOrder.h"
#include "raster/Ras.h"
#include "tests/raster/TiffFixtures.h"
#include "tests/support/TestSupport.h"

namespace {

using tifffixtures::Picture;

std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& path) {
  const std::string s = testsupport::ReadFileBytes(path);
  return std::vector<std::uint8_t>(s.begin(), s.end());
}

class TiffRead : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new testsupport::TempDir;
    made_ = tifffixtures::Make(dir_->path(), error_);
  }
  static void TearDownTestSuite() {
    delete dir_;
    dir_ = nullptr;
  }
  void SetUp() override { ASSERT_TRUE(made_) << error_; }

  static std::filesystem::path Path(const std::string& name) { return dir_->path() / name; }
  static std::vector<std::uint8_t> Bytes(const std::string& name) { return ReadBytes(Path(name)); }

  // A small 24-bit image standing for what a layer held before a failed read.
  static void PutOldImage(Ras& ras) {
    ASSERT_TRUE(ras.Bitmap().Create(3, 2, 24));
    ras.Bitmap().Pixels()[0] = 0x5A;
  }
  static void ExpectOldImage(const Ras& ras, const std::string& note) {
    EXPECT_EQ(ras.Bitmap().Width(), 3) << note;
    EXPECT_EQ(ras.Bitmap().Height(), 2) << note;
    EXPECT_EQ(ras.Bitmap().Pixels()[0], 0x5A) << note;
  }

  static testsupport::TempDir* dir_;
  static bool made_;
  static std::string error_;
};

testsupport::TempDir* TiffRead::dir_ = nullptr;
bool TiffRead::made_ = false;
std::string TiffRead::error_;

// The largest difference of the three channels, not their sum, so a tolerance applies to each
// channel. For 0x102030 and 0x112233 the differences are 3, 2 and 1, and the result is 3.
int Diff(std::uint32_t a, std::uint32_t b) {
  int worst = 0;
  for (int shift : {0, 8, 16}) {
    // The channels become signed before the subtraction, as an unsigned difference such as 1 - 2
    // would wrap to a huge value.
    worst = std::max(worst, std::abs(static_cast<int>((a >> shift) & 0xFF) -
                                     static_cast<int>((b >> shift) & 0xFF)));
  }
  return worst;
}

TEST_F(TiffRead, EveryKindMatchesWhatPilDecodes) {
  // The reference may be another file holding the same picture: the tiled, compressed and
  // big-endian variants are compared with the plain one, which also shows that the storage form
  // does not alter the colours. Only the JPEG case has a tolerance.
  struct Case {
    const char* file;
    int bits;
    int colours;            // table entries
    const char* reference;  // the file PIL decodes for the expected colours
    int tolerance;
    const char* note;
  } const cases[] = {
      {"bw.tif", 1, 2, "bw.tif", 0, "bilevel min-is-black keeps its depth"},
      {"bw-white.tif", 1, 2, "bw-white.tif", 0, "bilevel min-is-white keeps its depth"},
      {"bw-tiled.tif", 1, 2, "bw.tif", 0, "bilevel tiles copied tile by tile"},
      {"pal4.tif", 4, 16, "pal4.tif", 0, "4-bit palette"},
      {"pal16.tif", 8, 256, "pal16.tif", 0, "colour map of 16-bit values: their high bytes"},
      {"pal8.tif", 8, 256, "pal16.tif", 0, "colour map of 8-bit values taken as they are"},
      {"pal-lzw.tif", 8, 256, "pal16.tif", 0, "LZW strips read row by row"},
      {"pal-tiled.tif", 24, 0, "pal16.tif", 0, "a tiled palette goes through RGBA to 24 bits"},
      {"grey8.tif", 8, 256, "grey8.tif", 0, "8-bit grey gets a grey ramp"},
      {"rgb.tif", 24, 0, "rgb.tif", 0, "RGB strips read straight into the rows"},
      {"rgb-be.tif", 24, 0, "rgb.tif", 0, "big-endian"},
      {"rgb-zip.tif", 24, 0, "rgb.tif", 0, "Deflate strips"},
      {"rgb-band.tif", 24, 0, "rgb.tif", 0, "separate planes go through RGBA"},
      {"rgb-jpeg.tif", 24, 0, "rgb-jpeg.tif", 2, "JPEG YCbCr: two decoders may round apart"},
      {"grey-at1000.tif", 8, 256, "grey-at1000.tif", 0, "directory at offset 1000"},
  };
  std::vector<std::string> references;
  for (const Case& c : cases) references.push_back(c.reference);
  // All references are decoded in one call. Names may repeat in the list, and the map holds one
  // picture for each.
  const std::map<std::string, Picture> pil = tifffixtures::DecodeWithPil(dir_->path(), references);

  for (const Case& c : cases) {
    Ras fromFile;
    ASSERT_EQ(fromFile.ReadTiff(Path(c.file).string()), kResultSuccess) << c.note;
    Ras fromBytes;
    ASSERT_EQ(fromBytes.ReadTiff(Bytes(c.file)), kResultSuccess) << c.note;
    const std::span<const std::uint8_t> a = fromFile.Bitmap().PackedBlock();
    const std::span<const std::uint8_t> b = fromBytes.Bitmap().PackedBlock();
    // Giving both ends of both ranges makes blocks of different length unequal instead of reading
    // past the shorter one.
    EXPECT_TRUE(std::equal(a.begin(), a.end(), b.begin(), b.end()))
        << c.note << ": file and bytes decode alike";

    const CDib& dib = fromFile.Bitmap();
    EXPECT_EQ(dib.BitsPerPixel(), c.bits) << c.note;
    EXPECT_EQ(dib.ColorCount(), c.colours) << c.note;
    const auto found = pil.find(c.reference);
    ASSERT_NE(found, pil.end()) << c.reference;
    const Picture& expected = found->second;
    ASSERT_EQ(dib.Width(), expected.width) << c.note;
    ASSERT_EQ(dib.Height(), expected.height) << c.note;
    // The worst pixel is remembered and checked once after the loops, so a wrong decode gives one
    // message with its position and not one for each of the 851 pixels.
    int worst = 0, wx = 0, wy = 0;
    for (int y = 0; y < expected.height; ++y) {
      for (int x = 0; x < expected.width; ++x) {
        const int d = Diff(dib.GetPixelColor(x, y), expected.At(x, y));
        if (d > worst) {
          worst = d;
          wx = x;
          wy = y;
        }
      }
    }
    EXPECT_LE(worst, c.tolerance) << c.note << " at (" << wx << ", " << wy << ")";
  }
}

TEST_F(TiffRead, BilevelTablesFollowThePhotometric) {
  const struct Case {
    const char* file;
    std::uint32_t first;
    std::uint32_t second;
  } cases[] = {
      {"bw.tif", 0x000000, 0xFFFFFF},        // black is zero: black, white
      {"bw-white.tif", 0xFFFFFF, 0x000000},  // white is zero: white, black
  };
  for (const Case& c : cases) {
    Ras ras;
    ASSERT_EQ(ras.ReadTiff(Path(c.file).string()), kResultSuccess) << c.file;
    // Packs a table entry with red in the low byte, the order in which the expected values are
    // written. Entry 0 is the colour of a 0 bit, so the photometric shows in the order of the two
    // entries.
    auto colour = [&](int i) {
      const RgbQuad q = ras.Bitmap().GetColor(i);
      return std::uint32_t{q.red} | (std::uint32_t{q.green} << 8) | (std::uint32_t{q.blue} << 16);
    };
    EXPECT_EQ(colour(0), c.first) << c.file;
    EXPECT_EQ(colour(1), c.second) << c.file;
  }
}

TEST_F(TiffRead, SixteenBitGreyKeepsTheHighByteThroughRgba) {
  const std::vector<int> raw = tifffixtures::Grey16Values(dir_->path());
  Ras ras;
  ASSERT_EQ(ras.ReadTiff(Path("grey16.tif").string()), kResultSuccess);
  ASSERT_EQ(ras.Bitmap().BitsPerPixel(), 24);
  // Checked before the loops because they index raw without a bounds check.
  ASSERT_EQ(raw.size(), static_cast<std::size_t>(tifffixtures::kWidth * tifffixtures::kHeight));
  for (int y = 0; y < tifffixtures::kHeight; ++y) {
    for (int x = 0; x < tifffixtures::kWidth; ++x) {
      // 0x1234 becomes 0x12, and the same byte in all three channels gives 0x121212.
      const std::uint32_t v = static_cast<std::uint32_t>(raw[static_cast<std::size_t>(y) * tifffixtures::kWidth + x]) >> 8;
      ASSERT_EQ(ras.Bitmap().GetPixelColor(x, y), v | (v << 8) | (v << 16)) << x << ", " << y;
    }
  }
}

// The offset of the value field of the first entry with tag, in a little-endian TIFF.
std::size_t FieldOf(const std::vector<std::uint8_t>& bytes, std::uint16_t tag) {
  // Bytes 4 to 7 of the header hold the directory's offset. Nothing is bounds-checked here, so
  // this may be used only on an intact file.
  const std::uint32_t ifd = GetUInt32LE(bytes.data() + 4);
  const std::uint16_t count = GetUInt16LE(bytes.data() + ifd);
  for (std::uint16_t i = 0; i < count; ++i) {
    // Entries of 12 bytes follow the 2-byte count, each with its value field 8 bytes in. For a
    // directory at offset 8 the third entry starts at 8 + 2 + 24 = 34 and its field at 42.
    const std::size_t entry = ifd + 2 + 12u * i;
    if (GetUInt16LE(bytes.data() + entry) == tag) return entry + 8;
  }
  // 0 can stand for "not found", because the header occupies the start of the file and no value
  // field can lie there.
  return 0;
}

// Overwrites two bytes in place, low byte first. The sizes of the fixtures fit 16 bits, so the
// upper half of a LONG field is already 0 and the patch works for a SHORT and a LONG entry alike.
void Put16(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint16_t v) {
  bytes[at] = static_cast<std::uint8_t>(v);
  bytes[at + 1] = static_cast<std::uint8_t>(v >> 8);
}
void Put32(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

TEST_F(TiffRead, DamagedFilesGiveACodeAndKeepTheOldImage) {
  const std::vector<std::uint8_t> rgb = Bytes("rgb.tif");
  // FieldOf, Put16 and Put32 all assume little-endian data, so the test stops if the fixture has
  // the other byte order.
  ASSERT_EQ(rgb[0], 'I');
  const std::size_t offsets = FieldOf(rgb, 273);
  const std::size_t rowsPerStrip = FieldOf(rgb, 278);
  ASSERT_NE(offsets, 0u);
  ASSERT_NE(rowsPerStrip, 0u);

  // The expected code tells two kinds of damage apart: a header or directory that makes no usable
  // image gives kResultBadFormat, while a sound directory whose pixels cannot be fetched gives
  // kResultReadFailed.
  struct Case {
    const char* note;
    std::vector<std::uint8_t> bytes;
    ResultCode expected;
  };
  std::vector<Case> cases;
  cases.push_back({"only a header", {rgb.begin(), rgb.begin() + 4}, kResultBadFormat});
  cases.push_back({"cut inside the directory", {rgb.begin(), rgb.begin() + 40}, kResultBadFormat});
  cases.push_back({"the end of the strip cut off", {rgb.begin(), rgb.end() - 100}, kResultReadFailed});
  {
    // The one strip's offset sits in its entry.
    auto b = rgb;
    Put32(b, offsets, static_cast<std::uint32_t>(b.size() + 10));
    cases.push_back({"the strip offset past the end", b, kResultReadFailed});
  }
  {
    auto b = rgb;
    Put16(b, FieldOf(b, 256), 0);
    cases.push_back({"width 0", b, kResultBadFormat});
  }
  {
    // One row per strip claimed for one strip of all rows: the strips after the first are
    // listed nowhere.
    auto b = rgb;
    // With one row per strip the 23 rows need 23 strips, but the directory still lists one.
    Put16(b, rowsPerStrip, 1);
    cases.push_back({"more strips needed than listed", b, kResultReadFailed});
  }
  for (const Case& c : cases) {
    Ras ras;
    // Each case starts with a bitmap already in place. A decoder that creates its target in the
    // Ras before all rows are read would fail the check after the read.
    PutOldImage(ras);
    EXPECT_EQ(ras.ReadTiff(c.bytes), c.expected) << c.note;
    ExpectOldImage(ras, c.note);
  }
}

TEST_F(TiffRead, ImagesBeyondThePixelCapAreRefusedWithTheirSize) {
  std::vector<std::uint8_t> huge = Bytes("rgb.tif");
  // 60000 still fits 16 bits, while the product, 3,600,000,000 pixels, is more than a signed
  // 32-bit integer can hold.
  Put16(huge, FieldOf(huge, 256), 60000);
  Put16(huge, FieldOf(huge, 257), 60000);
  // Has to exist before the read, since it collects the message that the refusal shows.
  platform::ScopedRecordingUi ui;
  Ras ras;
  PutOldImage(ras);
  // kResultReported says that the user has already been told, so the test expects exactly one
  // message, naming the size.
  EXPECT_EQ(ras.ReadTiff(huge), kResultReported);
  ExpectOldImage(ras, "60000 x 60000");
  ASSERT_EQ(ui.Texts().size(), 1u);
  EXPECT_NE(ui.Texts()[0].find("データが大きくて処理できませんでした。"), std::string::npos);
  EXPECT_NE(ui.Texts()[0].find("60000 x 60000"), std::string::npos) << ui.Texts()[0];

  // A smaller cap, as the fuzz target uses, refuses the fixture itself.
  EXPECT_EQ(ras.ReadTiff(Bytes("rgb.tif"), 100), kResultReported);
  EXPECT_EQ(ui.Texts().size(), 2u);
}

TEST_F(TiffRead, PathsThatAreNoTiff) {
  Ras ras;
  EXPECT_EQ(ras.ReadTiff((dir_->path() / "missing.tif").string()), kResultCannotOpen);
  EXPECT_EQ(ras.ReadTiff(Path("rgb.png").string()), kResultBadFormat);
  EXPECT_EQ(ras.ReadTiff(std::vector<std::uint8_t>{}), kResultBadFormat);
}

// Every prefix and a run of damaged copies of small files: a code, never a crash, and a
// success only with a whole bitmap.
TEST_F(TiffRead, TruncatedAndScrambledFilesNeverCrash) {
  // A fixed seed makes each run damage the same bytes, so a failing round can be repeated.
  std::mt19937 random(42);
  for (const char* name : {"rgb.tif", "pal-lzw.tif", "bw-tiled.tif", "pal-tiled.tif", "rgb-jpeg.tif"}) {
    const std::vector<std::uint8_t> whole = Bytes(name);
    // Lengths grow by 13 from 0 and stay below the full size, so the cuts fall in the header, in
    // the directory and in the pixel data without trying each length.
    for (std::size_t n = 0; n < whole.size(); n += 13) {
      Ras ras;
      const ResultCode code = ras.ReadTiff(std::span<const std::uint8_t>(whole.data(), n));
      // A success is allowed, because a cut or a changed byte may leave a decodable file; it must
      // then come with a bitmap.
      if (code == kResultSuccess) {
        EXPECT_FALSE(ras.Bitmap().IsEmpty()) << name << " cut at " << n;
      }
    }
    for (int round = 0; round < 200; ++round) {
      // Each round starts from the intact file, so the damage does not pile up and at most four
      // bytes differ.
      std::vector<std::uint8_t> damaged = whole;
      for (int k = 0; k < 4; ++k) {
        damaged[random() % damaged.size()] = static_cast<std::uint8_t>(random());
      }
      Ras ras;
      // The cap of 65536 pixels leaves room for the fixture's 851 but stops a damaged width or
      // height from demanding a huge bitmap.
      const ResultCode code = ras.ReadTiff(damaged, 1u << 16);
      if (code == kResultSuccess) {
        EXPECT_FALSE(ras.Bitmap().IsEmpty()) << name << " round " << round;
      }
    }
  }
}

}  // namespace
