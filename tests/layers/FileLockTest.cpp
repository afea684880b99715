/*
 * Checks how a KivData layer holds its file on disk: the layer that opens it keeps a lock that a
 * second layer and another process can see, and gives it up on close, on turning read-only and on
 * destruction. A successful save moves the hold to the file just written, while a failed one
 * leaves it where it was. HoldsFile tells what a layer itself holds, and IsFileInUse is mostly
 * asked through a second layer to see the lock from outside. Each test has its own TempDir, so no
 * case meets another's files.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "layers/KivData.h"
#include "tests/support/TestSupport.h"

namespace {

using testsupport::TempDir;

// Asks another program whether it could take the file exclusively (a POSIX record lock,
// which conflicts with the layer's lock): "free" or "locked".
std::string OtherProgramSees(const std::filesystem::path& file) {
  // LOCK_NB turns a conflicting lock into an OSError at once, so a held file cannot hang the test.
  // The file is opened for writing because an exclusive record lock needs a writable descriptor;
  // that open stands outside the try, so a missing file ends in a non-zero exit code, not in
  // "locked".
  static const char* kProgram = R"(
import fcntl, os, sys
fd = os.open(sys.argv[1], os.O_RDWR)
try:
    fcntl.lockf(fd, fcntl.LOCK_EX | fcntl.LOCK_NB)
    print('free')
except OSError:
    print('locked')
)";
  const testsupport::CommandResult r = testsupport::RunPython(kProgram, {file.string()});
  EXPECT_EQ(r.exitCode, 0);
  // Without a newline find gives npos and the whole output is returned, so empty output matches
  // neither word.
  return r.out.substr(0, r.out.find('\n'));
}

ino_t Inode(const std::filesystem::path& file) {
  struct stat s {};
  EXPECT_EQ(stat(file.c_str(), &s), 0);
  return s.st_ino;
}

TEST(LayerFileLock, SecondOpenOfAHeldFileIsInUse) {
  TempDir dir;
  const std::filesystem::path file = dir / "layer.gen";
  testsupport::WriteFileBytes(file, "1,139.7,35.6\nEND\n");

  KivData first, second;
  EXPECT_FALSE(second.IsFileInUse(file.string())) << "nobody holds it yet";
  first.OpenFileHandle(file.string());
  ASSERT_TRUE(first.HoldsFile());
  EXPECT_TRUE(second.IsFileInUse(file.string()));
  EXPECT_EQ(OtherProgramSees(file), "locked");

  // The holder itself may ask: its own handle is set aside for the test and kept.
  EXPECT_FALSE(first.IsFileInUse(file.string()));
  // The question must not cost the holder its lock, hence the check from both sides.
  EXPECT_TRUE(first.HoldsFile());
  EXPECT_TRUE(second.IsFileInUse(file.string()));

  // Shared holding: another layer can read-hold the same file.
  second.OpenFileHandle(file.string());
  EXPECT_TRUE(second.HoldsFile());
  second.CloseFileHandle();

  first.CloseFileHandle();
  EXPECT_FALSE(second.IsFileInUse(file.string()));
  EXPECT_EQ(OtherProgramSees(file), "free");
}

TEST(LayerFileLock, MissingFileIsNotInUse) {
  TempDir dir;
  KivData layer;
  EXPECT_FALSE(layer.IsFileInUse((dir / "none.gen").string()));
  layer.OpenFileHandle((dir / "none.gen").string());
  EXPECT_FALSE(layer.HoldsFile()) << "a failed open holds nothing";
}

TEST(LayerFileLock, APipeNeverBlocks) {
  TempDir dir;
  const std::filesystem::path fifo = dir / "pipe.gen";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  KivData layer;
  EXPECT_TRUE(layer.IsFileInUse(fifo.string())) << "no reader: it cannot be opened for writing";
  // A plain open of a pipe waits for the other end, so a blocking open would show here as a test
  // that never finishes.
  layer.OpenFileHandle(fifo.string());  // returns at once
  layer.CloseFileHandle();
}

TEST(LayerFileLock, ASavedFileIsLockedAgain) {
  TempDir dir;
  const std::filesystem::path file = dir / "layer.gen";
  testsupport::WriteFileBytes(file, "old\n");
  KivData layer, other;
  layer.SetPathName(file.string());
  layer.OpenFileHandle(file.string());
  const ino_t before = Inode(file);

  ASSERT_EQ(layer.WriteLayerFile(file.string(), "new\n"), kResultSuccess);
  // The temporary file exists beside the old one until the rename, so the two inode numbers must
  // differ; writing in place would keep the number.
  EXPECT_NE(Inode(file), before) << "written through a temporary file and a rename";
  EXPECT_EQ(testsupport::ReadFileBytes(file), "new\n");
  EXPECT_TRUE(layer.HoldsFile());
  EXPECT_TRUE(other.IsFileInUse(file.string())) << "the saved file is locked again";
  EXPECT_EQ(OtherProgramSees(file), "locked");

  // Save as: the new file is held, the old one is free.
  const std::filesystem::path copy = dir / "copy.gen";
  ASSERT_EQ(layer.WriteLayerFile(copy.string(), "copy\n"), kResultSuccess);
  EXPECT_TRUE(other.IsFileInUse(copy.string()));
  EXPECT_FALSE(other.IsFileInUse(file.string()));

  // Closing releases it.
  layer.CloseFileHandle();
  EXPECT_FALSE(other.IsFileInUse(copy.string()));
}

TEST(LayerFileLock, AFailedSaveKeepsTheOldFileHeld) {
  TempDir dir;
  const std::filesystem::path file = dir / "layer.gen";
  testsupport::WriteFileBytes(file, "old\n");
  KivData layer, other;
  layer.OpenFileHandle(file.string());
  // The folder does not exist, so nothing can be created there and the save fails before any new
  // file could be held.
  const std::string unwritable = (dir / "no-such-folder" / "x.gen").string();
  EXPECT_NE(layer.WriteLayerFile(unwritable, "new\n"), kResultSuccess);
  EXPECT_TRUE(layer.HoldsFile());
  EXPECT_TRUE(other.IsFileInUse(file.string()));
  EXPECT_EQ(testsupport::ReadFileBytes(file), "old\n");
}

TEST(LayerFileLock, ReadOnlyReleasesAndEditableHoldsAgain) {
  TempDir dir;
  const std::filesystem::path file = dir / "layer.vlt";
  testsupport::WriteFileBytes(file, "x");
  KivData layer, other;
  layer.SetPathName(file.string());
  layer.OpenFileHandle(file.string());
  layer.SetReadOnly(true);
  EXPECT_FALSE(layer.HoldsFile());
  EXPECT_FALSE(other.IsFileInUse(file.string()));
  layer.HoldSavedFile(file.string());
  EXPECT_FALSE(layer.HoldsFile()) << "a read-only layer holds nothing after a save either";
  // The call passes no path, so the layer has to find the file again from what it already stores.
  layer.SetReadOnly(false);
  EXPECT_TRUE(layer.HoldsFile());
  EXPECT_TRUE(other.IsFileInUse(file.string()));
}

TEST(LayerFileLock, DestroyingTheLayerReleasesTheFile) {
  TempDir dir;
  const std::filesystem::path file = dir / "layer.gen";
  testsupport::WriteFileBytes(file, "x");
  KivData other;
  {
    // The inner scope ends the layer without a CloseFileHandle call, so the release has to come
    // from its destruction.
    KivData layer;
    layer.OpenFileHandle(file.string());
    EXPECT_TRUE(other.IsFileInUse(file.string()));
  }
  EXPECT_FALSE(other.IsFileInUse(file.string()));
}

}  // namespace
