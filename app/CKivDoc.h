// The one document of the program. It owns everything the map shows (user layers,
// backgrounds, floating windows, cached map images, display settings) and keeps, for the
// whole run, the last folder used per kind of data and the text styles of information
// windows and furniture dialogs. Each kind of data lives in a manager of its own, one per
// row of the manager table (DocManagerTable.h); the document composes the map, answers
// what is open and runs opening, closing and the save questions over them. The user layers
// are the first manager (Users()). It is made once at start-up and lives until the program
// ends; opening and closing data fill and empty its lists, never recreate it.
//
// The last folders and the two information-window styles are read from the settings when
// the document is made and written back when it is destroyed.
//
// The document calls no window: whatever the map view or the main frame shows of it follows
// its one notification DocumentChanged (what changed, and where).
#pragma once

#include <QImage>
#include <QObject>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/CommandTarget.h"
#include "app/DocLayerManager.h"
#include "common/DataKinds.h"
#include "common/FPoint.h"
#include "common/FontInfo.h"
#include "common/Messages.h"
#include "common/SysEnvSettings.h"
#include "common/VcCoord.h"
#include "furniture/DocDisplaySetting.h"
#include "layers/KivData.h"

class CKivApp;
struct SearchCondition;
struct SearchConditionSet;
class CLayerDispDlg;
class CLayerSetDlg;
class CLayerSnapDlg;
class DrawerHost;
class KbnBackgroundManager;
class TileLayerManager;
class KbnDispSetting;
class FurnitureRegistry;
class QPoint;
class GyoDraw;
class UserLayerManager;

// The extent of the built-in coastline and prefecture map in the display's world units: the
// full extent when no data gives one.
FRECT GetCoastlineExtent();

// What the map view adds to one screen composition of the document.
struct ViewPaintState {
  // The scroll thumb is being dragged: only the newly exposed strip of rasters is drawn.
  bool scrollTracking = false;
  // Drawn over the composed layer image of the update rectangle before the image is kept
  // (the print-range shade); none draws nothing.
  std::function<void(QImage& image, const VcTransform& transform, const RECT& update)> shade;
};

// Commands reach the document after the view and before the frame.
class CKivDoc : public QObject, public CommandTarget {
  Q_OBJECT

 public:
  // What a DocumentChanged notification reports; several can come in one notification.
  enum Change : unsigned {
    // What the layers draw changed inside the world rectangle (everywhere when it is
    // empty): the layer image is composed again and that part of the map repainted.
    kChangeLayers = 1u << 0,
    // Objects of the edit layer changed inside the rectangle: it is repainted with the
    // layer's label margins, or whole for a layer that draws beyond its objects.
    kChangeEditLayerObjects = 1u << 1,
    // The full extent changed; with kChangeZoomToExtent the map shows all of it.
    kChangeExtent = 1u << 2,
    kChangeZoomToExtent = 1u << 3,
    // The pieces of the window title or the list of user layers changed.
    kChangeTitle = 1u << 4,
    // Another layer, or none, is the edit layer.
    kChangeEditLayer = 1u << 5,
  };
  // The last-folder keys of the settings section "DataDirectory", one per kind of data.
  enum LastFolder {
    kFolderGen, kFolderWrk, kFolderCsv, kFolderVle, kFolderVlk, kFolderDm, kFolderDxf,
    kFolderGpx, kFolderKkd, kFolderKml, kFolderSal, kFolderShp, kFolderZmn, kFolderGeoJson,
    kFolderGenShp, kFolderPlaza, kFolderCamera, kFolderImport, kFolderExport, kFolderImgGsi,
    kFolderImgGsi2, kFolderImgJmc, kFolderImgNrm, kFolderImgMap, kFolderDem50cm, kFolderDem2,
    kFolderDem5, kFolderDem50, kFolderDem250, kFolderDem1km, kFolderDemGml5, kFolderDemGml10,
    kFolderDemGml50, kFolderDemGml250, kFolderDemAster, kFolderDemTiff, kFolderKbn,
    kFolderKbn2500, kFolderKbn25000, kFolderSokuchi, kFolderVeldra50, kFolderOsm,
    kFolderIntraTile, kFolderAutoEtc, kFolderGsimap, kFolderJinsoku, kFolderTokyoMj,
    kLastFolderCount
  };
  static constexpr const char* kDataDirectorySection = "DataDirectory";
  static const std::array<const char*, kLastFolderCount> kLastFolderKeys;

  // The two information-window styles: normal size ("fontInfo") and maximised ("fontInfo2").
  static constexpr int kInfoStyleNormal = 0;
  static constexpr int kInfoStyleMaximised = 1;
  // The remembered furniture styles: map title; graph legend first and second; colour-class
  // legend first and second; elevation legend first and second.
  static constexpr int kFurnitureStyleCount = 7;

  explicit CKivDoc(CKivApp* app);
  ~CKivDoc();
  CKivDoc(const CKivDoc&) = delete;
  CKivDoc& operator=(const CKivDoc&) = delete;

  // The application's environment options; the defaults without an application.
  const SysEnvSettings& Environment() const;

  // The framework's modified flag; layer edits keep their own counters and do not set it.
  bool IsModified() const { return modified_; }
  void SetModifiedFlag(int modified) { modified_ = modified != 0; }

  const std::string& GetLastFolder(LastFolder kind) const { return lastFolders_[kind]; }
  void SetLastFolder(LastFolder kind, std::string_view folder) { lastFolders_[kind] = folder; }

  const std::string& WorkFilePath() const { return workFilePath_; }
  void SetWorkFilePath(std::string_view path) { workFilePath_ = path; }

  // Fills information-window style index from its settings text: the defaults first, then,
  // with 9 or 10 comma-separated fields, every value of the text (the background colour only
  // from a tenth field).
  void ReadTextStyleSetting(std::string_view text, int index);
  FontInfo& InfoTextStyle(int index) { return infoStyles_[static_cast<std::size_t>(index)]; }
  FontInfo& FurnitureTextStyle(int index) { return furnitureStyles_[static_cast<std::size_t>(index)]; }

  // The user layers, the first manager.
  UserLayerManager& Users() { return *users_; }
  const UserLayerManager& Users() const { return *users_; }
  // The manager that answers for dataKind; nullptr when no row of the table lists it.
  DocLayerManager* ManagerOfKind(int dataKind) const;

  // The vector backgrounds in drawing order; the openers of backgrounds keep it.
  std::vector<DocOrderEntry>& VectorOrder() { return vectorOrder_; }

  // Drawing state of the cached map images.
  bool workFileLoading = false;      // set while a work file is read; openers skip their refresh
  bool layerBitmapStale = false;     // the image of background and layers must be recomposed
  bool layerBitmapPatched = false;   // the image serves one more paint, then is stale
  bool backgroundBitmapStale = false;  // the background image must be redrawn
  bool printRangeShown = false;      // the print range or download area is drawn
  bool printRangeStale = false;      // the print-range shade changed

  // How often each cached image was composed, and how often a paint was served by a copy
  // of the layer image alone; for measuring the caches.
  struct CompositionCounts {
    int layerCompositions = 0;
    int rasterCompositions = 0;
    int cachedPaints = 0;
  };
  const CompositionCounts& Counts() const { return counts_; }

  // The host the drawers of user layers repaint through and whose transform a new layer
  // copies: the map view, set by it while it lives. The drawers already made follow it,
  // so that none keeps a view that is gone.
  void AttachDrawerHost(DrawerHost* host);
  DrawerHost* Host() const { return host_; }
  // The built-in coastline and prefecture map, which the map view owns and the composition
  // draws among the vector backgrounds; none draws no map.
  void AttachCoastlineMap(GyoDraw* map) { coastline_ = map; }
  GyoDraw* CoastlineMap() const { return coastline_; }

  // State queries of the command handlers. Background kinds whose managers do not exist
  // in this build (elevation meshes, DM) count as closed.
  bool IsEmpty() const;
  bool IsBackgroundClosed() const;
  bool IsVectorBackgroundClosed() const;
  bool IsRasterClosed() const;
  bool HasImageToAlign() const;
  // No elevation data has a manager in this build: true until those layers exist.
  bool IsElevationClosed() const;
  // User layers exist, the edit layer shows its colour classes and its drawer holds them.
  bool IsEditLayerRankShown() const;
  // The normalised and aligned map images whose position changed and was not saved.
  int CountMovedImages() const;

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

  // Composes the map below the view's overlays for one paint: client is the whole target
  // in logical units, update the part to paint now. On screen through two cached images:
  // the rasters of the whole window, and the composition of rasters, vector backgrounds
  // and user layers, which a later paint reuses while the window size, its rectangle and
  // the transform are unchanged byte for byte and nothing is stale (a partial composition
  // therefore serves no later paint). Printer and image output draw straight onto dc.
  void DrawMap(platform::Dc& dc, const VcTransform& transform, const RECT& client,
               const RECT& update, const ViewPaintState& view = {});
  static constexpr platform::Colour kMapBackground = 0xFFFFFF;
  // The layer image when it holds a current composition of the whole client rectangle
  // for transform (nothing stale); nullptr otherwise.
  QImage* CurrentLayerImage(const VcTransform& transform, const RECT& client);

  // Shows the multi-select file dialog of dataKind in the kind's last folder and hands the
  // chosen paths with the kind's opener to the kind's manager. A kind without a file
  // dialog, or whose opener is not part of the program yet, does nothing. Reports nothing
  // itself.
  void OpenFilesOfKind(int dataKind);
  // The data kind of the file at path by its first bytes and extension (SniffFileKindOfFile):
  // 2, 5, 15, 19, 21, 23 or 24; 0, after a message, when it cannot be opened or read.
  static int SniffFileKind(std::string_view path);

  // --- Backgrounds of the national vector data -----------------------------------------
  // The vector open menu, then the opener of the chosen kind (fundamental data by folder,
  // the kinds opened by file dialog through OpenFilesOfKind).
  void OnOpenVectorBackground();
  // Kinds 25-27: the folder dialog, the ".xml" files of the folder and its direct
  // subfolders in the file list dialog, then OpenFgdFiles; the folder becomes the kind's
  // last folder. "%sがありません。" when the folder offers none. Other kinds do nothing.
  void OpenBackgroundFolder(int dataKind);
  // The GML files as sheets of the kind's background (25-27); the number of sheets added.
  int OpenFgdFiles(const std::vector<std::string>& paths, int dataKind);
  // The fundamental-data background of kind 25, 26 or 27; nullptr for other kinds.
  KbnBackgroundManager* GetKbn(int dataKind) const;
  const KbnDispSetting* GetKbnDispSetting(int dataKind) const;
  // Keeps record when it differs byte for byte from the kind's settings, and redraws.
  void SetKbnDispSetting(const KbnDispSetting& record, int dataKind);

  // --- Closing backgrounds (CKivDocBackgroundClose.cpp) ----------------------------------
  // One line of the close list: the text shown and the layer or sheet it stands for.
  struct BackgroundListLine {
    std::string text;
    const void* item = nullptr;
  };
  // The vector close menu with the kinds that are not open greyed, then the close list of
  // the chosen kind.
  void OnCloseVectorBackground();
  // True when the background of dataKind holds at least one layer, sheet or file.
  bool IsBackgroundKindOpen(int dataKind) const;
  // The open files of a kind as lines of the close list, in the order the list shows them;
  // nothing for kinds without a list.
  void FillBackgroundList(int dataKind, std::vector<BackgroundListLine>& list) const;
  // Closes the given layers or sheets of a kind (items of FillBackgroundList) and redraws.
  void CloseBackgroundLayers(int dataKind, const std::vector<const void*>& items);
  // Closes everything of a kind and redraws.
  void CloseBackgroundKind(int dataKind);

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
  void SetDefaultTool();

  // --- Selection of user-layer objects and snapping (CKivDocSelection.cpp) ------------------
  // Flags are the key bits of the gesture's last mouse message; only kMouseFlagCtrl is read.
  struct HitEntry {
    KivData* layer = nullptr;
    std::vector<int> objects;
  };
  using HitList = std::vector<HitEntry>;
  void SelectAtPoint(int flags, const FPOINT& point);
  void SelectInRect(int flags, const FPOINT& a, const FPOINT& b);
  void SelectInPolygon(int flags, int n, const FPOINT* points);
  // The lasso's release: without Ctrl every user layer's selection is cleared; then the
  // objects whose shown information windows meet the outline are toggled.
  void SelectByInfoWindows(int flags, int n, const FPOINT* points);
  // The distance search: without Ctrl every user layer's selection is cleared; the edit
  // layer (or every selectable user layer) toggles its objects within radius metres of the
  // centre. circle receives the search circle in map coordinates. The number toggled; -1
  // without user layers or for a radius the centre cannot carry (after its message).
  int SelectByDistance(int flags, const FPOINT& centre, double radius, bool allLayers,
                       std::vector<FPOINT>& circle);
  // The nearest objects of geometry kind over every selectable user layer: equal distances
  // (within kHitTie) across layers all stay; the number of entries.
  int HitTestObjects(int kind, const FPOINT& point, HitList& hits);
  // Without Ctrl every layer's selection is cleared first; the hits are toggled; the count.
  int SelectNearestInLayers(int kind, const FPOINT& point, HitList& hits, int flags);
  // Hint 0 click, 1 click or drag, 2 as 1 and check the target layer.
  void ShowNotFoundMessage(int hint);
  void OnStandardToolClick(const FPOINT& point);
  bool EditAttributesAt(const FPOINT& point);
  void SelectAllInEditLayer();
  void InvertEditLayerSelection();
  void OnDeselectAll();
  void DeselectAll();
  // Hands the selection's keywords to the outside navigation link, which is not built: does
  // nothing.
  void SendSelectedKeywords() {}
  // Pulls *point onto the nearest vertex or segment of the snapping layers: 0 nothing, 1
  // vertex or point, 2 segment. skipObject/skipVertex name a vertex of the edit layer that
  // is being moved (0 and 0 skip nothing).
  int SnapPoint(FPOINT* point, int skipObject, int skipVertex);
  static constexpr double kHitTie = 1e-12;
  static constexpr const char* kNotFoundText = "データが見つかりません。\n";

  // --- Edit operations behind the tools (CKivDocEdit.cpp) ----------------------------------
  // Each works on the edit layer, does nothing on a read-only one (false, 0) and after a
  // change counts it, recomputes the extent, refreshes the data windows and the title and
  // repaints what changed. The undo groups are the layer's own.
  //
  // The dispatchers of the view's pending operation: on the edit layer's selection (3
  // deletes it), on the select tool's right click (false: nothing ran), and on a figure the
  // line and polygon tools finished (10 adds a line, 11 a polygon, 52 selects in it).
  void ApplyToSelection();
  bool ApplyOnRightClick();
  void OnFigureDrawn(int flags, int n, const FPOINT* points);
  bool EditLayerHasSelection() const;
  void AddPointAt(const FPOINT& point);
  int AddLineFromPoints(int n, const FPOINT* points);
  // points is the closed ring (first point repeated last).
  int AddPolygonFromPoints(int n, const FPOINT* points);
  void AddTextAt(const FPOINT& point);
  // The circle of radius metres and vertices around centre (display coordinates) into out
  // as a closed ring in display coordinates; its point count, 0 when the radius cannot be
  // had around that centre.
  int MakeCirclePoints(const FPOINT& centre, double radius, int vertices,
                       std::vector<FPOINT>& out) const;
  // A line on a line layer, a polygon on a polygon layer; other kinds take nothing.
  void AddCircle(const FPOINT& centre, double radius, int vertices);
  // 32795: the coordinate dialog, then AddPointAt.
  void AddPointByCoordinates();
  // The rectangle dialog, then the rectangle of the entered length along a->b and of the
  // entered width to the right of that direction; the new object's index, 0 for none.
  int AddRectangle(const FPOINT& a, const FPOINT& b);
  // The ring AddRectangle builds from its base line and sizes in metres (display
  // coordinates in and out; five points, the first repeated last).
  static std::vector<FPOINT> MakeRectangleRing(const FPOINT& a, const FPOINT& b, double length,
                                               double width);
  void MoveSelection(double dx, double dy);
  void CopySelection(double dx, double dy);
  void ScaleSelection(const FPOINT& origin, double fx, double fy);
  void RotateSelection(const FPOINT& origin, double radians);
  bool DeleteSelection();
  // --- Line operations (CKivDocLineOps.cpp) -----------------------------------------------
  // On a writable line edit layer. Reverse the selected lines (false when nothing was
  // selected); join the two selected lines at the selected nodes, warning when the numbers
  // of lines or nodes do not fit; split the line under a click (true when split); extend or
  // trim the chosen line ends (1 start, 2 end) up to the line under the click (false when
  // no line other than the chosen ones lies there).
  bool ReverseSelectedLines();
  void JoinSelectedLines();
  bool SplitLineAt(const FPOINT& point);
  bool ExtendTrimAtPoint(const std::vector<int>& lines, const std::vector<int>& ends,
                         const FPOINT& point);
  // Clears the edit layer's selection with a quick redraw.
  void DeselectEditLayer();
  // A new user layer of source's kinds named by path (no file yet) holding copies of
  // source's selected objects, appended to the list; the edit layer stays. nullptr when
  // nothing was made.
  KivData* CreateLayerFromSelection(KivData* source, const std::string& path);
  // Image files dropped on the main window at the screen point: each becomes a point of the
  // edit layer at the drop position (made "無題" when there is no user layer), with the image
  // as its image attribute, through the point form. Nothing outside the map view or on a
  // read-only edit layer; a message when the edit layer takes no points or shows graphs.
  void AddDroppedImages(const std::vector<std::string>& paths, const QPoint& screenPoint);
  // The pop-up menu of a toolbar button (ToolbarDropMenus.h) at the mouse cursor: its items
  // run through the frame's routing, greyed where their command cannot run now.
  void ShowToolbarMenu(int button);
  // The length and width texts of the last rectangle, kept for the next one.
  const std::string& RectLengthText() const { return rectLength_; }
  const std::string& RectWidthText() const { return rectWidth_; }

  // --- Vertex edits behind the reshape tools (CKivDocVertexEdit.cpp) -----------------------
  // On the lines of the edit layer (a polygon layer's boundary lines); nothing on a
  // read-only layer or on a layer without lines. A change is counted, the extent, data
  // windows and title refreshed, and the changed boxes repainted. Insert and move open
  // "補間点の追加" and "補間点の移動"; the others' groups are the layer's.
  void InsertVertexAt(const FPOINT& point, int line, int after);
  void MoveVertexTo(int flags, const FPOINT& point, int line, int vertex);
  // Every line through a polygon node under one group "面の形状変更": kind 4 inserts the
  // point after the vertex, other kinds move the vertex there; then each line loses its
  // repeated vertices. When that would leave a line or ring that is no longer one, the
  // whole group is taken back after kReshapeRefused: false then.
  bool MovePolygonNode(int flags, const FPOINT& point, const std::vector<int>& lines,
                       const std::vector<int>& vertices, const std::vector<int>& kinds);
  // The vertex at point; in polygon mode the vertex of every line there. True when one went.
  bool DeleteVertexAt(const FPOINT& point, bool polygonMode);
  void DeleteVerticesInArea(const std::vector<int>& lines,
                            const std::vector<std::vector<int>>& vertices);
  void MoveVerticesInArea(double dx, double dy, const std::vector<int>& lines,
                          const std::vector<std::vector<int>>& vertices);
  static constexpr const char* kReshapeRefused =
      "この変更では線または面の形が保てないため、形状変更を取り消しました。";

  // --- Attribute searches (CKivDocSearch.cpp) ---------------------------------------------
  // The condition rows over the edit layer or every selectable user layer; the total
  // found, after "該当するデータが見つかりませんでした。" when none.
  int SearchLayers(const SearchConditionSet& set);
  // The keyword search (standard and road-route layers) and the text search (text layers),
  // with narrowing to the selection when the request asks and something is selected.
  int SearchKeyword(const SearchCondition& request);
  int SearchTextLayers(const SearchCondition& request);
  // The calendar search over the registration or update dates.
  int SearchByDate(const SearchCondition& request);
  // The item word of the calendar search's "not found" message.
  static const char* DateItemWord(int item);

  // --- Floating windows and display settings --------------------------------------
  // The floating map windows the document owns and the windows that follow the main window.
  FurnitureRegistry& Furniture() { return *furniture_; }
  // The main window moved by (dx, dy) pixels: the floating windows follow it as the
  // environment option "moveDialog" says.
  void FollowMainWindowMove(int dx, int dy);
  // True when the screen point lies in none of the floating and tool windows.
  bool IsPointOutsideWindows(const QPoint& screenPoint) const;
  // Destroys every floating window and deletes its object (run before the main window,
  // their owner, goes).
  void CloseAllFurniture();

  const DocDisplaySetting& DisplaySetting() const { return displaySetting_; }
  // Stores a changed record; with redraw the layer image is composed again and the views
  // repaint once. An equal record changes nothing.
  void SetDisplaySetting(const DocDisplaySetting& setting, bool redraw);
  // Stores a changed record of background switches; the background image is drawn again
  // and the views repaint once.
  void SetBackgroundDisplaySetting(const DocDisplaySetting& setting);
  // The information-window display settings dialog, modal over the main window.
  void OnInfoModeSettings();
  // Creates the scale bar for the map view, or edits the one there is.
  void OnScaleBar();
  // Creates the north arrow, or edits the one there is.
  void OnNorthArrow();
  // Lays the displayed scale bar out again for the map's scale: false when none is shown.
  bool RedrawScaleBar();

  // The elevation pane's text at a world point: the height from the open elevation data,
  // "水部" over water, "標高" where no elevation data covers the point.
  std::string FormatElevationText(const FPOINT& world) const;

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
  static bool IsUserGroupKind(int dataKind) { return dataKind == kDataKindUserGroup; }
  static bool IsVectorGroupKind(int dataKind) {
    return dataKind == kDataKindShpGroup || dataKind == kDataKindDxfGroup;
  }
  static bool IsImageGroupKind(int dataKind) {
    return dataKind == kDataKindNormalisedImageGroup || dataKind == kDataKindAlignedImageGroup;
  }
  static bool IsGsiTileKind(int dataKind) {
    return dataKind >= kDataKindFirstGsiTile && dataKind < kDataKindFirstGsiTile + kGsiTileSlots;
  }

  // --- Web map tile layers (CKivDocTiles.cpp) -----------------------------------------
  TileLayerManager& TileLayers() const;
  // Command 33108: the menu of tile kinds, then the kind's settings dialog; on OK the
  // kind's layers open and the map redraws. Command 33109: the close menu of the open
  // kinds; the chosen kind's layers close.
  void OnOpenTileMap();
  void OnCloseTileMap();
  bool IsTileMapClosed() const;
  // The scale-range dialog of the tile kind's manager (GSI kinds, or the other services);
  // after OK the raster image is redrawn. Other kinds do nothing.
  void EditTileScaleRange(int dataKind);
  int GetTileScalePreset(int dataKind) const;
  void SetTileScalePreset(int dataKind, int preset);
  // The name of the tile layer of a kind of each family (its manager's); empty for kinds of
  // other families.
  std::string GetGsimapLayerName(int dataKind) const;
  std::string GetLocalTileLayerName(int dataKind) const;
  std::string GetUserTileLayerName(int dataKind) const;
  std::string GetKjmapLayerName(int dataKind) const;

  // The display-items panel, made by the first "表示項目の設定" and kept as long as the
  // document; none before.
  CLayerDispDlg* LayerPanel() const { return layerPanel_.get(); }
  // "表示項目の設定": shows the panel (made the first time, refreshed when hidden) or hides a
  // shown one.
  void OnShowLayerPanel();
  // The snap-layer window, made by the first "スナップレイヤの設定", and the read-only layer
  // window, made by the first "読み取り専用レイヤの設定"; none before. Each command then shows
  // and hides its window.
  CLayerSnapDlg* SnapWindow() const { return snapWindow_.get(); }
  CLayerSetDlg* ReadOnlyWindow() const { return readOnlyWindow_.get(); }
  void OnSnapLayers();
  void OnReadOnlyLayers();
  // Rebuilds the snap window's rows when it exists.
  void RefreshSnapWindow();

 signals:
  // what: Change flags; rect: the world rectangle concerned, empty (all zero) for everything.
  void DocumentChanged(unsigned what, const FRECT& rect);

 private:
  // Maps the document's commands on user layers and their update handlers.
  void MapCommands();
  void MapSelectionCommands();
  void MapSnapWindowCommands();
  // Maps the commands of the floating windows and display settings.
  void MapFurnitureCommands();
  // True when every manager of role holds nothing.
  bool AllClosed(DocLayerManager::Role role) const;
  // Copies the part of the raster image under update into composition (of the update
  // rectangle's size), composing the raster image first when it is not current.
  void DrawRasterCached(QImage& composition, const VcTransform& transform, const RECT& client,
                        const RECT& update, bool scrollTracking);
  // The raster backgrounds in raster order with their attributions.
  void DrawRasterLayers(platform::Dc* dc, const VcTransform& transform, const RECT& client,
                        const RECT& update);
  // The vector backgrounds in their three passes (areas, lines, points and names), then the
  // user layers in list order.
  void DrawVectorLayers(platform::Dc& dc, const VcTransform& transform, const RECT& client,
                        const RECT& update);

  CKivApp* app_;
  bool modified_ = false;
  std::string workFilePath_;
  std::array<std::string, kLastFolderCount> lastFolders_;
  std::array<FontInfo, 2> infoStyles_;
  std::array<FontInfo, kFurnitureStyleCount> furnitureStyles_;
  // One manager per row of the manager table, in row order.
  std::vector<std::unique_ptr<DocLayerManager>> managers_;
  UserLayerManager* users_ = nullptr;
  std::vector<DocOrderEntry> vectorOrder_;
  DrawerHost* host_ = nullptr;
  std::unique_ptr<FurnitureRegistry> furniture_;
  DocDisplaySetting displaySetting_ = DocDisplaySetting::Defaults();
  GyoDraw* coastline_ = nullptr;

  // The cached images with the rectangle and transform each was composed for.
  QImage layerBitmap_;
  RECT layerRect_{};
  VcTransform layerTransform_{};
  QImage rasterBitmap_;
  RECT rasterRect_{};
  VcTransform rasterTransform_{};
  CompositionCounts counts_;
  // Last, so that it goes before the lists it shows.
  std::unique_ptr<CLayerDispDlg> layerPanel_;
  std::unique_ptr<CLayerSnapDlg> snapWindow_;
  std::unique_ptr<CLayerSetDlg> readOnlyWindow_;
  void MapPanelCommands();
  // The modeless search dialogs, each made on first use (CKivDocSearch.cpp).
  struct SearchDialogs;
  std::shared_ptr<SearchDialogs> searchDialogs_;
  void MapSearchCommands();
  // The field calculations of a shapefile-backed edit layer's table (DbfCommands.cpp).
  void MapDbfCommands();
  // What the last work file held that this build does not use, kept to be written back
  // (WorkFileKeep.h).
  struct WorkFileKeep;
  std::shared_ptr<WorkFileKeep> workKeep_;
  // One read and one writing of a work file (WorkFileReading.h, WorkFileWriting.cpp).
  class WorkFileReading;
  class WorkFileWriting;
  void MapWorkFileCommands();
  // The edit operations' command (32795) and their shared tail (CKivDocEdit.cpp).
  void MapEditCommands();
  void FinishEdit(KivData& layer, bool extent = true);
  // Moves, scales or rotates the edit layer's selection through transform, then the tail
  // the three share (the selection cleared unless notDeselect, the edit counted, a redraw).
  void TransformSelection(const std::function<void(KivData&)>& transform);
  void RepaintEditLayer(const std::vector<FRECT>& rects);
  std::string rectLength_;
  std::string rectWidth_;
  // The coordinate form the point-by-coordinates dialog used last (kept for the run).
  int coordDecimal_ = 0;
  // The list windows of the edit layer: attribute list and search result list
  // (CKivDocLists.cpp).
  void MapListCommands();
  // The pop-up menus of the search, list, colour and image-point buttons (CKivDocDrop.cpp).
  void MapDropMenuCommands();
};
