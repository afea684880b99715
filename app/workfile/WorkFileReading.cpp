#include "app/workfile/WorkFileReading.h"

#include <QMainWindow>

#include "app/CKivApp.h"
#include "app/view/CKivView.h"
#include "app/document/DocLayerWindows.h"
#include "app/ui/CLayerDispDlg.h"
#include "app/ui/CLayerSetDlg.h"
#include "app/document/UserLayerManager.h"
#include "common/PathUtil.h"
#include "draw/BlDraw.h"
#include "draw/GyoDraw.h"
#include "draw/MeshDraw.h"
#include "furniture/ui/FurnitureRegistry.h"
#include "layers/ui/CLayerSnapDlg.h"

namespace {

// Read-time reports, each shown once per file.
constexpr const char* kRefusedLinesText = "%s\n\n次の行は読み込めませんでした。\n%s";
constexpr const char* kMissingFilesText = "%s\n\n次のファイルが見つかりません。\n%s";
// A report lists at most this many lines or files, then how many more there were.
constexpr int kMaxReportedItems = 20;

std::string JoinReport(const std::vector<std::string>& items) {
  std::string text;
  const int count = static_cast<int>(items.size());
  for (int i = 0; i < count && i < kMaxReportedItems; ++i) text += items[static_cast<std::size_t>(i)] + "\n";
  if (count > kMaxReportedItems) text += "ほか " + std::to_string(count - kMaxReportedItems) + " 件\n";
  return text;
}

}  // namespace

int StepOfKey(int id) {
  if (id == 124) return kStepTitle;
  if (id >= 119 && id <= 121) return kStepLegend;
  if (id == 125 || id == 126 || id == 139 || id == 140) return kStepFloating;
  if (id == 122 || id == 123) return kStepLinkMenu;
  if (id >= 132 && id <= 134) return kStepLayerWindows;
  if ((id >= 10 && id <= 19) || (id >= 43 && id <= 45) || id == 47 || id == 48 ||
      id == 53 || id == 54 || (id >= 56 && id <= 63) || (id >= 96 && id <= 106)) {
    return kStepVectorBackgrounds;
  }
  if (id == kWrkBakDisp) return kStepDisplay;
  return kStepRasters;
}

CKivDoc::WorkFileReading::WorkFileReading(CKivDoc& doc, const std::string& path)
    : doc_(doc),
      path_(path),
      folder_(GetFolderPart(path)),
      keep_(*(doc.workKeep_ = std::make_shared<WorkFileKeep>())),
      view_(doc.app_ != nullptr ? doc.app_->View() : nullptr),
      mainWindow_(doc.app_ != nullptr ? doc.app_->MainWindow() : nullptr),
      table_([this](const WorkKeyLine& k) { Keep(k); }) {
  doc_.workFilePath_ = path;
  // A search window left open would search layers that are about to go.
  doc_.HideSearchWindows();
  doc_.CloseAllLayers();
  // The titles and legends come from the file alone.
  doc_.Furniture().CloseTitles();
  doc_.Furniture().CloseLegends();
  doc_.Furniture().CloseLinkMenus();
  for (CFloatingWnd* w : {doc_.Furniture().northArrowWindow, doc_.Furniture().scaleBarWindow}) {
    if (w != nullptr) w->DestroyWindow();
  }
  doc_.Furniture().RefreshTitleList();
  doc_.Furniture().RefreshLegendList();
  doc_.Furniture().RefreshLinkMenuList();
  if (view_ != nullptr) {
    // The overlays come from the file alone.
    view_->MeshOverlay().SetSetting(MeshDispSetting{});
    view_->GraticuleOverlay().SetSetting(BlGridSetting{});
    view_->CoastlineMap().SetSetting(GyoDispSetting{});
    view_->SetDefaultTool();
  }
  doc_.composition_.MarkStaleUncounted(true, true);
  OwnViewKeys();
  OwnFurnitureKeys();
  OwnLayerKeys();
  OwnManagerKeys();
  OwnBackgroundKeys();
}

void CKivDoc::WorkFileReading::Own(std::initializer_list<KeyRow> rows) {
  for (const KeyRow& row : rows) {
    table_.Own(row.id, [this, handler = row.handler](const WorkKeyLine& k) { (this->*handler)(k); });
  }
}

void CKivDoc::WorkFileReading::OwnManagerKeys() {
  for (const auto& owner : doc_.managers_) {
    DocLayerManager* manager = owner.get();
    for (const std::string& key : manager->WorkFileKeys()) {
      table_.Own(key, [this, manager](const WorkKeyLine& k) {
        const std::string name = GetWrkKeyName(k.id);
        if (k.path == nullptr) {
          if (!manager->ReadWorkFileLine(name, k.line.value)) {
            KeepGeneral(k.line, k.id);
          } else if (unopenedOwner_ == manager && manager->IsClosed()) {
            // The settings of a file that could not be opened: nothing writes them but this.
            KeepGeneral(k.line, k.id);
          }
          if (const std::string why = manager->TakeWorkLineRefusal(); !why.empty()) Refuse(k.line, why.c_str());
          return;
        }
        const std::optional<std::string> resolved = Resolve(k.path->path);
        if (!resolved) {
          KeepUnopened(k, StepOfKey(k.id));
          unopenedOwner_ = manager;
          return;
        }
        unopenedOwner_ = nullptr;
        if (!manager->ReadWorkFilePathLine(name, *k.path, *resolved)) KeepPath(k.id, *resolved, *k.path, StepOfKey(k.id));
      });
    }
  }
}

void CKivDoc::WorkFileReading::Read(const WorkFileLine& line) {
  if (line.status == WorkFileLine::kTooLong) {
    Refuse(line, "長すぎる行");
    return;
  }
  table_.Dispatch(line);
}

// --- Keeping -------------------------------------------------------------------------------

void CKivDoc::WorkFileReading::Keep(const WorkKeyLine& k) {
  if (k.path != nullptr) {
    // A file the program does not open yet: kept while the file is there.
    if (const std::optional<std::string> resolved = Resolve(k.path->path)) {
      KeepPath(k.id, *resolved, *k.path, StepOfKey(k.id));
    }
    return;
  }
  // A key no version known here wrote is taken to belong to the layer opened last.
  if (k.id < 0 && KeepWithLayer(k.line)) return;
  KeepGeneral(k.line, k.id);
}

void CKivDoc::WorkFileReading::Drop(const WorkKeyLine& /*k*/) {}

void CKivDoc::WorkFileReading::KeepGeneral(const WorkFileLine& line, int id) {
  KeptWorkLine kept;
  kept.step = StepOfKey(id);
  kept.raw = line.raw;
  keep_.lines.push_back(std::move(kept));
}

void CKivDoc::WorkFileReading::KeepPath(int id, const std::string& resolved,
                                        const WorkPathValue& written, int step) {
  KeptWorkLine kept;
  kept.step = step;
  kept.isPath = true;
  kept.key = GetWrkKeyName(id);
  kept.absolutePath = resolved;
  kept.rest = written.rest;
  if (step == kStepUserLayers) AnchorAmongUserLayers(kept);
  keep_.lines.push_back(std::move(kept));
}

void CKivDoc::WorkFileReading::KeepUnopened(const WorkKeyLine& k, int step) {
  KeepPath(k.id, MakeAbsolutePath(folder_, k.path->path), *k.path, step);
}

void CKivDoc::WorkFileReading::AnchorAmongUserLayers(KeptWorkLine& kept) const {
  kept.anchored = true;
  const LayerList& layers = doc_.users_->Layers();
  kept.after = layers.empty() ? nullptr : layers.back().get();
}

// A line of the layer opened last: kept with that layer, or with the kept block of a layer
// this build cannot open; false (dropped) when the layer's file was missing.
bool CKivDoc::WorkFileReading::KeepWithLayer(const WorkFileLine& line) {
  if (inBlock_) {
    KeptWorkLine kept;
    kept.step = kStepUserLayers;
    kept.raw = line.raw;
    AnchorAmongUserLayers(kept);
    keep_.lines.push_back(std::move(kept));
    return true;
  }
  KivData* layer = doc_.users_->EditLayer();
  if (layerOpened_ && layer != nullptr) {
    KeptLayerLines& kept = keep_.layers[layer];
    kept.path = layer->PathName();
    kept.raw.push_back(line.raw);
    return true;
  }
  return false;
}

void CKivDoc::WorkFileReading::KeepWithLayerOrDrop(const WorkKeyLine& k) { KeepWithLayer(k.line); }

void CKivDoc::WorkFileReading::Refuse(const WorkFileLine& line, const char* why) {
  refused_.push_back(std::to_string(line.number) + " 行目: " + why);
}

std::optional<std::string> CKivDoc::WorkFileReading::Resolve(std::string_view written) {
  // Each name is looked for once per read: a name repeated on many lines costs no more.
  const auto known = resolved_.find(written);
  if (known != resolved_.end()) return known->second;
  std::optional<std::string> found = MakeAbsolutePath(folder_, written);
  if (!WorkPathExists(*found)) {
    if (missingSeen_.insert(*found).second) missing_.push_back(std::string(written));
    found.reset();
  }
  resolved_.emplace(std::string(written), found);
  return found;
}

// --- After the last line -------------------------------------------------------------------

void CKivDoc::WorkFileReading::Finish() {
  KeepRecordsOfUnopenedImageKinds();
  doc_.SetDisplaySetting(display_, false);
  ApplyLayerLists();
  doc_.composition_.MarkStaleUncounted(true, true);
  emit doc_.DocumentChanged(kChangeExtent | kChangeLayers | kChangeEditLayer | kChangeTitle, FRECT{});
  ApplyViewArea();
  ApplyScaleWnd();
  doc_.UpdateTitle();
  doc_.LayerWindows().RefreshAll();

  if (!missing_.empty()) ShowWarning(kMissingFilesText, path_.c_str(), JoinReport(missing_).c_str());
  if (!refused_.empty()) ShowWarning(kRefusedLinesText, path_.c_str(), JoinReport(refused_).c_str());
}
