// The one document of the program. It owns everything the map shows (user layers,
// backgrounds, floating windows, cached map images, display settings) and keeps, for the
// whole run, the last folder used per kind of data and the text styles of information
// windows and furniture dialogs. Each kind of data lives in a manager of its own, one per
// row of the manager table (DocManagerTable.h); the document composes the map over them
// (MapComposition.h), answers what is open and runs opening, closing and the save
// questions. The user layers are the first manager (Users()). It is made once at start-up
// and lives until the program ends; opening and closing data fill and empty its lists,
// never recreate it.
//
// The last folders and the two information-window styles are read from the settings when
// the document is made and written back when it is destroyed.
//
// The document calls no window: whatever the map view or the main frame shows of it follows
// its one notification DocumentChanged (what changed, and where).
#pragma once

#include <QObject>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/document/BackgroundCloser.h"
#include "app/CommandTarget.h"
#include "app/document/DocImageAlign.h"
#include "app/document/InfoWindows.h"
#include "app/document/MapComposition.h"
#include "app/document/RasterOrder.h"
#include "app/document/DocCommandHost.h"
#include "layers/DocLayerManager.h"
#include "common/DataKinds.h"
#include "common/FPoint.h"
#include "common/FontInfo.h"
#include "common/Messages.h"
#include "common/SysEnvSettings.h"
#include "common/VcCoord.h"
#include "furniture/DocDisplaySetting.h"
#include "layers/KivData.h"
#include "layers/ManagerHost.h"

class ImgMap;
class BackgroundCommands;
class ElevationCommands;
class CKivApp;
class DbfCommands;
class ThematicCommands;
class EditCommands;
class FurnitureCommands;
class ListCommands;
class BulkChangeCommands;
class PhotoCommands;
class SearchCommands;
class WayfoldCommands;
class SelectionCommands;
class TileCommands;
class WebServiceCommands;
class ToolbarMenuCommands;
class CLayerDispDlg;
class DocAreaPick;
class DocLayerGroups;
class LeaderWindows;
class DocLayerWindows;
class CLayerSetDlg;
class CLayerSnapDlg;
class DrawerHost;
class ElevationManager;
class KbnBackgroundManager;
class DmBackgroundManager;
class KkdBackgroundManager;
class TileLayerManager;
class FurnitureRegistry;
class QPoint;
class Ras;
class GyoDraw;
class WtzDraw;
struct MeshFrameSource;
class UserLayerManager;

// The extent of the built-in coastline and prefecture map in the display's world units: the
// full extent when no data gives one.
FRECT GetCoastlineExtent();

// Commands reach the document after the view and before the frame; the document offers
// them to its own handlers, then to the command files of its areas.
class InfoWindowHost;
class CKivDoc : public QObject, public CommandTarget, public DocCommandHost, public ManagerHost {
  Q_OBJECT

 public:
  // The document's notifications speak in its command host's change kinds; the managers'
  // kinds are read only by their host functions.
  using enum DocCommandHost::Change;
  using enum DocCommandHost::LastFolder;

  static constexpr const char* kDataDirectorySection = "DataDirectory";
  static const std::array<const char*, kLastFolderCount> kLastFolderKeys;

  // The two information-window styles: normal size ("fontInfo") and maximised ("fontInfo2").
  static constexpr int kInfoStyleNormal = InfoWindows::kInfoStyleNormal;
  static constexpr int kInfoStyleMaximised = InfoWindows::kInfoStyleMaximised;
  // The remembered furniture styles: map title; graph legend first and second; colour-class
  // legend first and second; elevation legend first and second.
  static constexpr int kFurnitureStyleCount = 7;

  explicit CKivDoc(CKivApp* app);
  ~CKivDoc();
  CKivDoc(const CKivDoc&) = delete;
  CKivDoc& operator=(const CKivDoc&) = delete;

  // The application's environment options; the defaults without an application.
  const SysEnvSettings& Environment() const override;

  // The framework's modified flag; layer edits keep their own counters and do not set it.
  bool IsModified() const { return modified_; }
  void SetModifiedFlag(int modified) { modified_ = modified != 0; }

  const std::string& GetLastFolder(LastFolder kind) const override { return lastFolders_[kind]; }
  void SetLastFolder(LastFolder kind, std::string_view folder) override { lastFolders_[kind] = folder; }

  const std::string& WorkFilePath() const override { return workFilePath_; }
  void SetWorkFilePath(std::string_view path) { workFilePath_ = path; }

  FontInfo& FurnitureTextStyle(int index) { return furnitureStyles_[static_cast<std::size_t>(index)]; }
  // The title and item text styles of the colour-class legends of every layer: copied to
  // the destinations given (either may be nullptr); replaced, true when either differed.
  void GetRankLegendFonts(FontInfo* title, FontInfo* items) const;
  bool SetRankLegendFonts(const FontInfo& title, const FontInfo& items);
  // The same for the graph legends of every layer.
  void GetGraphLegendFonts(FontInfo* title, FontInfo* items) const;
  bool SetGraphLegendFonts(const FontInfo& title, const FontInfo& items);

  // The user layers, the first manager.
  UserLayerManager& Users() override { return *users_; }
  const UserLayerManager& Users() const override { return *users_; }
  // The manager that answers for dataKind; nullptr when no row of the table lists it.
  DocLayerManager* ManagerOfKind(int dataKind) const override;

  // The vector backgrounds in drawing order; the openers of backgrounds keep it.
  std::vector<DocOrderEntry>& VectorOrder() override { return vectorOrder_; }

  // The raster drawing order (RasterOrder.h), which the openers join and closing leaves.
  RasterOrder& RasterDrawOrder() { return rasterOrder_; }
  const RasterOrder& RasterDrawOrder() const { return rasterOrder_; }
  void AddRasterBackgroundKind(int dataKind) override { rasterOrder_.AddRasterBackgroundKind(dataKind); }
  void AddRasterBackgroundLayer(KivData* layer) override { rasterOrder_.AddRasterBackgroundLayer(layer); }
  void RemoveRasterBackground(const DocOrderEntry& entry) override { rasterOrder_.RemoveRasterBackground(entry); }

  // What the managers ask of the document besides the members above (CKivDocManagerHost.cpp).
  void SetLastFolderOfKind(int dataKind, const std::string& folder) override;
  bool IsBackgroundShown(int dataKind) const override;
  void SetBackgroundShown(int dataKind, bool shown) override;
  void LayersChanged(unsigned changes, const FRECT& area) override;
  void BackgroundChanged(unsigned changes, const FRECT& area) override;
  void Defer(std::function<void()> task) override;

  // True while a work file is read: the openers skip their refresh, the reader makes one.
  bool IsWorkFileLoading() const override { return workFileLoading; }
  void SetWorkFileLoading(bool loading) { workFileLoading = loading; }
  // The composition of the map and its cached images (MapComposition.h).
  MapComposition& Composition() { return composition_; }
  const MapComposition& Composition() const { return composition_; }
  void SetLayerImageStale(bool stale = true) override { composition_.SetLayerImageStale(stale); }
  void SetRasterImageStale(bool stale = true) override { composition_.SetRasterImageStale(stale); }

  // The host the drawers of user layers repaint through and whose transform a new layer
  // copies: the map view, set by it while it lives. The drawers already made follow it,
  // so that none keeps a view that is gone.
  void AttachDrawerHost(DrawerHost* host);
  DrawerHost* Host() const { return host_; }

  // State queries of the command handlers. Background kinds whose managers do not exist
  // in this build (elevation meshes, DM) count as closed.
  bool IsEmpty() const override;
  bool IsBackgroundClosed() const;
  bool IsVectorBackgroundClosed() const;
  bool IsRasterClosed() const;
  // No elevation background holds a mesh.
  bool IsElevationClosed() const;
  // User layers exist, the edit layer shows its colour classes and its drawer holds them.
  bool IsEditLayerRankShown() const override;

  // The current map image and the moved images of the placing by hand (DocImageAlign.h).
  DocImageAlign& ImageAlign() { return imageAlign_; }
  const DocImageAlign& ImageAlign() const { return imageAlign_; }

  // The extent the full-view command zooms to: everything shown (what each manager counts:
  // user layers that are not groups and are drawn at the current scale, then the shapefile
  // and DXF backgrounds under the same test, and the shown normalised map images); the
  // built-in coastline map's extent when
  // nothing is open or nothing counted. Always true.
  bool GetDataExtent(FRECT& out) const;

  // Printing: true when every shown background and layer can be drawn straight onto the
  // page for transform inside the device rectangle; false when the page must be composed
  // in a bitmap (a translucent or multiplied image, a pattern fill of fundamental data or
  // shapefile polygons, a user layer the drawer says so of).
  bool CanPrintOpaque(const VcTransform& transform, const RECT& rect) const;
  // Printing: every kind places its labels again for the page's transform and rectangle.
  void PrepareLabelAnchors(const VcTransform& transform, const RECT& rect);

  // Shows the multi-select file dialog of dataKind in the kind's last folder and hands the
  // chosen paths with the kind's opener to the kind's manager. A kind without a file
  // dialog, or whose opener is not part of the program yet, does nothing. Reports nothing
  // itself.
  void OpenFilesOfKind(int dataKind);
  // The data kind of the file at path by its first bytes and extension, the sniffer's rules
  // first and then the format drivers (SniffFileKindOfFileWithDrivers): 2, 5, 15, 19, 21, 23
  // or 24; 0, after a message, when it cannot be opened or read.
  static int SniffFileKind(std::string_view path);

  // The closing of backgrounds by kind, by file and from the panel (BackgroundCloser.h).
  BackgroundCloser& Closer() { return closer_; }
  const BackgroundCloser& Closer() const { return closer_; }

  // The opening and closing of background files by an area on the map (DocAreaPick.h).
  DocAreaPick& AreaPick() { return *areaPick_; }

  // The groups of layers and their command (DocLayerGroups.h).
  DocLayerGroups& Groups() const { return *groups_; }
  KivData* MakeGroup(const std::string& name, const std::vector<KivData*>& layers, int kind) override;
  void RemoveVectorBackground(const DocOrderEntry& entry) override;

  // The save questions of every manager before the program closes: false when the user
  // cancels or a save he asked for did not succeed.
  bool QuerySaveAll();
  // Deletes every layer and background and empties the vector order; refreshes nothing.
  void CloseAllLayers();

  // The main window's title: "* " when the edit layer is modified, its path (or file name
  // when "titleFullpath" is off) and " - ", the work file and " - ", applicationTitle.
  std::string MakeTitle(std::string_view applicationTitle) const;
  // Tells the frame to set the title and refill the edit-layer combo box.
  void UpdateTitle();
  // Ends the map view's tool and pending operation: the pan tool becomes current (after
  // data was opened or the edit layer changed). Nothing without a view.
  void SetDefaultTool() override;

  // The command files of the document's areas, which its command handling reaches after
  // its own handlers (each made with the document and living as long as it).
  SelectionCommands& Selection() { return *selection_; }
  EditCommands& Edit() { return *edit_; }
  PhotoCommands& Photos() { return *photos_; }
  SearchCommands& Search() { return *search_; }
  TileCommands& Tiles() { return *tiles_; }
  BackgroundCommands& Backgrounds() { return *backgrounds_; }
  ElevationCommands& ElevationMenus() { return *elevationCommands_; }
  WebServiceCommands& WebServices() { return *webServices_; }
  bool OnCommand(int id) override;
  bool OnUpdateCommand(int id, CommandUI& ui) override;
  bool HasCommandHandler(int id) const override;

  // The file link with the outside navigation application (WayfoldCommands.h).
  WayfoldCommands& Wayfold() const { return *wayfold_; }

  // --- Floating windows and display settings --------------------------------------
  // The floating map windows the document owns and the windows that follow the main window.
  FurnitureRegistry& Furniture() override { return *furniture_; }
  // The main window moved by (dx, dy) pixels: the floating windows follow it as the
  // environment option "moveDialog" says.
  void FollowMainWindowMove(int dx, int dy);
  // True when the screen point lies in none of the floating and tool windows.
  bool IsPointOutsideWindows(const QPoint& screenPoint) const;
  // Destroys every floating window and deletes its object (run before the main window,
  // their owner, goes).
  void CloseAllFurniture();

  const DocDisplaySetting& DisplaySetting() const override { return displaySetting_; }
  // Stores a changed record; with redraw the layer image is composed again and the views
  // repaint once. An equal record changes nothing.
  void SetDisplaySetting(const DocDisplaySetting& setting, bool redraw) override;
  // Stores a changed record of background switches; the background image is drawn again
  // and the views repaint once.
  void SetBackgroundDisplaySetting(const DocDisplaySetting& setting);
  // Lays the displayed scale bar out again for the map's scale: false when none is shown.
  bool RedrawScaleBar();

  // The leader windows with the measurement and profile windows (LeaderWindows.h), and the
  // information windows with their commands and text styles (InfoWindows.h). What the
  // command files ask of them through the document is handed on.
  LeaderWindows& Leaders() const { return *leaders_; }
  InfoWindows& Information() const { return *infoWindows_; }
  void DrawLeaderLinesOf(const KivData* layer, const std::vector<int>& objects) override;
  void InvalidateLeaderLinesOf(const KivData* layer, const std::vector<int>& objects) override;
  void UpdateMeasureWindowsOf(const KivData* layer, const std::vector<int>& objects) override;
  void OpenMeasureWindowsAt(const FPOINT& point) override;
  bool OpenProfileWindows(const FPOINT& point) override;
  void OpenInfoWindowsAt(const FPOINT& point) override;
  void OpenLinksAt(const FPOINT& point) override;

  // The elevation pane's text at a world point: the height from the open elevation data,
  // "水部" over water, "標高" where no elevation data covers the point.
  std::string FormatElevationText(const FPOINT& world) const;
  // The twelve elevation backgrounds (kinds 35-46).
  ElevationManager* Elevation() const;
  // The ASTER GDEM offset dialog; after OK the background is drawn again where its tiles
  // were and now are.
  void ShowAsterProperties();

  // --- Work files (CKivDocWorkFile.cpp) --------------------------------------------------
  // Everything is closed and the document rebuilt from the file: kResultCannotOpen when it
  // cannot be read (nothing changed then), else kResultSuccess whatever its lines held.
  // Refused lines and missing data files are reported once, at the end.
  ResultCode ReadWorkFile(const std::string& path);
  // Hides the string, road, text, numeric and calendar search windows that are shown.
  void HideSearchWindows();
  // The work file of the current state, paths relative to path where possible: the CP932
  // bytes, with CR LF line ends.
  std::string FormatWorkFile(const std::string& path) const;
  // Writes FormatWorkFile safely over path (temporary file and rename) and adds the path
  // to the recent files: kResultSuccess, or the write's failure with the old file intact.
  ResultCode WriteWorkFile(const std::string& path);
  // The open used by every caller (command, recent files, command line, drops): the save
  // questions, the read, the failure message or the recent-file list and last folder.
  void OpenWorkFile(const std::string& path);
  void OnWorkFileOpen();
  void OnWorkFileSave();
  void OnWorkFileSaveAs();
  static constexpr int kWorkFileOpenCommand = 32771;
  static constexpr int kWorkFileSaveCommand = 32772;
  static constexpr int kWorkFileSaveAsCommand = 32773;

  static bool IsWorkFilePath(std::string_view path);
  // True while the map is shown in longitude and latitude, false in Web Mercator.
  static bool IsGeographicDisplay();

  // --- Web map tile layers ------------------------------------------------------------
  TileLayerManager& TileLayers() const;
  // The photo-period tiles are open, shown in the panel and drawn at scaleDenominator.
  bool IsVectorTileShown(double scaleDenominator) const;
  // The period under point (world units) when the photo-period tiles are open and shown; text
  // is left as it is otherwise. view: the map's extent.
  void GetVectorTilePeriodAt(const FPOINT& point, const FRECT& view, std::string& text) const;
  bool IsTileMapClosed() const;

  // The display-items panel, the snap-layer window and the read-only layer window with
  // their commands (DocLayerWindows.h).
  DocLayerWindows& LayerWindows() const { return *layerWindows_; }
  // The snap mode the snap window stored for the Digital Map 2500 or 25000 family.
  int FamilySnapMode(int dataKind) const override;

  void Notify(unsigned what, const FRECT& rect) override;
  void Listen(QObject* context, std::function<void(unsigned what, const FRECT& rect)> handler) override;

 signals:
  // what: Change flags; rect: the world rectangle concerned, empty (all zero) for everything.
  void DocumentChanged(unsigned what, const FRECT& rect);
  // A draw aside ended: the map image is current now, or the view has to paint again.
  void MapDrawnAside();

 private:
  // Maps the document's commands on user layers and their update handlers.
  void MapCommands();
  // True when every manager of role holds nothing.
  bool AllClosed(DocLayerManager::Role role) const;

  CKivApp* app_;
  bool modified_ = false;
  std::string workFilePath_;
  std::array<std::string, kLastFolderCount> lastFolders_;
  std::array<FontInfo, kFurnitureStyleCount> furnitureStyles_;
  FontInfo rankTitleStyle_;
  FontInfo rankItemStyle_;
  FontInfo graphTitleStyle_;
  FontInfo graphItemStyle_;
  // The raster drawing order; it outlives the managers, whose closing at the end may still
  // take entries out.
  RasterOrder rasterOrder_{*this, *this, managers_};
  DocImageAlign imageAlign_{*this, rasterOrder_};
  // The composition, which the managers' closing at the end still marks stale.
  MapComposition composition_{*this, *this, managers_, rasterOrder_, *this, [this] { emit MapDrawnAside(); }};
  BackgroundCloser closer_{*this, *this, rasterOrder_, imageAlign_};
  // One manager per row of the manager table, in row order.
  std::vector<std::unique_ptr<DocLayerManager>> managers_;
  UserLayerManager* users_ = nullptr;
  std::vector<DocOrderEntry> vectorOrder_;
  // The groups of layers, which own the groups of vector backgrounds; declared after the
  // managers so that those groups go before the layers they name.
  std::unique_ptr<DocLayerGroups> groups_;
  DrawerHost* host_ = nullptr;
  // What information windows ask of the document and the view; made before the windows and
  // gone after them.
  std::unique_ptr<InfoWindowHost> infoHost_;
  // The leader and information windows' objects; the windows themselves live in the
  // furniture registry, which goes first.
  std::unique_ptr<LeaderWindows> leaders_;
  std::unique_ptr<InfoWindows> infoWindows_;
  std::unique_ptr<FurnitureRegistry> furniture_;
  DocDisplaySetting displaySetting_ = DocDisplaySetting::Defaults();

  bool workFileLoading = false;
  // The document's layer windows, last so that they go before the lists they show.
  std::unique_ptr<DocLayerWindows> layerWindows_;
  // What the last work file held that this build does not use, kept to be written back
  // (WorkFileKeep.h).
  struct WorkFileKeep;
  std::shared_ptr<WorkFileKeep> workKeep_;
  // One read and one writing of a work file (WorkFileReading.h, WorkFileWriting.cpp).
  class WorkFileReading;
  class WorkFileWriting;
  void MapWorkFileCommands();
  // The command files of the areas, in the order the document's commands reach them. Last,
  // so that their windows go before the lists they show.
  std::unique_ptr<SelectionCommands> selection_;
  std::unique_ptr<ListCommands> lists_;
  std::unique_ptr<BulkChangeCommands> bulk_;
  std::unique_ptr<SearchCommands> search_;
  std::unique_ptr<DbfCommands> dbf_;
  std::unique_ptr<PhotoCommands> photos_;
  std::unique_ptr<EditCommands> edit_;
  std::unique_ptr<TileCommands> tiles_;
  std::unique_ptr<BackgroundCommands> backgrounds_;
  std::unique_ptr<ElevationCommands> elevationCommands_;
  std::unique_ptr<FurnitureCommands> furnitureCommands_;
  std::unique_ptr<ToolbarMenuCommands> toolbarMenus_;
  std::unique_ptr<ThematicCommands> thematic_;
  std::unique_ptr<WebServiceCommands> webServices_;
  std::vector<CommandTarget*> areas_;
  std::unique_ptr<DocAreaPick> areaPick_;
  std::unique_ptr<WayfoldCommands> wayfold_;
};
