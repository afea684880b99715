// The line list (532): its rows, the placement next to the point, the map selection that
// follows the chosen rows, and the refusals of OK in single and multiple selection.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QItemSelectionModel>
#include <QTableWidget>

#include <string>
#include <vector>

#include "layers/Gen.h"
#include "platform/UiServices.h"
#include "tests/layers/LayerFixtures.h"
#include "tools/CToolShapeDlg.h"

namespace {

using layerfixtures::Box;
using layerfixtures::MakeLine;

QTableWidget* List(CToolShapeDlg& dialog) { return dialog.findChild<QTableWidget*>("1000"); }

void Press(QDialog& dialog, const char* id) { dialog.findChild<QAbstractButton*>(id)->click(); }

// The selection model does not enforce the list's selection mode, so pass a single row for a
// dialog in single selection. Each select call signals a change of its own, and the dialog passes
// through the partial selections on the way.
void SelectRows(CToolShapeDlg& dialog, const std::vector<int>& rows) {
  QTableWidget* list = List(dialog);
  list->clearSelection();
  for (int row : rows) {
    list->selectionModel()->select(list->model()->index(row, 0),
                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);
  }
}

// Three lines meeting at (5, 0): line 1 ends there, line 2 starts there, line 3 passes.
void MakeStar(Gen& layer) {
  layer.SetGeometryKind(kKindLine);
  layer.AppendLine(MakeLine(11, {{0, 0}, {5, 0}}));
  layer.AppendLine(MakeLine(12, {{5, 0}, {9, 0}}));
  layer.AppendLine(MakeLine(13, {{5, -4}, {5, 0}, {5, 4}}));
  layer.BuildNodes();
}

TEST(CToolShapeDlg, PositionTextsByKindAndLayer) {
  // In these cases the polygon flag changes the text of kind 1 alone. Kinds 0 and 4 lie outside 1
  // to 3 and give an empty text.
  struct Case {
    int kind;
    bool polygon;
    const char* text;
  } const cases[] = {
      {1, false, "始点"}, {1, true, "ノード"}, {2, false, "終点"}, {2, true, "終点"},
      {3, false, "補間点"}, {4, false, ""},    {0, true, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CToolShapeDlg::PositionText(c.kind, c.polygon), c.text) << c.kind;
  }
}

TEST(CToolShapeDlg, PlacementIsShiftedBackInsideTheMainWindow) {
  // The corner moves back by just what sticks out: 880 + 16 + 120 is 1016, past the end at 900, so
  // x becomes 900 - 120 = 780. For a point outside the left edge, 10 + 16 = 26 is raised to 100.
  const QRect bounds(100, 50, 800, 600);  // x 100..899, y 50..649
  const QSize size(120, 90);
  struct Case {
    QPoint point;
    QPoint corner;
  } const cases[] = {
      {{300, 200}, {316, 216}},   // room enough: 16 pixels right of and below the point
      {{880, 200}, {780, 216}},   // the right edge
      {{300, 640}, {316, 560}},   // the bottom edge
      {{890, 645}, {780, 560}},   // both
      {{10, 10}, {100, 50}},      // a point left of and above the window
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CToolShapeDlg::PlaceNextTo(c.point, size, bounds), c.corner)
        << c.point.x() << "," << c.point.y();
  }
  // An empty rectangle sets no bounds, so the plain shift stands: 2000 + 16 = 2016.
  EXPECT_EQ(CToolShapeDlg::PlaceNextTo({2000, 2000}, size, QRect()), QPoint(2016, 2016));
}

TEST(CToolShapeDlg, RowsShowIdsAndPositions) {
  Gen layer;
  MakeStar(layer);
  CToolShapeDlg dialog({0, 0}, &layer, {1, 2, 3}, {2, 1, 3}, true);
  EXPECT_EQ(dialog.objectName().toStdString(), "532");
  EXPECT_EQ(dialog.windowTitle().toStdString(), "図形選択");
  QTableWidget* list = List(dialog);
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->rowCount(), 3);
  EXPECT_EQ(list->horizontalHeaderItem(0)->text().toStdString(), "ID");
  EXPECT_EQ(list->horizontalHeaderItem(1)->text().toStdString(), "位置");
  EXPECT_EQ(list->columnWidth(0), CToolShapeDlg::kIdColumnWidth);
  const char* positions[] = {"終点", "始点", "補間点"};
  for (int row = 0; row < 3; ++row) {
    EXPECT_EQ(list->item(row, 0)->text().toInt(), row + 1);
    EXPECT_EQ(list->item(row, 1)->text().toStdString(), positions[row]);
  }
  EXPECT_EQ(list->selectionMode(), QAbstractItemView::SingleSelection);
  EXPECT_NEAR(dialog.windowOpacity(), 160.0 / 255.0, 0.01);
}

TEST(CToolShapeDlg, SingleSelectionChoiceSelectsTheLineOnTheMap) {
  platform::ScopedRecordingUi ui;
  Gen layer;
  MakeStar(layer);
  layer.ToggleSelection(kKindLine, 1);  // an older selection goes when a row is chosen
  CToolShapeDlg dialog({0, 0}, &layer, {1, 2, 3}, {2, 1, 3}, true);
  // Button 1 is OK. Without a chosen row it shows a message and the dialog stays usable for
  // another try.
  Press(dialog, "1");
  ASSERT_EQ(ui.shown().size(), 1u);
  EXPECT_EQ(ui.shown()[0].text, CToolShapeDlg::kNoChoiceMessage);
  EXPECT_NE(dialog.result(), QDialog::Accepted);

  SelectRows(dialog, {2});
  EXPECT_EQ(dialog.ChosenRows(), std::vector<int>({2}));
  EXPECT_EQ(layer.Line(3).state, kStateSelected);
  EXPECT_NE(layer.Line(1).state, kStateSelected);
  SelectRows(dialog, {1});
  EXPECT_EQ(layer.Line(2).state, kStateSelected);
  EXPECT_NE(layer.Line(3).state, kStateSelected);
  Press(dialog, "1");
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(dialog.ChosenRows(), std::vector<int>({1}));
  EXPECT_EQ(ui.shown().size(), 1u);
}

TEST(CToolShapeDlg, MultipleSelectionTakesAtMostTwoRows) {
  platform::ScopedRecordingUi ui;
  Gen layer;
  MakeStar(layer);
  CToolShapeDlg dialog({0, 0}, &layer, {1, 2, 3}, {2, 1, 3}, false);
  EXPECT_EQ(List(dialog)->selectionMode(), QAbstractItemView::ExtendedSelection);
  SelectRows(dialog, {0, 1, 2});
  // The list lets three rows be chosen and the map shows all three; the limit of two is checked
  // when OK is pressed.
  EXPECT_EQ(layer.GetSelectedCount(kKindLine), 3);
  Press(dialog, "1");
  ASSERT_EQ(ui.shown().size(), 1u);
  EXPECT_EQ(ui.shown()[0].text, CToolShapeDlg::kTooManyMessage);
  EXPECT_NE(dialog.result(), QDialog::Accepted);
  SelectRows(dialog, {2, 0});
  EXPECT_EQ(layer.GetSelectedCount(kKindLine), 2);
  Press(dialog, "1");
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  // The rows were picked in the order 2, 0 but come back ascending.
  EXPECT_EQ(dialog.ChosenRows(), std::vector<int>({0, 2}));
}

TEST(CToolShapeDlg, PolygonRowsSelectThePolygonThatUsesTheLine) {
  Gen layer;
  layer.SetGeometryKind(kKindPolygon);
  GenPolygon a;
  a.lines = {layer.AppendLine(MakeLine(0, Box(0, 0, 5, 5)))};
  a.ringsPerRegion = {1};
  layer.AppendPolygon(a);
  GenPolygon b;
  b.lines = {layer.AppendLine(MakeLine(0, Box(5, 0, 9, 5)))};
  b.ringsPerRegion = {1};
  layer.AppendPolygon(b);
  CToolShapeDlg dialog({0, 0}, &layer, {2, 1}, {1, 3}, true);
  EXPECT_EQ(List(dialog)->item(0, 1)->text().toStdString(), "ノード");
  SelectRows(dialog, {0});
  EXPECT_EQ(layer.Polygon(2).state, kStateSelected);
  EXPECT_NE(layer.Polygon(1).state, kStateSelected);
}

}  // namespace
