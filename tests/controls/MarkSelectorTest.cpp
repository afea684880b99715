/*
 * Checks how a mark code leads to a page and row of the selector, and how the two mark dialogs
 * behave when driven through their widgets and handlers. The my-page list lives in the shared mark
 * manager, so a MyPageScope must be set up before the dialog or lookup that reads it.
 * CMarkMyPageDlg works on its own rows: accept writes them to the manager, reject drops them.
 * Warnings and file dialogs go to a recording UI, which has to be given its answers before the
 * handler that asks for them runs. Widgets are found by their numeric object names.
 */
#include <gtest/gtest.h>

#include <QListWidget>
#include <QRadioButton>

#include <string>
#include <vector>

#include "draw/MarkManager.h"
#include "draw/controls/MarkChoice.h"
#include "draw/controls/ui/CMarkCategoryDlg.h"
#include "draw/controls/ui/CMarkMyPageDlg.h"
#include "platform/UiServices.h"
#include "tests/controls/ControlTestHost.h"
#include "tests/support/TestSupport.h"

namespace {

using controltest::TestHost;

MarkManager& Marks() { return TestHost::SharedMarks(); }

// Sets the shared manager's my-page list for one test and empties it afterwards.
class MyPageScope {
 public:
  // Builds the rows through the manager's own AddMyPageRow, so they are made from codes alone. An
  // empty list of codes stores a count of 0.
  explicit MyPageScope(std::vector<int> codes) {
    std::vector<MarkRow> rows;
    for (int code : codes) Marks().AddMyPageRow(rows, code);
    Marks().SetMyPage(rows.data(), static_cast<int>(rows.size()));
  }
  // An earlier list is not restored, so two scopes must not overlap.
  ~MyPageScope() { Marks().SetMyPage(nullptr, 0); }
};

std::vector<int> Codes(const std::vector<MarkRow>& rows) {
  std::vector<int> codes;
  for (const MarkRow& r : rows) codes.push_back(r.code);
  return codes;
}

// Reads the code kept in each item's user data, not the displayed text, which may have a leading
// zero or a name added.
std::vector<int> ListCodes(const QListWidget* list) {
  std::vector<int> codes;
  for (int i = 0; i < list->count(); ++i) codes.push_back(list->item(i)->data(Qt::UserRole).toInt());
  return codes;
}

TEST(MarkChoice, WhereTheSelectorOpens) {
  struct Case {
    // A position is a page index and a row in it, both counted from 0. Row -1 means that nothing
    // is selected.
    int code;
    MarkListPosition expected;
    const char* note;
  } const cases[] = {
      {101, {14, 1}, "an old point-style code: the park-plan cell of 10005"},
      {12, {0, 11}, "the twelfth mark of the first page"},
      {9000, {0, -1}, "an unlisted code: the first page, nothing selected"},
      {10101, {15, 0}, "the first road mark"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.note);
    EXPECT_EQ(FindMarkInSelector(Marks(), c.code), c.expected);
  }
  // The my-page list takes precedence: code 12 was found at page 0, row 11 above, and is now found
  // at row 1 of the my-page list.
  MyPageScope mine({5, 12});
  EXPECT_EQ(FindMarkInSelector(Marks(), 12), (MarkListPosition{kMyPageIndex, 1}))
      << "a code in the my-page list opens the my-page list";
}

TEST(MarkChoice, ItemTextsAndRemovals) {
  // Small codes are shown alone, padded to two digits, and the row's text is left out: 7 gives 07
  // and 101 stays 101. Code 10005 is followed by its text.
  EXPECT_EQ(MarkListItemText(MarkRow{7, "icon"}), "07");
  EXPECT_EQ(MarkListItemText(MarkRow{101, "x"}), "101");
  EXPECT_EQ(MarkListItemText(MarkRow{10005, "広場"}), "10005 広場");
  std::vector<MarkRow> rows = {{1, ""}, {5, ""}, {1, ""}};
  // Only the first match goes: {1, 5, 1} becomes {5, 1}. A code that is not in the rows gives
  // false.
  EXPECT_TRUE(RemoveFirstMarkRow(rows, 1));
  EXPECT_EQ(Codes(rows), (std::vector<int>{5, 1}));
  EXPECT_FALSE(RemoveFirstMarkRow(rows, 9));
}

TEST(CMarkCategoryDlg, OpensOnTheCodeAndReturnsTheChoice) {
  controltest::ScopedHost host;
  platform::ScopedRecordingUi ui;
  CMarkCategoryDlg selector(101);
  // The page buttons are named 1301 plus the page index, so page 14 is 1315 and page 1, clicked
  // below, is 1302. Code 101 opens on the row of 10005, and that is the code its item carries.
  EXPECT_TRUE(selector.findChild<QRadioButton*>("1315")->isChecked());
  auto* list = selector.findChild<QListWidget*>("1011");
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->currentRow(), 1);
  EXPECT_EQ(list->currentItem()->data(Qt::UserRole).toInt(), 10005);
  EXPECT_EQ(list->currentItem()->text().toStdString(), "10005 広場");

  // Another page refills the list.
  selector.findChild<QRadioButton*>("1302")->click();
  EXPECT_EQ(selector.Page(), 1);
  EXPECT_EQ(ListCodes(list), Codes(*Marks().GetPageTable(1)));

  // OK without a selection warns and stays open.
  list->clearSelection();
  selector.show();
  selector.accept();
  EXPECT_EQ(ui.Texts(), std::vector<std::string>{"記号を選択して下さい。"});
  EXPECT_TRUE(selector.isVisible());
  list->setCurrentRow(3);
  selector.accept();
  EXPECT_EQ(selector.result(), QDialog::Accepted);
  EXPECT_EQ(selector.GetCode(), list->item(3)->data(Qt::UserRole).toInt());
}

TEST(CMarkCategoryDlg, MyPageAndUnlistedCodes) {
  controltest::ScopedHost host;
  {
    // The inner block ends the scope, which empties the my-page list. The same code 12 then opens
    // on the first page at row 11.
    MyPageScope mine({5, 12});
    CMarkCategoryDlg selector(12);
    EXPECT_TRUE(selector.findChild<QRadioButton*>("1318")->isChecked());
    auto* list = selector.findChild<QListWidget*>("1011");
    EXPECT_EQ(ListCodes(list), (std::vector<int>{5, 12}));
    EXPECT_EQ(list->currentRow(), 1);
  }
  CMarkCategoryDlg selector(12);
  EXPECT_TRUE(selector.findChild<QRadioButton*>("1301")->isChecked());
  EXPECT_EQ(selector.findChild<QListWidget*>("1011")->currentRow(), 11);
  CMarkCategoryDlg unlisted(9000);
  EXPECT_TRUE(unlisted.findChild<QRadioButton*>("1301")->isChecked());
  EXPECT_TRUE(unlisted.findChild<QListWidget*>("1011")->selectedItems().isEmpty());
}

TEST(CMarkMyPageDlg, AddsAndRemovesOnItsOwnCopy) {
  controltest::ScopedHost host;
  platform::ScopedRecordingUi ui;
  MyPageScope mine({1, 2});
  CMarkMyPageDlg editor;
  // It opens on the page of the last my-page mark with that mark selected.
  EXPECT_TRUE(editor.findChild<QRadioButton*>("1301")->isChecked());
  auto* page = editor.findChild<QListWidget*>("1011");
  auto* myPage = editor.findChild<QListWidget*>("1012");
  EXPECT_EQ(page->currentRow(), 1);
  EXPECT_EQ(ListCodes(myPage), (std::vector<int>{1, 2}));

  // Nothing selected: a warning each.
  page->clearSelection();
  myPage->clearSelection();
  // Both handlers are called directly, and the exact list of texts shows that each gives one
  // warning, in this order.
  editor.OnAdd();
  editor.OnRemove();
  EXPECT_EQ(ui.Texts(), (std::vector<std::string>{"マイページへ追加する記号を選択して下さい。",
                                                  "マイページから削除する記号を選択して下さい。"}));

  // The selected marks of the page are added in list order; a code may come twice.
  page->item(6)->setSelected(true);
  page->item(0)->setSelected(true);
  editor.OnAdd();
  EXPECT_EQ(Codes(editor.Rows()), (std::vector<int>{1, 2, 1, 7}));
  EXPECT_EQ(ListCodes(myPage), (std::vector<int>{1, 2, 1, 7}));
  EXPECT_FALSE(editor.AddMark(9000)) << "unlisted";
  EXPECT_TRUE(editor.AddMark(101)) << "an alias adds the row it names";
  EXPECT_EQ(editor.Rows().back().code, 10005);
  // AddMark was called directly on the editor, so the list widget is refilled before its items are
  // selected below.
  editor.FillMyPageList();

  // Removing the second "01" removes the first row holding 1, once.
  myPage->clearSelection();
  // Removal goes by code and not by position. Item 2 holds code 1, so {1, 2, 1, 7, 10005} loses
  // its first entry and becomes {2, 1, 7, 10005}.
  myPage->item(2)->setSelected(true);
  editor.OnRemove();
  EXPECT_EQ(Codes(editor.Rows()), (std::vector<int>{2, 1, 7, 10005}));
  EXPECT_EQ(myPage->count(), 4);
  EXPECT_EQ(Codes(Marks().MyPageRows()), (std::vector<int>{1, 2})) << "not yet stored";

  editor.accept();
  EXPECT_EQ(Codes(Marks().MyPageRows()), (std::vector<int>{2, 1, 7, 10005}));
}

TEST(CMarkMyPageDlg, TheListHoldsAtMost400Marks) {
  controltest::ScopedHost host;
  MyPageScope mine({});
  CMarkMyPageDlg editor;
  // The codes run from 1 to 39 over and over, so the limit counts entries and not different codes.
  // The 401st call is refused.
  for (int i = 0; i < 400; ++i) ASSERT_TRUE(editor.AddMark(1 + i % 39));
  EXPECT_FALSE(editor.AddMark(1));
  EXPECT_EQ(editor.Rows().size(), 400u);
}

TEST(CMarkMyPageDlg, LoadsAndSavesMyPageFiles) {
  controltest::ScopedHost host;
  platform::ScopedRecordingUi ui;
  testsupport::TempDir dir;
  MyPageScope mine({3});
  CMarkMyPageDlg editor;

  struct Case {
    // The cases run in order on one editor, so each starts from the rows the previous one left.
    // The first load replaces the 3 from the manager, and its second line, MyPage=5, has no
    // effect.
    const char* content;
    std::vector<int> codes;
    const char* note;
  } const cases[] = {
      {"mypage = 1, 2 ,99999\r\nMyPage=5\n", {1, 2}, "key in any case, blanks, an unlisted code"},
      {"MyPage=abc,12", {10001, 12}, "a token that is not a number reads 0: the first facility"},
      {"MyPage=", {}, "an empty list"},
      {"Other=1,2", {}, "another key changes nothing (the list stays empty from before)"},
      {"no key at all", {}, "no equals sign changes nothing"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.note);
    const auto path = dir / "mine.txt";
    testsupport::WriteFileBytes(path, c.content);
    ui.ScriptFiles({path.string()});
    editor.OnLoad();
    EXPECT_EQ(Codes(editor.Rows()), c.codes);
  }
  EXPECT_EQ(ui.openDialogs().back().title, "マイページファイルの選択");
  EXPECT_EQ(ui.openDialogs().back().filter, "マイページファイル (*.txt)|*.txt||");
  // Unlisted codes, tokens that are not numbers and files without the key are all passed over
  // without a message.
  EXPECT_TRUE(ui.Texts().empty());

  ui.ScriptFiles({(dir / "missing.txt").string()});
  editor.OnLoad();
  ASSERT_EQ(ui.Texts().size(), 1u);
  EXPECT_NE(ui.Texts()[0].find("missing.txt"), std::string::npos);
  EXPECT_NE(ui.Texts()[0].find("を開くことができません。"), std::string::npos);

  // The failed load left the rows empty, so the saved file holds just these two codes.
  editor.AddMark(1);
  editor.AddMark(2);
  ui.ScriptSaveFile(platform::SaveFileChoice{(dir / "saved.txt").string(), 0});
  editor.OnSave();
  EXPECT_EQ(testsupport::ReadFileBytes(dir / "saved.txt"), "MyPage=1,2\n");
  EXPECT_EQ(ui.saveDialogs().back().defaultExtension, "txt");

  // Cancel discards the edits.
  editor.reject();
  EXPECT_EQ(Codes(Marks().MyPageRows()), (std::vector<int>{3}));
}

}  // namespace
