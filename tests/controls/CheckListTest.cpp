/*
 * Sends synthetic mouse and key events to the check list boxes and to the list control with
 * drop-down cells, then reads back their state. Press and Key deliver synchronously, so
 * expectations can follow the input directly. The check list tests aim their clicks with BoxOf and
 * TextOf and compare whole lists through Checks. The combo tests share a fixture that plays the
 * owner: it answers ChoicesWanted from choices_ and logs queries and reported edits, which the
 * tests compare after clicking a cell and working on its in-place combo. Click points come from
 * item rectangles, so widgets are shown and events processed first.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QKeyEvent>
#include <QMouseEvent>

#include <string>
#include <tuple>
#include <vector>

#include "draw/controls/ui/CComboListCtrl.h"
#include "draw/controls/ui/CheckListBox.h"
#include "tests/controls/ControlTestHost.h"

namespace {

using controltest::PixelAt;
using controltest::Render;

// Sends a full left click, press then release, straight to the viewport, because item views take
// their mouse input there. The point must be in viewport coordinates.
void Press(QWidget* viewport, QPoint at, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), QPointF(viewport->mapToGlobal(at)),
                    Qt::LeftButton, Qt::LeftButton, modifiers);
  QApplication::sendEvent(viewport, &press);
  // On a release Qt names the button that went up but no longer counts it among the buttons held,
  // hence LeftButton followed by NoButton.
  QMouseEvent release(QEvent::MouseButtonRelease, QPointF(at), QPointF(viewport->mapToGlobal(at)),
                      Qt::LeftButton, Qt::NoButton, modifiers);
  QApplication::sendEvent(viewport, &release);
}

// Bypasses the focus system: the widget gets the key press whether or not it has the keyboard
// focus. No key release follows.
void Key(QWidget* widget, int key) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
  QApplication::sendEvent(widget, &press);
}

// The point of a row's check box and of its text.
QPoint BoxOf(const CheckListBase& list, int row) {
  return list.visualItemRect(list.item(row)).topLeft() + QPoint(6, 5);
}
// The 40 pixel offset has to land right of the check box, or the clicks meant for the text would
// toggle the item.
QPoint TextOf(const CheckListBase& list, int row) {
  return list.visualItemRect(list.item(row)).topLeft() + QPoint(40, 5);
}

// Returns the check states in row order, so that one comparison also catches a change in a row
// that should have stayed as it was.
std::vector<int> Checks(const CheckListBase& list) {
  std::vector<int> checks;
  for (int i = 0; i < list.count(); ++i) checks.push_back(list.GetCheck(i));
  return checks;
}

// Two live objects have different addresses even though the type is empty, which is enough for
// comparing item values.
struct Layer {};  // an owner's object, known by its address only

TEST(CheckListBox, ItemsCarryValuesChecksAndEnabledFlags) {
  CheckListBox2 list;
  Layer a;
  EXPECT_EQ(list.AddString("a"), 0);
  EXPECT_EQ(list.AddString("b"), 1);
  EXPECT_EQ(list.GetItemData(0), nullptr) << "no value yet";
  list.SetItemData(0, &a);
  EXPECT_EQ(list.GetItemData(0), &a);
  EXPECT_EQ(list.GetItemData(5), nullptr) << "out of range";
  EXPECT_EQ(list.GetCheck(1), 0);
  list.SetCheck(1, 1);
  EXPECT_EQ(list.GetCheck(1), 1);
  // A missing row gives -1, which keeps it apart from an existing unchecked row, which gives 0.
  EXPECT_EQ(list.GetCheck(9), -1);
  EXPECT_TRUE(list.IsEnabled(0));
  list.Enable(0, false);
  EXPECT_FALSE(list.IsEnabled(0));
}

TEST(CheckListBox, ClicksOnCheckBoxes) {
  CheckListBox2 list;
  list.resize(200, 200);
  for (const char* name : {"道路", "河川", "建物", "植生"}) list.AddString(name);
  list.show();
  QApplication::processEvents();
  int changes = 0;
  QObject::connect(&list, &CheckListBase::CheckChanged, [&] { ++changes; });

  // The box of an unselected item toggles it and selects it.
  Press(list.viewport(), BoxOf(list, 1));
  EXPECT_EQ(Checks(list), (std::vector<int>{0, 1, 0, 0}));
  EXPECT_TRUE(list.item(1)->isSelected());
  EXPECT_EQ(changes, 1);

  // The box of one of several selected items gives every selected item its new state.
  list.item(2)->setSelected(true);
  list.item(3)->setSelected(true);
  Press(list.viewport(), BoxOf(list, 3));
  // Row 1 is still selected from the first click. Row 3 goes from 0 to 1 and that state is
  // assigned to the selection, so row 1 stays at 1 instead of flipping back to 0.
  EXPECT_EQ(Checks(list), (std::vector<int>{0, 1, 1, 1}));
  EXPECT_TRUE(list.item(1)->isSelected() && list.item(2)->isSelected() && list.item(3)->isSelected());
  // One click counts as one change, although rows 2 and 3 both got a new state.
  EXPECT_EQ(changes, 2);

  // A click on the text selects without toggling.
  Press(list.viewport(), TextOf(list, 0));
  EXPECT_EQ(Checks(list), (std::vector<int>{0, 1, 1, 1}));
  EXPECT_TRUE(list.item(0)->isSelected());
  // A plain click on the text replaces the selection, which also leaves row 2 unselected for the
  // disabled-item checks below.
  EXPECT_FALSE(list.item(1)->isSelected());
  EXPECT_EQ(changes, 2);

  // A disabled item neither toggles nor selects.
  list.Enable(2, false);
  Press(list.viewport(), BoxOf(list, 2));
  Press(list.viewport(), TextOf(list, 2));
  // Row 2 was checked before it was disabled, so 1 means that the click on its box was ignored.
  EXPECT_EQ(list.GetCheck(2), 1);
  EXPECT_FALSE(list.item(2)->isSelected());
  EXPECT_EQ(changes, 2);

  // Space toggles the current item.
  list.setCurrentRow(0);
  Key(&list, Qt::Key_Space);
  EXPECT_EQ(list.GetCheck(0), 1);
  EXPECT_EQ(changes, 3);
}

TEST(CheckListBox, TheEditLayerIsBoldAndItemsWithoutValueShowOnlyTheirBox) {
  controltest::ScopedHost host;
  Layer edit;
  Layer other;
  CheckListBox list;
  list.AddString("編集レイヤ");
  list.AddString("他のレイヤ");
  list.AddString("値なし");
  list.SetItemData(0, &edit);
  list.SetItemData(1, &other);
  host.editLayer = &edit;
  EXPECT_TRUE(list.DrawsBold(&edit));
  EXPECT_FALSE(list.DrawsBold(&other));
  host.editLayer = &other;
  EXPECT_FALSE(list.DrawsBold(&edit)) << "the rule is applied at each drawing";
  CheckListBox2 fields;
  // The host's edit layer is &other at this point, so a false result shows that CheckListBox2 does
  // not follow the bold rule.
  EXPECT_FALSE(fields.DrawsBold(&other));

  list.resize(200, 100);
  fields.resize(200, 100);
  fields.AddString("値なし");
  list.show();
  fields.show();
  QApplication::processEvents();
  // Tells whether a row paints anything beside its check box. It takes a pixel near the right edge
  // as the background and looks for a different one right of the box, so the text must be short
  // enough to leave that edge free.
  auto textInked = [](CheckListBase& l, int row) {
    const QImage image = Render(l.viewport());
    const QRect r = l.visualItemRect(l.item(row));
    const platform::Colour ground = PixelAt(image, r.right() - 1, r.center().y());
    for (int y = r.top(); y <= r.bottom(); ++y) {
      for (int x = r.left() + CheckListBase::kCheckBoxWidth + 1; x < r.right() - 1; ++x) {
        if (PixelAt(image, x, y) != ground) return true;
      }
    }
    return false;
  };
  EXPECT_TRUE(textInked(list, 1));
  EXPECT_FALSE(textInked(list, 2)) << "CheckListBox: only the check box";
  EXPECT_TRUE(textInked(fields, 0)) << "CheckListBox2: the text too";
}

TEST(CComboListCtrl, ComboColumns) {
  CComboListCtrl list;
  list.SetComboColumn(1, true);
  // Setting a column twice is the same as setting it once: the single reset below must clear it.
  list.SetComboColumn(1, true);
  EXPECT_TRUE(list.IsComboColumn(1));
  EXPECT_FALSE(list.IsComboColumn(0));
  list.SetComboColumn(1, false);
  EXPECT_FALSE(list.IsComboColumn(1));
  list.SetComboColumn(3, false);
  EXPECT_FALSE(list.IsComboColumn(3));
  EXPECT_EQ(CComboListCtrl::DropDownRows(2), 3);
  // The row count is the number of choices plus one, up to a limit: 2 choices give 3, while 25
  // give 11 rather than 26.
  EXPECT_EQ(CComboListCtrl::DropDownRows(25), 11);
}

// Holds a shown list of three rows whose column 1 is a combo column, together with the logs of
// what the control asked and reported. Row 2 starts without text in that column.
class ComboListFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    list_.resize(260, 200);
    list_.InsertColumn("レイヤ", 120);
    list_.InsertColumn("モード", 80);
    list_.SetComboColumn(1, true);
    // The tag comes back unchanged as the third value of a query and the second value of an edit.
    list_.SetOwnerTag(2);
    for (const char* name : {"道路", "河川", "建物"}) list_.InsertItem(name);
    list_.SetItemText(0, 1, "頂点");
    list_.SetItemText(1, 1, "頂点と線分");
    // The handler answers through the pointer, so it has to run while the signal is being emitted.
    // It reads choices_ at that moment, which lets a test replace the choices before it clicks.
    QObject::connect(&list_, &CComboListCtrl::ChoicesWanted,
                     [this](int row, int column, int tag, QStringList* choices) {
                       queries_.emplace_back(row, column, tag);
                       *choices = choices_;
                     });
    QObject::connect(&list_, &CComboListCtrl::CellEdited,
                     [this](int row, int tag) { edits_.emplace_back(row, tag); });
    list_.show();
    QApplication::processEvents();
  }

  QPoint CellPoint(int row, int column) {
    return list_.visualRect(list_.model()->index(row, column)).center();
  }

  CComboListCtrl list_;
  // The first choice is a prefix of the second, so the order of matching decides which one a cell
  // with the shorter text opens on.
  QStringList choices_ = {"頂点", "頂点と線分"};
  std::vector<std::tuple<int, int, int>> queries_;
  std::vector<std::pair<int, int>> edits_;
};

TEST_F(ComboListFixture, AClickOpensTheDropDownOnTheCellsText) {
  Press(list_.viewport(), CellPoint(1, 1));
  ASSERT_EQ(queries_.size(), 1u);
  EXPECT_EQ(queries_[0], std::make_tuple(1, 1, 2));
  CInPlaceCombo* combo = list_.InPlaceCombo();
  ASSERT_NE(combo, nullptr);
  EXPECT_EQ(combo->count(), 2);
  EXPECT_EQ(combo->currentIndex(), 1) << "the choice that begins with the cell's text";
  EXPECT_EQ(combo->maxVisibleItems(), 10);
  EXPECT_EQ(combo->geometry().left(), list_.visualRect(list_.model()->index(1, 1)).left());

  // Choosing and Enter write the choice and report it.
  combo->setCurrentIndex(1);
  Key(combo, Qt::Key_Return);
  EXPECT_EQ(list_.GetItemText(1, 1), "頂点と線分");
  EXPECT_EQ(edits_, (std::vector<std::pair<int, int>>{{1, 2}}));
  // The control gives up its combo when the edit ends, so the local pointer must not be used past
  // this point.
  EXPECT_EQ(list_.InPlaceCombo(), nullptr);
}

TEST_F(ComboListFixture, EscapeRestoresTheTextAndStillReports) {
  Press(list_.viewport(), CellPoint(0, 1));
  CInPlaceCombo* combo = list_.InPlaceCombo();
  ASSERT_NE(combo, nullptr);
  combo->setCurrentIndex(1);
  Key(combo, Qt::Key_Escape);
  // Index 1 was chosen before Escape, yet the cell keeps the text it had when the combo opened.
  // The edit is reported all the same, as row 0 with tag 2.
  EXPECT_EQ(list_.GetItemText(0, 1), "頂点");
  EXPECT_EQ(queries_.size(), 1u);
  EXPECT_EQ(edits_, (std::vector<std::pair<int, int>>{{0, 2}}));

  // A cell whose text matches no choice opens with nothing selected; ending without a
  // choice writes an empty text.
  list_.SetItemText(2, 1, "不明");
  Press(list_.viewport(), CellPoint(2, 1));
  combo = list_.InPlaceCombo();
  ASSERT_NE(combo, nullptr);
  EXPECT_EQ(combo->currentIndex(), -1);
  // With index -1 there is no choice to write, so the unmatched text is replaced by an empty one.
  combo->EndEdit();
  EXPECT_EQ(list_.GetItemText(2, 1), "");
  EXPECT_EQ(edits_.size(), 2u);
}

TEST_F(ComboListFixture, TheFirstChoiceThatBeginsWithTheText) {
  // "頂点" opens on "頂点" although "頂点と線分" begins with it too: it comes first.
  Press(list_.viewport(), CellPoint(0, 1));
  ASSERT_NE(list_.InPlaceCombo(), nullptr);
  EXPECT_EQ(list_.InPlaceCombo()->currentIndex(), 0);
}

TEST_F(ComboListFixture, ClicksThatOpenNothing) {
  Press(list_.viewport(), CellPoint(1, 0));  // not a combo column
  Press(list_.viewport(), CellPoint(1, 1), Qt::ControlModifier);
  Press(list_.viewport(), CellPoint(2, 1), Qt::ShiftModifier);
  // The columns take 120 + 80 = 200 pixels, so x = 250 lies beyond them.
  Press(list_.viewport(), QPoint(250, 190));  // below the rows, right of the columns
  EXPECT_TRUE(queries_.empty());
  EXPECT_EQ(list_.InPlaceCombo(), nullptr);
  list_.setColumnWidth(1, 9);
  Press(list_.viewport(), CellPoint(0, 1));
  EXPECT_EQ(list_.InPlaceCombo(), nullptr) << "a column narrower than 10 pixels";
  // Calls the opening method directly, without a click. The list has two columns, so column 5 is
  // refused by the return value.
  EXPECT_FALSE(list_.ShowInPlaceCombo(0, 5, choices_, "頂点", -1)) << "no such column";
}

TEST_F(ComboListFixture, ManyChoicesScroll) {
  choices_.clear();
  for (int i = 0; i < 25; ++i) choices_ << QString::number(i);
  Press(list_.viewport(), CellPoint(0, 1));
  ASSERT_NE(list_.InPlaceCombo(), nullptr);
  EXPECT_EQ(list_.InPlaceCombo()->count(), 25);
  // The combo shows 10 choices at a time, one less than the 11 rows that DropDownRows gives for
  // 25.
  EXPECT_EQ(list_.InPlaceCombo()->maxVisibleItems() + 1, CComboListCtrl::DropDownRows(25));
}

}  // namespace
