#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMouseEvent>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTest>
#include <QTreeWidget>

#include <memory>
#include <string>
#include <vector>

#include "draw/controls/ui/CHrefStatic.h"
#include "draw/controls/ui/ColorButton.h"
#include "furniture/ui/CLinkMenuDlg.h"
#include "furniture/ui/CLinkMenuShowDlg.h"
#include "furniture/ui/CLinkmenuCreateDlg.h"
#include "furniture/ui/FurnitureRegistry.h"
#include "platform/DesktopOpener.h"
#include "platform/UiServices.h"
#include "tests/support/ModalDialogs.h"
#include "tools/ToolModifierKey.h"

namespace {

template <typename W>
W* Control(QWidget* dialog, int id) {
  W* w = dialog->findChild<W*>(QString::number(id));
  EXPECT_NE(w, nullptr) << id;
  return w;
}

// Where the list draws a row's check box, in viewport coordinates.
QPoint CheckBoxOf(QTreeWidget* list, int row) {
  struct Options : QStyledItemDelegate {
    using QStyledItemDelegate::initStyleOption;
  } options;
  QTreeWidgetItem* item = list->topLevelItem(row);
  QStyleOptionViewItem option;
  option.initFrom(list->viewport());
  option.rect = list->visualItemRect(item);
  option.widget = list;
  options.initStyleOption(&option, list->indexFromItem(item, 0));
  return list->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, list).center();
}

// The middle of a row's type column, away from its check box.
QPoint TypeCellOf(QTreeWidget* list, int row) {
  return list->visualRect(list->indexFromItem(list->topLevelItem(row), 1)).center();
}

// Adds an item through the item dialog of the editor shown as dialog.
void AddThroughDialog(QWidget* editor, const char* name, const char* link) {
  testsupport::OnDialog("483", [name, link](QWidget* item) {
    Control<QLineEdit>(item, 1121)->setText(QString::fromUtf8(name));
    Control<QLineEdit>(item, 1122)->setText(QString::fromUtf8(link));
    testsupport::Click(item, "1");
  });
  testsupport::Click(editor, "1071");
}

class LinkMenuWindows : public ::testing::Test {
 protected:
  void SetUp() override {
    main_.setGeometry(40, 40, 900, 700);
    main_.show();
    CLinkmenuCreateDlg::LastEntered(LinkMenuType::kText) = {};
    CLinkmenuCreateDlg::LastEntered(LinkMenuType::kButton) = {};
  }
  void TearDown() override { furniture_.CloseAll(); }

  // A shown menu of the type with names (links "https://example.org/<name>").
  CLinkMenuDlg* Menu(LinkMenuType type, const std::vector<std::string>& names) {
    CLinkMenuDlg* menu = type == LinkMenuType::kText ? new CLinkMenuDlg(&furniture_) : new CLinkBtnMenuDlg(&furniture_);
    EXPECT_TRUE(menu->CreateWindow(&main_));
    std::vector<LinkMenuItem> items;
    for (const std::string& n : names) items.push_back({n, "https://example.org/" + n});
    menu->SetItems(items);
    menu->show();
    (type == LinkMenuType::kText ? furniture_.linkMenuWindows : furniture_.linkButtonMenuWindows).push_back(menu);
    return menu;
  }

  QMainWindow main_;
  FurnitureRegistry furniture_;
};

TEST_F(LinkMenuWindows, TextMenuPlacesItsControlsByTheLayout) {
  CLinkMenuDlg* menu = Menu(LinkMenuType::kText, {"市役所", "駅"});
  QLabel* title = menu->TitleControl();
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->objectName(), "1171");
  EXPECT_EQ(title->y(), 8);
  EXPECT_EQ(title->x(), (menu->width() - title->width()) / 2) << "centred";
  ASSERT_EQ(menu->ItemControls().size(), 2u);
  const QPoint place = menu->pos();
  const QWidget* first = menu->ItemControls()[0];
  const QWidget* second = menu->ItemControls()[1];
  EXPECT_EQ(first->x(), 8);
  EXPECT_EQ(first->y(), title->height() + 16);
  EXPECT_EQ(second->y(), first->y() + first->height() + 4);
  EXPECT_EQ(menu->height(), title->height() + 8 + first->height() + second->height() + 2 * 4 + 14);
  // The tooltip is the link; the window is the item style's background colour.
  EXPECT_EQ(first->toolTip(), "https://example.org/市役所");

  // Without a title the first entry starts 8 from the top.
  menu->SetTitle("");
  EXPECT_EQ(menu->TitleControl(), nullptr);
  EXPECT_EQ(menu->ItemControls()[0]->y(), 8);

  // A click on an entry hands its link to the desktop.
  platform::ScopedRecordingOpener opener;
  auto* link = qobject_cast<CHrefStatic*>(menu->ItemControls()[1]);
  ASSERT_NE(link, nullptr);
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(2, 2), link->mapToGlobal(QPointF(2, 2)), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(link, &press);
  QMouseEvent release(QEvent::MouseButtonRelease, QPointF(2, 2), link->mapToGlobal(QPointF(2, 2)), Qt::LeftButton,
                      Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(link, &release);
  ASSERT_EQ(opener.opened().size(), 1u);
  EXPECT_EQ(opener.opened()[0], "url:https://example.org/駅");
  EXPECT_EQ(menu->pos(), place) << "a press on an entry is no drag";
}

TEST_F(LinkMenuWindows, ButtonAlignmentAndOrderOperations) {
  CLinkMenuDlg* menu = Menu(LinkMenuType::kButton, {"一", "二", "三"});
  FontInfo style = menu->Content().itemStyle;
  style.horzPlace = 2;
  menu->SetItemStyle(style);
  auto* button = menu->findChild<QPushButton*>("1071");
  ASSERT_NE(button, nullptr);
  EXPECT_NE(button->styleSheet().indexOf("right"), -1);
  menu->MoveItemDown(0);
  menu->MoveItemUp(0);  // nothing for the first
  menu->MoveItemDown(2);  // nothing for the last
  menu->RemoveItem(7);  // nothing outside the list
  std::vector<std::string> names;
  for (const LinkMenuItem& item : menu->Items()) names.push_back(item.name);
  EXPECT_EQ(names, (std::vector<std::string>{"二", "一", "三"}));
  EXPECT_EQ(menu->findChild<QPushButton*>("1071")->text(), QString::fromUtf8("二"));
}

TEST_F(LinkMenuWindows, EditorRefusesAThirtyFirstItemAndRemembersTheLastEntered) {
  platform::ScopedRecordingUi ui;
  CLinkMenuDlg* menu = Menu(LinkMenuType::kText, {});
  std::vector<LinkMenuItem> thirty;
  for (int i = 0; i < 30; ++i) thirty.push_back({"n" + std::to_string(i), "https://example.org/"});
  menu->SetItems(thirty);
  testsupport::OnDialog("472", [](QWidget* editor) {
    testsupport::Click(editor, "1071");  // the thirty-first: refused without an item dialog
    Control<QListWidget>(editor, 1011)->setCurrentRow(0);
    testsupport::Click(editor, "1072");  // delete one
    AddThroughDialog(editor, "追加", "https://example.org/new");
    testsupport::Click(editor, "1");
  });
  ASSERT_TRUE(RunLinkMenuEditor(*menu, &main_, false));
  ASSERT_EQ(ui.Texts().size(), 1u);
  EXPECT_EQ(ui.Texts()[0], "１つのリンクメニューに30項目以上は作成できません。");
  ASSERT_EQ(menu->Items().size(), 30u);
  EXPECT_EQ(menu->Items().back().name, "追加");

  // The next new text item starts with those values; a button item does not.
  LinkMenuItem seen;
  testsupport::OnDialog("472", [&seen](QWidget* editor) {
    testsupport::OnDialog("483", [&seen](QWidget* item) {
      seen = {Control<QLineEdit>(item, 1121)->text().toStdString(), Control<QLineEdit>(item, 1122)->text().toStdString()};
      testsupport::Click(item, "2");
    });
    testsupport::Click(editor, "1071");
    testsupport::Click(editor, "2");
  });
  CLinkMenuDlg* other = Menu(LinkMenuType::kText, {"x"});
  RunLinkMenuEditor(*other, &main_, false);
  EXPECT_EQ(seen.name, "追加");
  EXPECT_EQ(seen.link, "https://example.org/new");
  EXPECT_EQ(CLinkmenuCreateDlg::LastEntered(LinkMenuType::kButton).name, "");
}

TEST_F(LinkMenuWindows, CancelGivesTheMenuBackExactlyAsItWas) {
  platform::ScopedRecordingUi ui;
  CLinkMenuDlg* menu = Menu(LinkMenuType::kButton, {"一", "二", "三"});
  const LinkMenuContent before = menu->Content();
  const QSize sizeBefore = menu->size();
  platform::LogFont bigger = before.itemStyle.font;
  bigger.height = -20;
  ui.ScriptFont(bigger);
  testsupport::OnDialog("482", [](QWidget* editor) {
    Control<QLineEdit>(editor, 1121)->setText("changed");
    emit Control<QLineEdit>(editor, 1121)->textEdited("changed");
    Control<QComboBox>(editor, 1231)->setCurrentIndex(1);
    testsupport::Click(editor, "1076");  // item font
    Control<QListWidget>(editor, 1011)->setCurrentRow(1);
    testsupport::Click(editor, "1074");  // up
    Control<QListWidget>(editor, 1011)->setCurrentRow(2);
    testsupport::Click(editor, "1072");  // delete
    AddThroughDialog(editor, "四", "https://example.org/4");
    testsupport::Click(editor, "2");
  });
  EXPECT_FALSE(RunLinkMenuEditor(*menu, &main_, false));
  EXPECT_EQ(menu->Content(), before);
  EXPECT_EQ(menu->size(), sizeBefore);
}

TEST_F(LinkMenuWindows, EmptyMenusAndItemsAreRefusedWithTheirMessages) {
  platform::ScopedRecordingUi ui;
  CLinkMenuDlg* menu = Menu(LinkMenuType::kText, {});
  testsupport::OnDialog("472", [](QWidget* editor) {
    testsupport::Click(editor, "1");  // no items: stays open
    testsupport::OnDialog("483", [](QWidget* item) {
      testsupport::Click(item, "1");  // no name
      Control<QLineEdit>(item, 1121)->setText("名");
      testsupport::Click(item, "1");  // no link
      testsupport::Click(item, "2");
    });
    testsupport::Click(editor, "1071");
    testsupport::Click(editor, "2");
  });
  EXPECT_FALSE(RunLinkMenuEditor(*menu, &main_, true));
  EXPECT_EQ(ui.Texts(), (std::vector<std::string>{"リンクを入力して下さい。", "項目名を入力して下さい。", "リンク名を入力して下さい。"}));
  EXPECT_TRUE(menu->Items().empty()) << "a cancelled item dialog adds nothing";
}

TEST_F(LinkMenuWindows, ListWindowChecksAndDeletesEverySelectedMenu) {
  CLinkMenuDlg* a = Menu(LinkMenuType::kText, {"a"});
  CLinkMenuDlg* b = Menu(LinkMenuType::kButton, {"b"});
  CLinkMenuDlg* c = Menu(LinkMenuType::kText, {"c"});
  a->SetTitle("甲");
  c->SetTitle("丙");
  b->SetTitle("乙");
  CLinkMenuShowDlg* list = ShowLinkMenuList(furniture_, &main_, {});
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->windowTitle(), QString::fromUtf8("リンクメニューの作成と表示・非表示"));
  QTreeWidget* rows = list->List();
  ASSERT_EQ(rows->topLevelItemCount(), 3);
  // Text-type menus first, then button-type ones.
  EXPECT_EQ(rows->topLevelItem(0)->text(0), QString::fromUtf8("甲"));
  EXPECT_EQ(rows->topLevelItem(1)->text(0), QString::fromUtf8("丙"));
  EXPECT_EQ(rows->topLevelItem(2)->text(1), QString::fromUtf8("ボタン"));
  for (int i = 0; i < 3; ++i) rows->topLevelItem(i)->setSelected(true);
  EXPECT_FALSE(list->findChild<QPushButton*>("1073")->isEnabled()) << "change needs exactly one";
  EXPECT_TRUE(list->findChild<QPushButton*>("1074")->isEnabled());
  // Unchecking one of three selected rows hides all three.
  rows->topLevelItem(1)->setCheckState(0, Qt::Unchecked);
  EXPECT_FALSE(a->isVisible());
  EXPECT_FALSE(b->isVisible());
  EXPECT_FALSE(c->isVisible());
  // Hidden from its own menu: listed without a check; closed: gone from the list.
  rows->clearSelection();
  rows->topLevelItem(0)->setCheckState(0, Qt::Checked);
  EXPECT_TRUE(a->isVisible());
  EXPECT_FALSE(c->isVisible()) << "an unselected row changes alone";
  a->RunCommand(CLinkMenuDlg::kHideCommand);
  EXPECT_EQ(rows->topLevelItem(0)->checkState(0), Qt::Unchecked);
  c->RunCommand(CLinkMenuDlg::kCloseCommand);
  ASSERT_EQ(rows->topLevelItemCount(), 2);
  // Deleting both selected rows closes both.
  rows->topLevelItem(0)->setSelected(true);
  rows->topLevelItem(1)->setSelected(true);
  list->OnDelete();
  EXPECT_EQ(rows->topLevelItemCount(), 0);
  EXPECT_FALSE(a->HasWindow());
  EXPECT_FALSE(b->HasWindow());
  // Not narrower than the button row.
  const int wide = list->findChild<QPushButton*>("1071")->width();
  const int narrow = list->findChild<QPushButton*>("1073")->width();
  EXPECT_GE(wide, 80);
  EXPECT_GE(narrow, 50);
  EXPECT_EQ(list->minimumWidth(), 2 * (wide + narrow) + 44);
}

// The list window as the user drives it with the mouse: a click on a row, on a check box,
// with Ctrl on more rows. The buttons follow every one of them.
TEST_F(LinkMenuWindows, ListWindowButtonsFollowClicksOnRowsAndCheckBoxes) {
  CLinkMenuDlg* a = Menu(LinkMenuType::kText, {"a"});
  CLinkMenuDlg* b = Menu(LinkMenuType::kText, {"b"});
  CLinkMenuDlg* c = Menu(LinkMenuType::kButton, {"c"});
  CLinkMenuShowDlg* list = ShowLinkMenuList(furniture_, &main_, {});
  ASSERT_NE(list, nullptr);
  list->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(list));
  QTreeWidget* rows = list->List();
  QWidget* viewport = rows->viewport();
  auto* change = list->findChild<QPushButton*>("1073");
  auto* remove = list->findChild<QPushButton*>("1074");
  ASSERT_EQ(rows->topLevelItemCount(), 3);
  EXPECT_FALSE(change->isEnabled());
  EXPECT_FALSE(remove->isEnabled());

  // A click on a row selects it: one row, both buttons.
  QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, TypeCellOf(rows, 0));
  EXPECT_TRUE(rows->topLevelItem(0)->isSelected());
  EXPECT_TRUE(change->isEnabled());
  EXPECT_TRUE(remove->isEnabled());
  EXPECT_EQ(rows->topLevelItem(0)->checkState(0), Qt::Checked) << "a click beside the box leaves the check";

  // A click on the check box of another row hides its menu and selects that row.
  QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, CheckBoxOf(rows, 1));
  EXPECT_EQ(rows->topLevelItem(1)->checkState(0), Qt::Unchecked);
  EXPECT_FALSE(b->isVisible());
  EXPECT_TRUE(a->isVisible());
  EXPECT_TRUE(rows->topLevelItem(1)->isSelected());
  EXPECT_FALSE(rows->topLevelItem(0)->isSelected());
  EXPECT_TRUE(change->isEnabled());
  EXPECT_TRUE(remove->isEnabled());

  // Ctrl adds rows: change needs exactly one, delete any.
  QTest::mouseClick(viewport, Qt::LeftButton, Qt::ControlModifier, TypeCellOf(rows, 2));
  EXPECT_EQ(rows->selectedItems().size(), 2);
  EXPECT_FALSE(change->isEnabled());
  EXPECT_TRUE(remove->isEnabled());
  // Checking one of the two selected rows shows both menus.
  QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, CheckBoxOf(rows, 1));
  EXPECT_TRUE(b->isVisible());
  EXPECT_TRUE(c->isVisible());
  EXPECT_EQ(rows->topLevelItem(2)->checkState(0), Qt::Checked);
  EXPECT_TRUE(remove->isEnabled());

  // The buttons work on what the clicks chose.
  QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, TypeCellOf(rows, 2));
  ASSERT_TRUE(remove->isEnabled());
  QTest::mouseClick(remove, Qt::LeftButton);
  EXPECT_FALSE(c->HasWindow());
  ASSERT_EQ(rows->topLevelItemCount(), 2);
  EXPECT_FALSE(change->isEnabled()) << "nothing selected after the refill";
  EXPECT_FALSE(remove->isEnabled());
}

// A list window the user minimised comes back through its command, as a hidden one does.
TEST_F(LinkMenuWindows, TheListCommandBringsBackAMinimisedOrHiddenList) {
  Menu(LinkMenuType::kText, {"a"});
  CLinkMenuShowDlg* list = ShowLinkMenuList(furniture_, &main_, {});
  ASSERT_NE(list, nullptr);
  list->setWindowState(list->windowState() | Qt::WindowMinimized);
  ASSERT_TRUE(list->isMinimized());
  EXPECT_EQ(ShowLinkMenuList(furniture_, &main_, {}), list) << "one list window per document";
  EXPECT_FALSE(list->isMinimized());
  EXPECT_TRUE(list->isVisible());
  list->close();
  EXPECT_FALSE(list->isVisible()) << "its close box only hides it";
  EXPECT_EQ(ShowLinkMenuList(furniture_, &main_, {}), list);
  EXPECT_TRUE(list->isVisible());
  EXPECT_EQ(list->List()->topLevelItemCount(), 1);
}

// Enter and Esc stay in a menu; Shift and Space reach the map's tool first.
TEST_F(LinkMenuWindows, MenusKeepEnterAndEscAndHandShiftAndSpaceToTheTool) {
  std::vector<std::pair<int, QEvent::Type>> offered;
  bool toolTakes = true;
  toolkeys::SetHandler([&](const QKeyEvent& key) {
    offered.emplace_back(key.key(), key.type());
    return toolTakes;
  });
  platform::ScopedRecordingOpener opener;
  for (const LinkMenuType type : {LinkMenuType::kText, LinkMenuType::kButton}) {
    SCOPED_TRACE(type == LinkMenuType::kText ? "text" : "button");
    offered.clear();
    CLinkMenuDlg* menu = Menu(type, {"一", "二"});
    // The key goes to an entry that has the focus, or to the menu itself.
    QWidget* target = type == LinkMenuType::kButton ? menu->ItemControls()[0] : static_cast<QWidget*>(menu);
    for (const int key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
      QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
      press.ignore();
      QApplication::sendEvent(target, &press);
      EXPECT_TRUE(press.isAccepted()) << "swallowed: " << key;
      QKeyEvent shortcut(QEvent::ShortcutOverride, key, Qt::NoModifier);
      shortcut.ignore();
      QApplication::sendEvent(target, &shortcut);
      EXPECT_TRUE(shortcut.isAccepted()) << "no shortcut of the main window sees it: " << key;
    }
    EXPECT_TRUE(menu->isVisible());
    EXPECT_TRUE(offered.empty());

    // Shift and Space, down and up, go to the tool; taken, they do nothing in the menu.
    for (const int key : {Qt::Key_Shift, Qt::Key_Space}) {
      QTest::keyPress(target, static_cast<Qt::Key>(key));
      QTest::keyRelease(target, static_cast<Qt::Key>(key));
    }
    const std::vector<std::pair<int, QEvent::Type>> expected = {{Qt::Key_Shift, QEvent::KeyPress},
                                                                {Qt::Key_Shift, QEvent::KeyRelease},
                                                                {Qt::Key_Space, QEvent::KeyPress},
                                                                {Qt::Key_Space, QEvent::KeyRelease}};
    EXPECT_EQ(offered, expected);
    EXPECT_TRUE(opener.opened().empty()) << "a Space the tool took clicks no button";
    // Other keys are not offered.
    QTest::keyClick(target, Qt::Key_A);
    EXPECT_EQ(offered.size(), expected.size());
  }
  // A Space the tool does not want is the focused button's as usual: it opens the link.
  toolTakes = false;
  CLinkMenuDlg* buttons = Menu(LinkMenuType::kButton, {"三"});
  QTest::keyClick(buttons->ItemControls()[0], Qt::Key_Space);
  ASSERT_EQ(opener.opened().size(), 1u);
  EXPECT_EQ(opener.opened()[0], "url:https://example.org/三");
  toolkeys::SetHandler({});
}

}  // namespace
