// The user layers' keys of a work file: the layer files, the lines that apply to the layer
// named last, and the per-layer lists applied after the last line.
#include <QMainWindow>

#include <algorithm>
#include <array>
#include <cstdint>
#include <iterator>
#include <memory>
#include <span>

#include "app/CKivApp.h"
#include "app/document/DocLayerGroups.h"
#include "app/document/InfoWindows.h"
#include "app/document/LeaderWindows.h"
#include "app/view/CKivView.h"
#include "app/document/ShapefileBackedOpen.h"
#include "app/commands/ShpImportCommands.h"
#include "app/document/UserLayerManager.h"
#include "app/workfile/WorkFileReading.h"
#include "common/CsvFields.h"
#include "common/Numbers.h"
#include "common/PathUtil.h"
#include "draw/GenDraw.h"
#include "draw/KivDraw.h"
#include "furniture/ui/CAttrInfoDlg.h"
#include "furniture/ui/CLeadCalcDlg.h"
#include "furniture/ui/CLeadProfDlg.h"
#include "layers/Gen.h"
#include "layers/UserLayerWorkLines.h"
#include "platform/ui/WindowUtil.h"
#include "thematic/GraphSetting.h"
#include "thematic/RankSetting.h"

namespace {

// The pending per-layer lists hold at most this many values (one per user layer).
constexpr int kMaxLayerValues = 1000;
constexpr int kGenNewMaxFields = 20;
constexpr int kCsvFileMaxFields = 4;

// The keys of imported shapefiles, in key order, and the import each asks for.
constexpr int kImportShapefileKeys[] = {kWrkImportShpFile, kWrkImportShpFile + 1, kWrkImportShpFile + 2,
                                        kWrkGisPlazaFile};
constexpr int kImportShapefileKinds[] = {kDataKindShpGeographic, kDataKindShpPlane, kDataKindShpUtm,
                                         kDataKindStatistics};
// A plane zone field outside 1-19 is no zone: the import asks for one.
constexpr int kMaxPlaneZone = 19;
// The graph lines, oldest first.
constexpr int kWrkGraph = 111;
constexpr int kWrkGraph1 = 112;
constexpr int kWrkGraph2 = 113;
constexpr int kWrkGraph3 = 114;
// The colour-class lines, oldest first.
constexpr int kWrkRank = 115;
constexpr int kWrkRank1 = 116;
constexpr int kWrkRank2 = 117;
constexpr int kWrkRank3 = 118;
// Fields of a legend text style in a "Rank3" line.
constexpr int kLegendStyleFields = 7;
// A measurement window line: object number, leader line, rectangle, optional format.
constexpr int kMeasureWindowMinFields = 6;
constexpr int kMeasureWindowMaxFields = 40;
constexpr int kMeasureWindowFormatField = 6;
constexpr long long kMaxWindowCoordinate = 1000000;
// A profile window line: object number, leader line, rectangle, display mode.
constexpr int kProfileWindowFields = 7;
constexpr int kProfileWindowModeField = 6;
// An information window line: object number, format, photo shown, leader line, rectangle,
// then the text style in the settings order.
constexpr int kInfoWindowMinFields = 18;
constexpr int kInfoWindowMaxFields = 40;
constexpr int kInfoWindowStyleField = 8;
// Object-bound windows: general keys that act on the layer named last.
constexpr int kFirstObjectWindowKey = kWrkPointWnd;
constexpr int kLastObjectWindowKey = kWrkProfWnd;

// A legend line's window: at its rectangle when that has a size, else at the default place;
// hidden again for state 2.
void ShowLegendOfLine(GenDraw& drawer, ThematicLegend which, const std::array<int, 5>& place) {
  const RECT rect{place[1], place[2], place[3], place[4]};
  const RECT* at = rect.right > rect.left && rect.bottom > rect.top ? &rect : nullptr;
  const bool graph = which == ThematicLegend::kGraph;
  if (graph) {
    drawer.ShowGraphLegend(at);
  } else {
    drawer.ShowRankLegend(at);
  }
  if (place[0] != 2) return;
  if (graph) {
    drawer.ShowGraphLegendWindow(false);
  } else {
    drawer.ShowRankLegendWindow(false);
  }
}

// A window's stored rectangle: left, top, right and bottom in the fields from first on, each
// kept within kMaxWindowCoordinate.
QRect StoredWindowRect(const std::vector<std::string>& f, std::size_t first) {
  auto coordinate = [&f](std::size_t i) {
    return static_cast<int>(std::clamp(ReadLeadingInteger(f[i]), -kMaxWindowCoordinate, kMaxWindowCoordinate));
  };
  return QRect(QPoint(coordinate(first), coordinate(first + 1)),
               QPoint(coordinate(first + 2) - 1, coordinate(first + 3) - 1));
}

}  // namespace

void CKivDoc::WorkFileReading::OwnLayerKeys() {
  Own({
      {kWrkGenFile, &WorkFileReading::OpenUserLayer},
      {kWrkVltFile, &WorkFileReading::OpenUserLayer},
      {kWrkGenExFile, &WorkFileReading::OpenShapefileBackedLayer},
      {kWrkCsvFile, &WorkFileReading::JoinCsv},
      {kWrkGenNew, &WorkFileReading::NewUserLayer},
      {kWrkGenDisp, &WorkFileReading::LayerDisplay},
      {kWrkInfoToolTip2, &WorkFileReading::LayerTooltips},
      {kWrkAtrListWnd, &WorkFileReading::LayerDataWindow},
      {kWrkAtrCardWnd, &WorkFileReading::LayerDataWindow},
      {kWrkCsvListWnd, &WorkFileReading::LayerDataWindow},
      {kWrkCsvCardWnd, &WorkFileReading::LayerDataWindow},
      {kWrkFindCsvWnd, &WorkFileReading::LayerDataWindow},
      {kWrkFindCsvNumWnd, &WorkFileReading::LayerDataWindow},
      {kWrkInfoWnd, &WorkFileReading::InfoWindowLine},
      {kWrkPointWnd, &WorkFileReading::MeasureWindowLine},
      {kWrkPointWnd + 1, &WorkFileReading::MeasureWindowLine},
      {kWrkPointWnd + 2, &WorkFileReading::MeasureWindowLine},
      {kWrkProfWnd, &WorkFileReading::ProfileWindowLine},
      {kWrkGraph, &WorkFileReading::GraphLine},
      {kWrkGraph1, &WorkFileReading::GraphLine},
      {kWrkGraph2, &WorkFileReading::GraphLine},
      {kWrkGraph3, &WorkFileReading::GraphLine},
      {kWrkRank, &WorkFileReading::RankLine},
      {kWrkRank1, &WorkFileReading::RankLine},
      {kWrkRank2, &WorkFileReading::RankLine},
      {kWrkRank3, &WorkFileReading::RankLine},
      {kWrkGenGroup, &WorkFileReading::UserGroup},
      {kWrkEditLayer, &WorkFileReading::EditLayerIndex},
      {kWrkSnapLayer, &WorkFileReading::SnapModes},
      {kWrkReadonlyLayer, &WorkFileReading::ReadOnlyFlags},
  });
  for (const int id : kImportShapefileKeys) Own({{id, &WorkFileReading::ImportShapefileLayer}});
  // The other lines of the layer named last (its windows, graphs and classes) go with it.
  for (int id = 0; id < kWrkKeyCount; ++id) {
    const bool objectWindow = id >= kFirstObjectWindowKey && id <= kLastObjectWindowKey;
    if ((objectWindow || IsWrkLayerBoundKey(id)) && !table_.IsOwned(id)) {
      Own({{id, &WorkFileReading::KeepWithLayerOrDrop}});
    }
  }
}

// The layer a line applies to: the one the last layer line opened. None while that line
// named a missing file or a layer this build cannot open; the line is then kept with the
// kept block, or dropped.
KivData* CKivDoc::WorkFileReading::LayerOfLine(const WorkFileLine& line) {
  KivData* layer = inBlock_ || !layerOpened_ ? nullptr : doc_.users_->EditLayer();
  if (layer == nullptr) KeepWithLayer(line);
  return layer;
}

void CKivDoc::WorkFileReading::OpenUserLayer(const WorkKeyLine& k) {
  const std::optional<std::string> resolved = Resolve(k.path->path);
  inBlock_ = false;
  layerOpened_ = resolved && doc_.users_->OpenUserLayers({*resolved});
  if (!resolved) {
    // A file missing now (a renamed folder, an unplugged drive): the layer's lines wait for
    // it in their place, so that the next save does not lose them. A file that is there but
    // was not opened (refused, or declined as open already) keeps nothing.
    KeepUnopened(k, kStepUserLayers);
    inBlock_ = true;
    keep_.userLayerKept = true;
  }
  layerSlots_.push_back(layerOpened_ ? doc_.users_->EditLayer() : nullptr);
}

// A shapefile edited with its dBase table opens as the menu opens it: the opener of plain
// user layers sends shapefiles to the import menu.
void CKivDoc::WorkFileReading::OpenShapefileBackedLayer(const WorkKeyLine& k) {
  const std::optional<std::string> resolved = Resolve(k.path->path);
  inBlock_ = false;
  layerOpened_ = resolved && doc_.users_->OpenFiles({*resolved}, kDataKindGenEx, ::OpenShapefileBackedLayer);
}

// The shapefile imported again, with the plane zone the line stores (asked when it has none).
void CKivDoc::WorkFileReading::ImportShapefileLayer(const WorkKeyLine& k) {
  const std::optional<std::string> resolved = Resolve(k.path->path);
  inBlock_ = false;
  layerOpened_ = false;
  if (!resolved) return;
  const auto* key = std::find(std::begin(kImportShapefileKeys), std::end(kImportShapefileKeys), k.id);
  const int kind = kImportShapefileKinds[key - std::begin(kImportShapefileKeys)];
  int zone = 0;
  if (kind == kDataKindShpPlane) {
    const long long written = ReadLeadingInteger(k.path->rest);
    if (written >= 1 && written <= kMaxPlaneZone) zone = static_cast<int>(written);
  }
  layerOpened_ = ImportShapefiles(doc_, {*resolved}, kind, zone);
  if (layerOpened_) layerSlots_.push_back(doc_.users_->EditLayer());
}

void CKivDoc::WorkFileReading::JoinCsv(const WorkKeyLine& k) {
  if (!layerOpened_ || inBlock_) {
    if (inBlock_) KeepWithLayer(k.line);
    return;
  }
  const std::optional<std::string> csv = Resolve(k.path->path);
  auto* gen = dynamic_cast<Gen*>(doc_.users_->EditLayer());
  if (!csv || gen == nullptr) return;
  std::vector<std::string> fields;
  SplitCsvLine(k.line.value, kCsvFileMaxFields, fields);
  gen->UnjoinCsv();
  if (auto* drawer = dynamic_cast<GenDraw*>(gen->Drawer()); drawer != nullptr && drawer->DataWindows() != nullptr) {
    drawer->DataWindows()->CloseCsvWindows();
  }
  if (fields.size() > 1) gen->SetJoinType(static_cast<int>(ReadLeadingInteger(fields[1])));
  if (gen->LoadJoinCsv(*csv) == kResultSuccess) {
    doc_.SetLastFolder(kFolderCsv, GetFolderPart(*csv));
    gen->UseCsvSource();
  }
}

void CKivDoc::WorkFileReading::NewUserLayer(const WorkKeyLine& k) {
  std::vector<std::string> f;
  if (SplitCsvLine(k.line.value, kGenNewMaxFields, f) < 2) return;
  const long long kind = ReadLeadingInteger(f[0]);
  if (kind == 1 || kind == 2 || kind == 3 || kind == 5) {
    inBlock_ = false;
    doc_.users_->CreateUserLayer(f[1], kDataKindGen, static_cast<int>(kind), 0);
    layerSlots_.push_back(doc_.users_->EditLayer());
  }
}

void CKivDoc::WorkFileReading::LayerDisplay(const WorkKeyLine& k) {
  KivData* layer = LayerOfLine(k.line);
  if (layer == nullptr) return;
  DrawSetting setting;
  FontInfo labelStyle = DrawSetting::DefaultLabelStyle();
  if (auto* drawer = dynamic_cast<KivDraw*>(layer->Drawer())) drawer->GetDefaultLabelFont(labelStyle);
  if (ParseGenDispValue(k.line.value, labelStyle, setting)) layer->SetDrawSettings(setting);
}

// A data window of the layer named last, made and placed as the line says.
void CKivDoc::WorkFileReading::LayerDataWindow(const WorkKeyLine& k) {
  KivData* layer = LayerOfLine(k.line);
  if (layer == nullptr) return;
  auto* drawer = dynamic_cast<GenDraw*>(layer->Drawer());
  if (drawer == nullptr || drawer->DataWindows() == nullptr) return;
  // The key as the windows name it, whatever its case in the file.
  drawer->DataWindows()->RestoreWindowLine(GetWrkKeyName(k.id), k.line.value);
}

void CKivDoc::WorkFileReading::LayerTooltips(const WorkKeyLine& k) {
  KivData* layer = LayerOfLine(k.line);
  if (layer == nullptr) return;
  TooltipSettings tooltips;
  if (ParseInfoToolTipValue(k.line.value, tooltips)) layer->SetTooltipSettings(tooltips);
}

void CKivDoc::WorkFileReading::RankLine(const WorkKeyLine& k) {
  KivData* layer = LayerOfLine(k.line);
  if (layer == nullptr) return;
  const int maxFields = k.id == kWrkRank    ? RankSetting::kRankMaxFields
                        : k.id == kWrkRank3 ? RankSetting::kRank3MaxFields
                                            : RankSetting::kRank12MaxFields;
  std::vector<std::string> f;
  SplitCsvLine(k.line.value, maxFields, f);
  auto rank = std::make_unique<RankSetting>();
  const bool read = k.id == kWrkRank    ? rank->ParseWorkLineV0(f)
                    : k.id == kWrkRank1 ? rank->ParseWorkLineV1(f)
                    : k.id == kWrkRank2 ? rank->ParseWorkLineV2(f)
                                        : rank->ParseWorkLineV3(f);
  if (!read) {
    // A short line means nothing; a class count the record cannot hold is a damaged line.
    if (rank->count < 0 || rank->count > RankSetting::CapacityOf(rank->type)) Refuse(k.line, "色分けの分類数が範囲外");
    return;
  }
  const int geometry = layer->GeometryKind();
  if (geometry == kKindPoint) rank->alpha = RankSetting::kOpaque;
  // Polygon layers gained border colour and style as attribute columns 12 and 13.
  if (k.id == kWrkRank1 && geometry == kKindPolygon && rank->item1 > 11) rank->item1 += 2;
  std::array<int, 5> place{};
  if (k.id == kWrkRank) {
    rank->src = RankSetting::kFromJoinedTable;
    rank->type = RankSetting::kByValueRanges;
    if (geometry == kKindPolygon) {
      rank->style = 0;
      if (rank->alpha < 10) rank->alpha = RankSetting::kOpaque;
    } else {
      rank->alpha = RankSetting::kOpaque;
    }
    rank->SpreadRangeStyles();
    place[0] = 1;  // shown at its default place
  } else {
    const int first = k.id == kWrkRank3 ? 0 : 7;
    for (int i = 0; i < 5; ++i) place[static_cast<std::size_t>(i)] = static_cast<int>(ReadLeadingInteger(f[static_cast<std::size_t>(first + i)]));
  }
  DrawSetting setting = layer->GetDrawSettings();
  setting.thematicFlags |= DrawSetting::kClassesShown;
  layer->SetDrawSettings(setting);
  layer->EnsureRankSetting();
  layer->SetRankSetting(*rank);
  layer->UpdateThematicValues();
  layer->SetRankLegendPlace(place);
  if (place[0] == 0) return;
  const int n = rank->count;
  int styles = -1;
  if (k.id == kWrkRank3) {
    if (rank->type == RankSetting::kByValueRanges && static_cast<int>(f.size()) >= 2 * n + 41) styles = 2 * n + 27;
    if (rank->type == RankSetting::kByUniqueValues && static_cast<int>(f.size()) >= 7 * n + 39) styles = 7 * n + 25;
  }
  if (styles >= 0) {
    FontInfo title;
    FontInfo items;
    doc_.GetRankLegendFonts(&title, &items);
    const std::span<const std::string> all(f);
    title.ParseFields(all.subspan(static_cast<std::size_t>(styles), kLegendStyleFields));
    items.ParseFields(all.subspan(static_cast<std::size_t>(styles + kLegendStyleFields), kLegendStyleFields));
    doc_.SetRankLegendFonts(title, items);
  }
  if (auto* drawer = dynamic_cast<GenDraw*>(layer->Drawer())) ShowLegendOfLine(*drawer, ThematicLegend::kRank, place);
}

void CKivDoc::WorkFileReading::GraphLine(const WorkKeyLine& k) {
  KivData* layer = LayerOfLine(k.line);
  if (layer == nullptr || doc_.users_->GetLayerCount() == 0) return;
  auto* drawer = dynamic_cast<GenDraw*>(layer->Drawer());
  if (drawer == nullptr) return;
  std::vector<std::string> f;
  SplitCsvLine(k.line.value, GraphSetting::kMaxLineFields, f);
  GraphSetting graph;
  GraphSetting::LegendPlace place{};
  bool computeLegend = k.id == kWrkGraph;
  const GraphSetting::LineResult result = k.id == kWrkGraph3 ? graph.ParseWorkLine(f, place)
                                          : k.id == kWrkGraph  ? graph.ParseGraph0Line(f, place)
                                                               : graph.ParseGraph12Line(f, place, computeLegend);
  if (result == GraphSetting::LineResult::kBadCount) {
    Refuse(k.line, "グラフの項目数が範囲外");
    return;
  }
  if (result != GraphSetting::LineResult::kRead) return;
  drawer->SetGraphSettings(graph);
  DrawSetting setting = layer->GetDrawSettings();
  setting.thematicFlags |= DrawSetting::kGraphsShown;
  layer->SetDrawSettings(setting);
  drawer->BuildGraphData();
  if (computeLegend) {
    std::string maxText;
    std::string midText;
    if (drawer->GetGraphLegendValues(maxText, midText)) {
      graph.SetLegendValues(maxText, midText);
      drawer->SetGraphSettings(graph);
    }
  }
  drawer->SetGraphLegendPlace(place);
  if (place[0] == 0) return;
  const std::size_t styles = static_cast<std::size_t>(2 * graph.ItemCount() + GraphSetting::kGraph3ItemStart);
  if (k.id == kWrkGraph3 && f.size() >= styles + 2 * GraphSetting::kStyleFields) {
    FontInfo title;
    FontInfo items;
    doc_.GetGraphLegendFonts(&title, &items);
    const std::span<const std::string> all(f);
    title.ParseFields(all.subspan(styles, GraphSetting::kStyleFields));
    items.ParseFields(all.subspan(styles + GraphSetting::kStyleFields, GraphSetting::kStyleFields));
    doc_.SetGraphLegendFonts(title, items);
  }
  ShowLegendOfLine(*drawer, ThematicLegend::kGraph, place);
}

void CKivDoc::WorkFileReading::UserGroup(const WorkKeyLine& k) {
  if (inBlock_) {
    // The members include a layer this build keeps unopened: the line stays with it.
    KeepWithLayer(k.line);
    return;
  }
  // The name may hold commas: the two numbers are the last two fields.
  const std::string_view value = k.line.value;
  const std::size_t second = value.rfind(',');
  const std::size_t first = second == std::string_view::npos || second == 0 ? std::string_view::npos
                                                                            : value.rfind(',', second - 1);
  if (first == std::string_view::npos) {
    Refuse(k.line, "グループの値が不足");
    return;
  }
  const std::string name(value.substr(0, first));
  const long long count = ReadLeadingInteger(value.substr(first + 1, second - first - 1));
  const long long expanded = ReadLeadingInteger(value.substr(second + 1));
  if (name.empty() || count < 1 || count > kMaxLayerValues) {
    Refuse(k.line, "グループの名称またはメンバー数が不正");
    return;
  }
  // The members are the layers opened last, newest first (the order they were listed in).
  std::vector<KivData*> members;
  const LayerList& layers = doc_.users_->Layers();
  for (auto it = layers.rbegin(); it != layers.rend() && static_cast<long long>(members.size()) < count; ++it) {
    KivData* layer = it->get();
    if (IsUserGroupKind(layer->DataKind()) || layer->ParentGroup() != nullptr) break;
    members.push_back(layer);
  }
  KivData* group = doc_.Groups().SetLayerGroup(nullptr, name, members, kDataKindUserGroup);
  if (group != nullptr) group->SetGroupExpanded(expanded == 1);
}

void CKivDoc::WorkFileReading::EditLayerIndex(const WorkKeyLine& k) {
  keep_.layerListRaw.push_back(k.line.raw);
  const long long index = ReadLeadingInteger(k.line.value);
  if (index < 0 || index >= kMaxLayerValues) {
    Refuse(k.line, "編集レイヤの番号が範囲外");
    return;
  }
  editLayer_ = static_cast<int>(index);
}

void CKivDoc::WorkFileReading::SnapModes(const WorkKeyLine& k) {
  keep_.layerListRaw.push_back(k.line.raw);
  if (!ParseWorkIntList(k.line.value, kMaxLayerValues, 0, 3, snapModes_)) {
    Refuse(k.line, "スナップの値の数または値が範囲外");
  }
}

void CKivDoc::WorkFileReading::ReadOnlyFlags(const WorkKeyLine& k) {
  keep_.layerListRaw.push_back(k.line.raw);
  if (!ParseWorkIntList(k.line.value, kMaxLayerValues, 0, 1, readOnly_)) {
    Refuse(k.line, "読み取り専用の値の数または値が範囲外");
  }
}

// The lists name the layers by their place, so they wait until every layer is open; a list
// of another length than the layers is ignored.
void CKivDoc::WorkFileReading::ApplyLayerLists() {
  // The lists count the layers, not the group entries.
  std::vector<KivData*> layers;
  for (const auto& entry : doc_.users_->Layers()) {
    if (!IsUserGroupKind(entry->DataKind())) layers.push_back(entry.get());
  }
  // With layers kept unopened the places count them too: each place is its line's layer.
  if (keep_.userLayerKept) {
    layers = layerSlots_;
    std::erase_if(layers, [this](KivData* layer) {
      return layer != nullptr && std::none_of(doc_.users_->Layers().begin(), doc_.users_->Layers().end(),
                                              [layer](const auto& entry) { return entry.get() == layer; });
    });
  }
  const int layerCount = static_cast<int>(layers.size());
  if (editLayer_ >= 0 && editLayer_ < layerCount && layers[static_cast<std::size_t>(editLayer_)] != nullptr) {
    doc_.users_->SetEditLayer(layers[static_cast<std::size_t>(editLayer_)]);
  }
  if (!snapModes_.empty() && static_cast<int>(snapModes_.size()) == layerCount) {
    for (int i = 0; i < layerCount; ++i) {
      if (KivData* layer = layers[static_cast<std::size_t>(i)]) layer->SetSnapMode(snapModes_[static_cast<std::size_t>(i)]);
    }
  }
  if (!readOnly_.empty() && static_cast<int>(readOnly_.size()) == layerCount) {
    for (int i = 0; i < layerCount; ++i) {
      KivData* layer = layers[static_cast<std::size_t>(i)];
      if (layer != nullptr && !layer->IsReadOnly() && readOnly_[static_cast<std::size_t>(i)] != 0) layer->SetReadOnly(true);
    }
  }
}

// The object of the layer opened last (the edit layer) that a leader window's line names by
// its number in objectField; no layer when there is none or the number names no object.
ObjectRef CKivDoc::WorkFileReading::LeaderWindowObject(const WorkKeyLine& k, const std::string& objectField) {
  auto* layer = dynamic_cast<Gen*>(LayerOfLine(k.line));
  if (layer == nullptr || doc_.users_->GetLayerCount() == 0) return {};
  const long long object = ReadLeadingInteger(objectField);
  if (object <= 0 || object > INT32_MAX || !layer->IsValidAttributeIndex(static_cast<int>(object))) return {};
  return MakeObjectRef(layer, static_cast<int>(object));
}

// The window is bound to the object of the layer opened last (the edit layer) and opened
// over the stored rectangle (kept on the screens) in the stored format with the stored
// style, photo or contents and leader switch. A line without a rectangle (the window was
// minimised) opens it at the top right of the view.
void CKivDoc::WorkFileReading::InfoWindowLine(const WorkKeyLine& k) {
  std::vector<std::string> f;
  if (SplitCsvLine(k.line.value, kInfoWindowMaxFields, f) < kInfoWindowMinFields) return;
  ObjectRef target = LeaderWindowObject(k, f[0]);
  if (target.layer == nullptr) return;
  const int format = static_cast<int>(std::clamp(ReadLeadingInteger(f[1]), 1LL, 5LL));
  const QRect client = StoredWindowRect(f, 4);
  target.flag = 1;
  QRect placed;
  if (client.width() > 0 && client.height() > 0 && mainWindow_ != nullptr) {
    placed = platform::GetClampedWindowRect(mainWindow_, client);
    target.flag = 2;
    target.rect = {placed.left(), placed.top(), placed.left() + placed.width(), placed.top() + placed.height()};
  }
  CAttrInfoDlg* window = doc_.Information().CreateInfoWindow(target, format, 0);
  if (window == nullptr) return;
  FontInfo style;
  style.SetDefaults();
  style.ParseSettingFields(std::span<const std::string>(f).subspan(kInfoWindowStyleField));
  window->ApplyStyle(style);
  if (window->PhotoShown() && ReadLeadingInteger(f[2]) == 0) window->OnCommand(CAttrInfoDlg::kContentsButton);
  const bool leaderOn = ReadLeadingInteger(f[3]) != 0;
  if (window->IsLeaderOn() != leaderOn) window->OnCommand(CAttrInfoDlg::kToggleLeaderCommand);
  if (!placed.isNull()) platform::PlaceWindowFrame(*window, mainWindow_, client);
  window->show();
}

// The window is bound to the object of the layer opened last (the edit layer), given the
// stored leader switch and placed at the stored rectangle when it has a size.
void CKivDoc::WorkFileReading::MeasureWindowLine(const WorkKeyLine& k) {
  std::vector<std::string> f;
  if (SplitCsvLine(k.line.value, kMeasureWindowMaxFields, f) < kMeasureWindowMinFields) return;
  const ObjectRef target = LeaderWindowObject(k, f[0]);
  if (target.layer == nullptr) return;
  const int kind = CLeadCalcDlg::kPosition + (k.id - kWrkPointWnd);
  int format = kind == CLeadCalcDlg::kArea ? display_.areaFormat : 0;
  if (f.size() > kMeasureWindowFormatField) {
    format = static_cast<int>(ReadLeadingInteger(f[kMeasureWindowFormatField]));
  }
  CLeadCalcDlg* window = doc_.Leaders().OpenMeasureWindow(target, kind, format);
  if (window == nullptr) return;
  const bool leaderOn = ReadLeadingInteger(f[1]) != 0;
  if (window->IsLeaderOn() != leaderOn) window->OnToggleLeader();
  const QRect client = StoredWindowRect(f, 2);
  if (client.width() > 0 && client.height() > 0 && mainWindow_ != nullptr) {
    platform::PlaceWindowFrame(*window, mainWindow_, client);
  }
  window->show();
}

void CKivDoc::WorkFileReading::ProfileWindowLine(const WorkKeyLine& k) {
  std::vector<std::string> f;
  if (SplitCsvLine(k.line.value, kMeasureWindowMaxFields, f) < kProfileWindowFields) return;
  const ObjectRef target = LeaderWindowObject(k, f[0]);
  if (target.layer == nullptr) return;
  const int mode = ReadLeadingInteger(f[kProfileWindowModeField]) == 1 ? 1 : 0;
  const QPoint origin = mainWindow_ != nullptr ? mainWindow_->mapToGlobal(QPoint(0, 0)) : QPoint();
  CLeadProfDlg* window = doc_.Leaders().OpenProfileWindow(target, mode, origin);
  if (window == nullptr) {
    // No elevation to draw from (its file could not be opened): the line stays with its layer.
    KeepWithLayer(k.line);
    return;
  }
  const bool leaderOn = ReadLeadingInteger(f[1]) != 0;
  if (window->IsLeaderOn() != leaderOn) window->OnCommand(CLeadProfDlg::kToggleLeaderCommand);
  const QRect client = StoredWindowRect(f, 2);
  if (client.width() > 0 && client.height() > 0 && mainWindow_ != nullptr) {
    // The stored rectangle is the window's with its frame.
    platform::PlaceWindowFrame(*window, mainWindow_, client);
  }
  window->show();
}
