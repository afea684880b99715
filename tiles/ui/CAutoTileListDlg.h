// The lists of the tile kinds that hold many layers at once: the URL-template tile maps
// (CAutoEtcDlg, 20 slots), the other GSI maps (CAutoGsiEtcDlg, GSI slots 12-39) and the
// local tile folders (CAutoIntraDlg, 20 slots), each with its item dialog that edits one
// slot (CAutoEtcItemDlg, CAutoGsiItemDlg, CAutoIntraItemDlg).
//
// A list writes the slots directly and keeps a TileSlotChange mark per slot; the command
// that opened it reads the marks afterwards and does the rest (drawing order, settings,
// redraw), so a list has no OK: its changes count however it is closed. In close mode a
// list only removes. The two URL kinds also save the selected layers to a tile settings
// file and fill free slots from one.
#pragma once

#include <QDialog>

#include <array>
#include <functional>
#include <string>
#include <vector>

class GsimapLayer;
class OptionTileLayer;
class OsmLayer;
class RasManager;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

enum class TileListKind { kTemplate, kGsi, kLocal };

// --- Item dialogs ---------------------------------------------------------------------------

class CAutoTileItemDlg : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kNameEdit = 1121;
  static constexpr int kSecondEdit = 1122;  // URL base, layer id or tile folder
  static constexpr int kFolderEdit = 1123;  // folder of saved tiles (URL kinds)
  static constexpr int kFolderLabel = 1171;
  static constexpr int kFormatCombo = 1231;
  static constexpr int kLowZoomCombo = 1232;
  static constexpr int kHighZoomCombo = 1233;
  static constexpr int kFirstOption = 1021;
  // A layer name holds at most this many CP932 bytes.
  static constexpr std::size_t kMaxNameBytes = 40;

  TileListKind Kind() const { return kind_; }
  // The lowest and highest zoom level the zoom combos offer.
  int LowestOffered() const;
  int HighestOffered() const;

  // Offline clears and disables save; the folder controls and the absolute-path box are
  // enabled only while save or offline is checked (URL kinds).
  void UpdateEnabling();
  void OnBrowse();
  void accept() override;

  QCheckBox* Check(int id) const;
  QLineEdit* Edit(int id) const;
  QComboBox* Combo(int id) const;

 protected:
  // folderText: the folder of saved tiles (URL kinds) or the tile folder (local).
  CAutoTileItemDlg(TileListKind kind, const std::string& folderText, OptionTileLayer& slot,
                   RasManager& manager, QWidget* parent);

 private:
  void Warn(const char* text) const;
  void WriteSlot(const std::string& name, const std::string& second, const std::string& folder,
                 int format, int low, int high);

  TileListKind kind_;
  OptionTileLayer& slot_;
  RasManager& manager_;
  std::array<QCheckBox*, 5> checks_{};
  QLineEdit* name_ = nullptr;
  QLineEdit* second_ = nullptr;
  QLineEdit* folder_ = nullptr;
  QLabel* folderLabel_ = nullptr;
  QPushButton* browse_ = nullptr;
  QComboBox* format_ = nullptr;
  QComboBox* low_ = nullptr;
  QComboBox* high_ = nullptr;
};

class CAutoEtcItemDlg : public CAutoTileItemDlg {
  Q_OBJECT
 public:
  static constexpr int kTemplateId = 591;
  CAutoEtcItemDlg(const std::string& folderText, OsmLayer& slot, QWidget* parent = nullptr);
};

class CAutoGsiItemDlg : public CAutoTileItemDlg {
  Q_OBJECT
 public:
  static constexpr int kTemplateId = 582;
  static constexpr int kTileListButton = 1071;
  CAutoGsiItemDlg(const std::string& folderText, GsimapLayer& slot, QWidget* parent = nullptr);
};

class CAutoIntraItemDlg : public CAutoTileItemDlg {
  Q_OBJECT
 public:
  static constexpr int kTemplateId = 592;
  CAutoIntraItemDlg(const std::string& folderText, OsmLayer& slot, QWidget* parent = nullptr);
};

// --- Lists ----------------------------------------------------------------------------------

class CAutoTileListDlg : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kTemplateId = 590;
  static constexpr int kListView = 1011;
  static constexpr int kAddButton = 1071;  // "閉じる" in close mode
  static constexpr int kDeleteButton = 1072;
  static constexpr int kChangeButton = 1073;
  static constexpr int kLoadButton = 1074;
  static constexpr int kSaveButton = 1075;
  static constexpr int kOpenMode = 0;
  static constexpr int kCloseMode = 1;

  // The TileSlotChange mark of every slot of the list, in slot order.
  const std::vector<int>& Marks() const { return marks_; }
  TileListKind Kind() const { return kind_; }
  // The slot each row shows.
  const std::vector<int>& RowSlots() const { return rows_; }

  // Runs an item dialog modally and tells whether it ended with OK; tests replace it to
  // drive the item dialog offscreen.
  std::function<bool(CAutoTileItemDlg&)> runItem;

  void OnAdd();
  void OnDelete();
  void OnChange();
  void OnLoad();
  void OnSave();
  void OnDoubleClick(int row);

  QTableWidget* List() const { return list_; }
  QPushButton* Button(int id) const;
  // Selects exactly the given rows.
  void SelectRows(const std::vector<int>& rows);

 protected:
  CAutoTileListDlg(TileListKind kind, const std::string& lastFolder,
                   std::vector<OptionTileLayer*> slotList, int mode, QWidget* parent);

 private:
  void Fill(int selectRow);
  void OnSelectionChanged();
  std::vector<int> SelectedRows() const;
  int FirstFreeSlot() const;
  bool RunItem(int slot, const std::string& folderText);
  std::string SecondColumn(int slot) const;
  std::string LineOf(int slot) const;
  bool ReadLineInto(int slot, const std::string& value);

  TileListKind kind_;
  std::string lastFolder_;
  std::vector<OptionTileLayer*> slots_;
  int mode_;
  std::vector<int> marks_;
  std::vector<int> rows_;
  QTableWidget* list_ = nullptr;
  std::array<QPushButton*, 5> buttons_{};
};

class CAutoEtcDlg : public CAutoTileListDlg {
  Q_OBJECT
 public:
  CAutoEtcDlg(const std::string& lastFolder, const std::vector<OsmLayer*>& slotList, int mode,
              QWidget* parent = nullptr);
};

class CAutoGsiEtcDlg : public CAutoTileListDlg {
  Q_OBJECT
 public:
  // slots: the GSI slots 12 to 39.
  CAutoGsiEtcDlg(const std::string& lastFolder, const std::vector<GsimapLayer*>& slotList, int mode,
                 QWidget* parent = nullptr);
};

class CAutoIntraDlg : public CAutoTileListDlg {
  Q_OBJECT
 public:
  CAutoIntraDlg(const std::string& lastFolder, const std::vector<OsmLayer*>& slotList, int mode,
                QWidget* parent = nullptr);
};
