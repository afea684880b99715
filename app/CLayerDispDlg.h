// CLayerDispDlg: the modeless display-items panel "表示項目の設定". It shows the user
// layers, the vector backgrounds and the rasters in three check trees over the document's
// lists (LayerTreeModel), switches entries on and off, changes their drawing order by drag
// or by its four order buttons, and closes user layers (after the save question). It owns
// no data and follows the document's change notification; closing the window hides it.
#pragma once

#include <QWidget>

class CKivDoc;
class LayerTreeModel;
class QPushButton;
class QTreeView;

class CLayerDispDlg : public QWidget {
  Q_OBJECT

 public:
  explicit CLayerDispDlg(CKivDoc& doc, QWidget* parent = nullptr);

  // Re-reads the three trees and the buttons' states.
  void Refresh();

  QTreeView* UserTree() const { return trees_[0]; }
  QTreeView* VectorTree() const { return trees_[1]; }
  QTreeView* RasterTree() const { return trees_[2]; }
  LayerTreeModel* Model(int tree) const { return models_[tree]; }

  // The order buttons: the selected entry of the last used tree to the top, one up, one
  // down, to the bottom.
  void OnToFront();
  void OnForward();
  void OnBackward();
  void OnToBack();
  // "閉じる": the selected user layers leave the document, each after its save question.
  void OnCloseEntries();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void MoveSelected(int how);
  void UpdateButtons();
  void ShowContextMenu(int tree, const QPoint& at);

  CKivDoc& doc_;
  QTreeView* trees_[3] = {};
  LayerTreeModel* models_[3] = {};
  QPushButton* orderButtons_[4] = {};
  int activeTree_ = 0;
};
