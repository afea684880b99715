// The snap-layer window (template 303, "スナップレイヤの設定"): the user layers and the vector
// backgrounds that the drawing tools can snap to, each a row with a check box (snapping on
// or off) and a mode, "頂点" (vertices, 1) or "頂点と線分" (vertices and segments, 3), chosen in
// a drop-down over the cell. Every change is stored in the layer's snap mode at once.
//
// The window does not know the document: it is given the two lists of layers, in the
// document's order and without group entries, and a call for when a user layer's mode
// changed (the vertex marks follow). It is modeless; closing hides it.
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

  struct Source {
    std::function<std::vector<KivData*>()> userLayers;
    std::function<std::vector<KivData*>()> backgroundLayers;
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
  // The layer of a row; nullptr outside the list.
  KivData* RowLayer(int tag, int row) const;

 protected:
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void FillList(CComboListCtrl* list, std::vector<KivData*>& rows, const std::vector<KivData*>& layers,
                bool skipTexts);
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
  std::vector<KivData*> backgroundRows_;
};
