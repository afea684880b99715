// UserLayerManager: the document's user layers, the first of its managers. It owns the
// user-layer list with its group entries and the edit layer, and runs what is done to them
// as a whole: opening their files, new layers, the choice of the edit layer, saving, the save
// questions, closing, undo and redo of the edit layer, and their part of the composition and
// the full extent. What the view and the frame show of it follows the document's
// DocumentChanged notification, which it sends.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "layers/DocLayerManager.h"
#include "layers/AttrListRow.h"

class CKivApp;
class CKivDoc;
class DataWindowHost;
class Gen;
class KivDraw;

class UserLayerManager : public DocLayerManager {
 public:
  // Results of the save operations.
  static constexpr int kSaved = 1;
  static constexpr int kSaveFailed = 2;   // failed or cancelled; the failure was reported
  static constexpr int kSaveRefused = 7;  // nothing to save, read-only, or locked; reported

  // The layers' drawers take the application's point marks and fill patterns (none without
  // an application).
  UserLayerManager(CKivDoc& doc, CKivApp* app);
  ~UserLayerManager() override;

  // The user layers with their group entries (data kind 30), in list order; the members of
  // a group stand just before its entry. The edit layer is one of them, or none.
  LayerList& Layers() { return layers_; }
  const LayerList& Layers() const { return layers_; }
  KivData* EditLayer() const { return editLayer_; }
  // Makes layer (or none) the edit layer.
  void SetEditLayer(KivData* layer);
  // The user's choice of an edit layer (edit-layer box, panel): the save question when the
  // setting asks for it, deselection, showing a hidden layer, title and windows.
  void SelectEditLayer(KivData* layer);
  // A new empty user layer on top of the others, made the edit layer: dataKind 5, or 9 for
  // a shapefile-backed layer (whose table takes the fields of the first layer it copies
  // from); other kinds create nothing.
  KivData* CreateUserLayer(const std::string& name, int dataKind, int geometryKind,
                           int attributeLayout);
  // Gives a user layer the application's environment options and its drawer, with the
  // application's point marks and fill patterns, repainting through the document's drawer
  // host.
  void AttachDrawer(Gen& layer);

  // State queries of the command handlers; those about the edit layer are false without
  // user layers.
  //
  // While a StateSweep lives (the frame bringing all its commands up to date), the answers
  // that scan the objects of a layer are found once and shared by every handler: a layer of
  // a million objects would otherwise be scanned by each of some hundred handlers ten
  // times a second. Nothing changes the layers during a sweep.
  class StateSweep {
   public:
    explicit StateSweep(const UserLayerManager& users);
    ~StateSweep();
    StateSweep(const StateSweep&) = delete;
    StateSweep& operator=(const StateSweep&) = delete;

   private:
    const UserLayerManager& users_;
  };
  bool AreAllLayersEmpty() const;
  bool IsEditLayerEmpty() const;
  bool IsEditLayerCsvEmpty() const;
  bool EditLayerHasSelection() const;
  bool AnyLayerHasSelection() const;
  bool IsEditLayerReadOnly() const;
  // The edit layer when user layers exist and it may be written; none otherwise.
  KivData* WritableEditLayer() const;
  bool IsEditLayerDbf() const;
  static bool IsDbfLayer(const KivData* layer);
  bool IsEditLayerSpecialLayout() const;
  bool IsEditLayerGraphShown() const;
  bool IsEditableLineLayer() const;
  bool IsEditablePolygonLayer() const;
  // Entries that are not groups.
  int GetLayerCount() const;
  // True when any layer that is not a group shows pointer-hover tooltips.
  bool AnyLayerShowsTooltips() const;
  // The edit layer's extent for the zoom to it: false without user layers.
  bool GetEditLayerExtent(FRECT& out) const;
  // True when the file title (path without folder and extension) of some user layer equals
  // name, ignoring case.
  bool IsLayerNameUsed(std::string_view name) const;

  // --- Opening, saving and closing ---------------------------------------------------------
  // Opens user layer files in order (a file already open only after the question); a
  // path that fails at any step is reported and skipped. True when a layer was added.
  bool OpenUserLayers(const std::vector<std::string>& paths);
  // Finishes a user layer that was loaded in degrees: its drawer, data kind, coordinate
  // kind 1 and unit 1, measures (in degrees), Web Mercator when the map is shown so, nodes.
  void RegisterImportedLayer(Gen& layer, int dataKind);
  // Registers a layer an import made and appends it. It has no file of its own: saving it
  // asks for one through the save-as dialog, and the save questions ask about it until then
  // (a file of the source's name beside the source is not the layer's). A layer whose
  // extent is not finite is refused with the malformed-file error under its name.
  void AppendImportedLayer(std::unique_ptr<KivData> layer, int dataKind);
  // After layers were appended: the last non-group entry becomes the edit layer; unless a
  // work file is being read, the selections are cleared, the layers redrawn, the full
  // extent recomputed (zoomed to when asked) and the title updated.
  void AfterLayersOpened(bool zoomToFull);
  // Writes the layer to its own file (through SaveLayerAs when it has none or its kind
  // has no writer here): kSaved, kSaveFailed or kSaveRefused.
  int SaveLayer(KivData* layer);
  // Asks for a file and writes the layer there as Generate text or as binary layer file,
  // by the format chosen; the layer takes the new path and the data kind of that format.
  int SaveLayerAs(KivData* layer);
  // Closes one user layer after the save question; a layer whose save did not succeed
  // stays open. The topmost non-group layer becomes the edit layer.
  void CloseUserLayer(KivData* layer);

  // The commands of the File and Edit menus on user layers.
  void OnOpenUserLayer();
  void OnSaveEditLayer();
  void OnSaveEditLayerAs();
  void OnNewUserLayer();
  void OnCloseEditLayer();
  void OnUndo();
  void OnRedo();

  // --- Objects through the clipboard and into new layers (UserLayerClipboard.cpp) --------
  // 57634: the edit layer's selected objects to the clipboard.
  void OnCopyObjects();
  // 57637: the clipboard's objects appended to the edit layer (refused for a read-only one).
  void OnPasteObjects();
  // True when the edit layer is writable and the clipboard offers its format.
  bool CanPasteObjects() const;
  // 33021: the new-layer dialog in copy mode, then CreateLayerFromSelection.
  void OnCopyToNewLayer();
  // A new user layer named name, of source's data kind, attribute layout and geometry kind,
  // holding copies of source's selected objects (ids kept, states normal); it becomes the
  // edit layer. source keeps its selection. nullptr when nothing was made.
  KivData* CreateLayerFromSelection(KivData* source, const std::string& name);
  // The move dialog (CLayerMoveDlg) over the edit layer, when it has a selection.
  void OnMoveToLayer();
  // The two ends of a move: source's selection appended to target under the group
  // "選択データを別レイヤに移動" (target's objects then normal, one edit counted), or to a new
  // layer named name; then the selection deleted from source as one deletion of its own.
  // A target that cannot take the source's records whole (CanMoveInto) is refused and the
  // source keeps its objects.
  void MoveSelectionToLayer(KivData* source, KivData* target);
  // True when target can take source's objects with all their records: two shapefile-backed
  // layers must have tables of the same field descriptors.
  static bool CanMoveInto(const KivData& source, const KivData& target);
  void MoveSelectionToNewLayer(KivData* source, const std::string& name);

  // --- Division by attribute (UserLayerDivision.cpp) -------------------------------------
  // 33022: the edit layer has the standard attribute layout and is not a text layer.
  bool CanDivideEditLayer() const;
  // The division dialog (CLayerDivisionDlg) over the edit layer, when it holds objects.
  void OnDivideLayer();
  // For each value in order, the edit layer's objects whose field (joined: of the joined
  // table, else the attribute field, 0-based) equals value.first go to the user layer
  // whose file title is value.second (ignoring case; from the top of the panel down, same
  // geometry kind, no group), recorded there under "属性別にレイヤ振り分け", or into a new
  // layer of that name; they leave the edit layer under a group of the same name there.
  void DivideLayerByAttribute(int joined, int field, const std::vector<ColumnValueEntry>& values);

  // --- The joined CSV table of the edit layer (JoinedCsvCommands.cpp) ---------------------
  // Join (32861) and release (32862) with their questions and messages.
  void OnJoinCsv();
  void OnUnjoinCsv();
  // 32867 (the rows of the selected objects) and 32868 (every row): refused for a
  // read-only edit layer, else SaveJoinedCsv.
  void OnSaveJoinedCsv(bool allRows);
  // 32948: the attribute records of the selected objects to a CSV file.
  void OnSaveSelectedAttributes();
  // The save dialog and the write of layer's joined table: kSaved, or kSaveFailed when
  // cancelled or failed (reported). All rows make the file the table's path.
  int SaveJoinedCsv(KivData* layer, bool allRows);
  // Before a modified table is released or its layer closed: the question, and the save
  // of all rows on Yes. False when the user cancels or the save did not succeed.
  bool ConfirmSaveJoinedCsv(KivData* layer);
  bool CanJoinCsv() const;

  // --- DocLayerManager ---------------------------------------------------------------------
  bool IsClosed() const override { return layers_.empty(); }
  bool OpenFiles(const std::vector<std::string>& paths, int dataKind, KindOpener opener) override;
  // A user layer (5) of that path is opened again only after the question.
  bool IsOpenAlready(std::string_view path, int dataKind) override;
  // The questions for edited layers, then for imported shapefiles not yet saved.
  bool QuerySave() override;
  // Deletes every entry and leaves no edit layer.
  void CloseAll() override;
  // In the user-layer pass: every entry that is not a group, in list order.
  void Draw(Pass pass, const DocOrderEntry* entry, const MapDrawTarget& target) override;
  // The user-layer pass of a screen composition of client for transform, to be drawn on
  // another thread (MapDrawAside.h): draws every entry that is not a group, in list order,
  // onto an image of client with drawers of its own (copies of each layer drawer's settings),
  // looking at cancel between layers. None when the layers are better drawn at once: no
  // layer holds kMinAsideObjects objects, or one is not a user layer of objects or shows
  // graphs (whose drawer keeps what it placed for the legend).
  std::function<void(QImage& image, const std::atomic<bool>& cancel)> PlanDrawAside(
      const VcTransform& transform, const RECT& client) const;
  static constexpr int kMinAsideObjects = 20000;
  // After a draw aside was taken into the document: the layers and their drawers are set up
  // as the user-layer pass leaves them (hit tests and quick redraws read their coordinates).
  void FollowDrawAside(const VcTransform& transform, const RECT& client);
  // Entries that are not groups and are shown at the current scale.
  void AddExtent(ExtentUnion& all) const override;
  // Every layer that is not a group entry, through its drawer.
  bool CanPrintOpaque(const VcTransform& transform, const RECT& rect) const override;
  void PrepareLabelAnchors(const VcTransform& transform, const RECT& rect) override;

 private:
  // The answers of the running sweep (empty: not asked yet in this sweep).
  struct SweepAnswers {
    std::optional<bool> editEmpty;
    std::optional<bool> editSelection;
    std::optional<bool> anySelection;
  };
  // Answers ask() once per sweep, or every time outside a sweep.
  bool Memo(std::optional<bool> SweepAnswers::*slot, const std::function<bool()>& ask) const;
  mutable int sweepDepth_ = 0;
  mutable SweepAnswers sweep_;

  // Finishes and appends a layer the opener read from path.
  void Register(OpenedLayer opened, const std::string& path);
  std::unique_ptr<KivDraw> CreateDrawer(Gen& layer);
  // The topmost entry that is not a group; the first entry when all are groups; none for
  // an empty list.
  KivData* TopUserLayer() const;
  // The layer that receives the objects of a division value named name.
  Gen* FindDivisionTarget(int geometryKind, const std::string& name) const;
  // The edit layer when user layers exist.
  const KivData* ActiveEditLayer() const;
  // Replays the newest group of the edit layer's undo (redo) stack and brings counts,
  // extent, title and view up to date.
  void ReplayEditLayer(bool redo);

  CKivDoc& doc_;
  CKivApp* app_;
  // Serves the layers' list windows; outlives the layers, whose drawers hold the windows.
  std::unique_ptr<DataWindowHost> windowHost_;
  LayerList layers_;
  KivData* editLayer_ = nullptr;
};

// The opener of user-layer files: the system's binary layer file and Generate text are
// read into a Gen and brought to degrees; a shapefile is refused with a message that sends
// it to the import menu and other kinds are skipped. dataKind is the kind asked for; the
// result carries the kind the file was read as.
OpenedLayer OpenUserLayerFile(const std::string& path, int dataKind,
                        const OpenOptions& options = {});
