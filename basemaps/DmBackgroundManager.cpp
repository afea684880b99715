/*
 * Keeps the DM background maps of a document: opening, drawing in two passes, closing and
 * work-file lines. All files sit in dm_ and share one entry of the document's vector order,
 * recognised by its kind and a null layer. Every opening goes through OpenDmFiles, which loads
 * into dm_, makes sure of that entry and then, unless a work file is being read, reports the
 * change to the document. The callbacks in painting_ may be unset and are tested before use.
 */
#include "basemaps/DmBackgroundManager.h"

#include <algorithm>

#include "common/CsvFields.h"
#include "common/DataKinds.h"
#include "common/MercatorDisplay.h"
#include "common/Numbers.h"
#include "layers/ExtentUnion.h"
#include "layers/ManagerHost.h"

namespace {

// A "DmFile" value holds the path, the zone and the datum switch.
constexpr int kFileLineFields = 3;
constexpr int kDatumTokyoIndex = 1;

}  // namespace

OpenedLayer ReadByDmManager(const std::string& /*path*/, int /*dataKind*/, const OpenOptions& /*options*/) {
  return {};
}

DmBackgroundManager::DmBackgroundManager(ManagerHost& doc, DmPainting painting)
    : doc_(doc), painting_(std::move(painting)) {}

DmBackgroundManager::~DmBackgroundManager() = default;

bool DmBackgroundManager::Shown() const { return doc_.IsBackgroundShown(kDataKindDm); }

void DmBackgroundManager::SetShown(bool on) { doc_.SetBackgroundShown(kDataKindDm, on); }

void DmBackgroundManager::JoinVectorOrder() {
  std::vector<DocOrderEntry>& order = doc_.VectorOrder();
  const bool present = std::any_of(order.begin(), order.end(), [](const DocOrderEntry& e) {
    return e.layer == nullptr && e.kind == kDataKindDm;
  });
  // An entry already there keeps its place, so opening more files does not change the order.
  if (!present) order.push_back(DocOrderEntry{kDataKindDm, nullptr});
}

void DmBackgroundManager::LeaveVectorOrder() {
  std::vector<DocOrderEntry>& order = doc_.VectorOrder();
  order.erase(std::remove_if(order.begin(), order.end(),
                             [](const DocOrderEntry& e) { return e.layer == nullptr && e.kind == kDataKindDm; }),
              order.end());
}

bool DmBackgroundManager::OpenFiles(const std::vector<std::string>& paths, int /*dataKind*/, KindOpener /*opener*/) {
  // Zone 0 makes OpenDmFiles ask for the options.
  return OpenDmFiles(paths, 0, 0) > 0;
}

int DmBackgroundManager::OpenDmFiles(const std::vector<std::string>& paths, int zone, int datumIndex) {
  DmOpenOptions options{datumIndex, zone, false};
  if (zone == 0) {
    // Asked even while a work file is read: a stored zone of 0 names none.
    if (!painting_.askOptions || !painting_.askOptions(options)) return 0;
  }
  // Taken before the load, because afterwards it could not be told whether these are the
  // document's first data, which the map then zooms to.
  const bool wasEmpty = doc_.IsEmpty();
  dm_.SetWebMercator(MercatorDisplayFlag());
  std::unique_ptr<DmOpenProgress> progress = painting_.progress ? painting_.progress() : nullptr;
  const int added = dm_.LoadFiles(paths, options.zone, options.zoneFromName, options.datumIndex == kDatumTokyoIndex,
                                  true, progress.get());
  if (added > 0 && !doc_.IsWorkFileLoading()) SetShown(true);
  if (added == 0) return 0;
  JoinVectorOrder();
  // The order entry is made in both cases, but during a work-file read neither SetShown nor
  // LayersChanged is called.
  if (doc_.IsWorkFileLoading()) return added;
  doc_.LayersChanged(ManagerHost::kChangeExtent | (wasEmpty ? ManagerHost::kChangeZoomToExtent : 0u) |
                         ManagerHost::kChangeLayers,
                     FRECT{});
  return added;
}

void DmBackgroundManager::CloseFiles(const std::vector<const DmData*>& files) {
  std::vector<FRECT> areas;
  dm_.RemoveFiles(files, areas);
  // No areas means that there is no removal to report, so the order and the map stay as they are.
  if (areas.empty()) return;
  // The shared entry goes only with the last file, and before LayersChanged, so that the document
  // finds the order up to date.
  if (dm_.IsEmpty()) LeaveVectorOrder();
  // Texts reach beyond the closed files' extents: with labels shown the whole map goes.
  ExtentUnion all;
  for (const FRECT& r : areas) all.Add(r);
  doc_.LayersChanged(ManagerHost::kChangeLayers | ManagerHost::kChangeExtent,
                     dm_.DispSetting().HasLabels() || all.first ? FRECT{} : all.extent);
}

void DmBackgroundManager::CloseAll() {
  // Unlike CloseFiles this sends no LayersChanged, so showing the change is left to the caller.
  dm_.RemoveAll();
  LeaveVectorOrder();
}

void DmBackgroundManager::Draw(Pass pass, const DocOrderEntry* entry, const MapDrawTarget& target) {
  if (entry == nullptr || entry->layer != nullptr || entry->kind != kDataKindDm || !Shown() || dm_.IsEmpty()) {
    return;
  }
  if (!painting_.draw) return;
  // Both passes use the bound kDmStepSymbols, so the point pass takes up where the line pass
  // ended. Any other pass draws nothing.
  if (pass == Pass::kLines) painting_.draw(dm_, target, kDmStepLines, kDmStepSymbols);
  if (pass == Pass::kPoints) painting_.draw(dm_, target, kDmStepSymbols, kDmStepEnd);
}

void DmBackgroundManager::AddExtent(ExtentUnion& all) const {
  if (Shown() && !dm_.IsEmpty()) all.Add(dm_.Extent());
}

bool DmBackgroundManager::SetDispSetting(const DmDispSetting& setting) {
  // An equal setting costs no redraw, and false tells the caller that nothing changed.
  if (setting == dm_.DispSetting()) return false;
  dm_.SetDispSetting(setting);
  doc_.LayersChanged(ManagerHost::kChangeLayers, FRECT{});
  return true;
}

void DmBackgroundManager::WriteWorkFileLines(std::vector<std::string>& lines) const {
  WriteWorkFileLinesFor(doc_.WorkFilePath(), lines);
}

void DmBackgroundManager::WriteWorkFileLinesFor(const std::string& workFile, std::vector<std::string>& lines) const {
  if (dm_.IsEmpty()) return;
  std::string text;
  dm_.WriteWorkLines(text, workFile);
  std::size_t start = 0;
  while (start < text.size()) {
    // Two lines that each end in a line feed give two entries and no empty third, because start
    // then equals the text's size. For a last line without one, end is npos and substr cuts the
    // length to what is left.
    const std::size_t end = text.find('\n', start);
    lines.push_back(text.substr(start, end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
}

std::vector<std::string> DmBackgroundManager::WorkFileKeys() const { return {Dm::kFileKey, Dm::kDispKey}; }

bool DmBackgroundManager::ReadWorkFileLine(std::string_view key, std::string_view value) {
  // A value too short to read is kept by the document, so that the work file loses nothing.
  return key == Dm::kDispKey && dm_.ReadDispLine(value);
}

bool DmBackgroundManager::ReadWorkFilePathLine(std::string_view key, const WorkPathValue& written,
                                               const std::string& resolved) {
  if (key != Dm::kFileKey) return false;
  std::vector<std::string> fields;
  // The path is the first field; zone and datum follow it. A line without them opens
  // nothing and is kept as it stands.
  if (written.rest.empty() || SplitCsvLine(written.rest, kFileLineFields, fields) < kFileLineFields - 1) return false;
  const long long zone = ReadLeadingInteger(fields[0]);
  const long long datum = ReadLeadingInteger(fields[1]);
  // The range is tested on the wide integer, before the cast. A rest of "9,1" opens with zone 9
  // and the datum switch on; "25,0" falls back to zone 0, for which OpenDmFiles asks.
  OpenDmFiles({resolved}, zone >= 0 && zone <= 19 ? static_cast<int>(zone) : 0, datum == 1 ? kDatumTokyoIndex : 0);
  // True even when OpenDmFiles loaded nothing: the line counts as read.
  return true;
}
