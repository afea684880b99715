/*
 * Keeps the sheets of one product level together with their union extent and display settings.
 * Loading, adding and removing sheets each bring the extent up to date before returning, so it
 * matches the list between calls. The table of kinds supplies the titles and work-file keys.
 * Display lines, current or older, are parsed into a temporary record and replace the settings
 * only when the whole value is accepted.
 */
#include "basemaps/fgd/Kbn.h"

#include <algorithm>
#include <cstdio>
#include <new>

#include "common/CsvFields.h"
#include "common/Messages.h"
#include "common/PathUtil.h"
#include "common/TextHelpers.h"
#include "layers/ExtentUnion.h"

namespace {

struct KindRow {
  int kind;
  const char* name;
  const char* fileKey;
  const char* dispKey;
};

constexpr KindRow kKinds[] = {
    {Kbn::kKind2500, "基盤地図情報 2500", "Kbn2500File", "Kbn2500Disp4"},
    {Kbn::kKind25000, "基盤地図情報 25000", "Kbn25000File", "Kbn25000Disp4"},
    {Kbn::kKindBasic, "基盤地図情報 基本項目", "KbnFile", "KbnDisp"},
};

// Null for a kind outside the table. The name and key lookups turn that into an empty string,
// which matters because KindName's result is made into a std::string for the progress title.
const KindRow* FindKind(int kind) {
  for (const KindRow& row : kKinds) {
    if (row.kind == kind) return &row;
  }
  return nullptr;
}

// Three blanks after 中, as the window has always shown it.
constexpr const char* kReadingText = "ファイル読み込み中   %d / %d";

}  // namespace

const char* Kbn::KindName(int kind) {
  const KindRow* row = FindKind(kind);
  return row != nullptr ? row->name : "";
}
const char* Kbn::FileKey(int kind) {
  const KindRow* row = FindKind(kind);
  return row != nullptr ? row->fileKey : "";
}
const char* Kbn::DispKey(int kind) {
  const KindRow* row = FindKind(kind);
  return row != nullptr ? row->dispKey : "";
}

Kbn::Kbn(int kind) : kind_(kind) {}

Kbn::~Kbn() = default;

// Takes the list as a parameter because LoadGmlFiles checks its working list while sheets_ is
// empty; AddSheet checks sheets_ itself.
bool Kbn::HasSheetNamed(const std::vector<std::unique_ptr<KbnData>>& list, std::string_view name) const {
  return std::any_of(list.begin(), list.end(), [name](const auto& sheet) {
    return EqualsIgnoreCase(sheet->DisplayName(), name);
  });
}

int Kbn::LoadGmlFiles(const std::vector<std::string>& paths, KbnOpenProgress* progress) {
  // The sheets move to a local list for the whole run. IsCancelled lets window messages through,
  // and whatever they call sees an empty background, not a list that is still growing.
  std::vector<std::unique_ptr<KbnData>> working = std::move(sheets_);
  sheets_.clear();
  const std::size_t before = working.size();
  const int total = static_cast<int>(paths.size());
  if (progress != nullptr) progress->Begin(KindName(kind_), total);
  for (int e = 1; e <= total; ++e) {
    const std::string& path = paths[static_cast<std::size_t>(e - 1)];
    // The working list already includes files added in this run, so a path given twice loads once.
    // The check uses the file title, which avoids reading the file at all.
    if (HasSheetNamed(working, GetFileTitlePart(path))) continue;
    if (progress != nullptr) {
      char text[96];
      std::snprintf(text, sizeof text, kReadingText, e, total);
      progress->SetText(text);
      if (progress->IsCancelled()) break;
    }
    try {
      auto sheet = std::make_unique<KbnData>();
      if (sheet->Load(path) == kResultSuccess) {
        // Converted before it joins the list, so that it shares the coordinates of sheets loaded
        // under the same setting. SetWebMercator only sets the flag and converts nothing already
        // loaded.
        if (webMercator_) sheet->ToWebMercator();
        working.push_back(std::move(sheet));
      }
    } catch (const std::bad_alloc&) {
      // Running out of memory costs only this file; the loop goes on with the next one.
      ShowFileError(kResultNoMemory, path);
    }
    if (progress != nullptr) progress->SetPos(e);
  }
  if (progress != nullptr) progress->End();
  sheets_ = std::move(working);
  UpdateExtent();
  // Counts only new sheets: with 3 present and 5 paths, of which one is a duplicate and one fails,
  // the result is 3.
  return static_cast<int>(sheets_.size() - before);
}

// Takes ownership in either case: a refused sheet is destroyed on return. No conversion is done
// here, so the sheet must already be in the coordinates of the others.
bool Kbn::AddSheet(std::unique_ptr<KbnData> sheet) {
  if (!sheet || HasSheetNamed(sheets_, sheet->DisplayName())) return false;
  sheets_.push_back(std::move(sheet));
  UpdateExtent();
  return true;
}

void Kbn::RemoveAll(std::vector<FRECT>* areas) {
  if (areas != nullptr) {
    for (const auto& sheet : sheets_) areas->push_back(sheet->Extent());
  }
  sheets_.clear();
  extent_ = FRECT{};
}

void Kbn::RemoveSheets(const std::vector<const KbnData*>& sheets, std::vector<FRECT>& areas) {
  for (auto it = sheets.rbegin(); it != sheets.rend(); ++it) {
    // Compares addresses only and never follows the given pointer, so a sheet listed twice is
    // simply not found the second time.
    auto found = std::find_if(sheets_.begin(), sheets_.end(),
                              [it](const auto& s) { return s.get() == *it; });
    if (found == sheets_.end()) continue;
    // The extent must be taken before the erase, which destroys the sheet.
    areas.push_back((*found)->Extent());
    sheets_.erase(found);
  }
  UpdateExtent();
}

void Kbn::UpdateExtent() {
  ExtentUnion all;
  for (const auto& sheet : sheets_) all.Add(sheet->Extent());
  extent_ = all.first ? FRECT{} : all.extent;
}

// Also true for an empty background.
bool Kbn::LacksFeatureType(int type) const {
  return std::none_of(sheets_.begin(), sheets_.end(),
                      [type](const auto& s) { return s->FeatureType() == type; });
}

// The pointers are borrowed and end with their sheets, so a list must not be used after a removal.
std::vector<std::pair<std::string, const KbnData*>> Kbn::SheetList() const {
  std::vector<std::pair<std::string, const KbnData*>> list;
  for (const auto& sheet : sheets_) list.emplace_back(sheet->DisplayName(), sheet.get());
  return list;
}

void Kbn::WriteWorkLines(std::string& out, const std::string& workFilePath) const {
  const KindRow* row = FindKind(kind_);
  if (row == nullptr) return;
  std::vector<std::string> paths;
  for (const auto& sheet : sheets_) {
    // Sheets from one converted file share its path, so the file gets a single line, at the place
    // of its first sheet.
    if (std::find(paths.begin(), paths.end(), sheet->PathName()) == paths.end()) {
      paths.push_back(sheet->PathName());
    }
  }
  for (const std::string& path : paths) {
    const bool vlk = EqualsIgnoreCase(GetExtensionPart(path), ".vlk");
    out += vlk ? kVlkFileKey : row->fileKey;
    out += '=';
    out += MakeRelativePath(workFilePath, path);
    out += '\n';
  }
  // Written even without sheets, so the settings of an emptied background are kept.
  disp_.PrintWorkLine(out, row->dispKey);
}

bool Kbn::ReadDispLine(std::string_view value) {
  std::vector<std::string> fields;
  const int n = SplitCsvLine(value, KbnDispSetting::kMaxLineFields, fields);
  if (n < KbnDispSetting::kMinLineFields) return false;
  KbnDispSetting s;
  // The scale range is read only when the line has enough fields to carry it; shorter accepted
  // lines leave it at the defaults of s.
  if (!s.ParseWorkLine(fields, n >= KbnDispSetting::kScaleLineFields)) return false;
  disp_ = s;
  return true;
}

bool Kbn::ReadDispLineV3(std::string_view value) {
  std::vector<std::string> fields;
  if (SplitCsvLine(value, KbnDispSettingOld1::kMaxLineFields, fields) < KbnDispSettingOld1::kMinLineFields) {
    return false;
  }
  KbnDispSettingOld1 old;
  if (!old.ParseWorkLine(fields)) return false;
  KbnDispSetting s;
  // The old record is converted into a fresh one, so nothing of the previous settings carries
  // over.
  s.ConvertFromOld1(old);
  disp_ = s;
  return true;
}

bool Kbn::ReadDispLineV4(std::string_view value) {
  std::vector<std::string> fields;
  if (SplitCsvLine(value, KbnDispSettingOld2::kMaxLineFields, fields) < KbnDispSettingOld2::kMinLineFields) {
    return false;
  }
  KbnDispSettingOld2 old;
  if (!old.ParseWorkLine(fields)) return false;
  KbnDispSetting s;
  s.ConvertFromOld2(old);
  disp_ = s;
  return true;
}
