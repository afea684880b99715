// The division of the edit layer by the values of one field (template 307,
// "属性別にレイヤ振り分け"): an attribute field, or a field of the table joined to the layer
// (its joined CSV, or the dBase table of a shapefile-backed layer). "項目" (1071) first asks
// which table when the layer has a joined one, then picks the field; its distinct values are listed
// (1011, "属性値" and "レイヤ名"), each first going to a layer named like the value. Rows can
// be removed ("削除", 1072) or given another layer name ("変更", 1073, or a double click, through
// CLayerDivisionItemDlg). OK divides the layer (UserLayerManager::DivideLayerByAttribute).
// The field name is shown in 1121.
//
// CLayerDivisionItemDlg (template 308, "移動先のレイヤ名"): the layer name of one row (1121).
#pragma once

#include <QDialog>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "layers/AttrListRow.h"

class Gen;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class UserLayerManager;

class CLayerDivisionDlg : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kTemplateId = 307;

  explicit CLayerDivisionDlg(UserLayerManager& layers, QWidget* parent = nullptr);

  // "項目": the field picker, then the field's values.
  void OnChooseField();
  // "削除": every selected row leaves the list.
  void OnRemove();
  // "変更" and a double click: the layer name of the one selected row.
  void OnRename();
  void accept() override;

  // The values and the layer that receives each (first: value, second: layer name).
  const std::vector<ColumnValueEntry>& Values() const { return values_; }
  int Field() const { return field_; }

  // How the field picker and the name dialog run; tests answer them themselves. The
  // picker gives the attribute field (0-based), the name dialog the new name; none for
  // Cancel.
  void SetFieldPicker(std::function<std::optional<int>(const Gen&)> picker) {
    pickField_ = std::move(picker);
  }
  // The whole choice of a column (table, 0 attributes or 1 joined; column): the table
  // choice and the pickers by default.
  void SetColumnPicker(std::function<bool(const Gen&, int& table, int& column)> picker) {
    pickColumn_ = std::move(picker);
  }
  int Joined() const { return joined_; }
  void SetNameEditor(std::function<std::optional<std::string>(const std::string&)> editor) {
    editName_ = std::move(editor);
  }

 private:
  void ShowValues(int selectedRow);
  void UpdateButtons();

  UserLayerManager& layers_;
  Gen* source_ = nullptr;
  // The table the field belongs to: 0 the attribute fields, 1 the joined table (the
  // table choice starts there).
  int joined_ = 1;
  int field_ = -1;
  std::vector<ColumnValueEntry> values_;
  QLineEdit* fieldEdit_ = nullptr;
  QTreeWidget* list_ = nullptr;
  QPushButton* remove_ = nullptr;
  QPushButton* rename_ = nullptr;
  std::function<std::optional<int>(const Gen&)> pickField_;
  std::function<bool(const Gen&, int&, int&)> pickColumn_;
  std::function<std::optional<std::string>(const std::string&)> editName_;
};

class CLayerDivisionItemDlg : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kTemplateId = 308;

  CLayerDivisionItemDlg(const std::string& name, QWidget* parent = nullptr);
  std::string Name() const;
  void accept() override;

 private:
  QLineEdit* edit_ = nullptr;
};
