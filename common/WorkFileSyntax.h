// Work files (".wrk"): the key table and the text syntax of their lines.
//
// A work file is text in CP932 with one "key=value" per line. The key is the text before
// the first "="; key and value are trimmed (trailing blanks, tabs, CR, LF; leading blanks
// and tabs). A line without "=" or with an empty value means nothing. Keys are compared
// without regard to ASCII case; a key whose text contains "File" (case-sensitive) names a
// data file in its first field.
//
// WorkFileReader turns the bytes of a file into lines numbered from 1, one at a time, each
// with its raw bytes (so that a line the program cannot use yet is written back unchanged)
// and its key and value in UTF-8. What it checks on the bytes: the whole is at most
// kMaxWorkFileBytes (else kResultBadFormat and no line); each line, terminator included,
// fits in kWorkLineBufferBytes (else the line is kTooLong and carries no key or value, so
// no reader ever sees it). Any other byte is text: invalid CP932 reads as U+FFFD, a NUL is
// a character like another, and a line without "=" means nothing. It never reads past the
// bytes and holds one line at a time, whatever the file's line count.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/Messages.h"

// A line's bytes, terminator included, must fit in this many bytes.
inline constexpr std::size_t kWorkLineBufferBytes = 200000;
inline constexpr std::size_t kWorkLineMaxBytes = kWorkLineBufferBytes - 1;
// A work file names data files and settings; a larger file is not one.
inline constexpr std::size_t kMaxWorkFileBytes = 64u * 1024u * 1024u;

// Number of entries of the key table.
inline constexpr int kWrkKeyCount = 241;

// The ids of the keys the program reads itself (the others go to their managers by text or
// are kept).
enum WrkKeyId : int {
  kWrkMainWnd = 0,
  kWrkViewArea = 1,
  kWrkEditLayer = 2,
  kWrkSnapLayer = 3,
  kWrkReadonlyLayer = 4,
  kWrkGenNew = 5,
  kWrkGenFile = 6,
  kWrkGenExFile = 7,
  kWrkCsvFile = 8,
  kWrkVltFile = 9,
  kWrkFirstPathKey = 6,
  kWrkLastPathKey = 45,
  kWrkImportShpFile = 20,
  kWrkGisPlazaFile = 23,
  kWrkGenGroup = 46,
  kWrkBakDisp = 51,
  kWrkBakDisp2 = 52,
  kWrkGenDisp = 55,
  kWrkMeshDisp = 64,
  kWrkMeshDisp1 = 65,
  kWrkGyoDisp = 66,
  kWrkBlDisp = 67,
  kWrkFontInfo = 107,
  kWrkFontInfo2 = 108,
  kWrkSysEnvMode = 109,
  kWrkMyPage = 110,
  kWrkLegend = 119,
  kWrkLegend1 = 120,
  kWrkLegend2 = 121,
  kWrkLinkMenu = 122,
  kWrkLinkBtnMenu = 123,
  kWrkTitle = 124,
  kWrkAzimuth = 125,
  kWrkScaleWnd = 126,
  kWrkInfoWnd = 127,
  kWrkPointWnd = 128,
  kWrkProfWnd = 131,
  kWrkLayerWnd = 132,
  kWrkSnapWnd = 133,
  kWrkReadonlyWnd = 134,
  kWrkAtrListWnd = 135,
  kWrkAtrCardWnd = 136,
  kWrkCsvListWnd = 137,
  kWrkCsvCardWnd = 138,
  kWrkFindAtrWnd = 139,
  kWrkFindAtrNumWnd = 140,
  kWrkFindCsvWnd = 141,
  kWrkFindCsvNumWnd = 142,
  kWrkInfoToolTip2 = 143,
  kWrkPrintEnv = 144,
  kWrkSpaceImaging = 147,
};

// The id of the first entry whose text equals text without regard to case; -1 when none.
int LookupWrkKey(std::string_view text);
// The text of the first entry with id; an id that is not in the table shows "wrkFile %d\n"
// and gives an empty text.
std::string GetWrkKeyName(int id);

// True when the trimmed key text names a data file ("File" in it, case-sensitive).
bool IsWrkPathKeyText(std::string_view key);
// Keys applied to the user layer opened last.
bool IsWrkLayerBoundKey(int id);
// Keys of the tile layers, read by their manager.
bool IsWrkTileKey(int id);

struct WorkFileLine {
  enum Status {
    kUsable,    // key and value hold the line
    kIgnored,   // no "=" or an empty value: means nothing
    kTooLong,   // longer than kWorkLineMaxBytes: refused
  };
  int number = 0;       // from 1, as an editor counts lines
  Status status = kIgnored;
  std::string raw;      // the file's bytes without CR and LF at the end
  std::string key;      // UTF-8, trimmed
  std::string value;    // UTF-8, trimmed
};

class WorkFileReader {
 public:
  explicit WorkFileReader(std::span<const std::uint8_t> bytes);

  // kResultSuccess, or kResultBadFormat when the bytes are larger than a work file can be
  // (the reader then gives no line).
  ResultCode Result() const { return result_; }
  // The next line into line; false after the last.
  bool Next(WorkFileLine& line);

 private:
  std::string_view text_;
  std::size_t next_ = 0;
  int number_ = 0;
  ResultCode result_ = kResultSuccess;
};

// Every line of bytes at once, whatever their size (for callers that hold a whole file).
std::vector<WorkFileLine> SplitWorkFile(std::span<const std::uint8_t> bytes);

// The first field of a path key's value (the path as written: "\" or "/", relative or
// absolute) and the rest of the value after its comma, as written (empty when none).
struct WorkPathValue {
  std::string path;
  std::string rest;
};
WorkPathValue SplitWorkPathValue(std::string_view value);

// Checked readers of the counted values of a line. ParseWorkIntList reads the
// comma-separated integers of value; it refuses (false, out untouched) a line with more
// than maxCount values or with a value outside [minValue, maxValue].
bool ParseWorkIntList(std::string_view value, int maxCount, long long minValue,
                      long long maxValue, std::vector<int>& out);

// Field number (1-based; the caller has counted the fields) of a display line as an
// integer, its leading digits taken and clamped to the range of int.
int WorkIntField(const std::vector<std::string>& fields, int number);
// v and the comma after it, as display lines write their integer fields.
void AppendWorkInt(std::string& out, long long v);
