// CDbfJoinCsvDlg: "CSVファイルを結合" (template 527): a CSV file merged into the dBase table of a
// shapefile-backed layer. The user reads a file (1071), picks the CSV key column (1072) and
// the table's key field (1073), checks the columns to join and may change the field each
// becomes (1074, a double click); OK checks and merges them (Dbase::AppendJoinedFields).
// Only the mouse and Page Up, Page Down, Up and Down work in it.
//
// CDbfJoinCsvItemDlg: "結合するフィールドの定義" (template 528), the field one column becomes.
//
// CDbfRelCsvDlg: "CSVファイルの結合解除": the files whose fields are in the table, to choose
// the ones whose fields go.
#pragma once

#include <QDialog>

#include <string>
#include <vector>

#include "attributes/DbfCsvJoin.h"

class GenEx;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTableWidget;

class CDbfJoinCsvItemDlg : public QDialog {
 public:
  static constexpr int kTemplateId = 528;
  static constexpr int kCsvNameEdit = 1124;
  static constexpr int kNameEdit = 1121;
  static constexpr int kLengthEdit = 1122;
  static constexpr int kDecimalsEdit = 1123;
  static constexpr int kTypeCombo = 1231;

  CDbfJoinCsvItemDlg(const std::string& csvName, DbaseField& field, QWidget* parent = nullptr);
  void accept() override;

 private:
  DbaseField& field_;
  QLineEdit* name_ = nullptr;
  QComboBox* type_ = nullptr;
  QLineEdit* length_ = nullptr;
  QLineEdit* decimals_ = nullptr;
};

class CDbfJoinCsvDlg : public QDialog {
 public:
  static constexpr int kTemplateId = 527;
  static constexpr int kListId = 1011;
  static constexpr int kPathEdit = 1121;
  static constexpr int kCsvKeyEdit = 1122;
  static constexpr int kDbfKeyEdit = 1123;
  static constexpr int kBrowseButton = 1071;
  static constexpr int kCsvKeyButton = 1072;
  static constexpr int kDbfKeyButton = 1073;
  static constexpr int kChangeButton = 1074;
  static constexpr int kAllOnButton = 1075;
  static constexpr int kAllOffButton = 1076;

  // folder: where the file dialog starts.
  CDbfJoinCsvDlg(GenEx& layer, const std::string& folder, QWidget* parent = nullptr);

  QTableWidget* List() const { return list_; }
  const CsvJoinSource& Source() const { return source_; }
  int CsvKeyColumn() const { return keyColumn_; }
  int DbfKeyField() const { return keyField_; }
  std::vector<bool> CheckStates() const;

  // The steps of the buttons.
  void OnBrowse();
  // Reads path as the file to join; false (the previous file kept) when it cannot be used.
  bool ReadFile(const std::string& path);
  void OnCsvKey();
  void OnDbfKey();
  void SetCsvKeyColumn(int column);
  void SetDbfKeyField(int field);
  void OnChange();
  void SetAllChecks(bool on);
  void accept() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void FillList();
  void UpdateChangeButton();

  GenEx& layer_;
  std::string folder_;
  std::string path_;
  CsvJoinSource source_;
  int keyColumn_ = -1;
  int keyField_ = -1;
  QTableWidget* list_ = nullptr;
  QLineEdit* pathEdit_ = nullptr;
  QLineEdit* csvKey_ = nullptr;
  QLineEdit* dbfKey_ = nullptr;
};

class CDbfRelCsvDlg : public QDialog {
 public:
  static constexpr int kTemplateId = 505;
  static constexpr int kListId = 1011;
  static constexpr int kReleaseButton = 1071;
  static constexpr int kReleaseAllButton = 1072;

  explicit CDbfRelCsvDlg(std::vector<std::string> paths, QWidget* parent = nullptr);

  QListWidget* List() const { return list_; }
  // After OK: the paths chosen.
  const std::vector<std::string>& Chosen() const { return chosen_; }
  void OnRelease();
  void OnReleaseAll();

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  std::vector<std::string> paths_;
  std::vector<std::string> chosen_;
  QListWidget* list_ = nullptr;
  QPushButton* release_ = nullptr;
  QPushButton* releaseAll_ = nullptr;
};
