// CToolShapeDlg (template 532, "図形選択"): the list of the lines that meet at a node, one
// row per line with its id and where the node lies on it. The reshape tool opens it with
// single selection to pick the line whose vertex it moves; the join tool opens it with
// multiple selection to pick the two lines it joins. Every change of the chosen rows
// selects those lines on the map at once (on a polygon layer the polygons that use them),
// so the user sees what the row means. Controls: list 1000, OK 1, Cancel 2.
//
// Use: construct with the screen point, the edit layer, the line ids and their position
// kinds (1 first vertex or node, 2 last vertex, 3 inner vertex), exec(); on
// QDialog::Accepted read ChosenRows() (indexes into the given lists).
#pragma once

#include <QDialog>
#include <QPoint>
#include <QRect>
#include <QSize>

#include <string>
#include <vector>

class KivData;
class QTableWidget;

class CToolShapeDlg : public QDialog {
 public:
  static constexpr int kTemplateId = 532;
  static constexpr int kLineList = 1000;
  static constexpr int kIdColumnWidth = 40;
  static constexpr int kPositionColumnWidth = 50;
  // The list lets the map show through (alpha out of 255).
  static constexpr int kOpacityAlpha = 160;
  // Where the dialog opens: its top-left corner this far right of and below the point.
  static constexpr int kPointOffset = 16;
  static constexpr const char* kNoChoiceMessage = "図形を選択してください。";
  static constexpr const char* kTooManyMessage = "２本のアークを選択してください。";

  // The layer is the one whose selection the row choice changes; it may be null (the
  // list then only records the choice). bounds is the main window's client area in
  // screen coordinates; an empty one places the dialog without shifting it back.
  CToolShapeDlg(QPoint screenPoint, KivData* layer, std::vector<int> lines,
                std::vector<int> kinds, bool singleSelection, QRect bounds = QRect(),
                QWidget* parent = nullptr);

  const std::vector<int>& ChosenRows() const { return chosen_; }
  int RowCount() const { return static_cast<int>(lines_.size()); }

  // The text of the position column for a kind, as the list shows it.
  static std::string PositionText(int kind, bool polygonLayer);
  // The top-left corner of a dialog of size placed next to point and shifted back
  // inside bounds where it would leave them (nothing shifted for empty bounds).
  static QPoint PlaceNextTo(QPoint point, QSize size, QRect bounds);

 public:
  void accept() override;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void UpdateChoice();

  QPoint screenPoint_;
  KivData* layer_ = nullptr;
  std::vector<int> lines_;
  std::vector<int> kinds_;
  std::vector<int> chosen_;
  bool singleSelection_ = true;
  QRect bounds_;
  QTableWidget* list_ = nullptr;
};
