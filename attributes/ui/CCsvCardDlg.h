// CCsvCardDlg: the card of the table joined to one user layer: the values of one joined CSV
// row (or of one dBase record of a shapefile-backed layer) as a table of field names and
// values, with 前へ and 次へ stepping through the rows of the live objects. A value is edited
// in place (a second click on it, F2 or Space): each changed value is one undo step
// ("結合CSVの変更" or "DBFの変更"); an unchanged text, Esc, the key column of a joined CSV
// and the dBase values of a read-only layer change nothing. The joined CSV is a file of its
// own, so its values stay editable while the layer is read-only.
//
// Check boxes 1021 and 1022 are shared with the layer's other list and card windows. The
// window belongs to the layer's GenDataWindows; closing it hides it (an open editor is
// closed first), and a new join destroys it.
#pragma once

#include <QWidget>

#include <optional>
#include <string>
#include <vector>

#include "attributes/ui/CardWindowParts.h"
#include "layers/AttrListRow.h"

class DataWindowHost;
class Gen;
class GenDataWindows;
class GridListCtrl;
class QCheckBox;
class QLineEdit;
class QStandardItemModel;

class CCsvCardDlg : public QWidget, public CardControlIds {
 public:
  static constexpr int kTemplateId = 521;

  CCsvCardDlg(DataWindowHost& host, Gen& layer, GenDataWindows& owner, QWidget* parent = nullptr);
  ~CCsvCardDlg() override;

  Gen& Layer() const { return layer_; }
  GridListCtrl* List() const { return list_; }
  bool DbfMode() const { return dbfMode_; }
  const std::vector<AttrListRow>& Rows() const { return rows_; }
  int Current() const { return current_; }
  QString PositionText() const;
  // The value shown in item (field) line.
  QString ValueText(int item) const;
  QCheckBox* CheckBox(int id) const;

  // Reads the rows again and shows the last row of a selected object.
  void Refresh();
  // In dBase mode the field names are read again from the table.
  void ReloadDbfFields();
  void Step(bool next);
  void OnCheckClicked(int id);

  // The in-place edit protocol of the list (see GridListCtrl).
  void OnBeginEdit(int item, int column, const QString& text);
  void OnEndEdit(int item, int column, const std::optional<QString>& text);

  // "key=visible,left,top,right,bottom,2,w0,w1,1021,1022,o0,o1\n".
  std::string WorkFileLine(const char* key) const;
  // At most the first two widths; the order when one is given.
  void SetColumnLayout(const std::vector<int>& widths, const std::vector<int>& order);

 protected:
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void FillItems();
  void ShowInfoWindows();

  DataWindowHost& host_;
  Gen& layer_;
  GenDataWindows& owner_;
  bool dbfMode_ = false;
  std::vector<std::string> fieldNames_;
  std::vector<AttrListRow> rows_;
  int current_ = -1;
  QStandardItemModel* model_ = nullptr;
  GridListCtrl* list_ = nullptr;
  CardFoot foot_;
};
