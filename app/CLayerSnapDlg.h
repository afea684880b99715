// CLayerSnapDlg: the modeless window "スナップレイヤの設定" in which the user chooses the
// layers the drawing tools snap to. Two lists, the user layers (1011) and the background
// vector data (1012), show one row per layer with a check box (snapping on) and a mode
// picked in an in-place drop-down, "頂点" (vertices) or "頂点と線分" (vertices and
// segments). The choice is written straight into each layer's snap mode (or the document's
// record for the two Digital Map backgrounds); the window keeps no copy and is refilled
// after every change of the document's lists. Closing it only hides it.
#pragma once

#include <QWidget>

#include <vector>

class CComboListCtrl;
class CKivDoc;
class KivData;

class CLayerSnapDlg : public QWidget {
  Q_OBJECT

 public:
  // Snap modes the window writes (bits: 1 vertices, 2 segments).
  static constexpr int kSnapOff = 0;
  static constexpr int kSnapVertices = 1;
  static constexpr int kSnapVerticesAndSegments = 3;

  explicit CLayerSnapDlg(CKivDoc& doc, QWidget* parent = nullptr);

  // Refills both lists from the document.
  void Refresh();

  CComboListCtrl* UserList() const { return lists_[0]; }
  CComboListCtrl* BackgroundList() const { return lists_[1]; }
  // The layer of a row of a list (0 user, 1 background); none for a kind row.
  KivData* LayerOfRow(int list, int row) const;

  // The choices of the mode cell of a row (what the drop-down offers).
  QStringList Choices(int list, int row, int column) const;
  // Stores the mode of a background row's entry: a layer's snap mode, or the document's
  // mode of the Digital Map 2500 (kind 12) or 25000 (kind 14) background.
  void SetBackgroundSnapMode(KivData* layer, int kind, int mode);

  static const char* ModeText(int mode);
  static int ModeOfText(const std::string& text);

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  struct Entry {
    KivData* layer = nullptr;
    int kind = 0;
  };
  void FillUserList();
  void FillBackgroundList();
  void AddRow(int list, const std::string& name, int mode, Entry entry);
  void Store(int list, int row, int mode);
  void OnModeChosen(int list, int row);
  void OnCheckChanged(int list, int row);

  CKivDoc& doc_;
  CComboListCtrl* lists_[2] = {};
  std::vector<Entry> entries_[2];
  // While false the window is setting check boxes itself and ignores their changes.
  bool ready_ = true;
};
