// The field pickers (template 531 "属性情報"): a modal window that shows a whole table and
// chooses one of its columns by a click on the column's heading, which closes the window
// with OK. The table is the attribute table of a layer (CAtrListDlg2, for the colour
// classes), its joined CSV (CCsvListDlg2), its dBase table (CDbfListDlg2) or a CSV file the
// caller read (CCsvListDlg3). The pickers never sort. CCsvSrcDlg (523 "表データの選択")
// asks first which table of a layer with a joined table is meant.
//
// Every column starts 60 pixels wide and is then sized to its heading; the window becomes
// 50 pixels wider than its columns, at most as wide as the main window's client area, and
// 200 high, its top-left corner kept. A table without columns leaves the window empty.
#pragma once

#include <QDialog>

#include <functional>
#include <string>
#include <vector>

class Gen;
class QAbstractTableModel;
class QRadioButton;
class QTableView;

class FieldPickerDlg : public QDialog {
 public:
  static constexpr int kTemplateId = 531;
  static constexpr int kListId = 1011;

  QTableView* List() const { return list_; }
  // What a click on heading column does (a negative column is ignored).
  void OnHeading(int column);

 protected:
  struct Column {
    std::string name;
    bool rightAligned = false;
  };
  using CellText = std::function<std::string(int row, int column)>;

  FieldPickerDlg(const std::string& caption, QWidget* parent);
  ~FieldPickerDlg() override;
  // The columns, the row count and the cells; sizeColumns false keeps the 60 pixels.
  void SetTable(std::vector<Column> columns, int rowCount, CellText cell, bool sizeColumns = true);
  // The result a click on column c gives; false when the click chooses nothing.
  virtual bool Take(int column) = 0;

  void resizeEvent(QResizeEvent* event) override;

 private:
  QTableView* list_ = nullptr;
  QAbstractTableModel* model_ = nullptr;
};

// The attribute table: "UserID", the attribute fields, then the style and measure columns
// of the layer's kind; a click on column c gives c.
class CAtrListDlg2 : public FieldPickerDlg {
 public:
  CAtrListDlg2(const Gen& layer, int& result, QWidget* parent = nullptr);

 private:
  bool Take(int column) override;
  int& result_;
};

// The joined CSV: one column per header name; a click on column c gives c - 1 (the field
// after the key), and the key column chooses nothing.
class CCsvListDlg2 : public FieldPickerDlg {
 public:
  CCsvListDlg2(const Gen& layer, int& result, QWidget* parent = nullptr);

 private:
  bool Take(int column) override;
  int& result_;
};

// The dBase table of a shapefile-backed layer: one column per field; a click gives the field.
class CDbfListDlg2 : public FieldPickerDlg {
 public:
  CDbfListDlg2(const Gen& layer, int& result, QWidget* parent = nullptr);

 private:
  bool Take(int column) override;
  int& result_;
};

// A CSV file the caller read: one left-aligned column per header text; a click gives the
// column index, the key column included.
class CCsvListDlg3 : public FieldPickerDlg {
 public:
  CCsvListDlg3(const std::string& caption, const std::vector<std::string>& header,
               const std::vector<std::vector<std::string>>& rows, QWidget* parent = nullptr);
  // The chosen column; -1 before a click.
  int Result() const { return result_; }

 private:
  bool Take(int column) override;
  int result_ = -1;
  std::vector<std::vector<std::string>> rows_;
};

// The table choice: 0 the attribute table, 1 the joined table ("DBFデータ" over a
// shapefile-backed layer). OK writes the choice back.
class CCsvSrcDlg : public QDialog {
 public:
  static constexpr int kTemplateId = 523;
  static constexpr int kAttributes = 1301;
  static constexpr int kJoined = 1302;

  CCsvSrcDlg(int& choice, bool shapefileBacked, QWidget* parent = nullptr);

 public slots:
  void accept() override;

 private:
  int& choice_;
  QRadioButton* attributes_ = nullptr;
  QRadioButton* joined_ = nullptr;
};

// The order in which the classification and division dialogs ask for a column: the table
// choice when the layer has joined rows (starting from and writing back table, 0 or 1;
// cancel ends), then the attribute picker (attributePicker) or the picker of the joined
// table (dBase or CSV). True with the chosen column in column.
bool PickLayerColumn(const Gen& layer, int& table, int& column,
                     const std::function<bool(const Gen&, int&)>& attributePicker, QWidget* parent);
