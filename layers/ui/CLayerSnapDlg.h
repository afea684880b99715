// The snap-layer window (template 303, "スナップレイヤの設定"): the user layers and the vector
// backgrounds that the drawing tools can snap to, each a row with a check box (snapping on
// or off) and a mode, "頂点" (vertices, 1) or "頂点と線分" (vertices and segments, 3), chosen in
// a drop-down over the cell. Every change is stored in the layer's snap mode at once.
//
// The Digital Map 2500 and 25000 backgrounds snap as a whole: each has one row, standing
// where its family stands in the vector order, whose mode is kept beside the document's
// display switches rather than in a layer.
//
// The window does not know the document: it is given the two lists of rows, in the
// document's order and without group entries, the calls that read and store a family's
// mode, and a call for when a user layer's mode changed (the vertex marks follow). It is
// modeless; closing hides it.
#pragma once

#include <QWidget>

#include <functional>
#include <string>
#include <vector>

class CComboListCtrl;
class KivData;
class QLabel;

class CLayerSnapDlg : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kTemplateId = 303;
  static constexpr int kUserCaption = 1171;
  static constexpr int kBackgroundCaption = 1172;
  static constexpr int kUserList = 1011;
  static constexpr int kBackgroundList = 1012;
  static constexpr int kUserTag = 1;
  static constexpr int kBackgroundTag = 2;
  static constexpr const char* kVertexText = "頂点";
  static constexpr const char* kVertexSegmentText = "頂点と線分";
  // More rows than this share the height as if there were this many.
  static constexpr int kMaxRowsForLayout = 20;

  // The row names of the two families that snap as a whole.
  static constexpr const char* kDigitalMap2500Row = "数値地図2500（空間データ基盤）";
  static constexpr const char* kDigitalMap25000Row = "数値地図25000（空間データ基盤）";

  // A background row: a layer, or (layer nullptr) the data kind of a family that snaps as
  // a whole (12 or 14).
  struct BackgroundRow {
    KivData* layer = nullptr;
    int kind = 0;
  };

  struct Source {
    std::function<std::vector<KivData*>()> userLayers;
    std::function<std::vector<BackgroundRow>()> backgrounds;
    // The stored mode of a family and its store.
    std::function<int(int kind)> familyMode;
    std::function<void(int kind, int mode)> setFamilyMode;
    std::function<void()> userModeChanged;
  };

  explicit CLayerSnapDlg(Source source, QWidget* parent = nullptr);
  ~CLayerSnapDlg() override;

  // Rebuilds both lists from the source and lays them out.
  void Refresh();
  // The two lists share the client height by their row counts.
  void LayoutControls(int cx, int cy);

  // Mode value to text and back: 3 shows "頂点と線分", any other value "頂点"; "頂点" reads
  // 1, any other text 3.
  static std::string ModeText(int mode);
  static int ModeValue(const std::string& text);

  CComboListCtrl* UserList() const { return userList_; }
  CComboListCtrl* BackgroundList() const { return backgroundList_; }
  // The layer of a row; nullptr outside the list and for a family's row.
  KivData* RowLayer(int tag, int row) const;
  // The family kind of a background row (12 or 14); 0 for a layer's row or outside.
  int RowFamily(int row) const;

 protected:
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void FillUserList();
  void FillBackgroundList();
  // One row: name, mode text and check box from mode.
  void AppendRow(CComboListCtrl* list, const std::string& name, int mode);
  // True when the row stands for something whose mode can be stored.
  bool HasEntry(int tag, int row) const;
  void OnChoicesWanted(int row, int column, int tag, QStringList* choices);
  void OnCellEdited(int row, int tag);
  void OnCheckChanged(CComboListCtrl* list, int row);
  // The mode a row stands for now: 0 unchecked, else from its mode text.
  int RowValue(CComboListCtrl* list, int row) const;
  void StoreRow(int tag, int row, int value);

  Source source_;
  bool ready_ = true;
  QLabel* userCaption_ = nullptr;
  QLabel* backgroundCaption_ = nullptr;
  CComboListCtrl* userList_ = nullptr;
  CComboListCtrl* backgroundList_ = nullptr;
  std::vector<KivData*> userRows_;
  std::vector<BackgroundRow> backgroundRows_;
};
