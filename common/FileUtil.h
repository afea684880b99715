// Files and folders: finding an image by base name, listing and deleting folder trees,
// creating output folders with the user's consent, file sizes and times, temporary files,
// and opening links and files named by data.
//
// Listings are sorted by name (file systems here list in no particular order), so every
// run sees the same order. Temporary files and folders live in one folder private to the
// process (mode 0700, made with mkdtemp); they are deleted when the process ends, and the
// cleanup touches nothing this process did not make.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/Messages.h"

// Writes bytes to path through a private temporary file in the same folder that is renamed
// into place only after a complete, synced write, so a failure leaves an existing file as
// it was. The new file keeps the old file's permissions, or gets the usual ones. Every file
// the system writes over an existing one goes through here. Returns kResultSuccess,
// kResultCannotOpen (no temporary file could be made) or kResultWriteFailed.
ResultCode WriteFileReplacing(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);
ResultCode WriteFileReplacing(const std::filesystem::path& path, std::string_view bytes);

// One file of a save that writes several files together.
struct ReplacedFile {
  std::filesystem::path path;
  std::string_view bytes;
};

// Writes files that belong together (a layer and its attribute table): each goes to its
// own temporary file first, and only when all of them are complete are they renamed into
// place, in the order given. A failure before the renames leaves every old file as it was;
// no temporary file is left behind. Results as WriteFileReplacing.
ResultCode WriteFilesReplacing(std::span<const ReplacedFile> files);

// Opens path for reading in binary mode when it is a regular file; nullptr for anything
// else (missing, unreadable, a folder, a pipe, a device or a socket). A pipe or device is
// never waited on: the file is opened without blocking and refused before anything is read.
// The caller closes the stream.
std::FILE* OpenRegularFileForReading(const std::filesystem::path& path);

// The first existing file among path with the extensions .bmp, .jpg, .jpeg, .png, .tif and
// .tiff, tried in that order (each also in other letter case); none when none exists.
std::optional<std::string> FindImageWithBaseName(std::string_view path);

// True when folder, or a subfolder down to depth levels, holds a file whose extension
// (with its dot) equals ext without regard to ASCII case.
bool HasFileWithExtension(std::string_view folder, std::string_view ext, int depth);

// Appends the full path of every file in folder, and in subfolders down to depth levels,
// whose extension equals ext without regard to ASCII case (every file when ext is empty).
// Entries are taken in name order and a subfolder is listed where it is met. Links to
// folders are not followed.
void ListFiles(std::string_view folder, std::string_view ext, std::vector<std::string>& files,
               int depth);

// Deletes the folder with everything in it (links are removed, not followed). Refuses the
// root and an empty path. False when the folder could not be listed or removed.
bool DeleteFolderTree(std::string_view path);

// True when the folder exists or was created with the user's consent; every refusal is
// reported here ("フォルダ名を指定して下さい。", "フォルダ名は絶対パスで指定して下さい。",
// the file-exists message, the failed level) and gives false.
bool EnsureFolder(std::string_view path);

// Size in bytes; 0 for an empty path or a file that cannot be reached.
std::uint64_t GetFileSizeByPath(std::string_view path);

// Calendar fields of a local time.
struct LocalDateTime {
  int year = 0;
  int month = 0;      // 1-12
  int dayOfWeek = 0;  // 0 Sunday
  int day = 0;
  int hour = 0;
  int minute = 0;
  int second = 0;
  int milliseconds = 0;
};

// The last-write time of the file in local time (milliseconds 0); false for an empty path
// or a file that cannot be reached.
bool GetFileLocalTime(std::string_view path, LocalDateTime& time);

// The length of an open stream; the stream is left at its start. 0 for a null stream.
std::uint64_t GetFileLength(std::FILE* stream);

// A new empty file "vandrelok…" in the process's private temporary folder; empty when it
// cannot be made. The folder lies in $TMPDIR, else $TMP, else /tmp.
std::string MakeTempFileName();


// A new empty folder in the process's private temporary folder; empty when it cannot be made.
std::string MakeTempFolder();

// Deletes every temporary file and folder this process made. Runs by itself at exit.
void DeleteTempFiles();

// Opens a link or a file named by data with the desktop's opener: http and https
// addresses, and existing files and folders. A program (an executable file, a launcher, a
// Windows program text such as "x.exe args") is never started: such targets, and targets
// that name nothing that exists, are refused with a message. True when the opener took it.
bool OpenLink(std::string_view target);
