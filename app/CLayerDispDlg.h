// CLayerDispDlg: the modeless display-items panel "表示項目の設定". It shows the user
// layers, the vector backgrounds and the rasters in three multi-selection check trees
// (CMultiSelTriCheckTreeCtrl) over the document's lists (LayerTreeModel), switches entries on
// and off, changes their drawing order by its four order buttons, opens the display
// settings ("詳細", or a double click) and
// the properties of user layers, shapefiles and map images, and closes user layers (after the save question). It owns
// no data and follows the document's change notification; closing the window hides it.
#pragma once

#include <QWidget>

#include <functional>
#include <vector>

#include "draw/controls/ui/CTriCheckStateTreeCtrl.h"

class CKivDoc;
class CMultiSelTriCheckTreeCtrl;
class LayerTreeModel;
class KivData;
class QDialog;
class QPushButton;

class CLayerDispDlg : public QWidget, public TreeOwnerPanel {
  Q_OBJECT

 public:
  explicit CLayerDispDlg(CKivDoc& doc, QWidget* parent = nullptr);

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
  // "閉じる": the selected user layers leave the document, each after its save question.
  void OnCloseEntries();
  // "詳細": the display settings of the selected user layers, of one layer alone or of
  // several at once.
  void OnDetails();
  // "プロパティ": the properties of the one selected user layer, shapefile background or
  // map image.
  void OnProperties();

  // How the panel runs its modal dialogs; tests replace the event loop with their own
  // steps.
  void SetModalRunner(std::function<void(QDialog&)> runner) { runModal_ = std::move(runner); }

  // The trees' calls: a check box was set (the model has switched the entry already), the
  // release after a double click on a label (the settings of a single leaf, or of any entry
  // when the click was right of its label), a right-button release (the context menu).
  void OnTreeCheckChanged(CTriCheckStateTreeCtrl& tree, const QModelIndex& item) override;
  void OnTreeClick(CTriCheckStateTreeCtrl& tree, unsigned hitFlags) override;
  void ShowTreeContextMenu(CTriCheckStateTreeCtrl& tree) override;

 protected:
  void closeEvent(QCloseEvent* event) override;
  // Delete never reaches the trees: entries close through "閉じる" only.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void MoveSelected(int how);
  void UpdateButtons();
  void ShowContextMenu(int tree, const QPoint& globalAt);
  int TreeIndex(const CTriCheckStateTreeCtrl& tree) const;
  std::vector<KivData*> SelectedUserLayers() const;
  // The one selected entry of the last used tree when it has a properties dialog.
  KivData* PropertiesLayer() const;
  bool CanShowProperties() const;
  void RepaintLayer(KivData& layer);

  CKivDoc& doc_;
  CMultiSelTriCheckTreeCtrl* trees_[3] = {};
  LayerTreeModel* models_[3] = {};
  QPushButton* orderButtons_[4] = {};
  QPushButton* details_ = nullptr;
  QPushButton* properties_ = nullptr;
  std::function<void(QDialog&)> runModal_;
  int activeTree_ = 0;
};
