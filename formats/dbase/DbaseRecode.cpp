// Dbase: recoding a table written in UTF-8 to CP932, with the list of what did not convert.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <new>

#include "common/FileUtil.h"
#include "common/PathUtil.h"
#include "formats/dbase/Dbase.h"
#include "formats/dbase/DbaseBytes.h"
#include "platform/TextCodec.h"

using namespace dbase_detail;

namespace {

// The list is UTF-8 for any editor; the byte order mark tells editors that expect the
// system code page.
constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
constexpr const char* kNameLineLabel = "項目名";
// Lines end as the system's other text files do.
constexpr const char* kLineEnd = "\r\n";
constexpr const char* kErrorListSuffix = "_err.txt";
constexpr const char* kNotConvertedWarning = "変換できない文字がありました。\n %s を参照してください。";

void AppendNameLine(std::string& list, int fieldNumber, const std::string& name) {
  list += kNameLineLabel;
  list += std::to_string(fieldNumber);
  list += ": ";
  list += name;
  list += kLineEnd;
}

void AppendValueLine(std::string& list, int record, const std::string& fieldName, const std::string& value) {
  char head[64];
  std::snprintf(head, sizeof head, "%d_", record);
  list += head;
  list += fieldName;
  // "%-10s": the name padded with blanks to ten bytes.
  if (fieldName.size() < kDbfNameBytes) list.append(kDbfNameBytes - fieldName.size(), ' ');
  list += ": ";
  list += value;
  list += kLineEnd;
}

}  // namespace

bool Dbase::ConvertUtf8ToAnsi(const std::string& dbfPath) {
  const std::string listPath = GetFolderPart(dbfPath) + GetFileTitlePart(dbfPath) + kErrorListSuffix;
  std::string list(kUtf8Bom);
  bool failed = false;
  std::vector<DbaseField> fields = fields_;
  DbaseRecordBytes data;
  // The field names as they were in UTF-8, for the value lines.
  std::vector<std::string> utf8Names;

  try {
    if (sourceCodePage_ == kCodePageCp932) {
      // The bytes were taken as CP932 when read: they are the UTF-8 text to recode.
      data = data_;
      for (std::size_t i = 0; i < fields.size(); ++i) {
        const std::string utf8(fields[i].NameBytes());
        utf8Names.push_back(utf8);
        if (utf8.empty()) continue;
        const std::string cp932 = platform::Cp932FromUtf8(utf8);
        const std::size_t kept = Cp932CutLength(cp932, kDbfNameBytes);
        fields[i].name.fill('\0');
        std::memcpy(fields[i].name.data(), cp932.data(), kept);
        if (platform::Utf8FromCp932(std::string_view(cp932).substr(0, kept)) != utf8) {
          AppendNameLine(list, static_cast<int>(i) + 1, utf8);
          failed = true;
        }
      }
      const std::size_t length = static_cast<std::size_t>(recordLength_);
      for (int r = 1; r <= recordCount_; ++r) {
        std::uint8_t* buffer = data.data() + static_cast<std::size_t>(r - 1) * length;
        for (std::size_t i = 0; i < fields.size(); ++i) {
          const DbaseField& f = fields[i];
          if (f.kind != kDbaseText) continue;
          const std::string utf8(StoredText(buffer + f.offset, static_cast<std::size_t>(f.size)));
          if (utf8.empty()) continue;
          std::string cp932 = platform::Cp932FromUtf8(utf8);
          cp932.resize(Cp932CutLength(cp932, static_cast<std::size_t>(f.length)));
          StoreText(buffer + f.offset, static_cast<std::size_t>(f.size), cp932);
          if (platform::Utf8FromCp932(cp932) != utf8) {
            AppendValueLine(list, r, utf8Names[i], utf8);
            failed = true;
          }
        }
      }
    } else {
      // The reader recoded the table already; what it lost is all there is to list.
      for (const DbaseField& f : fields) utf8Names.push_back(f.Name());
      for (const RecodeLoss& loss : recodeLosses_) {
        if (loss.record == 0 && loss.field >= 0 && static_cast<std::size_t>(loss.field) < utf8Names.size()) {
          utf8Names[static_cast<std::size_t>(loss.field)] = loss.original;
        }
      }
      for (const RecodeLoss& loss : recodeLosses_) {
        if (loss.field < 0 || static_cast<std::size_t>(loss.field) >= utf8Names.size()) continue;
        if (loss.record == 0) {
          AppendNameLine(list, loss.field + 1, loss.original);
        } else {
          AppendValueLine(list, loss.record, utf8Names[static_cast<std::size_t>(loss.field)], loss.original);
        }
        failed = true;
      }
    }
  } catch (const std::bad_alloc&) {
    ShowMemoryError(static_cast<long long>(data_.size()));
    return false;
  }

  if (failed) {
    if (WriteFileReplacing(listPath, list) != kResultSuccess) {
      ShowFileError(kResultCannotOpen, listPath);
      return false;
    }
  } else {
    // A list of an earlier run would describe a table that no longer exists.
    std::error_code ec;
    std::filesystem::remove(listPath, ec);
  }
  if (sourceCodePage_ == kCodePageCp932) {
    fields_ = std::move(fields);
    data_ = std::move(data);
  }
  sourceCodePage_ = kCodePageCp932;
  recodeLosses_.clear();
  if (failed) ShowWarning(kNotConvertedWarning, listPath.c_str());
  return true;
}
