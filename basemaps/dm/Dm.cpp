/*
 * Holds the document's open DM files and keeps their list, their union extent and the shared
 * display record in step. Files enter through LoadFiles or AddFile, both of which compare file
 * names first, and every change of the list is followed by a new extent. Work-file output writes
 * the files and then the display record, which ReadDispLine takes back.
 */
#include "basemaps/dm/Dm.h"

#include <algorithm>
#include <cstdio>
#include <new>

#include "common/CsvFields.h"
#include "common/Messages.h"
#include "common/PathUtil.h"
#include "common/TextHelpers.h"
#include "layers/ExtentUnion.h"

namespace {

constexpr const char* kProgressTitle = "DMデータファイル";
// Three blanks after 中, as the window has always shown it.
constexpr const char* kReadingText = "ファイル読み込み中   %d / %d";

bool HasFileNamed(const std::vector<std::unique_ptr<DmData>>& list, std::string_view name) {
  return std::any_of(list.begin(), list.end(),
                     [name](const auto& f) { return EqualsIgnoreCase(f->DisplayName(), name); });
}

}  // namespace

Dm::~Dm() = default;

int Dm::LoadFiles(const std::vector<std::string>& paths, int zone, bool zoneFromName, bool tokyoDatum, bool convert,
                  DmOpenProgress* progress) {
  // The list is moved aside while loading, so files_ is empty until the loop ends and the
  // background is seen either without files or complete. Each way out of the loop must reach the
  // move back below.
  std::vector<std::unique_ptr<DmData>> working = std::move(files_);
  files_.clear();
  const std::size_t before = working.size();
  const int total = static_cast<int>(paths.size());
  if (progress != nullptr) progress->Begin(kProgressTitle, total);
  for (int f = 1; f <= total; ++f) {
    const std::string& path = paths[static_cast<std::size_t>(f - 1)];
    // working also holds the files read earlier in this call, so two paths with the same file name
    // in different folders give one file, the first.
    if (HasFileNamed(working, GetFileNamePart(path))) continue;
    if (progress != nullptr) {
      char text[96];
      std::snprintf(text, sizeof text, kReadingText, f, total);
      progress->SetText(text);
      // Asked before the file is read; the break still passes through End and the move back, so
      // finished files are kept.
      if (progress->IsCancelled()) break;
    }
    ResultCode rc = kResultNoMemory;
    try {
      auto file = std::make_unique<DmData>();
      rc = file->LoadDmFile(path, zone, zoneFromName, tokyoDatum, convert);
      if (rc == kResultSuccess) {
        // Web Mercator needs degrees, so files left in plane metres are not converted.
        if (convert && webMercator_) file->ToWebMercator();
        working.push_back(std::move(file));
      }
    } catch (const std::bad_alloc&) {
      // Running out of memory on one file is reported like any other failure; the half-read file
      // is already freed, and the loop goes on.
      rc = kResultNoMemory;
    }
    // A damaged or unreadable file says why; the others still load.
    if (rc != kResultSuccess) ShowFileError(rc, path);
    if (progress != nullptr) progress->SetPos(f);
  }
  if (progress != nullptr) progress->End();
  files_ = std::move(working);
  UpdateExtent();
  return static_cast<int>(files_.size() - before);
}

bool Dm::AddFile(std::unique_ptr<DmData> file) {
  if (!file || HasFileNamed(files_, file->DisplayName())) return false;
  files_.push_back(std::move(file));
  UpdateExtent();
  return true;
}

void Dm::RemoveAll(std::vector<FRECT>* areas) {
  if (areas != nullptr) {
    for (const auto& f : files_) areas->push_back(f->Extent());
  }
  files_.clear();
  extent_ = FRECT{};
}

void Dm::RemoveFiles(const std::vector<const DmData*>& files, std::vector<FRECT>& areas) {
  for (const DmData* file : files) {
    // The pointers serve only for comparison, so one that is not in the list, or comes twice, is
    // passed over.
    auto found = std::find_if(files_.begin(), files_.end(), [file](const auto& f) { return f.get() == file; });
    if (found == files_.end()) continue;
    areas.push_back((*found)->Extent());
    files_.erase(found);
  }
  UpdateExtent();
}

void Dm::UpdateExtent() {
  ExtentUnion all;
  for (const auto& f : files_) all.Add(f->Extent());
  extent_ = all.first ? FRECT{} : all.extent;
}

bool Dm::IsGroupEmpty(int g) const {
  return std::none_of(files_.begin(), files_.end(), [g](const auto& f) { return f->HasGroupData(g); });
}

std::vector<std::pair<std::string, const DmData*>> Dm::FileList() const {
  std::vector<std::pair<std::string, const DmData*>> list;
  for (const auto& f : files_) list.emplace_back(f->DisplayName(), f.get());
  return list;
}

void Dm::WriteWorkLines(std::string& out, const std::string& workFilePath) const {
  std::vector<const DmData*> distinct;
  for (const auto& f : files_) {
    // Here the full path is compared with case, not the file name, and the first file of each path
    // supplies the zone and datum.
    const bool seen = std::any_of(distinct.begin(), distinct.end(),
                                  [&f](const DmData* d) { return d->PathName() == f->PathName(); });
    if (!seen) distinct.push_back(f.get());
  }
  for (const DmData* f : distinct) {
    const bool own = EqualsIgnoreCase(GetExtensionPart(f->PathName()), ".vlm");
    out += own ? kOwnFormatFileKey : kFileKey;
    out += '=';
    out += MakeRelativePath(workFilePath, f->PathName());
    out += ',' + std::to_string(f->PlaneZone()) + ',' + (f->TokyoDatumSource() ? "1" : "0") + '\n';
  }
  disp_.WriteWorkLine(out, kDispKey);
}

bool Dm::ReadDispLine(std::string_view value) {
  std::vector<std::string> fields;
  const int n = SplitCsvLine(value, DmDispSetting::kMaxLineFields, fields);
  if (n < DmDispSetting::kMinLineFields) return false;
  DmDispSetting s;
  // The second argument says whether the line is long enough to hold the scale fields, that is n
  // >= kScaleLineFields; shorter lines remain readable.
  s.ReadFields(fields, n > DmDispSetting::kScaleLineFields - 1);
  disp_ = s;
  return true;
}
