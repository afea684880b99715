// CAtrCardDlg: the attribute card of one user layer: one object at a time as a table of
// item names and values (user id, the attribute texts or road columns, the style sample and
// the length or area), with 前へ and 次へ stepping through every live object. The object
// shown is the last one selected; stepping selects the next object alone, so the card, the
// map and the layer's other windows always agree. Check boxes 1021 "情報ウィンドウの表示"
// (disabled in a text layer) and 1022 "選択データを画面中央に表示" are shared with the
// layer's other list and card windows.
//
// The window belongs to its layer's GenDataWindows; closing it only hides it. It is not
// refreshed while hidden and keeps no current object of its own: every refresh derives it
// from the layer's selection.
#pragma once

#include <QListWidget>
#include <QWidget>

#include <string>
#include <vector>

#include "attributes/AttrCardLines.h"
#include "attributes/ui/CardWindowParts.h"
#include "layers/AttrListRow.h"

class DataWindowHost;
class Gen;
class GenDataWindows;
class QCheckBox;
class QLineEdit;
class QPushButton;

// The card lines: 18 pixels high (the figure line 22 once it holds a sample), a grey
// header, a grid, labels in the left 80 pixels and values or the sample beside them.
class AtrCardListBox : public QListWidget {
 public:
  static constexpr int kLineHeight = 18;
  static constexpr int kFigureLineHeight = 22;
  static constexpr int kLabelWidth = 80;

  explicit AtrCardListBox(QWidget* parent = nullptr);
  // The text of line i's label or value; the figure line's sample (nullptr when none).
  QString Label(int line) const;
  QString Value(int line) const;
  bool HasSample(int line) const;
};

class CAtrCardDlg : public QWidget, public CardControlIds {
 public:
  static constexpr int kTemplateId = 425;

  CAtrCardDlg(DataWindowHost& host, Gen& layer, GenDataWindows& owner, QWidget* parent = nullptr);

  Gen& Layer() const { return layer_; }
  AtrCardListBox* List() const { return list_; }
  // The rows of the live objects and the position of the object shown (-1 for none).
  const std::vector<AttrListRow>& Rows() const { return rows_; }
  int Current() const { return current_; }
  // "%d/%d": the current position from 1 and the row count.
  QString PositionText() const;
  QCheckBox* CheckBox(int id) const;

  // Reads the layer again and shows the last selected object (see the class comment).
  void Refresh();
  // 前へ (next false) and 次へ: wraps at both ends; the object stepped to becomes the only
  // selected one and every window of the layer is refreshed.
  void Step(bool next);
  // The check boxes' effects when the user clicks them.
  void OnCheckClicked(int id);

  // "key=visible,left,top,right,bottom,1021,1022\n" (rectangle in the main window's client
  // coordinates).
  std::string WorkFileLine(const char* key) const;

 protected:
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void FillLines();

  DataWindowHost& host_;
  Gen& layer_;
  GenDataWindows& owner_;
  AtrCardListBox* list_ = nullptr;
  CardFoot foot_;
  std::vector<AttrListRow> rows_;
  int current_ = -1;
  int lineCount_ = 0;
};
