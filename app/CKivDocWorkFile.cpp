// Work files: opening (everything closed, the document rebuilt line by line), saving in the
// fixed order of lines, and the File menu commands.
//
// Lines that belong to parts of the program not built here are kept as the file held
// them and written back in their place, so a work file made by a fuller version loses
// nothing when it is opened and saved here: the lines of a user layer stay with that
// layer, the others with the step of the writing order they belong to (WorkFileKeep). A file saved, opened and saved again is byte-identical.
#include <QMainWindow>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <span>

#include "app/CKivApp.h"
#include "app/CKivDoc.h"
#include "app/CKivView.h"
#include "app/CLayerDispDlg.h"
#include "app/CLayerSetDlg.h"
#include "app/DocManagerTable.h"
#include "app/UserLayerManager.h"
#include "common/CsvFields.h"
#include "common/FileUtil.h"
#include "common/Numbers.h"
#include "common/PathUtil.h"
#include "common/TextHelpers.h"
#include "common/WebMercator.h"
#include "common/WorkFileSyntax.h"
#include "draw/BlDraw.h"
#include "draw/GyoDraw.h"
#include "draw/KivDraw.h"
#include "draw/MarkManager.h"
#include "draw/MeshDraw.h"
#include "draw/OverlayWorkLines.h"
#include "furniture/DocDisplaySetting.h"
#include "furniture/PrintSetting.h"
#include "layers/Gen.h"
#include "layers/UserLayerWorkLines.h"
#include "layers/ui/CLayerSnapDlg.h"
#include "platform/TextCodec.h"
#include "platform/UiServices.h"
#include "platform/ui/WindowUtil.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kWorkFileFilter = "ワークファイル (*.wrk)|*.wrk||";
constexpr const char* kWorkFileOpenTitle = "ワークファイルの選択";
constexpr const char* kWorkFileExtension = "wrk";
// Read-time reports, each shown once per file.
constexpr const char* kRefusedLinesText = "%s\n\n次の行は読み込めませんでした。\n%s";
constexpr const char* kMissingFilesText = "%s\n\n次のファイルが見つかりません。\n%s";
// A report lists at most this many lines or files, then how many more there were.
constexpr int kMaxReportedItems = 20;

// The pending per-layer lists hold at most this many values (one per user layer).
constexpr int kMaxLayerValues = 1000;
// The stored view area is longitude and latitude.
constexpr double kMaxViewLongitude = 360.0;
constexpr double kMaxViewLatitude = 90.0;
constexpr int kViewAreaMaxFields = 20;
constexpr int kLayerWindowMinFields = 5;
constexpr int kLayerWindowMaxFields = 40;
constexpr int kMainWndMaxFields = 8;
constexpr int kGenNewMaxFields = 20;
constexpr int kCsvFileMaxFields = 4;

// The steps of the writing order that kept lines join, by the order's numbers.
enum WriteStep {
  kStepTitle = 11,
  kStepLegend = 12,
  kStepFloating = 13,
  kStepLinkMenu = 14,
  kStepLayerWindows = 15,
  kStepVectorBackgrounds = 18,
  kStepRasters = 19,
  kStepUserLayers = 20,
};

// Where a kept line of a general key is written back. Unknown keys go with the rasters,
// the last step before the user layers, so that they keep their place before them.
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
  if (id == kWrkBakDisp) return 10;
  return kStepRasters;
}

// User-layer path keys whose layers this build cannot open yet (shapefile-backed layers
// and imports): their lines are kept together as one block.
bool IsUnbuiltUserLayerKey(int id) {
  return id == kWrkGenExFile || (id >= kWrkImportShpFile && id <= kWrkGisPlazaFile);
}

// Display lines and groups of the backgrounds, images, elevation data and tile layers.
bool IsBackgroundKey(int id) {
  return (id >= 47 && id <= 50) || id == 53 || id == 54 || (id >= 56 && id <= 63) ||
         (id >= 68 && id <= 106) || (id >= 145 && id <= 146) || (id >= 148 && id <= 240);
}

// Object-bound windows (general keys that act on the edit layer).
bool IsObjectWindowKey(int id) { return id >= kWrkPointWnd && id <= kWrkProfWnd; }

std::string FormatDouble8(double v) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.8f", v);
  return buffer;
}

bool FileExists(const std::string& path) {
  std::error_code error;
  return fs::exists(fs::u8path(path), error);
}

std::string JoinReport(const std::vector<std::string>& items) {
  std::string text;
  const int count = static_cast<int>(items.size());
  for (int i = 0; i < count && i < kMaxReportedItems; ++i) text += items[static_cast<std::size_t>(i)] + "\n";
  if (count > kMaxReportedItems) text += "ほか " + std::to_string(count - kMaxReportedItems) + " 件\n";
  return text;
}

// A path line written relative to the work file: "key=path" and the rest of its fields.
std::string FormatPathLine(std::string_view key, std::string_view workFile,
                           std::string_view absolutePath, std::string_view rest) {
  std::string line(key);
  line += '=';
  WriteCsvText(line, MakeRelativePath(workFile, absolutePath));
  if (!rest.empty()) {
    line += ',';
    line += rest;
  }
  return line;
}

}  // namespace

// One kept line: the file's bytes, or (for a path key) the key, the absolute path and the
// further fields, so that the path is written relative to wherever the file is saved.
struct KeptWorkLine {
  int step = kStepRasters;
  std::string raw;
  bool isPath = false;
  std::string key;
  std::string absolutePath;
  std::string rest;
};

// The lines kept with one user layer, and the path the layer had when they were read: a
// layer that later stands at the same address with another file does not take them.
struct KeptLayerLines {
  std::string path;
  std::vector<std::string> raw;
};

struct CKivDoc::WorkFileKeep {
  std::vector<KeptWorkLine> lines;
  std::map<const KivData*, KeptLayerLines> layers;
  // Lines whose owner this run lacks (no main window or map view), written back as read.
  std::optional<std::string> mainWndRaw;
  std::optional<std::string> viewAreaRaw;
  // The view area read and the view's extent right after it was applied: while the view
  // still shows that extent, the stored text is written back unchanged.
  std::optional<std::string> viewAreaValue;
  std::optional<FRECT> appliedExtent;
  // The printer paper of the last PrintEnv line; printing keeps its own choice.
  PaperChoice paper;
  std::optional<std::string> printEnvRaw;
  std::optional<std::string> overlayRaw[3];  // MeshDisp1, BlDisp, GyoDisp without a view
};

namespace {

// The state of one read, discarded at its end.
struct ReadState {
  std::string folder;
  DocDisplaySetting display = DocDisplaySetting::Defaults();
  FRECT viewArea{};
  std::string viewAreaValue;
  int editLayer = -1;
  std::vector<int> snapModes;
  std::vector<int> readOnly;
  bool layerOpened = false;
  // A user layer this build cannot open was named last: its lines are kept with its line.
  bool inBlock = false;
  std::vector<std::string> refused;
  std::vector<std::string> missing;
  std::set<std::string> missingSeen;
};

void Refuse(ReadState& state, const WorkFileLine& line, const char* why) {
  state.refused.push_back(std::to_string(line.number) + " 行目: " + why);
}

// A data file named by the work file: resolved against its folder; a missing one is
// reported once, and never opened or run.
std::optional<std::string> ResolveDataPath(ReadState& state, std::string_view written) {
  const std::string path = MakeAbsolutePath(state.folder, written);
  if (FileExists(path)) return path;
  if (state.missingSeen.insert(path).second) state.missing.push_back(std::string(written));
  return std::nullopt;
}

}  // namespace

// --- Reading -------------------------------------------------------------------------------

ResultCode CKivDoc::ReadWorkFile(const std::string& path) {
  std::FILE* file = OpenRegularFileForReading(fs::u8path(path));
  if (file == nullptr) return kResultCannotOpen;
  std::vector<std::uint8_t> bytes;
  bool tooLarge = false;
  {
    std::uint8_t buffer[65536];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
      if (bytes.size() + got > kMaxWorkFileBytes) {
        tooLarge = true;
        break;
      }
      bytes.insert(bytes.end(), buffer, buffer + got);
    }
  }
  const bool failed = std::ferror(file) != 0;
  std::fclose(file);
  if (failed) return kResultCannotOpen;
  if (tooLarge) return kResultBadFormat;

  workFilePath_ = path;
  ReadState state;
  state.folder = GetFolderPart(path);

  // A search window left open would search layers that are about to go.
  HideSearchWindows();
  CloseAllLayers();
  workKeep_ = std::make_shared<WorkFileKeep>();
  WorkFileKeep& keep = *workKeep_;
  CKivView* view = app_ != nullptr ? app_->View() : nullptr;
  QMainWindow* mainWindow = app_ != nullptr ? app_->MainWindow() : nullptr;
  if (view != nullptr) {
    // The overlays come from the file alone.
    view->MeshOverlay().SetSetting(MeshDispSetting{});
    view->GraticuleOverlay().SetSetting(BlGridSetting{});
    view->CoastlineMap().SetSetting(GyoDispSetting{});
    view->SetDefaultTool();
  }
  layerBitmapStale = true;
  backgroundBitmapStale = true;

  auto keepGeneral = [&](const WorkFileLine& line, int id) {
    KeptWorkLine kept;
    kept.step = StepOfKey(id);
    kept.raw = line.raw;
    keep.lines.push_back(std::move(kept));
  };
  // A line of the layer opened last: kept with that layer, or with the kept block of a
  // layer this build cannot open; dropped when the layer's file was missing.
  auto keepWithLayer = [&](const WorkFileLine& line) {
    if (state.inBlock) {
      KeptWorkLine kept;
      kept.step = kStepUserLayers;
      kept.raw = line.raw;
      keep.lines.push_back(std::move(kept));
      return true;
    }
    if (state.layerOpened && users_->EditLayer() != nullptr) {
      KeptLayerLines& kept = keep.layers[users_->EditLayer()];
      kept.path = users_->EditLayer()->PathName();
      kept.raw.push_back(line.raw);
      return true;
    }
    return false;
  };

  for (const WorkFileLine& line : SplitWorkFile(bytes)) {
    if (line.status == WorkFileLine::kTooLong) {
      Refuse(state, line, "長すぎる行");
      continue;
    }
    if (line.status != WorkFileLine::kUsable) continue;
    if (IsWrkPathKeyText(line.key)) {
      const int id = LookupWrkKey(line.key);
      if (id < kWrkFirstPathKey || id > kWrkLastPathKey) continue;
      const WorkPathValue value = SplitWorkPathValue(line.value);
      if (value.path.empty()) continue;
      if (id == kWrkCsvFile) {
        if (!state.layerOpened || state.inBlock) {
          if (state.inBlock) keepWithLayer(line);
          continue;
        }
        const std::optional<std::string> csv = ResolveDataPath(state, value.path);
        auto* gen = dynamic_cast<Gen*>(users_->EditLayer());
        if (!csv || gen == nullptr) continue;
        std::vector<std::string> fields;
        SplitCsvLine(line.value, kCsvFileMaxFields, fields);
        gen->UnjoinCsv();
        if (fields.size() > 1) gen->SetJoinType(static_cast<int>(ReadLeadingInteger(fields[1])));
        if (gen->LoadJoinCsv(*csv) == kResultSuccess) SetLastFolder(kFolderCsv, GetFolderPart(*csv));
        continue;
      }
      const std::optional<std::string> resolved = ResolveDataPath(state, value.path);
      if (id == kWrkGenFile || id == kWrkVltFile) {
        state.inBlock = false;
        state.layerOpened = resolved && users_->OpenUserLayers({*resolved});
        continue;
      }
      if (IsUnbuiltUserLayerKey(id)) {
        state.layerOpened = false;
        state.inBlock = resolved.has_value();
        if (resolved) {
          KeptWorkLine kept;
          kept.step = kStepUserLayers;
          kept.isPath = true;
          kept.key = GetWrkKeyName(id);
          kept.absolutePath = *resolved;
          kept.rest = value.rest;
          keep.lines.push_back(std::move(kept));
        }
        continue;
      }
      if (!resolved) continue;
      bool taken = false;
      const std::string key = GetWrkKeyName(id);
      for (const auto& manager : managers_) {
        if (manager.get() != users_ && manager->ReadWorkFilePathLine(key, value, *resolved)) {
          taken = true;
          break;
        }
      }
      if (!taken) {
        KeptWorkLine kept;
        kept.step = StepOfKey(id);
        kept.isPath = true;
        kept.key = key;
        kept.absolutePath = *resolved;
        kept.rest = value.rest;
        keep.lines.push_back(std::move(kept));
      }
      continue;
    }

    const int id = LookupWrkKey(line.key);
    if (id == kWrkSpaceImaging) continue;
    if (IsWrkLayerBoundKey(id)) {
      KivData* layer = users_->EditLayer();
      if (state.inBlock || !state.layerOpened || layer == nullptr) {
        keepWithLayer(line);
        continue;
      }
      if (id == kWrkGenDisp) {
        DrawSetting setting;
        FontInfo labelStyle = DrawSetting::DefaultLabelStyle();
        if (auto* drawer = dynamic_cast<KivDraw*>(layer->Drawer())) drawer->GetDefaultLabelFont(labelStyle);
        if (ParseGenDispValue(line.value, labelStyle, setting)) layer->SetDrawSettings(setting);
      } else if (id == kWrkInfoToolTip2) {
        TooltipSettings tooltips;
        if (ParseInfoToolTipValue(line.value, tooltips)) layer->SetTooltipSettings(tooltips);
      } else {
        keepWithLayer(line);
      }
      continue;
    }
    if (IsObjectWindowKey(id) || id < 0) {
      if (!keepWithLayer(line) && id < 0) keepGeneral(line, id);
      continue;
    }
    if (IsBackgroundKey(id)) {
      // Backgrounds, images, elevation and tiles: their managers read what they know.
      const std::string key = GetWrkKeyName(id);
      bool taken = false;
      for (const auto& manager : managers_) {
        if (manager.get() != users_ && manager->ReadWorkFileLine(key, line.value)) {
          taken = true;
          break;
        }
      }
      if (!taken) keepGeneral(line, id);
      continue;
    }
    switch (id) {
      case kWrkMainWnd: {
        if (mainWindow == nullptr) {
          keep.mainWndRaw = line.raw;
          break;
        }
        std::vector<std::string> f;
        const int n = SplitCsvLine(line.value, kMainWndMaxFields, f);
        if (n < 1) break;
        if (ReadLeadingInteger(f[0]) == 1) {
          mainWindow->showMaximized();
        } else if (n == 5) {
          const auto v = [&](int i) { return static_cast<int>(std::clamp<long long>(ReadLeadingInteger(f[static_cast<std::size_t>(i)]), -1000000, 1000000)); };
          const QRect rect = platform::ClampRectToVirtualScreen(QRect(QPoint(v(1), v(2)), QPoint(v(3) - 1, v(4) - 1)));
          mainWindow->showNormal();
          mainWindow->setGeometry(rect);
        }
        break;
      }
      case kWrkViewArea: {
        std::vector<std::string> f;
        if (SplitCsvLine(line.value, kViewAreaMaxFields, f) < 4) break;
        double v[4];
        bool sane = true;
        for (int i = 0; i < 4; ++i) {
          v[i] = ReadDouble(f[static_cast<std::size_t>(i)]);
          const double limit = (i % 2 == 0) ? kMaxViewLongitude : kMaxViewLatitude;
          if (!std::isfinite(v[i]) || std::fabs(v[i]) > limit) sane = false;
        }
        if (!sane) {
          Refuse(state, line, "表示範囲が経緯度の範囲外");
          break;
        }
        state.viewArea = FRECT{v[0], v[1], v[2], v[3]};
        state.viewAreaValue = line.value;
        if (view == nullptr) keep.viewAreaRaw = line.raw;
        break;
      }
      case kWrkEditLayer: {
        const long long index = ReadLeadingInteger(line.value);
        if (index < 0 || index >= kMaxLayerValues) {
          Refuse(state, line, "編集レイヤの番号が範囲外");
          break;
        }
        state.editLayer = static_cast<int>(index);
        break;
      }
      case kWrkSnapLayer:
        if (!ParseWorkIntList(line.value, kMaxLayerValues, 0, 3, state.snapModes)) {
          Refuse(state, line, "スナップの値の数または値が範囲外");
        }
        break;
      case kWrkReadonlyLayer:
        if (!ParseWorkIntList(line.value, kMaxLayerValues, 0, 1, state.readOnly)) {
          Refuse(state, line, "読み取り専用の値の数または値が範囲外");
        }
        break;
      case kWrkGenNew: {
        std::vector<std::string> f;
        if (SplitCsvLine(line.value, kGenNewMaxFields, f) < 2) break;
        const long long kind = ReadLeadingInteger(f[0]);
        if (kind == 1 || kind == 2 || kind == 3 || kind == 5) {
          users_->CreateUserLayer(f[1], kDataKindGen, static_cast<int>(kind), 0);
        }
        break;
      }
      case kWrkBakDisp:
        // The oldest form is read into the same block and written back as the newest.
        ReadBakDispValue(line.value, state.display);
        break;
      case kWrkBakDisp2:
        ReadBakDisp2Value(line.value, state.display);
        break;
      case kWrkMeshDisp:
      case kWrkMeshDisp1:
      case kWrkBlDisp:
      case kWrkGyoDisp:
        if (view == nullptr) {
          if (id != kWrkMeshDisp) keep.overlayRaw[id == kWrkMeshDisp1 ? 0 : id == kWrkBlDisp ? 1 : 2] = line.raw;
        } else if (id == kWrkMeshDisp) {
          ReadMeshDispLine(line.value, view->MeshOverlay());
        } else if (id == kWrkMeshDisp1) {
          ReadMeshDisp1Line(line.value, view->MeshOverlay());
        } else if (id == kWrkBlDisp) {
          ReadBlDispLine(line.value, view->GraticuleOverlay());
        } else {
          ReadGyoDispLine(line.value, view->CoastlineMap());
        }
        break;
      case kWrkPrintEnv:
        if (view == nullptr) {
          keep.printEnvRaw = line.raw;
        } else if (std::optional<PaperChoice> paper = ReadPrintEnvValue(line.value, view->GetPrintSetting())) {
          keep.paper = *paper;
        }
        break;
      case kWrkFontInfo:
        ReadTextStyleSetting(line.value, kInfoStyleNormal);
        break;
      case kWrkFontInfo2:
        ReadTextStyleSetting(line.value, kInfoStyleMaximised);
        break;
      case kWrkSysEnvMode:
        if (app_ != nullptr) app_->ReadSysEnvLine(line.value);
        break;
      case kWrkMyPage: {
        if (app_ == nullptr || app_->GetMarkManager() == nullptr) break;
        std::vector<int> codes;
        if (!ParseWorkIntList(line.value, MarkManager::kMaxMyPage, INT32_MIN, INT32_MAX, codes)) {
          Refuse(state, line, "記号の数が多すぎる");
          break;
        }
        app_->GetMarkManager()->ParseMyPage(line.value);
        break;
      }
      case kWrkLayerWnd:
      case kWrkSnapWnd:
      case kWrkReadonlyWnd: {
        std::vector<std::string> f;
        if (SplitCsvLine(line.value, kLayerWindowMaxFields, f) < kLayerWindowMinFields) break;
        if (mainWindow == nullptr) {
          keepGeneral(line, id);
          break;
        }
        // A missing window is made by its command, which shows it.
        QWidget* window = nullptr;
        if (id == kWrkLayerWnd) {
          if (layerPanel_ == nullptr) OnShowLayerPanel();
          window = layerPanel_.get();
        } else if (id == kWrkSnapWnd) {
          if (snapWindow_ == nullptr) OnSnapLayers();
          window = snapWindow_.get();
        } else {
          if (readOnlyWindow_ == nullptr) OnReadOnlyLayers();
          window = readOnlyWindow_.get();
        }
        if (window == nullptr) break;
        const auto v = [&](int i) { return static_cast<int>(std::clamp<long long>(ReadLeadingInteger(f[static_cast<std::size_t>(i)]), -1000000, 1000000)); };
        const QRect client(QPoint(v(1), v(2)), QPoint(v(3) - 1, v(4) - 1));
        if (client.width() > 0 && client.height() > 0) window->setGeometry(platform::GetClampedWindowRect(mainWindow, client));
        window->setVisible(v(0) != 0);
        break;
      }
      default:
        keepGeneral(line, id);
        break;
    }
  }

  // After the last line.
  SetDisplaySetting(state.display, false);
  const int layerCount = static_cast<int>(users_->Layers().size());
  if (state.editLayer >= 0 && state.editLayer < layerCount) {
    KivData* layer = users_->Layers()[static_cast<std::size_t>(state.editLayer)].get();
    if (!IsUserGroupKind(layer->DataKind())) users_->SetEditLayer(layer);
  }
  if (!state.snapModes.empty() && static_cast<int>(state.snapModes.size()) == layerCount) {
    for (int i = 0; i < layerCount; ++i) {
      users_->Layers()[static_cast<std::size_t>(i)]->SetSnapMode(state.snapModes[static_cast<std::size_t>(i)]);
    }
  }
  if (!state.readOnly.empty() && static_cast<int>(state.readOnly.size()) == layerCount) {
    for (int i = 0; i < layerCount; ++i) {
      KivData& layer = *users_->Layers()[static_cast<std::size_t>(i)];
      if (!layer.IsReadOnly() && state.readOnly[static_cast<std::size_t>(i)] != 0) layer.SetReadOnly(true);
    }
  }
  layerBitmapStale = true;
  backgroundBitmapStale = true;
  emit DocumentChanged(kChangeExtent | kChangeLayers | kChangeEditLayer | kChangeTitle, FRECT{});
  if (view != nullptr) {
    const FRECT& r = state.viewArea;
    if (r.xmax > r.xmin && r.ymax > r.ymin) {
      FRECT area = r;
      if (!IsGeographicDisplay()) LonLatRectToMercator(r, area);
      view->SetViewArea(area);
      FRECT shown;
      view->GetViewExtent(shown);
      keep.viewAreaValue = state.viewAreaValue;
      keep.appliedExtent = shown;
    } else {
      view->UpdateFullExtent(true);
    }
    view->ClearViewHistory();
  }
  UpdateTitle();
  if (layerPanel_ != nullptr) layerPanel_->Refresh();
  if (snapWindow_ != nullptr) snapWindow_->Refresh();
  if (readOnlyWindow_ != nullptr) readOnlyWindow_->Refresh();

  if (!state.missing.empty()) {
    ShowWarning(kMissingFilesText, path.c_str(), JoinReport(state.missing).c_str());
  }
  if (!state.refused.empty()) {
    ShowWarning(kRefusedLinesText, path.c_str(), JoinReport(state.refused).c_str());
  }
  return kResultSuccess;
}

// --- Writing -------------------------------------------------------------------------------

std::string CKivDoc::FormatWorkFile(const std::string& path) const {
  std::string out;
  auto put = [&out](std::string_view utf8Line) {
    std::string_view line = utf8Line;
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
    out += platform::Cp932FromUtf8(line);
    out += "\r\n";
  };
  auto putRaw = [&out](std::string_view raw) {
    out += raw;
    out += "\r\n";
  };
  const WorkFileKeep* keep = workKeep_.get();
  auto putKept = [&](int step) {
    if (keep == nullptr) return;
    for (const KeptWorkLine& kept : keep->lines) {
      if (kept.step != step) continue;
      if (kept.isPath) {
        put(FormatPathLine(kept.key, path, kept.absolutePath, kept.rest));
      } else {
        putRaw(kept.raw);
      }
    }
  };
  CKivView* view = app_ != nullptr ? app_->View() : nullptr;
  QMainWindow* mainWindow = app_ != nullptr ? app_->MainWindow() : nullptr;

  // 1-2: the main window and the view area.
  if (mainWindow != nullptr) {
    const bool maximised = mainWindow->isMaximized();
    const QRect r = maximised ? mainWindow->normalGeometry() : mainWindow->geometry();
    char buffer[160];
    std::snprintf(buffer, sizeof buffer, "MainWndKey=%d,%d,%d,%d,%d", maximised ? 1 : 0, r.left(),
                  r.top(), r.left() + r.width(), r.top() + r.height());
    put(buffer);
  } else if (keep != nullptr && keep->mainWndRaw) {
    putRaw(*keep->mainWndRaw);
  }
  if (view != nullptr) {
    FRECT extent;
    view->GetViewExtent(extent);
    if (keep != nullptr && keep->appliedExtent && *keep->appliedExtent == extent) {
      put("ViewArea=" + *keep->viewAreaValue);
    } else {
      FRECT lonLat = extent;
      if (!IsGeographicDisplay()) MercatorRectToLonLat(extent, lonLat);
      put("ViewArea=" + FormatDouble8(lonLat.xmin) + "," + FormatDouble8(lonLat.ymin) + "," +
          FormatDouble8(lonLat.xmax) + "," + FormatDouble8(lonLat.ymax));
    }
  } else if (keep != nullptr && keep->viewAreaRaw) {
    putRaw(*keep->viewAreaRaw);
  }
  // 3-6: overlays and printing.
  if (view != nullptr) {
    put(FormatMeshDisp1Line(view->MeshOverlay().Setting()));
    put(FormatBlDispLine(view->GraticuleOverlay().Setting()));
    put(FormatGyoDispLine(view->CoastlineMap().Setting()));
    put(std::string(kPrintEnvKey) + "=" +
        WritePrintEnvValue(view->GetPrintSetting(), keep != nullptr ? keep->paper : PaperChoice{}));
  } else if (keep != nullptr) {
    for (const auto& raw : keep->overlayRaw) {
      if (raw) putRaw(*raw);
    }
    if (keep->printEnvRaw) putRaw(*keep->printEnvRaw);
  }
  // 7-10: text styles, environment, my page, display block.
  put("FontInfo=" + FormatTextStyleSetting(infoStyles_[kInfoStyleNormal]));
  put("FontInfo2=" + FormatTextStyleSetting(infoStyles_[kInfoStyleMaximised]));
  if (app_ != nullptr) {
    std::string line;
    app_->WriteSysEnvLine(line, "SysEnvModeKey");
    put(line);
    if (const MarkManager* marks = app_->GetMarkManager()) {
      std::string page;
      marks->PrintMyPage(page, "MyPage");
      if (!page.empty()) put(page);
    }
  }
  put(std::string(kBakDisp2Key) + "=" + WriteBakDisp2Value(displaySetting_));
  putKept(10);
  // 11-14: furniture and floating windows (kept until their lines are built here).
  putKept(kStepTitle);
  putKept(kStepLegend);
  putKept(kStepFloating);
  putKept(kStepLinkMenu);
  // 15: the three layer windows.
  auto putWindow = [&](const char* key, const QWidget* window) {
    if (window == nullptr || mainWindow == nullptr) return;
    const QRect frame = window->geometry();
    const QPoint topLeft = mainWindow->mapFromGlobal(frame.topLeft());
    char buffer[160];
    std::snprintf(buffer, sizeof buffer, "%s=%d,%d,%d,%d,%d", key, window->isVisible() ? 1 : 0,
                  topLeft.x(), topLeft.y(), topLeft.x() + frame.width(), topLeft.y() + frame.height());
    put(buffer);
  };
  putWindow("LayerWnd", layerPanel_.get());
  putWindow("SnapWnd", snapWindow_.get());
  putWindow("ReadonlyWnd", readOnlyWindow_.get());
  putKept(kStepLayerWindows);
  // 16-17: edit layer, snap modes and read-only flags.
  const LayerList& layers = users_->Layers();
  for (std::size_t i = 0; i < layers.size(); ++i) {
    if (layers[i].get() == users_->EditLayer()) put("EditLayer=" + std::to_string(i));
  }
  if (!layers.empty()) {
    std::string snap = "SnapLayer=";
    std::string readOnly = "ReadonlyLayer=";
    for (std::size_t i = 0; i < layers.size(); ++i) {
      if (i > 0) {
        snap += ',';
        readOnly += ',';
      }
      snap += std::to_string(layers[i]->SnapModeBits());
      readOnly += layers[i]->IsReadOnly() ? '1' : '0';
    }
    put(snap);
    put(readOnly);
  }
  // 18-19: backgrounds in the order of the manager table, then what is kept of them.
  const std::vector<DocManagerRow>& rows = DocManagerRows();
  for (const DocLayerManager::Role role :
       {DocLayerManager::Role::kVectorBackground, DocLayerManager::Role::kRaster}) {
    for (std::size_t i = 0; i < managers_.size(); ++i) {
      if (rows[i].role != role) continue;
      std::vector<std::string> lines;
      managers_[i]->WriteWorkFileLinesFor(path, lines);
      for (const std::string& line : lines) put(line);
    }
    putKept(role == DocLayerManager::Role::kVectorBackground ? kStepVectorBackgrounds : kStepRasters);
  }
  // 20: the user layers, each followed by its own lines and the lines kept with it.
  for (const auto& entry : layers) {
    const KivData& layer = *entry;
    if (IsUserGroupKind(layer.DataKind())) continue;
    const auto* gen = dynamic_cast<const Gen*>(&layer);
    if (gen != nullptr && gen->GetLiveAttributeCount() == 0) {
      std::string line = "GenNew=" + std::to_string(layer.GeometryKind()) + ",";
      WriteCsvText(line, MakeRelativePath(path, layer.PathName()));
      put(line);
      continue;
    }
    const char* key = nullptr;
    if (layer.DataKind() == 1 || layer.DataKind() == 2) key = "VltFile";
    if (layer.DataKind() == kDataKindGen) key = "GenFile";
    if (key == nullptr || !FileExists(layer.PathName())) continue;
    put(FormatPathLine(key, path, layer.PathName(), {}));
    if (gen != nullptr && gen->GetJoinedRowCount() > 0 && layer.JoinType() != 2 &&
        !layer.JoinedTablePath().empty()) {
      put(FormatPathLine("CsvFile", path, layer.JoinedTablePath(), std::to_string(layer.JoinType())));
    }
    put("GenDisp=" + FormatGenDispValue(layer.GetDrawSettings()));
    put("InfoToolTip2=" + FormatInfoToolTipValue(layer.GetTooltipSettings()));
    if (keep != nullptr) {
      const auto kept = keep->layers.find(&layer);
      if (kept != keep->layers.end() && kept->second.path == layer.PathName()) {
        for (const std::string& raw : kept->second.raw) putRaw(raw);
      }
    }
  }
  putKept(kStepUserLayers);
  return out;
}

ResultCode CKivDoc::WriteWorkFile(const std::string& path) {
  const std::string bytes = FormatWorkFile(path);
  const ResultCode result = WriteFileReplacing(fs::u8path(path), bytes);
  if (result != kResultSuccess) return result == kResultCannotOpen ? kResultCannotOpen : result;
  if (app_ != nullptr) app_->RecentFiles().Add(path);
  return kResultSuccess;
}

// --- Opening and the commands --------------------------------------------------------------

void CKivDoc::OpenWorkFile(const std::string& path) {
  if (!QuerySaveAll()) return;
  workFileLoading = true;
  const ResultCode result = ReadWorkFile(path);
  workFileLoading = false;
  if (result != kResultSuccess) {
    ShowFileError(result, path);
    return;
  }
  if (app_ != nullptr) {
    app_->RecentFiles().Add(path);
    if (QMainWindow* window = app_->MainWindow()) window->activateWindow();
  }
  SetLastFolder(kFolderWrk, GetFolderPart(path));
}

void CKivDoc::OnWorkFileOpen() {
  platform::OpenFileRequest request;
  request.title = kWorkFileOpenTitle;
  request.filter = kWorkFileFilter;
  request.folder = GetLastFolder(kFolderWrk);
  request.multiSelect = false;
  const std::optional<platform::OpenFileChoice> choice = platform::Ui().ChooseFileToOpen(request);
  if (choice && !choice->path.empty()) OpenWorkFile(choice->path);
}

void CKivDoc::OnWorkFileSaveAs() {
  if (!QuerySaveAll()) return;
  platform::SaveFileRequest request;
  request.filter = kWorkFileFilter;
  request.folder = GetLastFolder(kFolderWrk);
  request.defaultExtension = kWorkFileExtension;
  if (!workFilePath_.empty()) {
    request.defaultName = GetFileNamePart(workFilePath_);
  } else if (users_->EditLayer() != nullptr) {
    request.defaultName = GetFileTitlePart(users_->EditLayer()->PathName());
  }
  const std::optional<platform::SaveFileChoice> choice = platform::Ui().ChooseFileToSave(request);
  if (!choice || choice->path.empty()) return;
  const ResultCode result = WriteWorkFile(choice->path);
  if (result != kResultSuccess) {
    ShowFileError(result, choice->path);
    return;
  }
  workFilePath_ = choice->path;
  SetLastFolder(kFolderWrk, GetFolderPart(choice->path));
  UpdateTitle();
}

void CKivDoc::OnWorkFileSave() {
  if (workFilePath_.empty()) {
    OnWorkFileSaveAs();
    return;
  }
  if (!QuerySaveAll()) return;
  const ResultCode result = WriteWorkFile(workFilePath_);
  if (result != kResultSuccess) {
    ShowFileError(result, workFilePath_);
    return;
  }
  UpdateTitle();
}

void CKivDoc::MapWorkFileCommands() {
  MapCommand(kWorkFileOpenCommand, [this] { OnWorkFileOpen(); });
  MapCommand(kWorkFileSaveCommand, [this] { OnWorkFileSave(); });
  MapCommand(kWorkFileSaveAsCommand, [this] { OnWorkFileSaveAs(); });
  for (const int id : {kWorkFileOpenCommand, kWorkFileSaveCommand, kWorkFileSaveAsCommand}) {
    MapUpdate(id, [](CommandUI& ui) { ui.Enable(true); });
  }
}
