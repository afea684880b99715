/*
 * Keeps one kind of fundamental geospatial data background for the document. Loaded files become
 * sheets in kbn_, and one vector order entry with a null layer and this kind stands for all of
 * them when Draw is called. Opening loads first, then turns the switch on, joins the order and
 * reports to the view; while a work file is read, the switch and the report are left out.
 * Work-file paths gather in collected_ until a display line opens them as one batch and then
 * applies its value. Converted files go through OpenVlkFiles, which finds the manager from the
 * code in the file's head.
 */
#include "basemaps/KbnBackgroundManager.h"

#include <algorithm>

#include "basemaps/fgd/KbnVlk.h"

#include "common/DataKinds.h"
#include "common/FileUtil.h"
#include "common/MercatorDisplay.h"
#include "common/PathUtil.h"
#include "layers/ExtentUnion.h"
#include "layers/ManagerHost.h"

namespace {

// The background's passes drawn in each vector pass of the composition.
constexpr int kFirstLinePass = 1;
constexpr int kFirstPointPass = 3;
constexpr const char* kGmlExtension = ".xml";

// The older display keys of the level backgrounds: which reader, or none (open only).
enum class OldLayout { kOpenOnly, kV3, kV4 };

struct OldKey {
  int kind;
  const char* key;
  OldLayout layout;
};

// Keys marked kOpenOnly are still recognised, so that their line opens the collected files, but
// their value is dropped; kV3 and kV4 choose the reader for the value. The kind column holds Kbn's
// own code, which is compared with kbn_.Kind(), not the document's data kind.
constexpr OldKey kOldKeys[] = {
    {Kbn::kKind2500, "Kbn2500Disp", OldLayout::kOpenOnly},
    {Kbn::kKind2500, "Kbn2500Disp1", OldLayout::kOpenOnly},
    {Kbn::kKind2500, "Kbn2500Disp2", OldLayout::kV3},
    {Kbn::kKind2500, "Kbn2500Disp3", OldLayout::kV4},
    {Kbn::kKind25000, "Kbn25000Disp", OldLayout::kOpenOnly},
    {Kbn::kKind25000, "Kbn25000Disp1", OldLayout::kOpenOnly},
    {Kbn::kKind25000, "Kbn25000Disp2", OldLayout::kV3},
    {Kbn::kKind25000, "Kbn25000Disp3", OldLayout::kV4},
};

}  // namespace

std::vector<std::string> ListFgdFolder(const std::string& folder) {
  std::vector<std::string> files;
  ListFiles(folder, kGmlExtension, files, 1);
  return files;
}

// Two numberings meet here: dataKind_ is the document's and serves the switch and the vector
// order, while kbn_ is built with the code derived from it, and the work-file keys are chosen by
// kbn_.Kind().
KbnBackgroundManager::KbnBackgroundManager(ManagerHost& doc, int dataKind, KbnPainting painting)
    : doc_(doc), painting_(std::move(painting)), dataKind_(dataKind), kbn_(KbnCodeOfDataKind(dataKind)) {}

KbnBackgroundManager::~KbnBackgroundManager() = default;

bool KbnBackgroundManager::Shown() const { return doc_.IsBackgroundShown(dataKind_); }

void KbnBackgroundManager::SetShown(bool on) { doc_.SetBackgroundShown(dataKind_, on); }

// Looks for the kind's entry before adding one, so opening more files keeps the background's place
// in the drawing order and does not have it drawn twice.
void KbnBackgroundManager::JoinVectorOrder() {
  std::vector<DocOrderEntry>& order = doc_.VectorOrder();
  const bool present = std::any_of(order.begin(), order.end(), [this](const DocOrderEntry& e) {
    return e.layer == nullptr && e.kind == dataKind_;
  });
  if (!present) order.push_back(DocOrderEntry{dataKind_, nullptr});
}

int KbnBackgroundManager::OpenFgdFiles(const std::vector<std::string>& paths) {
  // Asked before loading, because the new sheets may change the answer. The view zooms to the
  // extent only when the document had nothing open beforehand.
  const bool wasEmpty = doc_.IsEmpty();
  // Sheets are held in the coordinates the map is shown in.
  kbn_.SetWebMercator(MercatorDisplayFlag());
  std::unique_ptr<KbnOpenProgress> progress = painting_.progress ? painting_.progress() : nullptr;
  const int added = kbn_.LoadGmlFiles(paths, progress.get());
  // A work file sets the switch itself.
  if (added > 0 && !doc_.IsWorkFileLoading()) SetShown(true);
  if (added == 0) return 0;
  JoinVectorOrder();
  if (doc_.IsWorkFileLoading()) return added;
  doc_.LayersChanged(ManagerHost::kChangeExtent | (wasEmpty ? ManagerHost::kChangeZoomToExtent : 0u) |
                         ManagerHost::kChangeLayers,
                     FRECT{});
  return added;
}

int KbnBackgroundManager::OpenVlkFile(const std::string& path) {
  kbn_.SetWebMercator(MercatorDisplayFlag());
  std::unique_ptr<KbnOpenProgress> progress = painting_.progress ? painting_.progress() : nullptr;
  // The growth of the sheet list decides whether the kind joins the vector order; LoadVlk's own
  // result serves the switch and the return value.
  const std::size_t before = kbn_.Sheets().size();
  const int count = kbn_.LoadVlk(path, progress.get());
  if (count > 0 && !doc_.IsWorkFileLoading()) SetShown(true);
  if (kbn_.Sheets().size() > before) JoinVectorOrder();
  return count;
}

ResultCode KbnBackgroundManager::SaveVlk(const std::string& path) {
  std::unique_ptr<KbnOpenProgress> progress = painting_.progress ? painting_.progress() : nullptr;
  const ResultCode code = kbn_.SaveVlk(path, progress.get());
  if (code == kResultSuccess) doc_.SetLastFolderOfKind(kDataKindVlk, GetFolderPart(path));
  return code;
}

int OpenVlkFiles(ManagerHost& host, const std::vector<std::string>& paths) {
  const bool wasEmpty = host.IsEmpty();
  int opened = 0;
  for (const std::string& path : paths) {
    int code = 0;
    const ResultCode result = PeekVlkKind(path, code);
    if (result != kResultSuccess) {
      ShowFileError(result, path);
      continue;
    }
    // The code from the head is turned into a data kind, and that finds the manager. The cast
    // gives null when there is no manager for the kind or it is of another class, and the file is
    // then passed over without a message.
    auto* manager = dynamic_cast<KbnBackgroundManager*>(host.ManagerOfKind(DataKindOfKbnCode(code)));
    if (manager == nullptr) continue;
    manager->OpenVlkFile(path);
    host.SetLastFolderOfKind(kDataKindVlk, GetFolderPart(path));
    ++opened;
  }
  // One report after the loop covers the whole batch, which is why OpenVlkFile itself does not
  // tell the view.
  if (!host.IsWorkFileLoading()) {
    host.LayersChanged(ManagerHost::kChangeExtent | (wasEmpty ? ManagerHost::kChangeZoomToExtent : 0u) |
                           ManagerHost::kChangeLayers,
                       FRECT{});
  }
  return opened;
}

void KbnBackgroundManager::CloseSheets(const std::vector<const KbnData*>& sheets) {
  // RemoveSheets fills this with the areas of what it took out. If it stays empty, nothing was
  // closed, and neither the order nor the view is touched.
  std::vector<FRECT> areas;
  kbn_.RemoveSheets(sheets, areas);
  if (areas.empty()) return;
  if (kbn_.IsEmpty()) {
    std::vector<DocOrderEntry>& order = doc_.VectorOrder();
    order.erase(std::remove_if(order.begin(), order.end(),
                               [this](const DocOrderEntry& e) { return e.layer == nullptr && e.kind == dataKind_; }),
                order.end());
  }
  // Names may reach beyond the closed sheets: then the whole map is redrawn.
  ExtentUnion all;
  for (const FRECT& r : areas) all.Add(r);
  doc_.LayersChanged(ManagerHost::kChangeLayers | ManagerHost::kChangeExtent,
                     kbn_.DispSetting().HasLabels() || all.first ? FRECT{} : all.extent);
}

// Removes the sheets and the order entry but does not call LayersChanged, unlike CloseSheets, so
// the caller has to see to the redraw. The display switch keeps its state.
void KbnBackgroundManager::CloseAll() {
  kbn_.RemoveAll();
  std::vector<DocOrderEntry>& order = doc_.VectorOrder();
  order.erase(std::remove_if(order.begin(), order.end(),
                             [this](const DocOrderEntry& e) { return e.layer == nullptr && e.kind == dataKind_; }),
              order.end());
}

void KbnBackgroundManager::Draw(Pass pass, const DocOrderEntry* entry, const MapDrawTarget& target) {
  if (entry == nullptr || entry->layer != nullptr || entry->kind != dataKind_ || !Shown() || kbn_.IsEmpty()) {
    return;
  }
  int first = 0;
  int end = 0;
  // The ranges are half-open and meet without gap or overlap: areas draw pass 0, lines passes 1
  // and 2, points pass 3 up to kKbnPassCount - 1. Moving a boundary constant shifts both
  // neighbouring ranges together.
  switch (pass) {
    case Pass::kAreas: first = 0; end = kFirstLinePass; break;
    case Pass::kLines: first = kFirstLinePass; end = kFirstPointPass; break;
    case Pass::kPoints: first = kFirstPointPass; end = kKbnPassCount; break;
    default: return;
  }
  if (painting_.draw) painting_.draw(kbn_, target, first, end, suppressLabels_);
}

void KbnBackgroundManager::AddExtent(ExtentUnion& all) const {
  if (Shown()) all.Add(kbn_.Extent());
}

// A single sheet that refuses makes the answer false. A hidden background, or one without the
// callback, puts no limit on opaque printing and gives true.
bool KbnBackgroundManager::CanPrintOpaque(const VcTransform& transform, const RECT& rect) const {
  if (!Shown() || !painting_.canPrintOpaque) return true;
  for (const auto& sheet : kbn_.Sheets()) {
    if (!painting_.canPrintOpaque(*sheet, transform, rect, kbn_.DispSetting())) return false;
  }
  return true;
}

bool KbnBackgroundManager::SetDispSetting(const KbnDispSetting& setting) {
  if (setting.ToBlock() == kbn_.DispSetting().ToBlock()) return false;
  kbn_.SetDispSetting(setting);
  doc_.LayersChanged(ManagerHost::kChangeLayers, FRECT{});
  return true;
}

void KbnBackgroundManager::WriteWorkFileLines(std::vector<std::string>& lines) const {
  WriteWorkFileLinesFor(doc_.WorkFilePath(), lines);
}

void KbnBackgroundManager::WriteWorkFileLinesFor(const std::string& workFile,
                                                 std::vector<std::string>& lines) const {
  if (kbn_.IsEmpty()) return;
  std::string text;
  kbn_.WriteWorkLines(text, workFile);
  // Cuts the text at line feeds. Two lines that both end in a line feed give two entries, since
  // start then equals the size and no empty third one is added. Without a final line feed, find
  // returns npos, substr clips the huge count to the end of the text, and the loop stops.
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find('\n', start);
    lines.push_back(text.substr(start, end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
}

std::vector<std::string> KbnBackgroundManager::WorkFileKeys() const {
  const int kind = kbn_.Kind();
  std::vector<std::string> keys = {Kbn::FileKey(kind), Kbn::DispKey(kind)};
  // One of the three kinds claims the converted-file key, so a line with it is not opened once per
  // kind.
  if (kind == Kbn::kKindBasic) keys.emplace_back(Kbn::kVlkFileKey);
  for (const OldKey& old : kOldKeys) {
    if (old.kind == kind) keys.emplace_back(old.key);
  }
  return keys;
}

bool KbnBackgroundManager::ReadWorkFilePathLine(std::string_view key, const WorkPathValue& written,
                                                const std::string& resolved) {
  // The path arrives resolved here, so it is not joined to the work file's folder as
  // ReadWorkFileLine does with its raw value.
  if (key != Kbn::kVlkFileKey) return DocLayerManager::ReadWorkFilePathLine(key, written, resolved);
  OpenVlkFiles(doc_, {resolved});
  return true;
}

bool KbnBackgroundManager::ReadWorkFileLine(std::string_view key, std::string_view value) {
  const int kind = kbn_.Kind();
  if (key == Kbn::kVlkFileKey) {
    OpenVlkFiles(doc_, {MakeAbsolutePath(GetFolderPart(doc_.WorkFilePath()), value)});
    return true;
  }
  if (key == Kbn::FileKey(kind)) {
    collected_.push_back(MakeAbsolutePath(GetFolderPart(doc_.WorkFilePath()), value));
    return true;
  }
  // The list is swapped out before opening, so a second display key finds it empty and does not
  // load the files again. With two file lines followed by Kbn2500Disp2 and Kbn2500Disp3, the first
  // display line opens both files and reads its value, and the second only reads its value.
  auto openCollected = [this] {
    std::vector<std::string> paths;
    paths.swap(collected_);
    if (!paths.empty()) OpenFgdFiles(paths);
  };
  if (key == Kbn::DispKey(kind)) {
    openCollected();
    kbn_.ReadDispLine(value);
    return true;
  }
  for (const OldKey& old : kOldKeys) {
    if (old.kind != kind || key != old.key) continue;
    openCollected();
    if (old.layout == OldLayout::kV3) kbn_.ReadDispLineV3(value);
    if (old.layout == OldLayout::kV4) kbn_.ReadDispLineV4(value);
    return true;
  }
  return false;
}
