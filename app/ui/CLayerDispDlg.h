// CLayerDispDlg: the modeless display-items panel "表示項目の設定". It shows the user
// layers, the vector backgrounds and the rasters in three multi-selection check trees
// (CMultiSelTriCheckTreeCtrl) over the document's lists (LayerTreeModel), groups with their
// members as children, switches entries on and off, changes their drawing order by its four
// order buttons, opens the display settings ("詳細", or a double click) and the properties
// of what is selected through one table of entry kinds, and closes entries (user layers
// after their save questions, backgrounds through the document). It owns no data and
// follows the document's change notification; closing the window hides it.
#pragma once

#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

#include "draw/controls/ui/CTriCheckStateTreeCtrl.h"
#include "layers/DocLayerManager.h"
#include "layers/ui/DispDialogHooks.h"

class CDemLegendDlg;
class CGraphNameDlg;
class CRankNameDlg;
class GenLegendWindows;
class CDispImgDlg;
class CDispImgDlg2;
class CKivDoc;
class Dxf;
class CMultiSelTriCheckTreeCtrl;
class LayerTreeModel;
class KivData;
class QDialog;
class QLabel;
class QModelIndex;
class QPushButton;

class CLayerDispDlg : public QWidget, public TreeOwnerPanel {
  Q_OBJECT

 public:
  explicit CLayerDispDlg(CKivDoc& doc, QWidget* parent = nullptr);
  ~CLayerDispDlg() override;

  // Re-reads the three trees and the buttons' states.
  void Refresh();

  CMultiSelTriCheckTreeCtrl* UserTree() const { return trees_[0]; }
  CMultiSelTriCheckTreeCtrl* VectorTree() const { return trees_[1]; }
  CMultiSelTriCheckTreeCtrl* RasterTree() const { return trees_[2]; }
  LayerTreeModel* Model(int tree) const { return models_[tree]; }

  // The order buttons: the selected entry of the last used tree to the top, one up, one
  // down, to the bottom.
  void OnToFront();
  void OnForward();
  void OnBackward();
  void OnToBack();
  // "閉じる": the selected user layers (a group's members) leave the document, each after
  // its save question; in the other trees the selected entries close through the
  // document.
  void OnCloseEntries();
  // "詳細": the display settings of the selected user layers (one layer alone, or several
  // at once, or a group titled with its name), or of the one selected entry of another
  // tree: a vector group's scale range, a tile kind's window.
  void OnDetails();
  // Expands the item of a group in the tree that shows it; its expansion is also kept on
  // the group.
  void ExpandGroupItem(const KivData* group);
  bool IsGroupItemExpanded(const KivData* group) const;
  // The display window of a tile kind the panel holds (one at a time), or none.
  CDispImgDlg2* TileWindow() const { return tileWindow_.get(); }
  // The display window of raster images the panel holds (one at a time), or none.
  CDispImgDlg* ImageWindow() const { return imageWindow_.get(); }
  // "プロパティ": the properties of the one selected user layer, shapefile background or
  // map image.
  void OnProperties();
  // "凡例（段彩・陰影）": the legend of the one selected elevation entry shown when hidden,
  // hidden when shown.
  void OnDemLegend();
  // The legend window of the one selected elevation entry, or nullptr; visible tells
  // whether it shows.
  CDemLegendDlg* QueryDemLegend(bool* visible = nullptr) const;
  // "凡例（グラフ）" and "凡例（色分け）": the legend of the one selected user layer shown when
  // hidden, hidden when shown; the queries find it while its display is on and it has a
  // window, and tell whether it shows.
  void OnGraphLegend();
  void OnRankLegend();
  CGraphNameDlg* QueryGraphLegend(bool* visible = nullptr) const;
  CRankNameDlg* QueryRankLegend(bool* visible = nullptr) const;

  // How the panel runs its modal dialogs; tests replace the event loop with their own
  // steps.
  void SetModalRunner(std::function<void(QDialog&)> runner) { runModal_ = std::move(runner); }

  // The trees' calls: a check box was set (the model has switched the entry already), the
  // release after a double click on a label (the settings of a single leaf, or of any entry
  // when the click was right of its label), a right-button release (the context menu).
  // The three trees share the height by their lists' entry counts; the buttons stand in
  // one, two or three rows as the width (pixels) takes them.
  void LayoutControls(int cx, int cy);

  void OnTreeCheckChanged(CTriCheckStateTreeCtrl& tree, const QModelIndex& item) override;
  void OnTreeClick(CTriCheckStateTreeCtrl& tree, unsigned hitFlags) override;
  void ShowTreeContextMenu(CTriCheckStateTreeCtrl& tree) override;

 protected:
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  // Delete never reaches the trees: entries close through "閉じる" only. Remembers how the
  // last mouse press in the user tree was made (see OnUserTreeClicked).
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // The legends of the one selected user layer while the graphs (graph) or classes show.
  GenLegendWindows* SelectedUserLegends(bool graph) const;
  // A selection changed in tree: the other trees let go of theirs and the buttons follow.
  void OnTreeSelChanged(int tree);
  // With the environment's "setCurLayer", a plain click (no Ctrl or Shift, not on the check
  // box) that leaves one user layer selected makes it the edit layer; a keyboard selection
  // does not.
  void OnUserTreeClicked(const QModelIndex& index);
  void MoveSelected(int how);
  void UpdateButtons();
  void ShowContextMenu(int tree, const QPoint& globalAt);
  int TreeIndex(const CTriCheckStateTreeCtrl& tree) const;
  std::vector<KivData*> SelectedUserLayers() const;
  bool CanShowProperties() const;
  bool CanShowDetails() const;

  // One row of the table of entry kinds: the tree, the test of an entry, and what "詳細"
  // and "プロパティ" run for it (none: nothing, the button off).
  struct EntryRoute {
    int tree;
    bool (*matches)(const CKivDoc& doc, const DocOrderEntry& entry);
    void (CLayerDispDlg::*details)(const DocOrderEntry& entry);
    void (CLayerDispDlg::*properties)(const DocOrderEntry& entry);
  };
  static const EntryRoute kEntryRoutes[];
  const EntryRoute* RouteOf(int tree, const DocOrderEntry& entry) const;
  // The selected items of tree in display order, and the entry of an item.
  std::vector<QModelIndex> SelectedItems(int tree) const;
  DocOrderEntry EntryOf(int tree, const QModelIndex& item) const;
  bool OneSelected(int tree, DocOrderEntry& entry) const;
  void OnUserDetails(const DocOrderEntry& entry);
  void ShowVectorGroupDetails(const DocOrderEntry& entry);
  // The hooks of the background display dialogs: the repaint and the text settings dialog.
  DispDialogHooks BackgroundDisplayHooks();
  void ShowDxfDetails(const DocOrderEntry& entry);
  void ShowDmDetails(const DocOrderEntry& entry);
  void ShowSalDetails(const DocOrderEntry& entry);
  void ShowKkdDetails(const DocOrderEntry& entry);
  void ShowKbnDetails(const DocOrderEntry& entry);
  void ShowShpDetails(const DocOrderEntry& entry);
  void ShowTileDetails(const DocOrderEntry& entry);
  // The photo-period tiles' display window, modal.
  void ShowPhotoPeriodDetails(const DocOrderEntry& entry);
  // The display window of a map image (50, 51) or of the kind of a published image or
  // overlay (47, 48, 49, 55), in place of the one open, where it stood.
  void ShowImageDetails(const DocOrderEntry& entry);
  // The display dialog of every image of a raster group, applied to the members after OK.
  void ShowImageGroupDetails(const DocOrderEntry& entry);
  // The relief dialog of an elevation kind (for the 0.5 m laser kind the method first).
  void ShowReliefDetails(const DocOrderEntry& entry);
  void ShowLayerProperties(const DocOrderEntry& entry);
  void ShowImageProperties(const DocOrderEntry& entry);
  void ShowAsterProperties(const DocOrderEntry& entry);
  // After a refill: lines at the root while a group stands in the tree, and the groups
  // expanded that were.
  void RestoreExpansion(int tree);
  void RepaintLayer(KivData& layer);
  // The tile kind of the one selected raster row; 0 when that is no tile kind.
  int SelectedTileKind() const;
  // Opens the display window of a tile kind in place of the one open, where it stood.
  void OpenTileWindow(int kind);
  // Closes the tile window when its kind left the raster tree or was switched off.
  void CheckTileWindow();

  CKivDoc& doc_;
  CMultiSelTriCheckTreeCtrl* trees_[3] = {};
  QLabel* captions_[4] = {};  // 1171, 1172, 1173, 1174
  LayerTreeModel* models_[3] = {};
  QPushButton* orderButtons_[4] = {};
  QPushButton* details_ = nullptr;
  QPushButton* properties_ = nullptr;
  std::function<void(QDialog&)> runModal_;
  int activeTree_ = 0;
  // True while the panel itself changes selections (restoring them after a refill, clearing
  // the other trees): those changes are not the user's.
  bool busy_ = false;
  // The last press in the user tree was a plain click on a row's text.
  bool pressChooses_ = false;
  // True while a refill's expansion is being put back.
  bool restoring_ = false;
  std::unique_ptr<CDispImgDlg2> tileWindow_;
  std::unique_ptr<CDispImgDlg> imageWindow_;
  const KivData* imageWindowLayer_ = nullptr;  // the image the window was opened for
};
