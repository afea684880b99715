/*
 * Exercises the file helpers against real files in temporary folders: image lookup, listing,
 * deleting, folder creation, sizes and times, temporary files, link opening and whole-file
 * replacement. Scoped recorders take the place of the message UI and the desktop opener, so a test
 * can script answers and compare the exact texts shown or targets opened. Where behaviour depends
 * on a process ending, the test forks a child and waits for it before looking at the disk. The
 * FileTest cases also share a check that the working folder is the same after the test as before.
 */
#include "common/FileUtil.h"

#include <sys/stat.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/DesktopOpener.h"
#include "platform/UiServices.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;
using platform::Answer;
using platform::ScopedRecordingUi;
using testsupport::TempDir;
using testsupport::WriteFileBytes;

namespace {

// Remembers the working folder before each test and compares it afterwards. TearDown also runs
// when an ASSERT has ended the test body early, so the check still takes place.
class FileTest : public ::testing::Test {
 protected:
  void SetUp() override { cwd_ = fs::current_path(); }
  void TearDown() override { EXPECT_EQ(fs::current_path(), cwd_) << "working folder changed"; }
  fs::path cwd_;
};

TEST_F(FileTest, FindImageWithBaseName) {
  TempDir dir;
  WriteFileBytes(dir / "a.png", "p");
  WriteFileBytes(dir / "a.bmp", "b");
  WriteFileBytes(dir / "B.JPG", "j");
  WriteFileBytes(dir / "c.tiff", "t");
  struct Case {
    const char* base;
    std::optional<fs::path> found;
    const char* note;
  };
  // The base names need not exist as files: the extension given is dropped and image extensions
  // are tried in its place, so a.gen leads to a.bmp although a.png is there too.
  const Case kCases[] = {
      {"a.gen", dir / "a.bmp", ".bmp before .png"},
      {"b", dir / "B.JPG", "a name in other case"},
      {"c.x", dir / "c.tiff", ".tiff last"},
      {"d.gen", std::nullopt, "none"},
  };
  for (const Case& c : kCases) {
    std::optional<std::string> got = FindImageWithBaseName((dir / c.base).string());
    // This has to be an ASSERT: if a file were found where none is expected, the lines below would
    // dereference an empty c.found.
    ASSERT_EQ(got.has_value(), c.found.has_value()) << c.note;
    if (got) {
      EXPECT_EQ(*got, c.found->string()) << c.note;
    }
  }
}

TEST_F(FileTest, ListingsAreSortedAndLimitedByDepth) {
  TempDir dir;
  fs::create_directories(dir / "sub" / "deeper");
  fs::create_directories(dir / "Alpha");
  for (const char* name : {"b.txt", "A.TXT", "c.csv", "sub/d.txt", "sub/deeper/e.txt",
                           "Alpha/z.txt", "sub/C.Txt"}) {
    WriteFileBytes(dir / name, "x");
  }
  // If the link were followed, the deeper listings would also contain names such as loop/d.txt.
  fs::create_directory_symlink(dir / "sub", dir / "loop");  // not followed
  const std::string d = dir.path().string();
  // Strips the temporary folder's changing name, so the results can be compared with fixed
  // relative names.
  auto rel = [&](const std::vector<std::string>& files) {
    std::vector<std::string> out;
    for (const std::string& f : files) out.push_back(fs::path(f).lexically_relative(dir.path()).string());
    return out;
  };
  struct Case {
    const char* ext;
    int depth;
    std::vector<std::string> files;
    const char* note;
  };
  // A subfolder's files appear at the place where the folder's name sorts, so Alpha/z.txt comes
  // between A.TXT and b.txt and not after the files of the folder itself.
  const Case kCases[] = {
      {".txt", 0, {"A.TXT", "b.txt"}, "depth 0: the folder itself, any case, by name"},
      {".txt", 1, {"A.TXT", "Alpha/z.txt", "b.txt", "sub/C.Txt", "sub/d.txt"},
       "subfolders listed where met"},
      {".TXT", 2, {"A.TXT", "Alpha/z.txt", "b.txt", "sub/C.Txt", "sub/d.txt", "sub/deeper/e.txt"},
       "two levels"},
      {"", 0, {"A.TXT", "b.txt", "c.csv"}, "every file"},
      {".shp", 5, {}, "nothing"},
  };
  for (const Case& c : kCases) {
    // A fresh list for each case, so no names are carried over from the case before.
    std::vector<std::string> files;
    ListFiles(d, c.ext, files, c.depth);
    EXPECT_EQ(rel(files), c.files) << c.note;
  }
  EXPECT_TRUE(HasFileWithExtension(d + "/", ".CSV", 0));
  EXPECT_FALSE(HasFileWithExtension(d, ".dbf", 3));
  EXPECT_FALSE(HasFileWithExtension((dir / "sub").string(), ".CSV", 5)) << "only below sub";
  TempDir only;
  fs::create_directories(only / "x" / "y");
  WriteFileBytes(only / "x" / "y" / "deep.dbf", "x");
  // deep.dbf lies two folders down: depth 1 reaches only x, and depth 2 reaches x/y.
  EXPECT_FALSE(HasFileWithExtension(only.path().string(), ".dbf", 1));
  EXPECT_TRUE(HasFileWithExtension(only.path().string(), ".dbf", 2));
}

TEST_F(FileTest, DeleteFolderTreeRemovesOnlyWhatIsInside) {
  TempDir dir;
  TempDir outside;
  WriteFileBytes(outside / "keep.txt", "keep");
  fs::create_directories(dir / "t" / "a" / "b");
  WriteFileBytes(dir / "t" / "a" / "b" / "f.txt", "x");
  WriteFileBytes(dir / "t" / "g.txt", "x");
  fs::create_directory_symlink(outside.path(), dir / "t" / "link");
  // The trailing slashes are part of the test: the path must still name the folder t.
  EXPECT_TRUE(DeleteFolderTree((dir / "t").string() + "//"));
  EXPECT_FALSE(fs::exists(dir / "t"));
  EXPECT_TRUE(fs::exists(outside / "keep.txt")) << "a link is removed, not followed";
  EXPECT_FALSE(DeleteFolderTree((dir / "t").string())) << "nothing to delete";
  // These calls rely on the refusal itself. Were it missing, the root folder would really be
  // deleted as far as the user's rights allow.
  EXPECT_FALSE(DeleteFolderTree("/"));
  EXPECT_FALSE(DeleteFolderTree(""));
  EXPECT_TRUE(fs::exists("/tmp"));
}

TEST_F(FileTest, EnsureFolder) {
  TempDir dir;
  WriteFileBytes(dir / "file.txt", "x");
  const std::string d = dir.path().string();
  struct Case {
    std::string path;
    // One entry for each question the case should raise; plain messages need none.
    std::vector<Answer> answers;
    bool result;
    std::vector<std::string> texts;
    const char* made;  // folder that must exist afterwards, relative to dir
    const char* note;
  };
  // The cases share one folder, so their order matters: new/a is asked for and declined before
  // new/a/b creates it. In reverse, new/a would exist already and no question would be shown. In
  // the last case the failure text names file.txt, the level that could not be made, and not the
  // full path.
  const Case kCases[] = {
      {"", {}, false, {"フォルダ名を指定して下さい。"}, nullptr, "empty"},
      {"out/x", {}, false, {"フォルダ名は絶対パスで指定して下さい。"}, nullptr, "relative"},
      {"C:\\out", {}, false, {"フォルダ名は絶対パスで指定して下さい。"}, nullptr, "a Windows drive"},
      {d, {}, true, {}, "", "exists: nothing shown"},
      {d + "/file.txt", {}, false, {d + "/file.txt\nこのフォルダ名は、ファイルとして存在します。"},
       nullptr, "a file of that name"},
      {d + "/new/a", {Answer::No}, false,
       {d + "/new/a\nこのフォルダは存在しません。\n\n新しく作成しますか？"}, nullptr, "declined"},
      {d + "/new/a/b", {Answer::Yes}, true,
       {d + "/new/a/b\nこのフォルダは存在しません。\n\n新しく作成しますか？"}, "new/a/b",
       "created level by level"},
      {d + "/file.txt/sub", {Answer::Yes}, false,
       {d + "/file.txt/sub\nこのフォルダは存在しません。\n\n新しく作成しますか？",
        "フォルダ[" + d + "/file.txt]の作成に失敗しました。"},
       nullptr, "a level that cannot be made"},
  };
  for (const Case& c : kCases) {
    ScopedRecordingUi ui;
    for (Answer a : c.answers) ui.Script({a});
    EXPECT_EQ(EnsureFolder(c.path), c.result) << c.note;
    EXPECT_EQ(ui.Texts(), c.texts) << c.note;
    EXPECT_EQ(ui.unscripted(), 0) << c.note;
    // An empty string is not the same as null here: it names the temporary folder itself, while
    // null skips the check.
    if (c.made != nullptr) {
      EXPECT_TRUE(fs::is_directory(dir / c.made)) << c.note;
    }
  }
  EXPECT_FALSE(fs::exists(dir / "new" / "a" / "x"));
}

TEST_F(FileTest, SizesAndTimes) {
  TempDir dir;
  WriteFileBytes(dir / "f.bin", std::string(12345, 'x'));
  const std::string f = (dir / "f.bin").string();
  EXPECT_EQ(GetFileSizeByPath(f), 12345u);
  EXPECT_EQ(GetFileSizeByPath(""), 0u);
  EXPECT_EQ(GetFileSizeByPath((dir / "none").string()), 0u);

  std::FILE* stream = std::fopen(f.c_str(), "rb");
  ASSERT_NE(stream, nullptr);
  // Moves the position away from the start, so that the zero expected below shows the function's
  // own rewind.
  std::fseek(stream, 100, SEEK_SET);
  EXPECT_EQ(GetFileLength(stream), 12345u);
  EXPECT_EQ(std::ftell(stream), 0) << "left at the start";
  std::fclose(stream);
  EXPECT_EQ(GetFileLength(nullptr), 0u);

  // Python sets the time and works out the expected local fields independently, in whatever time
  // zone the machine uses. It counts weekdays from Monday = 0, so (t.tm_wday + 1) % 7 turns them
  // into Sunday = 0: Tuesday goes from 1 to 2, and Sunday from 6 to 0.
  auto r = testsupport::RunPython(
      "import os, sys, time\n"
      "os.utime(sys.argv[1], (0, 1700000000))\n"
      "t = time.localtime(os.path.getmtime(sys.argv[1]))\n"
      "print(t.tm_year, t.tm_mon, (t.tm_wday + 1) % 7, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec)\n",
      {f});
  ASSERT_EQ(r.exitCode, 0);
  LocalDateTime t;
  // A value other than zero, so the later check proves that the call overwrites it.
  t.milliseconds = 77;
  ASSERT_TRUE(GetFileLocalTime(f, t));
  char text[100];
  std::snprintf(text, sizeof text, "%d %d %d %d %d %d %d\n", t.year, t.month, t.dayOfWeek, t.day,
                t.hour, t.minute, t.second);
  EXPECT_EQ(text, r.out);
  EXPECT_EQ(t.milliseconds, 0);
  EXPECT_FALSE(GetFileLocalTime((dir / "none").string(), t));
  EXPECT_FALSE(GetFileLocalTime("", t));
}

TEST_F(FileTest, TemporaryFilesArePrivateAndCleanedUp) {
  TempDir outside;
  // Has the same name prefix as our temporary files, so a clean-up that went by name alone could
  // take it for one of them.
  WriteFileBytes(outside / "vandrelok0", "not ours");
  std::string a = MakeTempFileName();
  std::string b = MakeTempFileName();
  std::string folder = MakeTempFolder();
  ASSERT_FALSE(a.empty());
  ASSERT_FALSE(folder.empty());
  EXPECT_NE(a, b);
  EXPECT_EQ(fs::path(a).filename().string().rfind("vandrelok", 0), 0u);
  // The file already exists, empty, when its name is returned, so the name is taken from that
  // moment on.
  EXPECT_TRUE(fs::is_regular_file(a));
  EXPECT_EQ(fs::file_size(a), 0u);
  struct stat st {};
  ASSERT_EQ(stat(fs::path(a).parent_path().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u) << "the private folder";
  ASSERT_EQ(stat(a.c_str(), &st), 0);
  // The mask 0077 keeps only the group and other bits; the owner's bits are left open.
  EXPECT_EQ(st.st_mode & 0077, 0u) << "the file is the user's only";
  // Makes the folder non-empty, so the clean-up has to remove its contents as well.
  WriteFileBytes(fs::path(folder) / "inside.txt", "x");
  DeleteTempFiles();
  EXPECT_FALSE(fs::exists(a));
  EXPECT_FALSE(fs::exists(b));
  EXPECT_FALSE(fs::exists(folder));
  EXPECT_TRUE(fs::exists(outside / "vandrelok0")) << "only what this process made";

  // A process that ends removes its temporary files by itself.
  int pipeFd[2];
  ASSERT_EQ(pipe(pipeFd), 0);
  pid_t pid = fork();
  if (pid == 0) {
    close(pipeFd[0]);
    std::string made = MakeTempFileName();
    ssize_t ignored = write(pipeFd[1], made.data(), made.size());
    (void)ignored;
    close(pipeFd[1]);
    // std::exit runs the handlers registered for a normal end of the process, which _exit would
    // skip. It does not destroy local objects, so the child leaves the parent's folder "outside"
    // alone.
    std::exit(0);
  }
  // While the parent held its own copy of the write end, a child that sent nothing would leave the
  // read below blocked for ever.
  close(pipeFd[1]);
  char buffer[4096];
  ssize_t n = read(pipeFd[0], buffer, sizeof buffer);
  close(pipeFd[0]);
  int status = 0;
  // The child sends the name before it exits, so its file may still be there when the read
  // returns. Only after this wait is the clean-up over.
  waitpid(pid, &status, 0);
  // Guards the conversion below, where -1 would become a huge length, and rules out an empty name,
  // for which the checks would prove nothing.
  ASSERT_GT(n, 0);
  std::string made(buffer, static_cast<std::size_t>(n));
  EXPECT_FALSE(fs::exists(made)) << made;
  EXPECT_FALSE(fs::exists(fs::path(made).parent_path()));
}

TEST_F(FileTest, OpenLinkOpensOnlyAddressesAndExistingDocuments) {
  TempDir dir;
  WriteFileBytes(dir / "Report.PDF", "%PDF-1.4");
  WriteFileBytes(dir / "run.sh", "echo hi\n");
  WriteFileBytes(dir / "script", "#!/bin/sh\necho hi\n");
  WriteFileBytes(dir / "tool.exe", "MZ");
  WriteFileBytes(dir / "start.desktop", "[Desktop Entry]\nExec=xterm\n");
  const std::string d = dir.path().string();
  struct Case {
    std::string target;
    // The prefix tells which way the opener was called: "url:" for web addresses, "local:" for
    // files and folders.
    std::string opened;  // empty: refused with a message
    const char* note;
  };
  // The script, run.sh, tool.exe and start.desktop all exist, so their refusal is due to what they
  // are and not to a missing path. For report.pdf the opener must get the spelling found on disk,
  // Report.PDF.
  const Case kCases[] = {
      {"https://example.com/a?b=1", "url:https://example.com/a?b=1", "web address"},
      {"HTTP://example.com/x.exe y", "url:HTTP://example.com/x.exe y",
       "capital HTTP never counts as a program"},
      {d + "/Report.PDF", "local:" + d + "/Report.PDF", "an existing document"},
      {d + "/report.pdf", "local:" + d + "/Report.PDF", "an existing document in other case"},
      {d, "local:" + d, "an existing folder"},
      {"notepad.exe C:\\a.txt", "", "a Windows program with arguments"},
      {d + "/tool.exe args", "", "a program text naming an existing file"},
      {"/bin/ls", "", "an installed program"},
      {d + "/script", "", "a script"},
      {d + "/run.sh", "", "a shell script by its extension"},
      {d + "/tool.exe", "", "a Windows program"},
      {d + "/start.desktop", "", "a launcher"},
      {d + "/missing.pdf", "", "nothing there"},
      {"relative.pdf", "", "a relative name"},
      {"C:\\docs\\a.pdf", "", "a Windows path"},
      {"ftp://example.com/a", "", "another scheme"},
      {"http://example.com/\nrm -rf", "", "control characters"},
  };
  for (const Case& c : kCases) {
    // New recorders for each case, so texts and targets from earlier rows cannot mix with this
    // one.
    ScopedRecordingUi ui;
    platform::ScopedRecordingOpener opener;
    bool result = OpenLink(c.target);
    if (c.opened.empty()) {
      EXPECT_FALSE(result) << c.note;
      EXPECT_TRUE(opener.opened().empty()) << c.note;
      EXPECT_EQ(ui.Texts(), std::vector<std::string>{c.target + " を開くことができません。"})
          << c.note;
    } else {
      EXPECT_TRUE(result) << c.note;
      EXPECT_EQ(opener.opened(), std::vector<std::string>{c.opened}) << c.note;
      EXPECT_TRUE(ui.Texts().empty()) << c.note;
    }
  }
}

}  // namespace

namespace {

// A save killed while it writes (here by the file-size limit, whose signal ends the
// process in the middle of the write) leaves the old files as they were and no temporary
// file beside them.
TEST(FileReplacing, ASaveKilledWhileWritingLeavesNothingBehind) {
  TempDir dir;
  WriteFileBytes(dir / "x.gen", "old gen");
  WriteFileBytes(dir / "x.csv", "old csv");
  // 1 << 20 is 1048576 bytes, far over the 4096-byte limit set in the child, so the first file
  // already crosses it.
  const std::string big(1 << 20, 'a');
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Signal settings pass through fork. Were this signal ignored, the write would fail with an
    // error and the child would live on, which is a different case from being killed.
    signal(SIGXFSZ, SIG_DFL);
    const rlimit limit{4096, 4096};
    setrlimit(RLIMIT_FSIZE, &limit);
    const ReplacedFile files[] = {{dir / "x.gen", big}, {dir / "x.csv", big}};
    WriteFilesReplacing(files);
    // Reached only if the limit did not stop the write; the parent then sees a normal exit and
    // fails at WIFSIGNALED. _exit keeps the child from running the test program's own exit
    // handlers.
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status)) << "the child was not stopped in its write";
  EXPECT_EQ(WTERMSIG(status), SIGXFSZ);
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir.path())) {
    names.push_back(entry.path().filename().string());
  }
  // directory_iterator gives entries in no fixed order.
  std::sort(names.begin(), names.end());
  // Comparing the whole list also catches a leftover temporary file under whatever name.
  EXPECT_EQ(names, (std::vector<std::string>{"x.csv", "x.gen"}));
  EXPECT_EQ(testsupport::ReadFileBytes(dir / "x.gen"), "old gen");
}

// Saves still replace the files whole, pairs included.
TEST(FileReplacing, APairIsReplacedWholeWithTheOldPermissions) {
  TempDir dir;
  WriteFileBytes(dir / "x.gen", "old gen");
  // Sets mode 0640, with group read but nothing for others, so a replacement that gets default
  // permissions is likely to stand out.
  fs::permissions(dir / "x.gen", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  // x.gen exists and x.csv does not, so one call covers both replacing a file and creating one.
  const ReplacedFile files[] = {{dir / "x.gen", "new gen"}, {dir / "x.csv", "new csv"}};
  ASSERT_EQ(WriteFilesReplacing(files), kResultSuccess);
  EXPECT_EQ(testsupport::ReadFileBytes(dir / "x.gen"), "new gen");
  EXPECT_EQ(testsupport::ReadFileBytes(dir / "x.csv"), "new csv");
  EXPECT_EQ(fs::status(dir / "x.gen").permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir.path())) {
    names.push_back(entry.path().filename().string());
  }
  EXPECT_EQ(names.size(), 2u);
}

}  // namespace
