// CDbfFieldDlg: the field list "DBFのフィールド定義" (template 525) over a shapefile-backed
// layer's dBase table: one row per field (name, type, length, decimals), with "追加",
// "削除", "変更", "上へ" and "下へ". It edits a DbfFieldEditor working copy; OK rebuilds the
// table to it unless nothing changed (then the dialog ends as if cancelled). Only the mouse
// and Page Up, Page Down, Up and Down work in it: every other key is dropped.
//
// CDbfFieldItemDlg: "フィールド定義" (template 526), one field's name, type, length and
// decimals; an existing field keeps its type.
#pragma once

#include <QDialog>

#include "attributes/DbfFieldEditor.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class QTableWidget;

class CDbfFieldItemDlg : public QDialog {
 public:
  static constexpr int kTemplateId = 526;
  static constexpr int kNameEdit = 1121;
  static constexpr int kLengthEdit = 1122;
  static constexpr int kDecimalsEdit = 1123;
  static constexpr int kTypeCombo = 1231;

  // existing: the field is in the list already, so its type cannot change.
  CDbfFieldItemDlg(DbaseField& field, bool existing, QWidget* parent = nullptr);

  QLineEdit* NameEdit() const { return name_; }
  QComboBox* TypeCombo() const { return type_; }
  QLineEdit* LengthEdit() const { return length_; }
  QLineEdit* DecimalsEdit() const { return decimals_; }

  void accept() override;

 private:
  void OnTypeChosen(int choice);

  DbaseField& field_;
  QLineEdit* name_ = nullptr;
  QComboBox* type_ = nullptr;
  QLineEdit* length_ = nullptr;
  QLineEdit* decimals_ = nullptr;
};

class CDbfFieldDlg : public QDialog {
 public:
  static constexpr int kTemplateId = 525;
  static constexpr int kListId = 1011;
  static constexpr int kAddButton = 1071;
  static constexpr int kDeleteButton = 1072;
  static constexpr int kChangeButton = 1073;
  static constexpr int kUpButton = 1074;
  static constexpr int kDownButton = 1075;

  CDbfFieldDlg(Dbase& table, QWidget* parent = nullptr);

  const DbfFieldEditor& Working() const { return editor_; }
  QTableWidget* List() const { return list_; }
  int SelectedRow() const;
  void SelectRow(int row);

  void OnAdd();
  void OnDelete();
  void OnChange();
  void OnMoveUp();
  void OnMoveDown();
  void accept() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  // Rows from the working copy, keeping the scroll position; row (or none, -1) selected.
  void FillList(int row);
  void UpdateButtons();
  bool EditField(DbaseField& field, bool existing);

  Dbase& table_;
  DbfFieldEditor editor_;
  QTableWidget* list_ = nullptr;
  QPushButton* buttons_[5] = {};
};
