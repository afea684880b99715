#include <gtest/gtest.h>

#include <QCalendarWidget>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>

#include <string>
#include <vector>

#include "draw/controls/ui/CCalendar.h"
#include "draw/controls/ui/CFileListDlg.h"
#include "draw/controls/ui/CHrefStatic.h"
#include "draw/controls/ui/CKivFileNameDlg.h"
#include "draw/controls/ui/KivListBox.h"
#include "platform/DesktopOpener.h"
#include "platform/UiServices.h"
#include "tests/controls/ControlTestHost.h"
#include "tests/support/TestSupport.h"

namespace {

using controltest::PixelAt;
using controltest::Render;

// The event goes straight to the given widget, wherever the point lies. A point outside, such as
// (-5, 5), therefore still reaches it.
void MoveMouse(QWidget* widget, QPoint local) {
  QMouseEvent move(QEvent::MouseMove, QPointF(local), QPointF(widget->mapToGlobal(local)),
                   Qt::NoButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(widget, &move);
}

// In Qt a press event lists its button among those held down, while a release no longer does,
// hence the different fourth argument.
void Click(QWidget* widget, QPoint local) {
  for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
    QMouseEvent e(type, QPointF(local), QPointF(widget->mapToGlobal(local)), Qt::LeftButton,
                  type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &e);
  }
}

// True when some pixel of the label's text has the colour (COLORREF).
bool TextDrawnIn(QWidget* label, platform::Colour colour) {
  // Only an exact match counts. Blended pixels at the edges of the letters are ignored, so some
  // pixel must carry the full text colour.
  const QImage image = Render(label);
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      if (PixelAt(image, x, y) == colour) return true;
    }
  }
  return false;
}

TEST(CHrefStatic, HoverFollowsTheMouse) {
  QWidget parent;
  // The parent owns the link and deletes it. It also gives the mouse somewhere to go: the link
  // starts at x = 10, so -5 in the link is 5 in the parent.
  auto* link = new CHrefStatic(&parent);
  link->setText("https://example.org/");
  link->setGeometry(10, 10, 200, 24);
  parent.resize(300, 100);
  parent.show();
  EXPECT_EQ(link->cursor().shape(), Qt::PointingHandCursor);
  EXPECT_FALSE(link->IsHovering());
  EXPECT_TRUE(TextDrawnIn(link, CHrefStatic::kNormalColour));
  EXPECT_FALSE(TextDrawnIn(link, CHrefStatic::kHoverColour));

  MoveMouse(link, QPoint(5, 5));
  EXPECT_TRUE(link->IsHovering());
  EXPECT_TRUE(TextDrawnIn(link, CHrefStatic::kHoverColour));
  MoveMouse(link, QPoint(6, 6));
  EXPECT_TRUE(link->IsHovering()) << "moves inside keep the state";
  MoveMouse(link, QPoint(-5, 5));  // onto the parent
  EXPECT_FALSE(link->IsHovering());
  EXPECT_TRUE(TextDrawnIn(link, CHrefStatic::kNormalColour));
  MoveMouse(link, QPoint(5, 5));
  EXPECT_TRUE(link->IsHovering()) << "moving back sets it again";
}

TEST(CHrefStatic, ClickOpensTheTargetOrTheText) {
  platform::ScopedRecordingOpener opener;
  platform::ScopedRecordingUi ui;
  CHrefStatic link;
  link.setText("https://example.org/page");
  link.resize(200, 20);
  link.SetToolTipText("サイトを開く");
  EXPECT_TRUE(link.HasToolTip());
  EXPECT_EQ(link.toolTip().toStdString(), "サイトを開く");
  // No target has been set, so the click falls back on the text and keeps it as the link.
  Click(&link, QPoint(5, 5));
  EXPECT_EQ(opener.opened(), std::vector<std::string>{"url:https://example.org/page"});
  EXPECT_EQ(link.Link(), "https://example.org/page") << "the text became the target";
  EXPECT_FALSE(link.IsHovering());

  testsupport::TempDir dir;
  testsupport::WriteFileBytes(dir / "note.txt", "x");
  // An explicit target takes precedence over the text. An existing file is recorded with the
  // prefix local:, a web address with url:.
  link.SetLink((dir / "note.txt").string());
  link.OnClicked();
  EXPECT_EQ(opener.opened().back(), "local:" + (dir / "note.txt").string());

  // A program is never started from a link.
  testsupport::WriteFileBytes(dir / "run.sh", "#!/bin/sh\n");
  // owner_all includes the execute permission. The link then opens nothing: the count stays at the
  // two earlier targets and one message is shown.
  std::filesystem::permissions(dir / "run.sh", std::filesystem::perms::owner_all);
  link.SetLink((dir / "run.sh").string());
  link.OnClicked();
  EXPECT_EQ(opener.opened().size(), 2u);
  EXPECT_EQ(ui.Texts().size(), 1u);
}

TEST(KivListBox, ItemsAreEighteenPixelsHigh) {
  KivListBox list;
  list.resize(120, 100);
  EXPECT_EQ(list.AddString("リンク1"), 0);
  EXPECT_EQ(list.AddString("とても長いリンクの名前が一行に収まらない場合"), 1);
  list.show();
  QApplication::processEvents();
  EXPECT_EQ(list.visualItemRect(list.item(0)).height(), 18);
  EXPECT_EQ(list.visualItemRect(list.item(1)).top(), 18);
  // A selected item is tinted with the highlight colour and framed in it.
  list.setCurrentRow(0);
  const QImage image = Render(list.viewport());
  const QColor highlight = list.palette().color(QPalette::Highlight);
  const QRect row = list.visualItemRect(list.item(0));
  // The top pixel row of the item belongs to the frame and has the plain highlight colour. The
  // tint is sampled two pixels lower, inside the frame.
  EXPECT_EQ(PixelAt(image, row.left() + 50, row.top()),
            platform::Rgb(highlight.red(), highlight.green(), highlight.blue()));
  const platform::Colour tint = PixelAt(image, row.right() - 3, row.top() + 2);
  EXPECT_NE(tint, PixelAt(image, row.right() - 3, 18 + 2)) << "tinted, unlike the next row";
}

TEST(CCalendar, ReturnsTheDayWithoutTimeOfDay) {
  // The third field is the day of the week, with 0 for Sunday. The start carries the time
  // 13:45:10.500, and all of it must be zero in the result.
  SystemTime start{2024, 3, 0, 5, 13, 45, 10, 500};
  CCalendar calendar(start);
  auto* month = calendar.findChild<QCalendarWidget*>("1001");
  ASSERT_NE(month, nullptr);
  EXPECT_EQ(month->selectedDate(), QDate(2024, 3, 5));
  month->setSelectedDate(QDate(2024, 3, 17));
  calendar.accept();
  EXPECT_EQ(calendar.GetDate(), (SystemTime{2024, 3, 0, 17, 0, 0, 0, 0})) << "a Sunday";
  EXPECT_EQ(calendar.windowTitle().toStdString(), "カレンダー");

  // A date the calendar cannot show leaves it on its own day; cancel keeps the date.
  const QDate before = QCalendarWidget().selectedDate();
  CCalendar bad(SystemTime{2024, 2, 0, 30, 1, 2, 3, 4});
  EXPECT_EQ(bad.findChild<QCalendarWidget*>("1001")->selectedDate(), before);
  bad.reject();
  // Cancel returns the date as it was passed in, even one that does not exist, so callers can
  // still get the 30 back.
  EXPECT_EQ(bad.GetDate().day, 30);
}

TEST(CFileListDlg, OpensTheChosenNames) {
  const std::vector<std::string> names = {"a.vlk", "b.vlk", "c.vlk"};
  CFileListDlg dialog("背景ファイル", names);
  EXPECT_EQ(dialog.windowTitle().toStdString(), "背景ファイル");
  EXPECT_EQ(dialog.size(), QSize(350, 400));
  EXPECT_EQ(dialog.minimumSize(), QSize(200, 100));
  auto* list = dialog.findChild<QListWidget*>("1011");
  auto* open = dialog.findChild<QPushButton*>("1071");
  ASSERT_EQ(list->count(), 3);
  EXPECT_FALSE(open->isEnabled());

  dialog.show();
  // A click on the disabled button would do nothing in Qt, so the handler is called directly to
  // reach its own check for an empty selection.
  dialog.OnOpen();  // nothing selected: nothing happens
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_TRUE(dialog.Result().empty());

  // The rows are selected in the order 2, 0 but returned as {0, 2}: the result follows the list
  // and not the order of selection.
  list->item(2)->setSelected(true);
  list->item(0)->setSelected(true);
  EXPECT_TRUE(open->isEnabled());
  open->click();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(dialog.Result(), (std::vector<int>{0, 2}));

  CFileListDlg all("x", names);
  // This button takes all the names, whatever is selected.
  all.findChild<QPushButton*>("1072")->click();
  EXPECT_EQ(all.Result(), (std::vector<int>{0, 1, 2}));

  const std::vector<std::string> none;
  CFileListDlg empty("x", none);
  // An empty list is accepted as well, so an accepted dialog does not guarantee that the result
  // holds a row.
  empty.findChild<QPushButton*>("1072")->click();
  EXPECT_EQ(empty.result(), QDialog::Accepted);
  EXPECT_TRUE(empty.Result().empty());
}

TEST(CFileListDlg, ControlsFollowTheSize) {
  const std::vector<std::string> names = {"a"};
  CFileListDlg dialog("x", names);
  dialog.resize(500, 300);
  dialog.show();
  QApplication::processEvents();
  // At 500 x 300 the list is 414 x 295 and ends at x = 416. The buttons start at 422, keep their
  // size and leave 3 pixels at the right.
  EXPECT_EQ(dialog.findChild<QListWidget*>("1011")->geometry(), QRect(2, 3, 500 - 86, 300 - 5));
  EXPECT_EQ(dialog.findChild<QPushButton*>("1071")->geometry(), QRect(500 - 78, 12, 75, 25));
  EXPECT_EQ(dialog.findChild<QPushButton*>("1072")->geometry(), QRect(500 - 78, 44, 75, 25));
}

TEST(CKivFileNameDlg, PromptsAndBrowsesForTheProgram) {
  platform::ScopedRecordingUi ui;
  struct Case {
    int mode;
    const char* prompt;
  } const cases[] = {{0, "32bit用の Wayfold32.exe を指定して下さい。"},
                     {1, "64bit用の Wayfold64.exe を指定して下さい。"}};
  for (const Case& c : cases) {
    CKivFileNameDlg dialog("/opt/way/Wayfold.exe", c.mode);
    EXPECT_EQ(dialog.GetPrompt(), c.prompt);
    EXPECT_EQ(dialog.windowTitle().toStdString(), "ファイルの指定");
    // The answer must be queued before the click, because the button opens the file dialog at
    // once.
    ui.ScriptFiles({"/opt/new/Wayfold64.exe"});
    dialog.findChild<QPushButton*>("1071")->click();
    EXPECT_EQ(dialog.GetPath(), "/opt/new/Wayfold64.exe");
    const platform::OpenFileRequest& request = ui.openDialogs().back();
    EXPECT_EQ(request.title, "実行ファイルの選択");
    EXPECT_EQ(request.filter, "実行ファイル(*.exe)|*.exe||");
    // The folder is the current path up to and including its last separator, while the file name
    // keeps the full path.
    EXPECT_EQ(request.folder, "/opt/way/");
    EXPECT_EQ(request.fileName, "/opt/way/Wayfold.exe");
    EXPECT_FALSE(request.multiSelect);
  }
  // Cancel in the file dialog keeps the path; the typed path is what OK returns.
  CKivFileNameDlg dialog("/a.exe", 0);
  // No answer is queued here, which the recording UI treats as a cancelled dialog.
  dialog.findChild<QPushButton*>("1071")->click();
  EXPECT_EQ(dialog.GetPath(), "/a.exe");
  dialog.findChild<QLineEdit*>("1121")->setText("/b.exe");
  dialog.findChild<QPushButton*>("1")->click();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(dialog.GetPath(), "/b.exe");
}

// The separator is added only where it is missing: /data/dm2 gets one, while /data/dm3/ and the
// root / stay as they are, so the root never becomes a double slash.
TEST(CKivFolderNameDlg, FoldersComeBackWithOneTrailingSeparator) {
  platform::ScopedRecordingUi ui;
  CKivFolderNameDlg dialog("数値地図フォルダー", "/data/dm");
  EXPECT_EQ(dialog.windowTitle().toStdString(), "フォルダーの指定");
  EXPECT_EQ(dialog.GetPrompt(), "数値地図フォルダー を入力して下さい。");
  struct Case {
    const char* chosen;
    const char* path;
  } const cases[] = {{"/data/dm2", "/data/dm2/"}, {"/data/dm3/", "/data/dm3/"}, {"/", "/"}};
  for (const Case& c : cases) {
    ui.ScriptFolder(std::string(c.chosen));
    dialog.OnBrowse();
    EXPECT_EQ(dialog.GetPath(), c.path);
  }
  // The first request still has the folder as it was given to the constructor, without a separator
  // added.
  EXPECT_EQ(ui.folderDialogs().front().title, "数値地図フォルダー の選択");
  EXPECT_EQ(ui.folderDialogs().front().folder, "/data/dm");
  // An empty optional stands for cancel, so the path stays at / from the last case.
  ui.ScriptFolder(std::nullopt);
  dialog.OnBrowse();
  EXPECT_EQ(dialog.GetPath(), "/");
}

}  // namespace
