#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTest>
#include <QVBoxLayout>

#include <optional>
#include <string>
#include <vector>

#include "draw/controls/ui/GridListCtrl.h"
#include "tests/controls/ControlTestHost.h"

namespace {

using controltest::PixelAt;
using controltest::Render;

constexpr int kRows = 4;
constexpr int kColumns = 4;
constexpr int kColumnWidth = 80;

// A window holding a grid over a small table and an owner that follows the editing protocol
// as the joined-table windows do: it opens the editor unless it is read-only and writes a
// reported text into the cell.
struct GridWindow {
  GridWindow() {
    model.setRowCount(kRows);
    model.setColumnCount(kColumns);
    for (int r = 0; r < kRows; ++r) {
      model.setItem(r, 0, new QStandardItem(QString::number(r + 1)));
      for (int c = 1; c < kColumns; ++c) {
        model.setItem(r, c, new QStandardItem(QStringLiteral("r%1c%2").arg(r).arg(c)));
      }
    }
    // Column 3 holds numbers and reads from the right.
    for (int r = 0; r < kRows; ++r) {
      model.item(r, 3)->setText(QString::number((r + 1) * 100));
      model.item(r, 3)->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    grid = new GridListCtrl(&window);
    grid->setModel(&model);
    for (int c = 0; c < kColumns; ++c) grid->setColumnWidth(c, kColumnWidth);
    grid->verticalHeader()->hide();
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(grid);
    window.resize(kColumnWidth * kColumns + 40, 200);
    QObject::connect(grid, &GridListCtrl::BeginLabelEdit, grid,
                     [this](int row, int column, const QString& text) {
                       begins.push_back({row, column, text.toStdString()});
                       if (!readOnly) grid->OpenEditor(row, column, text);
                     });
    QObject::connect(grid, &GridListCtrl::EndLabelEdit, grid,
                     [this](int row, int column, const std::optional<QString>& text) {
                       ends.push_back({row, column, text ? text->toStdString() : "(null)"});
                       if (text) model.setData(model.index(row, column), *text);
                     });
    QObject::connect(grid, &GridListCtrl::RowClicked, grid, [this] { ++clicks; });
    window.show();
    QApplication::setActiveWindow(&window);
    EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    grid->setFocus();
    FocusRow(0);
  }

  void FocusRow(int row) {
    grid->selectionModel()->setCurrentIndex(model.index(row, 0),
                                            QItemSelectionModel::ClearAndSelect |
                                                QItemSelectionModel::Rows);
  }
  QPoint CellCentre(int row, int column) const {
    return grid->visualRect(model.index(row, column)).center();
  }
  void Press(int row, int column, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, modifiers, CellCentre(row, column));
  }
  std::string Cell(int row, int column) const {
    return model.item(row, column)->text().toStdString();
  }

  struct Edit {
    int row;
    int column;
    std::string text;
    bool operator==(const Edit&) const = default;
  };

  QStandardItemModel model;
  GridListCtrl* grid = nullptr;
  bool readOnly = false;
  std::vector<Edit> begins;
  std::vector<Edit> ends;
  int clicks = 0;
  QWidget window;  // goes first, before what its children report to
};

// The keys of the grid: where the current cell and the focused row go, and what the owner is
// asked. Every case starts on the focused row and display position given.
TEST(GridListCtrl, KeyTable) {
  struct Case {
    const char* note;
    int row;
    int column;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    int expectRow;
    int expectColumn;
    int expectBegins;  // begin-edit requests
    int expectClicks;  // row clicks after Enter
  };
  const Case cases[] = {
      {"Tab moves one column right", 1, 1, Qt::Key_Tab, Qt::NoModifier, 1, 2, 0, 0},
      {"Tab on the last column stays", 1, 3, Qt::Key_Tab, Qt::NoModifier, 1, 3, 0, 0},
      {"Shift+Tab moves left", 1, 2, Qt::Key_Backtab, Qt::ShiftModifier, 1, 1, 0, 0},
      {"Shift+Tab on the first column stays", 1, 0, Qt::Key_Backtab, Qt::ShiftModifier, 1, 0, 0, 0},
      {"Right moves right", 2, 0, Qt::Key_Right, Qt::NoModifier, 2, 1, 0, 0},
      {"Left moves left", 2, 2, Qt::Key_Left, Qt::NoModifier, 2, 1, 0, 0},
      {"Left on the first column stays", 2, 0, Qt::Key_Left, Qt::NoModifier, 2, 0, 0, 0},
      {"Enter goes one row down", 1, 2, Qt::Key_Return, Qt::NoModifier, 2, 2, 0, 1},
      {"Shift+Enter goes one row up", 1, 2, Qt::Key_Return, Qt::ShiftModifier, 0, 2, 0, 1},
      {"Enter on the last row changes nothing", 3, 2, Qt::Key_Return, Qt::NoModifier, 3, 2, 0, 0},
      {"Shift+Enter on the first row changes nothing", 0, 2, Qt::Key_Enter, Qt::ShiftModifier, 0, 2, 0, 0},
      {"F2 asks to edit the current cell", 2, 2, Qt::Key_F2, Qt::NoModifier, 2, 2, 1, 0},
      {"Space asks to edit the current cell", 2, 1, Qt::Key_Space, Qt::NoModifier, 2, 1, 1, 0},
      {"F2 in column 0 does nothing", 2, 0, Qt::Key_F2, Qt::NoModifier, 2, 0, 0, 0},
      {"Space in column 0 does nothing", 2, 0, Qt::Key_Space, Qt::NoModifier, 2, 0, 0, 0},
  };
  for (const Case& c : cases) {
    GridWindow w;
    w.readOnly = true;  // only the request is looked at here
    w.FocusRow(c.row);
    w.grid->SetCurrentColumn(c.column);
    QTest::keyClick(w.grid, c.key, c.modifiers);
    EXPECT_EQ(w.grid->FocusedRow(), c.expectRow) << c.note;
    EXPECT_EQ(w.grid->CurrentColumn(), c.expectColumn) << c.note;
    EXPECT_EQ(static_cast<int>(w.begins.size()), c.expectBegins) << c.note;
    EXPECT_EQ(w.clicks, c.expectClicks) << c.note;
    if (c.expectBegins > 0) {
      EXPECT_EQ(w.begins[0], (GridWindow::Edit{c.row, c.column, w.Cell(c.row, c.column)})) << c.note;
    }
    if (c.expectClicks > 0) {
      const auto selected = w.grid->selectionModel()->selectedRows();
      ASSERT_EQ(selected.size(), 1) << c.note;
      EXPECT_EQ(selected[0].row(), c.expectRow) << c.note << ": the selection moved with the focus";
    }
    EXPECT_TRUE(w.grid->hasFocus()) << c.note << ": the keys never leave the grid";
  }
}

TEST(GridListCtrl, TheCurrentColumnIsADisplayPosition) {
  GridWindow w;
  // Columns 1 and 2 exchange places on the screen.
  w.grid->horizontalHeader()->moveSection(2, 1);
  w.grid->SetCurrentColumn(1);
  EXPECT_EQ(w.grid->CurrentColumnIndex(), 2);
  w.readOnly = true;
  QTest::keyClick(w.grid, Qt::Key_F2);
  ASSERT_EQ(w.begins.size(), 1u);
  EXPECT_EQ(w.begins[0].column, 2) << "the owner is told the model column";
}

TEST(GridListCtrl, ClicksMoveTheCurrentColumnAndASecondClickEdits) {
  GridWindow w;
  w.readOnly = true;
  // A first click on a row that is not focused only selects it and moves the current column.
  w.Press(2, 2);
  EXPECT_EQ(w.grid->FocusedRow(), 2);
  EXPECT_EQ(w.grid->CurrentColumn(), 2);
  EXPECT_TRUE(w.begins.empty());
  // A click on another column of the focused row moves the current column only.
  w.Press(2, 1);
  EXPECT_EQ(w.grid->CurrentColumn(), 1);
  EXPECT_TRUE(w.begins.empty());
  // The second click on the current cell asks to edit it.
  w.Press(2, 1);
  ASSERT_EQ(w.begins.size(), 1u);
  EXPECT_EQ(w.begins[0], (GridWindow::Edit{2, 1, "r2c1"}));
  // Column 0 is never edited, however often it is clicked.
  w.Press(2, 0);
  w.Press(2, 0);
  EXPECT_EQ(w.begins.size(), 1u);
  // A press below the rows goes back to the first column.
  w.grid->SetCurrentColumn(2);
  QTest::mouseClick(w.grid->viewport(), Qt::LeftButton, Qt::NoModifier,
                    QPoint(10, w.grid->viewport()->height() - 2));
  EXPECT_EQ(w.grid->CurrentColumn(), 0);
  // Every release without an editor reports an end without text, which changes nothing.
  ASSERT_FALSE(w.ends.empty());
  EXPECT_EQ(w.ends.back(), (GridWindow::Edit{0, 0, "(null)"}));
  EXPECT_EQ(w.Cell(0, 0), "1");
}

TEST(GridListCtrl, EditingEndsOnEnterEscapeAClickOrAScroll) {
  GridWindow w;
  w.FocusRow(1);
  w.grid->SetCurrentColumn(2);
  QTest::keyClick(w.grid, Qt::Key_F2);
  InPlaceEdit* editor = w.grid->Editor();
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(editor->objectName(), "103");
  EXPECT_TRUE(editor->hasFocus());
  EXPECT_EQ(editor->selectedText(), "r1c2") << "the text opens selected";
  EXPECT_EQ(editor->geometry().top(), w.grid->visualRect(w.model.index(1, 2)).top());

  // Enter keeps the typed text.
  QTest::keyClicks(editor, "new");
  QTest::keyClick(editor, Qt::Key_Return);
  EXPECT_EQ(w.Cell(1, 2), "new");
  ASSERT_EQ(w.ends.size(), 1u);
  EXPECT_EQ(w.ends[0], (GridWindow::Edit{1, 2, "new"}));
  EXPECT_EQ(w.grid->Editor(), nullptr);
  EXPECT_TRUE(w.grid->hasFocus());

  // Escape reports no text; the cell keeps what it had.
  QTest::keyClick(w.grid, Qt::Key_F2);
  ASSERT_NE(w.grid->Editor(), nullptr);
  QTest::keyClicks(w.grid->Editor(), "thrown away");
  QTest::keyClick(w.grid->Editor(), Qt::Key_Escape);
  EXPECT_EQ(w.ends.back(), (GridWindow::Edit{1, 2, "(null)"}));
  EXPECT_EQ(w.Cell(1, 2), "new");

  // A click on another row ends the edit with its text first.
  QTest::keyClick(w.grid, Qt::Key_F2);
  QTest::keyClicks(w.grid->Editor(), "clicked");
  w.Press(3, 1);
  EXPECT_EQ(w.Cell(1, 2), "clicked");
  EXPECT_EQ(w.grid->Editor(), nullptr);

  // Scrolling the grid while editing commits the edit: the grid takes the focus.
  w.FocusRow(2);
  w.grid->SetCurrentColumn(1);
  QTest::keyClick(w.grid, Qt::Key_F2);
  ASSERT_NE(w.grid->Editor(), nullptr);
  QTest::keyClicks(w.grid->Editor(), "scrolled");
  w.grid->verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
  EXPECT_EQ(w.Cell(2, 1), "scrolled");
  EXPECT_EQ(w.grid->Editor(), nullptr);
  EXPECT_TRUE(w.grid->hasFocus());

  // An owner that refuses leaves the grid as it was.
  w.readOnly = true;
  QTest::keyClick(w.grid, Qt::Key_F2);
  EXPECT_EQ(w.grid->Editor(), nullptr);
  EXPECT_TRUE(w.grid->hasFocus());
}

TEST(GridListCtrl, TabInTheEditorCommitsAndOpensTheNextCell) {
  GridWindow w;
  w.FocusRow(0);
  w.grid->SetCurrentColumn(1);
  QTest::keyClick(w.grid, Qt::Key_F2);
  ASSERT_NE(w.grid->Editor(), nullptr);
  QTest::keyClicks(w.grid->Editor(), "a");
  QTest::keyClick(w.grid->Editor(), Qt::Key_Tab);
  QApplication::processEvents();  // the Tab and F2 posted to the grid
  EXPECT_EQ(w.Cell(0, 1), "a");
  ASSERT_NE(w.grid->Editor(), nullptr);
  EXPECT_EQ(w.grid->Editor()->Column(), 2);
  EXPECT_EQ(w.grid->CurrentColumn(), 2);

  // Shift+Tab goes back.
  QTest::keyClicks(w.grid->Editor(), "b");
  QTest::keyClick(w.grid->Editor(), Qt::Key_Backtab, Qt::ShiftModifier);
  QApplication::processEvents();
  EXPECT_EQ(w.Cell(0, 2), "b");
  ASSERT_NE(w.grid->Editor(), nullptr);
  EXPECT_EQ(w.grid->Editor()->Column(), 1);

  // At the last column Tab opens the editor on the same cell again.
  QTest::keyClick(w.grid->Editor(), Qt::Key_Escape);
  w.grid->SetCurrentColumn(3);
  QTest::keyClick(w.grid, Qt::Key_F2);
  QTest::keyClicks(w.grid->Editor(), "7");
  QTest::keyClick(w.grid->Editor(), Qt::Key_Tab);
  QApplication::processEvents();
  EXPECT_EQ(w.Cell(0, 3), "7");
  ASSERT_NE(w.grid->Editor(), nullptr);
  EXPECT_EQ(w.grid->Editor()->Column(), 3);
  EXPECT_EQ(w.grid->Editor()->text(), "7");
}

TEST(GridListCtrl, TheEditorWidensToItsTextUpToTheGridsEdge) {
  GridWindow w;
  w.grid->SetCurrentColumn(1);
  QTest::keyClick(w.grid, Qt::Key_F2);
  InPlaceEdit* editor = w.grid->Editor();
  ASSERT_NE(editor, nullptr);
  const int startWidth = editor->width();
  QTest::keyClicks(editor, QString(60, QLatin1Char('W')));
  EXPECT_GT(editor->width(), startWidth);
  EXPECT_EQ(editor->geometry().right() + 1, w.grid->viewport()->width() - 2)
      << "stops two pixels short of the grid's right edge";
  // Deleting text never shrinks it.
  const int wide = editor->width();
  editor->clear();
  editor->FitToText();
  EXPECT_EQ(editor->width(), wide);
}

TEST(GridListCtrl, TabAtTheRightScrollsTheColumnIntoView) {
  GridWindow w;
  w.window.resize(kColumnWidth * 2 + 20, 200);
  QApplication::processEvents();
  w.grid->SetCurrentColumn(1);
  QTest::keyClick(w.grid, Qt::Key_Tab);
  QTest::keyClick(w.grid, Qt::Key_Tab);
  EXPECT_EQ(w.grid->CurrentColumn(), 3);
  // The list scrolls as far as it can towards the column's left edge: to its end.
  const int x = w.grid->columnViewportPosition(3);
  EXPECT_GE(x, 0);
  EXPECT_LE(x + kColumnWidth, w.grid->viewport()->width());
  EXPECT_EQ(w.grid->horizontalScrollBar()->value(), w.grid->horizontalScrollBar()->maximum());
  const int scrolled = w.grid->horizontalScrollBar()->value();
  QTest::keyClick(w.grid, Qt::Key_Tab);
  EXPECT_EQ(w.grid->horizontalScrollBar()->value(), scrolled) << "the last column does not scroll";
}

TEST(GridListCtrl, TheCurrentCellIsAmberAndANumberStaysRight) {
  GridWindow w;
  w.FocusRow(1);
  w.grid->SetCurrentColumn(3);
  QApplication::processEvents();
  const QImage image = Render(w.grid->viewport());
  const QRect cell = w.grid->visualRect(w.model.index(1, 3));
  const platform::Colour amber = platform::Rgb(255, 192, 0);
  EXPECT_EQ(PixelAt(image, cell.left() + 2, cell.top() + 1), amber);
  // The text sits in the right half of the box: its left half is amber from top to bottom.
  bool leftHalfEmpty = true;
  bool rightHalfInk = false;
  for (int y = cell.top(); y < cell.bottom(); ++y) {
    for (int x = cell.left() + 1; x < cell.center().x(); ++x) {
      if (PixelAt(image, x, y) != amber) leftHalfEmpty = false;
    }
    for (int x = cell.center().x(); x < cell.right() - 2; ++x) {
      if (PixelAt(image, x, y) != amber) rightHalfInk = true;
    }
  }
  EXPECT_TRUE(leftHalfEmpty);
  EXPECT_TRUE(rightHalfInk);
  // Another row's cell in that column is not amber; nor is column 0 when current.
  const QRect other = w.grid->visualRect(w.model.index(2, 3));
  EXPECT_NE(PixelAt(image, other.left() + 2, other.top() + 1), amber);
  w.grid->SetCurrentColumn(0);
  const QImage first = Render(w.grid->viewport());
  const QRect key = w.grid->visualRect(w.model.index(1, 0));
  EXPECT_NE(PixelAt(first, key.left() + 2, key.top() + 1), amber);
}

}  // namespace
