// One read of a work file into the document: the key table of the read, in which the
// document owns its own keys (the windows and the view, the user layers, the settings) and
// each manager the keys it declares, the state the lines build up, and what is done after
// the last line. Lines of keys nobody owns, or that their owner declines, are kept.
//
// Handlers are grouped by area: WorkFileReading.cpp (the table, keeping, the end of the
// read), WorkFileLayerKeys.cpp (the user layers and their lists), WorkFileViewKeys.cpp (the
// windows, the view, its overlays and printing, the titles and legends, the settings).
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "app/document/CKivDoc.h"
#include "app/workfile/WorkFileKeep.h"
#include "common/WorkKeyTable.h"
#include "furniture/DocDisplaySetting.h"
#include "layers/DocLayerManager.h"
#include "layers/ObjectRef.h"

class CKivView;
class QMainWindow;

class CKivDoc::WorkFileReading {
 public:
  // Starts from a closed document: everything the file does not name stays closed.
  WorkFileReading(CKivDoc& doc, const std::string& path);

  void Read(const WorkFileLine& line);
  // Applies what the lines collected, refreshes and reports refused lines and missing files.
  void Finish();

 private:
  using Handler = void (WorkFileReading::*)(const WorkKeyLine&);
  struct KeyRow {
    int id;
    Handler handler;
  };
  void Own(std::initializer_list<KeyRow> rows);
  void OwnLayerKeys();
  void OwnViewKeys();
  void OwnManagerKeys();

  // Keeping.
  void Keep(const WorkKeyLine& k);
  void Drop(const WorkKeyLine& k);
  void KeepGeneral(const WorkFileLine& line, int id);
  void KeepPath(int id, const std::string& resolved, const WorkPathValue& written, int step);
  bool KeepWithLayer(const WorkFileLine& line);
  void KeepWithLayerOrDrop(const WorkKeyLine& k);
  void Refuse(const WorkFileLine& line, const char* why);
  // A data file named by the work file: resolved against its folder; a missing one is
  // reported once, and never opened or run.
  std::optional<std::string> Resolve(std::string_view written);
  // The line of a file that could not be opened, kept with its absolute path so that it is
  // written back relative to wherever the work file is saved.
  void KeepUnopened(const WorkKeyLine& k, int step);
  void AnchorAmongUserLayers(KeptWorkLine& kept) const;
  // The shared record of an image kind none of whose files could be opened is kept.
  void KeepRecordsOfUnopenedImageKinds();

  // The user layers (WorkFileLayerKeys.cpp).
  KivData* LayerOfLine(const WorkFileLine& line);
  void OpenUserLayer(const WorkKeyLine& k);
  void ImportShapefileLayer(const WorkKeyLine& k);
  void OpenShapefileBackedLayer(const WorkKeyLine& k);
  void JoinCsv(const WorkKeyLine& k);
  void NewUserLayer(const WorkKeyLine& k);
  void LayerDisplay(const WorkKeyLine& k);
  void LayerTooltips(const WorkKeyLine& k);
  void LayerDataWindow(const WorkKeyLine& k);
  ObjectRef LeaderWindowObject(const WorkKeyLine& k, const std::string& objectField);
  // "InfoWnd": an information window of the edit layer's object.
  void InfoWindowLine(const WorkKeyLine& k);
  // "PointWnd", "DistWnd", "AreaWnd": a measurement window of the edit layer's object.
  void MeasureWindowLine(const WorkKeyLine& k);
  void ProfileWindowLine(const WorkKeyLine& k);
  // "Rank", "Rank1", "Rank2" and "Rank3": the colour classes of the layer named last.
  void RankLine(const WorkKeyLine& k);
  // "Graph", "Graph1", "Graph2" and "Graph3": the graphs of the layer named last.
  void GraphLine(const WorkKeyLine& k);
  // "GenGroup": the user layers opened last become a group.
  void UserGroup(const WorkKeyLine& k);
  void EditLayerIndex(const WorkKeyLine& k);
  void SnapModes(const WorkKeyLine& k);
  void ReadOnlyFlags(const WorkKeyLine& k);
  void ApplyLayerLists();

  // The windows, the view and the settings (WorkFileViewKeys.cpp).
  void MainWindow(const WorkKeyLine& k);
  void ViewArea(const WorkKeyLine& k);
  void LayerWindow(const WorkKeyLine& k);
  void Overlay(const WorkKeyLine& k);
  void PrintEnvironment(const WorkKeyLine& k);
  void TextStyle(const WorkKeyLine& k);
  void Environment(const WorkKeyLine& k);
  void MyPage(const WorkKeyLine& k);
  void BackgroundDisplay(const WorkKeyLine& k);
  void ApplyViewArea();
  // The titles and legends over the map ("Title"; "Legend", "Legend1" and "Legend2").
  void TitleLine(const WorkKeyLine& k);
  void LegendLine(const WorkKeyLine& k);
  // The other floating windows (WorkFileFurnitureLines.cpp): link menus, north arrow, scale
  // bar (applied after the last line, once the view shows its area) and search windows.
  void OwnFurnitureKeys();
  void LinkMenuLine(const WorkKeyLine& k);
  void AzimuthLine(const WorkKeyLine& k);
  void ScaleWndLine(const WorkKeyLine& k);
  void SearchWindowLine(const WorkKeyLine& k);
  void ApplyScaleWnd();
  // Moves a floating window to a place the file stored in client coordinates of the main
  // window; an empty or inverted rectangle leaves it where it is.
  void PlaceFloatingWindow(QWidget* window, const RECT& client);

  // The backgrounds without a manager of their own lines (WorkFileBackgroundLines.cpp): the
  // DXF drawings and their groups, the raster images of every kind, their display records
  // and their groups.
  void OwnBackgroundKeys();
  void DxfFileLine(const WorkKeyLine& k);
  void DxfDisplayLine(const WorkKeyLine& k);
  void DxfGroupLine(const WorkKeyLine& k);
  void MakeGroupOfLine(const WorkKeyLine& k, int groupKind,
                       const std::function<std::vector<KivData*>(int count)>& collect);
  void ImageFileLine(const WorkKeyLine& k);
  void ImageKindDisplayLine(const WorkKeyLine& k);
  void ImageDisplayLine(const WorkKeyLine& k);
  void ImageGroupLine(const WorkKeyLine& k);

  // A file named again in the same work file is not asked about again.
  ReopenAnswers reopenAnswers_;
  CKivDoc& doc_;
  std::string path_;
  std::string folder_;
  WorkFileKeep& keep_;
  CKivView* view_ = nullptr;
  QMainWindow* mainWindow_ = nullptr;
  WorkKeyTable table_;

  DocDisplaySetting display_ = DocDisplaySetting::Defaults();
  FRECT viewArea_{};
  std::string viewAreaValue_;
  std::optional<std::string> scaleWndValue_;
  int editLayer_ = -1;
  std::vector<int> snapModes_;
  std::vector<int> readOnly_;
  bool layerOpened_ = false;
  // A user layer this build cannot open, or whose file could not be opened, was named last:
  // its lines are kept with its line.
  bool inBlock_ = false;
  // Each user-layer line's layer in file order, none for one kept unopened: the per-layer
  // lists count them all.
  std::vector<KivData*> layerSlots_;
  // The manager whose last path line named a file that could not be opened: its following
  // lines are kept while it holds nothing.
  const DocLayerManager* unopenedOwner_ = nullptr;
  // The normalised or placed image whose path line named a missing file: its display line
  // is kept with it.
  bool unopenedImage_[2] = {false, false};
  // The shared-record image kinds that named a missing file, and their record lines as read.
  std::set<int> unopenedImageKinds_;
  std::map<int, std::string> imageKindDispRaw_;
  // The DXF drawing and the placed or normalised image the last path line of their kind
  // opened: a display line applies to it alone.
  KivData* lastDxf_ = nullptr;
  KivData* lastImage_[2] = {nullptr, nullptr};
  std::vector<std::string> refused_;
  std::vector<std::string> missing_;
  std::set<std::string> missingSeen_;
  // Every name resolved so far, as written: the file's absolute path, or none when missing.
  std::map<std::string, std::optional<std::string>, std::less<>> resolved_;
};
