// KMZ archives: what we pack checked by python's zipfile and ogrinfo, unpacking into the
// archive's own folder (used again by the next import of the same archive), and unpacking
// of hostile archives (names that climb out, links, lying sizes, more than the cap, no KML
// document) made by python at test time.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

#include "formats/kml/KmlReader.h"
#include "layers/kml/KmlWriter.h"
#include "formats/kml/Kmz.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;
using testsupport::TempDir;

namespace {

// Every file and folder under root, relative, sorted.
std::vector<std::string> Tree(const fs::path& root) {
  // Folders are listed as well as files, with forward slashes, so one expected list pins down both
  // what was made and what was not. Directory iteration has no fixed order, hence the sort.
  // Expected lists must follow byte order, where ".kmz-source" comes before names that start with
  // a letter.
  std::vector<std::string> names;
  for (const fs::directory_entry& e : fs::recursive_directory_iterator(root)) {
    names.push_back(e.path().lexically_relative(root).generic_string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Writes zip archives whose members python describes: (name, data, kind) with kind "" a
// plain member, "link" a symbolic link, "declared:N" a member whose central directory
// declares N bytes (as a 64-bit size when needed).
constexpr const char* kMakeZip = R"(
import struct, sys, zlib, zipfile, io
out, spec = sys.argv[1], sys.argv[2:]
members = [tuple(spec[i:i + 3]) for i in range(0, len(spec), 3)]
local = b''; central = b''
def pack(data):
    # zeros:N is deflated a mebibyte at a time, so that large members cost little memory.
    if not data.startswith('zeros:'):
        data = data.encode()
        return zlib.compress(data)[2:-4], zlib.crc32(data), len(data)
    n = int(data[6:]); left = n; crc = 0; raw = b''
    packer = zlib.compressobj(9, zlib.DEFLATED, -15); chunk = bytes(1 << 20)
    while left > 0:
        part = chunk[:min(left, len(chunk))]
        raw += packer.compress(part); crc = zlib.crc32(part, crc); left -= len(part)
    return raw + packer.flush(), crc, n
for name, data, kind in members:
    raw, crc, size = pack(data)
    declared = int(kind[9:]) if kind.startswith('declared:') else size
    n = name.encode()
    attr = (0o120777 << 16) if kind == 'link' else 0
    made = 0x0314 if kind == 'link' else 20
    offset = len(local)
    local += struct.pack('<IHHHHHIIIHH', 0x04034b50, 20, 0, 8, 0, 0x21, crc, len(raw), min(size, 0xffffffff), len(n), 0) + n + raw
    extra = b''
    size32 = declared
    if declared >= 0xffffffff:
        extra = struct.pack('<HHQ', 1, 8, declared); size32 = 0xffffffff
    central += struct.pack('<IHHHHHHIIIHHHHHII', 0x02014b50, made, 20, 0, 8, 0, 0x21, crc, len(raw), size32,
                           len(n), len(extra), 0, 0, 0, attr, offset) + n + extra
end = struct.pack('<IHHHHIIH', 0x06054b50, 0, 0, len(members), len(members), len(central), len(local), 0)
open(out, 'wb').write(local + central + end)
)";

// The spec is a flat run of triples, so its length must be a multiple of three. In the script the
// local header keeps the real size and only the central directory carries the declared one; data
// and CRC stay right, so a "declared:N" member is wrong in its size alone. ASSERT_EQ returns from
// the enclosing function, which is why this one has to be void.
void MakeZip(const fs::path& out, const std::vector<std::string>& spec) {
  std::vector<std::string> args{out.string()};
  args.insert(args.end(), spec.begin(), spec.end());
  ASSERT_EQ(testsupport::RunPython(kMakeZip, args).exitCode, 0);
}

constexpr const char* kDocKml =
    "<kml xmlns=\"http://www.opengis.net/kml/2.2\"><Placemark><name>p</name>"
    "<Point><coordinates>139.5,35.5</coordinates></Point></Placemark></kml>";

}  // namespace

TEST(Kmz, OurArchiveIsCleanWithDocFirstAndReadByOgr) {
  TempDir dir;
  const fs::path folder = dir / "pack";
  fs::create_directories(folder / "files");
  std::vector<GenPoint> points(2);
  // Slot 0 of points and attributes stays at its defaults. WritePoints is told of one point, and
  // the reading back below finds just this one, so the data starts at index 1.
  points[1] = {kStateNormal, 1, 139.123456789, 35.987654321, 0xFF, 1, 0, 0};
  GENATR attribute;
  attribute.fields[kAttrTitle] = "地点";
  std::vector<GENATR> attributes{GENATR{}, attribute};
  KmlWriter writer;
  writer.Open((folder / "doc.kml").string(), KmlExportOptions{});
  // The overlay names its picture relative to doc.kml. The picture itself is created after the
  // document is saved, but it has to be there before WriteKmz packs the folder.
  writer.WriteLegendOverlay("files/legend.png");
  writer.WritePoints(1, points, attributes);
  writer.Close();
  ASSERT_EQ(writer.Save(), kResultSuccess);
  testsupport::WriteFileBytes(folder / "files" / "legend.png", std::string(5000, 'x'));
  // An empty member with a name outside ASCII tries two edges at once: zipfile decodes a name as
  // UTF-8 only if the member's flag says so, and a file of no bytes must still be listed, with
  // method 8 like the others.
  testsupport::WriteFileBytes(folder / "files" / "空.txt", "");
  const fs::path kmz = dir / "out.kmz";
  ASSERT_EQ(WriteKmz(folder.string(), kmz.string()), kResultSuccess);

  // testzip reads the members and gives None when their CRCs fit. infolist keeps the order of the
  // central directory, so the expected text also fixes doc.kml as the first member and shows that
  // the folder "files" gets no entry of its own.
  const testsupport::CommandResult check = testsupport::RunPython(R"(
import sys, zipfile
z = zipfile.ZipFile(sys.argv[1])
print(z.testzip())
for i in z.infolist(): print(i.filename, i.compress_type, i.file_size)
)", {kmz.string()});
  ASSERT_EQ(check.exitCode, 0);
  EXPECT_EQ(check.out, "None\ndoc.kml 8 " + std::to_string(fs::file_size(folder / "doc.kml")) +
                           "\nfiles/legend.png 8 5000\nfiles/空.txt 8 0\n");

  // Without ogrinfo just this block is left out and the rest of the test still runs. The /vsizip/
  // prefix lets GDAL open doc.kml inside the archive, without our own unpacking.
  if (testsupport::HaveTool("ogrinfo")) {
    const testsupport::CommandResult info = testsupport::Run({"ogrinfo", "-al", "-q", "/vsizip/" + kmz.string() + "/doc.kml"});
    EXPECT_NE(info.out.find("地点"), std::string::npos);
    EXPECT_NE(info.out.find("POINT (139.123456789 35.987654321)"), std::string::npos) << info.out;
  }

  // And back: unpacked beside the archive into a folder of its own.
  std::string doc;
  std::string unpacked;
  KmzReport report;
  ASSERT_EQ(ExtractKmz(kmz.string(), doc, unpacked, report), kResultSuccess);
  EXPECT_TRUE(report.skipped.empty());
  EXPECT_EQ(fs::path(unpacked).parent_path(), dir.path());
  EXPECT_EQ(fs::path(doc), fs::path(unpacked) / "doc.kml");
  // Four entries come from the packed folder and the fifth is the marker file, which holds the
  // archive's file name without its path.
  EXPECT_EQ(Tree(unpacked),
            (std::vector<std::string>{".kmz-source", "doc.kml", "files", "files/legend.png", "files/空.txt"}));
  EXPECT_EQ(testsupport::ReadFileBytes(fs::path(unpacked) / ".kmz-source"), "out.kmz");
  KmlHandler handler;
  ASSERT_EQ(ReadKmlFile(doc, handler), kResultSuccess);
  ASSERT_EQ(handler.points.size(), 1u);
  // A billionth of a degree is about 0.1 mm on the ground, so the nine decimals must survive
  // writing, packing, unpacking and reading.
  EXPECT_NEAR(handler.points[0].x, 139.123456789, 1e-9);

  // A second import of the archive unpacks into the same folder, over its own files; a
  // folder of the same pattern that is not marked as the archive's is never used.
  testsupport::WriteFileBytes(fs::path(unpacked) / "files" / "legend.png", "changed");
  fs::create_directories(dir / "out_kmz_aaaaaa");
  testsupport::WriteFileBytes(dir / "out_kmz_aaaaaa" / ".kmz-source", "other.kmz");
  std::string doc2;
  std::string unpacked2;
  ASSERT_EQ(ExtractKmz(kmz.string(), doc2, unpacked2, report), kResultSuccess);
  EXPECT_EQ(unpacked2, unpacked);
  EXPECT_EQ(doc2, doc);
  EXPECT_EQ(testsupport::ReadFileBytes(fs::path(unpacked) / "files" / "legend.png"), std::string(5000, 'x'));
  // The unpacked folder counts six: itself and its five entries. Had the second import made
  // another folder, the total would be 20.
  EXPECT_EQ(Tree(dir.path()).size(), 14u) << "pack (5), out.kmz, the one unpacked folder (6), the stranger (2)";
  EXPECT_EQ(Tree(dir / "out_kmz_aaaaaa"), std::vector<std::string>{".kmz-source"});
}

TEST(Kmz, FolderWithoutDocumentMakesNoArchive) {
  TempDir dir;
  fs::create_directories(dir / "empty");
  // The folder exists but holds no document. The refusal must also leave no empty or half-made
  // file at the target path.
  EXPECT_EQ(WriteKmz((dir / "empty").string(), (dir / "x.kmz").string()), kResultNoData);
  EXPECT_FALSE(fs::exists(dir / "x.kmz"));
}

TEST(Kmz, HostileArchivesWriteNothingOutsideTheirFolder) {
  // The list in kept leaves out the marker file, which the loop adds, and must be in sorted order.
  // It is compared for successful cases only, while skipped is compared for every case.
  struct Case {
    const char* what;
    std::vector<std::string> members;  // name, data, kind
    ResultCode result;
    std::vector<std::string> kept;      // files in the new folder
    std::size_t skipped;
  };
  // The cap applies to the declared total: 100 + 268435357 = 268435457 is one byte above 256 MiB
  // (268435456), so the whole archive is refused. 100 + 268435356 meets it exactly and passes, and
  // only big.bin is skipped, as it holds 3 bytes. Three members of 104857600 bytes state their
  // true size and still add up to too much. Other faults cost just the member: 4000000 bytes
  // behind a declared 1000, a link, or the five outward paths. The refused link leaves no "files"
  // folder either.
  const std::vector<Case> cases{
      {"zip slip", {"doc.kml", kDocKml, "", "../evil.txt", "x", "", "a/../../evil2.txt", "x", "",
                    "..\\evil3.txt", "x", "", "/tmp/abs.txt", "x", "", "C:/evil.txt", "x", "",
                    "files/ok.png", "png", ""},
       kResultSuccess, {"doc.kml", "files", "files/ok.png"}, 5},
      {"link", {"doc.kml", kDocKml, "", "files/link", "/etc/passwd", "link"},
       kResultSuccess, {"doc.kml"}, 1},
      {"10 GB declared", {"doc.kml", kDocKml, "", "big.bin", "abc", "declared:10737418240"},
       kResultBadFormat, {}, 0},
      {"one byte over 256 MiB declared",
       {"doc.kml", kDocKml, "declared:100", "big.bin", "abc", "declared:268435357"}, kResultBadFormat, {}, 0},
      {"256 MiB declared in all", {"doc.kml", "zeros:100", "declared:100", "big.bin", "abc", "declared:268435356"},
       kResultSuccess, {"doc.kml"}, 1},
      {"300 MiB of zeros", {"doc.kml", kDocKml, "", "a.bin", "zeros:104857600", "", "b.bin", "zeros:104857600", "",
                            "c.bin", "zeros:104857600", ""},
       kResultBadFormat, {}, 0},
      {"bomb declared small", {"doc.kml", kDocKml, "", "bomb.bin", "zeros:4000000", "declared:1000"},
       kResultSuccess, {"doc.kml"}, 1},
      {"no doc.kml", {"readme.txt", "x", "", "files/a.png", "y", ""}, kResultNoData, {}, 0},
      {"other root kml", {"Map.KML", kDocKml, ""}, kResultSuccess, {"Map.KML"}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh folder for each case keeps the leftovers of one out of the next. The archive sits
    // two levels down, so a file written one or two steps above it still lies inside dir, where
    // Tree sees it.
    TempDir dir;
    fs::create_directories(dir / "a" / "b");
    const fs::path kmz = dir / "a" / "b" / "in.kmz";
    MakeZip(kmz, c.members);
    std::string doc;
    std::string folder;
    KmzReport report;
    EXPECT_EQ(ExtractKmz(kmz.string(), doc, folder, report), c.result);
    EXPECT_EQ(report.skipped.size(), c.skipped);
    // The reasons shown to the user after each name speak the user's language.
    for (const std::string& line : report.skipped) {
      // A skipped line is the member's name followed by a reason in full-width brackets. The last
      // bracket is taken because a name could contain one too, and the name is cut off because it
      // has Latin letters of its own, as evil.txt does.
      const std::size_t open = line.rfind("（");
      ASSERT_NE(open, std::string::npos) << line;
      const std::string reason = line.substr(open);
      // The test runs over bytes, not characters. The cast keeps UTF-8 bytes above 0x7F from
      // reaching isalpha as negative values, which would be undefined; in the C locale such bytes
      // are not letters.
      EXPECT_TRUE(std::none_of(reason.begin(), reason.end(),
                               [](char ch) { return std::isalpha(static_cast<unsigned char>(ch)) != 0; }))
          << line;
    }
    // A refused archive leaves no trace: no document path is handed back and not even an empty
    // folder stays beside it. The checks after this need a folder, hence the continue.
    if (c.result != kResultSuccess) {
      EXPECT_TRUE(doc.empty());
      EXPECT_EQ(Tree(dir.path()), (std::vector<std::string>{"a", "a/b", "a/b/in.kmz"}));
      continue;
    }
    EXPECT_FALSE(doc.empty());
    std::vector<std::string> kept{".kmz-source"};
    kept.insert(kept.end(), c.kept.begin(), c.kept.end());
    EXPECT_EQ(Tree(folder), kept);
    // Nothing beside the archive but it and the new folder; nothing above.
    const std::string sub = "a/b/" + fs::path(folder).filename().string();
    std::vector<std::string> expected{"a", "a/b", "a/b/in.kmz", sub};
    for (const std::string& k : kept) expected.push_back(sub + "/" + k);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Tree(dir.path()), expected);
    // This path lies outside dir, where Tree cannot see it.
    EXPECT_FALSE(fs::exists("/tmp/abs.txt"));
  }
}

TEST(Kmz, BytesThatAreNoArchive) {
  KmzReport report;
  int taken = 0;
  // The junk starts with the signature of a local file header, so a look at the first four bytes
  // is not enough to refuse it.
  const std::string junk = "PK\x03\x04 not really";
  for (const std::string& bytes : {std::string(), junk}) {
    EXPECT_EQ(ReadKmz({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()},
                      [&](const std::string&, const std::string&) { ++taken; }, report),
              kResultBadFormat);
  }
  // The count runs over both inputs: the callback must not have been given a single member before
  // the refusal.
  EXPECT_EQ(taken, 0);
}
