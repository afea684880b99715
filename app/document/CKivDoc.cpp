/*
 * Builds the document, keeps it running and shuts it down. The constructor makes one manager per
 * row of the manager table, then the command objects, and wires them together with callbacks that
 * look up their targets only when called, since several targets are made later. Commands go
 * through the document's own handlers and then a fixed list of areas until one accepts. State
 * queries and the data extent are answered by walking the managers. Changes leave through one
 * signal, and cached images are marked stale before it is sent. Folders and text styles are read
 * from the settings at the start and written back at the end.
 */
#include "app/document/CKivDoc.h"
#include "raster/Ras.h"
#include "raster/ElevationManager.h"
#include "app/commands/ElevationCommands.h"
#include "raster/ui/CDemPropDlg.h"

#include <QApplication>
#include <QMainWindow>
#include <QPoint>

#include <functional>

#include <vector>

#include "common/CoastlineData.h"
#include "common/CsvFields.h"
#include "common/FileUtil.h"
#include "common/MercatorDisplay.h"
#include "common/PathUtil.h"
#include "common/TextHelpers.h"
#include "common/WebMercator.h"
#include "app/commands/BackgroundCommands.h"
#include "app/view/CKivView.h"
#include "layers/BackgroundListManager.h"
#include "app/ui/CBakAdminDlg.h"
#include "basemaps/KkdBackgroundManager.h"

#include "app/CKivApp.h"
#include "app/document/DocAreaPick.h"
#include "app/document/DocLayerGroups.h"
#include "app/document/DocInfoWindowHost.h"
#include "app/document/DocLayerWindows.h"
#include "app/document/DocManagerAccess.h"
#include "app/ui/CLayerDispDlg.h"
#include "app/ui/CLayerSetDlg.h"
#include "app/commands/DbfCommands.h"
#include "app/commands/ThematicCommands.h"
#include "app/document/DocManagerTable.h"
#include "app/commands/EditCommands.h"
#include "app/commands/FurnitureCommands.h"
#include "app/ui/GenLegendWindows.h"
#include "app/document/LeaderWindows.h"
#include "basemaps/KbnBackgroundManager.h"
#include "basemaps/SalBackgroundManager.h"
#include "app/commands/ListCommands.h"
#include "app/commands/BulkChangeCommands.h"
#include "app/commands/PhotoCommands.h"
#include "app/commands/SearchCommands.h"
#include "app/commands/SelectionCommands.h"
#include "app/commands/TileCommands.h"
#include "app/commands/WebServiceCommands.h"
#include "tiles/TileLayerManager.h"
#include "app/commands/ToolbarMenuCommands.h"
#include "app/commands/WayfoldCommands.h"
#include "app/document/UserLayerManager.h"
#include "draw/GyoDraw.h"
#include "draw/GenDraw.h"
#include "draw/KivDraw.h"
#include "furniture/ui/CAttrInfoDlg.h"
#include "furniture/ui/FurnitureRegistry.h"
#include "layers/ui/CLayerSnapDlg.h"
#include "layers/ExtentUnion.h"
#include "layers/GenRecords.h"
#include "platform/Settings.h"
#include "platform/TextCodec.h"

namespace {

constexpr const char* kSettingsSection = "Settings";
// The position is the information-window style index handed to InfoWindows, so the constructor and
// the destructor must use the same order.
constexpr const char* kInfoStyleKeys[2] = {"fontInfo", "fontInfo2"};
// The key of remembered zoom scales, removed at every exit.
constexpr const char* kZoomScaleSection = "ZoomScale";

// A row holds only what differs from FontInfo's defaults. Zero and nullptr mean "leave as it is",
// so a row cannot ask for weight 0.
struct FurnitureStyle {
  int height;
  int weight;          // 0: the default weight stays
  const char* face;    // nullptr: the default face stays
};

// Map title; graph legend first and second; colour-class legend first and second; elevation
// legend first and second.
constexpr FurnitureStyle kFurnitureStyles[CKivDoc::kFurnitureStyleCount] = {
    {-21, 700, nullptr},
    {-13, 700, nullptr},
    {-12, 0, nullptr},
    {-13, 700, "ＭＳ Ｐゴシック"},
    {-14, 0, "ＭＳ ゴシック"},
    {-12, 0, "ＭＳ Ｐゴシック"},
    {-12, 0, "ＭＳ ゴシック"},
};

}  // namespace

// Worked out anew at each call, because the answer depends on the display flag: degrees for the
// geographic display, the same rectangle converted to Web Mercator otherwise. A stored result
// would be in the wrong units once the flag changed.
FRECT GetCoastlineExtent() {
  const FRECT degrees = coastline_data::ExtentDegrees();
  if (!MercatorDisplayFlag()) return degrees;
  FRECT mercator;
  LonLatRectToMercator(degrees, mercator);
  return mercator;
}

// The position is the LastFolder value. Moving a key would hand one kind's saved folder to
// another, and a LastFolder value added without a key here would leave a null pointer at the end
// of the array, which both the reading and the writing loop would pass on.
const std::array<const char*, CKivDoc::kLastFolderCount> CKivDoc::kLastFolderKeys = {
    "Gen",      "Wrk",       "Csv",       "Vle",      "Vlk",      "Dm",        "Dxf",
    "Gpx",      "Kkd",       "Kml",       "Sal",      "Shp",      "Zmn",       "GeoJson",
    "GenShp",   "Plaza",     "Camera",    "Import",   "Export",   "ImgGsi",    "ImgGsi2",
    "ImgJmc",   "ImgNrm",    "ImgMap",    "Dem50cm",  "Dem2",     "Dem5",      "Dem50",
    "Dem250",   "Dem1km",    "DemGml5",   "DemGml10", "DemGml50", "DemGml250", "DemAster",
    "DemTiff",  "Kbn",       "Kbn2500",   "Kbn25000", "Sokuchi",  "Veldra50",  "Osm",
    "IntraTile", "AutoEtc",  "Gsimap",    "Jinsoku",  "TokyoMj",
};

// The order of the steps matters: managers first, as nearly everything asks for them, then the
// command objects, then the styles and settings. Objects receive the document while it is still
// being built, so their constructors may use only what was made before them.
CKivDoc::CKivDoc(CKivApp* app)
    : app_(app), infoHost_(MakeInfoWindowHost(*this, app)), furniture_(std::make_unique<FurnitureRegistry>()) {
  // leaders_ is still null here and is filled further down. The callback reads the member when it
  // is called, so it must not run before then.
  furniture_->drawAllLeaderLines = [this] { leaders_->DrawAllLeaderLines(nullptr); };
  // The managers are appended in row order without gaps, because ManagerOfKind and AllClosed use
  // the row index as the position in managers_.
  for (const DocManagerRow& row : DocManagerRows()) {
    managers_.push_back(row.make(*this, app, row));
    // The first manager that is a UserLayerManager becomes users_, a plain pointer into managers_.
    // Users() dereferences it without a test, so the table must contain such a row.
    if (users_ == nullptr) users_ = dynamic_cast<UserLayerManager*>(managers_.back().get());
  }
  // The Digital Map 25000 background keeps its own relief: the relief dialog and the
  // elevation lookups of the elevation manager reach it through these.
  if (auto* sal = dynamic_cast<SalBackgroundManager*>(ManagerOfKind(kDataKindDigitalMap25000))) {
    // Done after the loop, as both managers are looked up by kind and have to be in managers_
    // already. With either one absent nothing is linked.
    if (ElevationManager* elevation = Elevation()) elevation->SetOuterRelief(sal->OuterRelief());
  }
  // The data windows of every user layer follow the main window and count as its windows.
  const auto eachDataWindows = [this](const std::function<bool(LayerDataWindows&)>& visit) {
    // Stops at the first visit that returns true and passes that on, so one walker serves both hit
    // tests and moves. The layers are read at each call, which includes those opened later. Layers
    // whose drawer is no GenDraw, or has no data windows, are passed over.
    for (const auto& layer : users_->Layers()) {
      auto* drawer = dynamic_cast<GenDraw*>(layer->Drawer());
      if (drawer != nullptr && drawer->DataWindows() != nullptr && visit(*drawer->DataWindows())) return true;
    }
    return false;
  };
  // So do their thematic legends.
  const auto eachLegendWindows = [this](const std::function<bool(ThematicLegendWindows&)>& visit) {
    for (const auto& layer : users_->Layers()) {
      auto* drawer = dynamic_cast<GenDraw*>(layer->Drawer());
      if (drawer != nullptr && drawer->LegendWindows() != nullptr && visit(*drawer->LegendWindows())) return true;
    }
    return false;
  };
  // The visitors return false on purpose: true would end the walk after the first layer and leave
  // the other windows behind. webServices_ is tested because it is made only near the end of the
  // constructor.
  furniture_->moveDrawerWindows = [this, eachDataWindows, eachLegendWindows](int dx, int dy) {
    eachDataWindows([dx, dy](LayerDataWindows& windows) {
      windows.MoveWindows(dx, dy);
      return false;
    });
    eachLegendWindows([dx, dy](ThematicLegendWindows& legends) {
      legends.MoveLegends(dx, dy);
      return false;
    });
    if (webServices_) webServices_->MoveDownloadSites(dx, dy);
  };
  // The legends are asked only when no data window contains the point.
  furniture_->pointInDrawerWindows = [eachDataWindows, eachLegendWindows](const QPoint& p) {
    return eachDataWindows([p](LayerDataWindows& windows) { return windows.IsPointInWindows(p.x(), p.y()); }) ||
           eachLegendWindows([p](ThematicLegendWindows& legends) { return legends.IsPointInLegends(p.x(), p.y()); });
  };
  furniture_->thematicLegends = [this] { return ThematicLegendWindowsOf(*this); };
  MapCommands();
  // From here on the order follows the references handed over: groups_ takes layerWindows_,
  // leaders_ takes selection_, infoWindows_ takes leaders_, and edit_ takes selection_ and
  // photos_. Moving one above what it needs would dereference an empty pointer.
  layerWindows_ = std::make_unique<DocLayerWindows>(*this);
  groups_ = std::make_unique<DocLayerGroups>(*this, rasterOrder_, *layerWindows_);
  selection_ = std::make_unique<SelectionCommands>(*this, app);
  leaders_ = std::make_unique<LeaderWindows>(*this, *this, *furniture_, *selection_, app);
  infoWindows_ = std::make_unique<InfoWindows>(*this, *furniture_, *leaders_, infoHost_.get(), app);
  lists_ = std::make_unique<ListCommands>(*this);
  bulk_ = std::make_unique<BulkChangeCommands>(*this, app);
  search_ = std::make_unique<SearchCommands>(*this, app);
  dbf_ = std::make_unique<DbfCommands>(*this, app);
  photos_ = std::make_unique<PhotoCommands>(*this, app);
  edit_ = std::make_unique<EditCommands>(*this, app, *selection_, *photos_);
  tiles_ = std::make_unique<TileCommands>(*this);
  // The command object gets three actions by data kind: open files, show the modal list of open
  // files, and close the whole kind. The dialog's parent is whichever window is active when the
  // list opens, not now.
  backgrounds_ = std::make_unique<BackgroundCommands>(
      *this, [this](int dataKind) { OpenFilesOfKind(dataKind); },
      [this](int dataKind) {
        CBakAdminDlg list(*this, dataKind, QApplication::activeWindow());
        list.exec();
      },
      [this](int dataKind) { closer_.CloseBackgroundKind(dataKind); });
  // Without an application the last argument is an empty function, not one that returns null.
  // Calling an empty std::function throws, so it has to be tested first.
  elevationCommands_ = std::make_unique<ElevationCommands>(
      *this,
      [this](int dataKind) {
        CBakAdminDlg list(*this, dataKind, QApplication::activeWindow());
        list.exec();
      },
      app != nullptr ? std::function<QWidget*()>([app]() -> QWidget* { return app->MainWindow(); })
                     : std::function<QWidget*()>());
  // Without an application no picks are set at all. With one, each pick fetches the view when it
  // starts and does nothing if there is none at that moment.
  if (app != nullptr) {
    // The picks on the map belong to the view, which the application makes after the
    // document: it is looked up when a pick starts.
    auto view = [app] { return app->View(); };
    BackgroundCommands::AreaPicks picks;
    picks.openDxf = [view](std::string& folder) {
      if (CKivView* v = view()) v->AreaPick().StartDxfByArea(folder);
    };
    // areaPick_ is made further down. The paths of the open DXF files are collected when the pick
    // starts, so they match what is open then.
    picks.closeDxf = [this, view] {
      if (CKivView* v = view()) v->AreaPick().StartCloseDxfByArea(areaPick_->OpenDxfPaths());
    };
    picks.openWatchizu = [view](std::string& folder) {
      if (CKivView* v = view()) v->AreaPick().StartWatchizuByArea(folder);
    };
    picks.openGsiTiles = [view](std::string& folder) {
      if (CKivView* v = view()) v->AreaPick().StartGsiTilesByArea(folder);
    };
    backgrounds_->SetAreaPicks(std::move(picks));
    ElevationCommands::AreaPicks meshPicks;
    meshPicks.openMeshes = [view](std::string& folder, int dataKind) {
      if (CKivView* v = view()) v->AreaPick().StartDemByArea(folder, dataKind);
    };
    meshPicks.closeMeshes = [view](int dataKind) {
      if (CKivView* v = view()) v->AreaPick().StartCloseDemByArea(dataKind);
    };
    elevationCommands_->SetAreaPicks(std::move(meshPicks));
  }
  wayfold_ = std::make_unique<WayfoldCommands>(*this, app);
  // The elevation kind is asked for through a function at the time of use, since the last chosen
  // kind changes while the program runs.
  areaPick_ = std::make_unique<DocAreaPick>(*this, closer_, [this] { return elevationCommands_->LastChosenKind(); });
  furnitureCommands_ = std::make_unique<FurnitureCommands>(*this, app);
  toolbarMenus_ = std::make_unique<ToolbarMenuCommands>(*this, app);
  thematic_ = std::make_unique<ThematicCommands>(*this, app);
  webServices_ = std::make_unique<WebServiceCommands>(*this, app);
  // Filled once all the listed objects exist, because it keeps their plain pointers. The order
  // decides which area is offered a command first: edit_ comes before photos_, for example,
  // although it was made after it. wayfold_, areaPick_ and leaders_ are not in the list and
  // receive no commands through it.
  areas_ = {groups_.get(), infoWindows_.get(), layerWindows_.get(), selection_.get(), lists_.get(), bulk_.get(), search_.get(), dbf_.get(), edit_.get(), photos_.get(),
            tiles_.get(), backgrounds_.get(), elevationCommands_.get(), furnitureCommands_.get(), toolbarMenus_.get(),
            thematic_.get(), webServices_.get()};
  // SetDefaults comes first in each style, and the lines after it replace single fields. The rank
  // title, for instance, changes only its weight and keeps the default height and face.
  rankTitleStyle_.SetDefaults();
  rankTitleStyle_.font.weight = 700;
  rankItemStyle_.SetDefaults();
  rankItemStyle_.font.height = -14;
  rankItemStyle_.font.faceName = "ＭＳ ゴシック";
  graphTitleStyle_.SetDefaults();
  graphTitleStyle_.font.height = -13;
  graphTitleStyle_.font.weight = 700;
  graphTitleStyle_.font.faceName = "ＭＳ Ｐゴシック";
  graphItemStyle_.SetDefaults();
  graphItemStyle_.font.height = -12;
  graphItemStyle_.font.weight = 400;
  graphItemStyle_.font.faceName = "ＭＳ Ｐゴシック";
  // The marks for "keep the default" are resolved here. Index 2, {-12, 0, nullptr}, sets only the
  // height to -12, while index 3 sets height, weight and face.
  for (int i = 0; i < kFurnitureStyleCount; ++i) {
    FontInfo& style = furnitureStyles_[static_cast<std::size_t>(i)];
    style.SetDefaults();
    style.font.height = kFurnitureStyles[i].height;
    if (kFurnitureStyles[i].weight != 0) style.font.weight = kFurnitureStyles[i].weight;
    if (kFurnitureStyles[i].face != nullptr) style.font.faceName = kFurnitureStyles[i].face;
  }

  platform::Settings& settings = platform::Settings::Instance();
  // A key that is not stored gives an empty string, which then stands for "no folder remembered".
  for (int i = 0; i < kLastFolderCount; ++i) {
    lastFolders_[static_cast<std::size_t>(i)] =
        settings.GetString(kDataDirectorySection, kLastFolderKeys[static_cast<std::size_t>(i)], "");
  }
  // Needs infoWindows_, which keeps these two styles. The document itself holds no copy of them.
  for (int i = 0; i < 2; ++i) {
    infoWindows_->ReadTextStyleSetting(settings.GetString(kSettingsSection, kInfoStyleKeys[i], ""), i);
  }
}

// The body runs while all members still exist. The drawing aside is stopped first, as the
// composition refers to the managers and orders that are destroyed afterwards, and the styles can
// still be read from infoWindows_.
CKivDoc::~CKivDoc() {
  composition_.StopDrawingAside();
  platform::Settings& settings = platform::Settings::Instance();
  // Writes every folder under the key it was read from, including empty ones, so a folder cleared
  // during the run is also cleared in the settings.
  for (int i = 0; i < kLastFolderCount; ++i) {
    settings.SetString(kDataDirectorySection, kLastFolderKeys[static_cast<std::size_t>(i)],
                       lastFolders_[static_cast<std::size_t>(i)]);
  }
  for (int i = 0; i < 2; ++i) {
    settings.SetString(kSettingsSection, kInfoStyleKeys[i],
                       FormatTextStyleSetting(infoWindows_->InfoTextStyle(i)));
  }
  settings.RemoveSection(kZoomScaleSection);
  DeleteTempFiles();
}

// The document's own handlers win over the areas, and the first area that returns true ends the
// search. An id mapped in two areas therefore reaches only the earlier one, unless that one
// returns false.
bool CKivDoc::OnCommand(int id) {
  if (CommandTarget::OnCommand(id)) return true;
  for (CommandTarget* area : areas_) {
    if (area->OnCommand(id)) return true;
  }
  return false;
}

// Asks in the same order as OnCommand. Keep the two alike, so that an id known to two areas gets
// its menu state and its action from the same one.
bool CKivDoc::OnUpdateCommand(int id, CommandUI& ui) {
  if (CommandTarget::OnUpdateCommand(id, ui)) return true;
  for (CommandTarget* area : areas_) {
    if (area->OnUpdateCommand(id, ui)) return true;
  }
  return false;
}

// Finds out whether anyone would take the command, without running it or touching its menu state.
bool CKivDoc::HasCommandHandler(int id) const {
  if (CommandTarget::HasCommandHandler(id)) return true;
  for (const CommandTarget* area : areas_) {
    if (area->HasCommandHandler(id)) return true;
  }
  return false;
}

void CKivDoc::Notify(unsigned what, const FRECT& rect) { emit DocumentChanged(what, rect); }

// Qt ties the connection to context: it ends by itself when context is destroyed, so a listener
// need not disconnect. What the handler captures must live at least as long as context.
void CKivDoc::Listen(QObject* context, std::function<void(unsigned what, const FRECT& rect)> handler) {
  QObject::connect(this, &CKivDoc::DocumentChanged, context, std::move(handler));
}

void CKivDoc::HideSearchWindows() { search_->HideSearchWindows(); }

KivData* CKivDoc::MakeGroup(const std::string& name, const std::vector<KivData*>& layers, int kind) {
  return groups_->SetGroupOfKind(nullptr, name, layers, kind);
}

void CKivDoc::RemoveVectorBackground(const DocOrderEntry& entry) { groups_->RemoveVectorBackground(entry); }

void CKivDoc::DrawLeaderLinesOf(const KivData* layer, const std::vector<int>& objects) {
  leaders_->DrawLeaderLinesOf(layer, objects);
}

void CKivDoc::InvalidateLeaderLinesOf(const KivData* layer, const std::vector<int>& objects) {
  leaders_->InvalidateLeaderLinesOf(layer, objects);
}

void CKivDoc::UpdateMeasureWindowsOf(const KivData* layer, const std::vector<int>& objects) {
  leaders_->UpdateMeasureWindowsOf(layer, objects);
}

void CKivDoc::OpenMeasureWindowsAt(const FPOINT& point) { leaders_->OpenMeasureWindowsAt(point); }

bool CKivDoc::OpenProfileWindows(const FPOINT& point) { return leaders_->OpenProfileWindows(point); }

void CKivDoc::OpenInfoWindowsAt(const FPOINT& point) { infoWindows_->OpenInfoWindowsAt(point); }

void CKivDoc::OpenLinksAt(const FPOINT& point) { infoWindows_->OpenLinksAt(point); }

// Without an elevation manager the bare label is returned, the same text as for a point that no
// data covers.
std::string CKivDoc::FormatElevationText(const FPOINT& world) const {
  // The Digital Map 25000 mesh elevations have no reader in this build: the elevation
  // backgrounds answer alone.
  const ElevationManager* elevation = Elevation();
  return elevation != nullptr ? elevation->FormatElevationPane(world) : "標高";
}

// Does nothing when there is no elevation manager or no ASTER layer. The dialog works on the layer
// itself by reference, and a change is reported only after it was accepted.
void CKivDoc::ShowAsterProperties() {
  ElevationManager* elevation = Elevation();
  GsiDem* dem = elevation != nullptr ? elevation->GetDemLayer(kDataKindAster) : nullptr;
  if (dem == nullptr) return;
  std::vector<FRECT> before;
  dem->GetMeshExtents(before);
  CDemPropDlg dialog(QApplication::activeWindow(), *dem);
  if (dialog.exec() != QDialog::Accepted) return;
  BackgroundChanged(kChangeLayers | kChangeExtent, FRECT{});
}

ElevationManager* CKivDoc::Elevation() const { return ElevationOf(*this); }

// The case is ignored, so "MAP.WRK" counts as well as "map.wrk". Only the name is looked at; the
// file need not exist.
bool CKivDoc::IsWorkFilePath(std::string_view path) {
  return EqualsIgnoreCase(GetExtensionPart(path), ".wrk");
}

bool CKivDoc::IsGeographicDisplay() { return !MercatorDisplayFlag(); }

// The table's row index is used directly as the position in managers_. It is valid for every
// listed kind once the constructor's loop is through; during the loop, a kind of a later row would
// point past the end.
DocLayerManager* CKivDoc::ManagerOfKind(int dataKind) const {
  const int row = FindDocManagerRow(dataKind);
  return row < 0 ? nullptr : managers_[static_cast<std::size_t>(row)].get();
}

// The cast is not checked and the result is dereferenced at once. The table must keep a row for
// kDataKindOsm whose manager is a TileLayerManager.
TileLayerManager& CKivDoc::TileLayers() const {
  return *static_cast<TileLayerManager*>(ManagerOfKind(kDataKindOsm));
}

bool CKivDoc::IsTileMapClosed() const { return TileLayers().IsClosed(); }

// All three conditions must hold, and the scale limit itself still counts as shown.
bool CKivDoc::IsVectorTileShown(double scaleDenominator) const {
  return TileLayers().VecTiles().shown == 1 && DisplaySetting().IsBackgroundShown(kDataKindPhotoPeriodTiles) &&
         scaleDenominator <= kVecTileScaleLimit;
}

// Tests the same two switches as IsVectorTileShown but not the scale, so a caller that cares about
// the scale has to check it first.
void CKivDoc::GetVectorTilePeriodAt(const FPOINT& point, const FRECT& view, std::string& text) const {
  if (TileLayers().VecTiles().shown != 1 || !DisplaySetting().IsBackgroundShown(kDataKindPhotoPeriodTiles)) return;
  TileLayers().VecTiles().FindPeriodAt(point, view, text);
}

// Walks the table rows and managers_ in step, which relies on their equal order. One open manager
// of the role is enough for false, and a role without managers counts as closed.
bool CKivDoc::AllClosed(DocLayerManager::Role role) const {
  const std::vector<DocManagerRow>& rows = DocManagerRows();
  for (std::size_t i = 0; i < managers_.size(); ++i) {
    if (rows[i].role == role && !managers_[i]->IsClosed()) return false;
  }
  return true;
}

bool CKivDoc::IsEmpty() const {
  return AllClosed(DocLayerManager::Role::kUserLayers) && IsBackgroundClosed();
}

bool CKivDoc::IsBackgroundClosed() const {
  return IsVectorBackgroundClosed() && IsRasterClosed() && IsElevationClosed();
}

// Covers only managers with the vector role. Elevation data is asked separately through
// IsElevationClosed, which is why IsBackgroundClosed joins three answers.
bool CKivDoc::IsVectorBackgroundClosed() const {
  return AllClosed(DocLayerManager::Role::kVectorBackground);
}

bool CKivDoc::IsRasterClosed() const { return AllClosed(DocLayerManager::Role::kRaster); }

bool CKivDoc::GetDataExtent(FRECT& out) const {
  // The frames of candidate map files count first once their overlay exists.
  if (IsEmpty()) {
    out = GetCoastlineExtent();
    return true;
  }
  // Each manager adds what it counts. If first is still true afterwards, nothing was added
  // although data is open, and the coastline's extent is used so that the caller gets a usable
  // rectangle.
  ExtentUnion all;
  for (const auto& manager : managers_) manager->AddExtent(all);
  // Tile layers never count.
  out = all.first ? GetCoastlineExtent() : all.extent;
  return true;
}


const SysEnvSettings& CKivDoc::Environment() const {
  return app_ != nullptr ? app_->Environment() : kDefaultSysEnvSettings;
}

// The view draws are dropped before the host changes, so none is left over from the old one. Then
// the drawers already made are switched; layers without a drawer are skipped. host may be null
// when the view goes away.
void CKivDoc::AttachDrawerHost(DrawerHost* host) {
  composition_.DropViewDraws();
  host_ = host;
  for (const auto& layer : Users().Layers()) {
    if (KivDraw* drawer = KivDrawOf(*layer)) drawer->SetHost(host);
  }
}

// --- Floating windows and display settings ---------------------------------------------

void CKivDoc::FollowMainWindowMove(int dx, int dy) {
  furniture_->FollowMainWindowMove(dx, dy, Environment().moveDialog != 0);
}

bool CKivDoc::IsPointOutsideWindows(const QPoint& screenPoint) const {
  return furniture_->IsPointOutsideWindows(screenPoint);
}

void CKivDoc::CloseAllFurniture() { furniture_->CloseAll(); }

// With redraw false the record is stored silently, and showing it is left to the caller. An equal
// record returns early even when redraw is true.
void CKivDoc::SetDisplaySetting(const DocDisplaySetting& setting, bool redraw) {
  if (setting == displaySetting_) return;
  displaySetting_ = setting;
  if (!redraw) return;
  // Marked stale before the signal, because listeners can run inside the emit and would otherwise
  // repaint from the old image.
  SetLayerImageStale();
  emit DocumentChanged(kChangeLayers, FRECT{});
}

// Unlike SetDisplaySetting, this marks the raster image stale instead of the layer image and
// notifies whenever the record differs.
void CKivDoc::SetBackgroundDisplaySetting(const DocDisplaySetting& setting) {
  if (setting == displaySetting_) return;
  displaySetting_ = setting;
  SetRasterImageStale();
  emit DocumentChanged(kChangeLayers, FRECT{});
}

bool CKivDoc::RedrawScaleBar() { return furniture_->RedrawScaleBar(); }

void CKivDoc::GetRankLegendFonts(FontInfo* title, FontInfo* items) const {
  if (title != nullptr) *title = rankTitleStyle_;
  if (items != nullptr) *items = rankItemStyle_;
}

void CKivDoc::GetGraphLegendFonts(FontInfo* title, FontInfo* items) const {
  if (title != nullptr) *title = graphTitleStyle_;
  if (items != nullptr) *items = graphItemStyle_;
}

// The comparison has to come before the assignments, or it would always find equal styles. No
// notification is sent: the return value tells the caller whether the legends need a refresh.
bool CKivDoc::SetGraphLegendFonts(const FontInfo& title, const FontInfo& items) {
  const bool changed = !(title == graphTitleStyle_) || !(items == graphItemStyle_);
  graphTitleStyle_ = title;
  graphItemStyle_ = items;
  return changed;
}

// Works like SetGraphLegendFonts, on the styles of the colour-class legends: compare first, then
// store, and leave the refresh to the caller.
bool CKivDoc::SetRankLegendFonts(const FontInfo& title, const FontInfo& items) {
  const bool changed = !(title == rankTitleStyle_) || !(items == rankItemStyle_);
  rankTitleStyle_ = title;
  rankItemStyle_ = items;
  return changed;
}
