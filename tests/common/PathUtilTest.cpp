/*
 * Checks the path functions on both slash and Windows backslash paths: splitting a path into
 * parts, replacing extensions, making paths relative and absolute, and recognising drives and web
 * addresses. Most cases are tables of texts that need no files; the search for names in another
 * case works on a temporary folder. Relative and absolute paths are also compared with Python's
 * os.path. All tests share the fixture PathTest, which compares the working folder before and
 * after.
 */
#include "common/PathUtil.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;

namespace {

// Every test here also checks that the working folder of the process never moves.
class PathTest : public ::testing::Test {
 protected:
  void SetUp() override { cwd_ = fs::current_path(); }
  // TearDown also runs after a failed ASSERT in the test body, so a moved folder is reported in
  // that case too.
  void TearDown() override { EXPECT_EQ(fs::current_path(), cwd_) << "working folder changed"; }
  fs::path cwd_;
};

// Folder and name joined give the path again, and so do title and extension for the name. The
// folder keeps its final separator, and the colon of "C:name.txt" counts as one. Only the last dot
// of the name starts the extension, so "/data.d/noext" has none and ".hidden" is all extension
// with an empty title.
TEST_F(PathTest, Parts) {
  struct Case {
    const char* path;
    const char* folder;
    const char* name;
    const char* title;
    const char* ext;
  };
  static const Case kCases[] = {
      {"/data/work/x.gen", "/data/work/", "x.gen", "x", ".gen"},
      {"C:\\data\\地図.vlt", "C:\\data\\", "地図.vlt", "地図", ".vlt"},
      {"C:name.txt", "C:", "name.txt", "name", ".txt"},
      {"/data.d/noext", "/data.d/", "noext", "noext", ""},
      {"archive.tar.gz", "", "archive.tar.gz", "archive.tar", ".gz"},
      {"/data/", "/data/", "", "", ""},
      {"/data/.hidden", "/data/", ".hidden", "", ".hidden"},
      {"", "", "", "", ""},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(GetFolderPart(c.path), c.folder) << c.path;
    EXPECT_EQ(GetFileNamePart(c.path), c.name) << c.path;
    EXPECT_EQ(GetFileTitlePart(c.path), c.title) << c.path;
    EXPECT_EQ(GetExtensionPart(c.path), c.ext) << c.path;
  }
}

TEST_F(PathTest, SeparatorsAndExtensions) {
  struct Case {
    const char* in;
    const char* out;
    const char* note;
  };
  static const Case kAdd[] = {
      {"/data", "/data/", "appended"},
      {"/data/", "/data/", "already there"},
      {"C:\\data\\", "C:\\data\\", "Windows separator already there"},
      {"C:", "C:", "a drive alone"},
      {"", "", "empty"},
      {"/データ\\表", "/データ\\表/", "a name ending in a multibyte character"},
  };
  // What gets appended is a forward slash, despite the name. In CP932 the second byte of 表 has the
  // code of a backslash, yet a path ending in that character must still get its separator.
  for (const Case& c : kAdd) EXPECT_EQ(AddBackslash(c.in), c.out) << c.note;

  EXPECT_EQ(ReplaceExtension("/d/a.gen", "txt"), "/d/a.txt");
  EXPECT_EQ(ReplaceExtension("/d/a.gen", ".txt"), "/d/a.txt");
  EXPECT_EQ(ReplaceExtension("/d/a", ".csv"), "/d/a.csv");
  // An empty extension removes the dot as well, and the dot in the folder name is left alone.
  EXPECT_EQ(ReplaceExtension("/d.x/a.gen", ""), "/d.x/a");
  EXPECT_EQ(ToSlashPath("..\\images\\表\\a.jpg"), "../images/表/a.jpg");
  EXPECT_TRUE(IsWindowsDrivePath("c:\\x"));
  // The drive letter has to be the first character.
  EXPECT_FALSE(IsWindowsDrivePath("/c:/x"));
}

// The base may name a file, whose folder is then used, or a folder. From /a/b/c/w.wrk the folder
// is /a/b/c; it shares /a with /a/x/y.jpg, so two steps up and x/y.jpg give "../../x/y.jpg". A
// file with no common root to the base comes back unchanged, backslashes included.
TEST_F(PathTest, RelativePaths) {
  struct Case {
    const char* base;
    const char* file;
    const char* relative;
    bool python;  // also checked against os.path.relpath
    const char* note;
  };
  static const Case kCases[] = {
      {"/data/work/a.wrk", "/data/work/sub/name.ext", "sub/name.ext", true, "subfolder, no ./"},
      {"/data/work/a.wrk", "/data/x.jpg", "../x.jpg", true, "parent folder"},
      {"/a/b/c/w.wrk", "/a/x/y.jpg", "../../x/y.jpg", true, "two levels up"},
      {"/data/work", "/data/work/x.jpg", "x.jpg", true, "a base without extension is a folder"},
      {"/data/work/", "/data/work/x.jpg", "x.jpg", true, "a base folder with separator"},
      {"/data/./work/../work/a.wrk", "/data/work/x.jpg", "x.jpg", true, "dots in the base"},
      {"C:\\Data\\a.wrk", "c:\\data\\sub\\x.jpg", "sub/x.jpg", false, "Windows paths, any case"},
      {"C:\\data\\a.wrk", "D:\\x.jpg", "D:\\x.jpg", false, "another drive: unchanged"},
      {"/data/a.wrk", "C:\\x.jpg", "C:\\x.jpg", false, "a Windows path: unchanged"},
      {"/data/a.wrk", "rel/x.jpg", "rel/x.jpg", false, "a relative file: unchanged"},
  };
  std::ostringstream in;
  for (const Case& c : kCases) {
    EXPECT_EQ(MakeRelativePath(c.base, c.file), c.relative) << c.note;
    if (c.python) {
      // os.path.relpath expects a folder as its start, so the base is reduced by the same rule the
      // function follows: without an extension it is a folder, otherwise its folder part is taken.
      std::string folder = GetExtensionPart(c.base).empty() ? c.base : GetFolderPart(c.base);
      in << folder << '\t' << c.file << '\n';
    }
  }
  auto r = testsupport::RunPython(
      "import os, sys\n"
      "for line in sys.stdin:\n"
      "  folder, f = line.rstrip('\\n').split('\\t')\n"
      "  print(os.path.relpath(f, folder))\n",
      {}, in.str());
  ASSERT_EQ(r.exitCode, 0);
  std::istringstream out(r.out);
  for (const Case& c : kCases) {
    // Only cases with this flag were sent to the script. Skipping the others without reading a
    // line keeps the answers in step with the table.
    if (!c.python) continue;
    std::string expected;
    std::getline(out, expected);
    EXPECT_EQ(MakeRelativePath(c.base, c.file), expected) << c.note << " (python)";
  }
}

// Backslashes count as separators and dots are resolved as text. Four steps up from /data/work
// reach the root after two, and the other two have no effect. A path with a drive letter only has
// its separators turned into slashes, and under a Windows base the relative path comes back alone.
TEST_F(PathTest, AbsolutePaths) {
  struct Case {
    const char* folder;
    const char* path;
    const char* absolute;
    const char* note;
  };
  static const Case kCases[] = {
      {"/data/work", "sub\\x.jpg", "/data/work/sub/x.jpg", "Windows separators"},
      {"/data/work/", "../x.jpg", "/data/x.jpg", "parent"},
      {"/data/work", "..\\..\\..\\..\\z.txt", "/z.txt", "above the root stays at the root"},
      {"/data/work", "/abs/y.jpg", "/abs/y.jpg", "already absolute"},
      {"/data/work", "./a/./b/../c.txt", "/data/work/a/c.txt", "dots resolved"},
      {"/data/work", "C:\\x\\y.jpg", "C:/x/y.jpg", "a Windows drive cannot be resolved here"},
      {"C:\\work", "x.jpg", "x.jpg", "a Windows base folder cannot be entered"},
  };
  for (const Case& c : kCases) EXPECT_EQ(MakeAbsolutePath(c.folder, c.path), c.absolute) << c.note;

  // The same joins as Python's normpath.
  auto r = testsupport::RunPython(
      "import os\n"
      "print(os.path.normpath(os.path.join('/data/work', 'sub/x.jpg')))\n"
      "print(os.path.normpath(os.path.join('/data/work/', '../x.jpg')))\n"
      "print(os.path.normpath(os.path.join('/data/work', './a/./b/../c.txt')))\n");
  ASSERT_EQ(r.exitCode, 0);
  // Python prints one path per line, so each of our three results needs its own line end. The
  // first path uses a backslash on our side only, since normpath on a slash system would keep it
  // as part of a name.
  EXPECT_EQ(r.out, MakeAbsolutePath("/data/work", "sub\\x.jpg") + "\n" +
                       MakeAbsolutePath("/data/work/", "../x.jpg") + "\n" +
                       MakeAbsolutePath("/data/work", "./a/./b/../c.txt") + "\n");

  // A relative base folder is taken from the working folder, which does not move.
  EXPECT_EQ(MakeAbsolutePath("rel", "a.txt"), (cwd_ / "rel/a.txt").string());
}

TEST_F(PathTest, MissingNamesAreFoundInAnotherCase) {
  testsupport::TempDir dir;
  // The names mix upper and lower case so that the lookups below have to match a different
  // spelling at each level.
  fs::create_directories(dir / "Images" / "Sub");
  testsupport::WriteFileBytes(dir / "Images" / "Sub" / "Photo.JPG", "x");
  testsupport::WriteFileBytes(dir / "exact.txt", "x");
  const std::string base = dir.path().string();
  struct Case {
    const char* path;
    fs::path expected;
    const char* note;
  };
  const Case kCases[] = {
      {"images\\sub\\photo.jpg", dir / "Images/Sub/Photo.JPG", "Windows-made path in other case"},
      {"Images/Sub/Photo.JPG", dir / "Images/Sub/Photo.JPG", "exact case"},
      {"exact.txt", dir / "exact.txt", "exact file"},
      {"missing.txt", dir / "missing.txt", "nothing matches: the path as computed"},
      {"IMAGES/nothing.jpg", dir / "IMAGES/nothing.jpg", "nothing matches deeper"},
  };
  // A partial match is not used: for IMAGES/nothing.jpg the folder Images exists, but the file
  // does not, so the result keeps the spelling it was given.
  for (const Case& c : kCases) EXPECT_EQ(MakeAbsolutePath(base, c.path), c.expected.string()) << c.note;
  // Folders are found as well as files. The result is an optional that holds the spelling on disk.
  EXPECT_EQ(FindPathIgnoringCase(dir / "IMAGES" / "SUB"), dir / "Images" / "Sub");
  // With no match the optional is empty, whereas MakeAbsolutePath falls back to the computed path.
  EXPECT_FALSE(FindPathIgnoringCase(dir / "Images" / "Sub" / "Photo.png").has_value());
}

TEST_F(PathTest, DrivesUrlsAndTheProgramFolder) {
  struct Case {
    const char* a;
    const char* b;
    bool same;
  };
  static const Case kDrives[] = {
      {"C:\\a\\b.txt", "c:\\x.jpg", true},
      {"C:\\a", "D:\\a", false},
      {"C:", "C:\\a", false},
      {"/home/a", "/mnt/b", true},
      {"/home/a", "C:\\b", false},
      {"rel/a", "/b", false},
  };
  // Two paths starting with a slash count as one drive, even under /home and /mnt. Drive letters
  // are compared without regard to case. A bare "C:" does not match "C:\a", and a relative path
  // matches no drive here.
  for (const Case& c : kDrives) EXPECT_EQ(IsSameDrive(c.a, c.b), c.same) << c.a << " " << c.b;

  struct UrlCase {
    const char* text;
    bool url;
  };
  static const UrlCase kUrls[] = {
      {"http://example.com/", true}, {"https://example.com/a?b=1", true},
      {"HTTP://example.com/", false}, {"ftp://example.com/", false},
      {"http://", false},            {"/home/a.html", false},
  };
  for (const UrlCase& c : kUrls) EXPECT_EQ(IsHttpUrl(c.text), c.url) << c.text;

  std::string folder = GetModuleFolder();
  // A fatal check is needed here, because back() on an empty string is undefined.
  ASSERT_FALSE(folder.empty());
  // The final slash lets callers append a file name directly.
  EXPECT_EQ(folder.back(), '/');
  EXPECT_TRUE(fs::is_directory(folder));
}

}  // namespace
