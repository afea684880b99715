/*
 * Drives the title and legend windows of a map and their editors through the real dialogs, without
 * a user. The fixture gives each test a main window and an empty furniture registry; a test
 * creates a window, lists it in the registry and then works on it directly or through its command
 * handler. Where a dialog opens, its handler must be registered beforehand, because the call that
 * opens it returns only after the dialog has closed. Font, colour and file choices and message
 * texts go through a recording UI object, which hands out scripted answers and keeps what was
 * asked or reported.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

#include <filesystem>
#include <memory>

#include "draw/MarkTables.h"
#include "draw/controls/ui/ColorButton.h"
#include "draw/controls/ui/LegendListBox.h"
#include "draw/controls/ui/MarkButton.h"
#include "furniture/MapLegend.h"
#include "furniture/MapTitle.h"
#include "furniture/ui/CLegendCreateDlg.h"
#include "furniture/ui/CLegendDlg.h"
#include "furniture/ui/CLegendShowDlg.h"
#include "furniture/ui/CTitleDlg.h"
#include "furniture/ui/FurnitureRegistry.h"
#include "platform/UiServices.h"
#include "tests/support/ModalDialogs.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;

namespace {

// Finds a control by its object name, which is the control id written in decimal, so the named
// constants and literals such as 1071 work alike. If no child has that id, or it has another
// widget class, the result is null and the failure message shows the id.
template <typename W>
W* Control(QWidget* dialog, int id) {
  W* w = dialog->findChild<W*>(QString::number(id));
  EXPECT_NE(w, nullptr) << id;
  return w;
}

// Sets four fields; the others, such as opacity and legendName, keep what Legend gives them unless
// a test sets them afterwards.
Legend Item(const char* name, int kind, platform::Colour colour, int style) {
  Legend item;
  item.text = name;
  item.kind = kind;
  item.colour = colour;
  item.style = style;
  return item;
}

// The legend's resize handler, as the frame calls it after the user sized the window.
class SizedLegend : public CLegendDlg {
 public:
  using CLegendDlg::CLegendDlg;
  // The asked rectangle is first passed through TrackedGeometry, then applied. UserResized gets
  // only the grip, so the window must already have its new geometry when it is called.
  void SizeTo(const QRect& asked) {
    setGeometry(TrackedGeometry(asked, kHitBottomRight));
    UserResized(kHitBottomRight);
  }
};

// Gives the title window the same two-step resize as SizedLegend, so both can be sized from a test
// as if by the bottom right grip.
class SizedTitle : public CTitleDlg {
 public:
  using CTitleDlg::CTitleDlg;
  void SizeTo(const QRect& asked) {
    setGeometry(TrackedGeometry(asked, kHitBottomRight));
    UserResized(kHitBottomRight);
  }
};

// The registry and main window are new for each test, but LegendItemMemory is shared through Get()
// and outlives a test, so it has to be reset explicitly.
class TitleLegendWindows : public ::testing::Test {
 protected:
  void SetUp() override {
    main_ = std::make_unique<QMainWindow>();
    // The central widget's top left corner is the origin from which the title test measures window
    // positions, so it must exist before a window is created.
    main_->setCentralWidget(new QWidget);
    main_->setGeometry(100, 100, 800, 600);
    LegendItemMemory::Get().Reset();
  }
  void TearDown() override {
    // Closes the furniture while the main window they were created on still exists.
    furniture_.CloseAll();
    LegendItemMemory::Get().Reset();
  }

  // Members are destroyed in reverse order, so the registry goes before the main window. Keep this
  // order if a member is added.
  std::unique_ptr<QMainWindow> main_;
  FurnitureRegistry furniture_;
};

TEST_F(TitleLegendWindows, TitleLaysOutBelowTheOriginAndNeverGrowsBeyondItsText) {
  // The test does not delete the window; it puts it in the registry's list, which CloseAll works
  // on in TearDown.
  auto* title = new SizedTitle(&furniture_, furniture_.defaultTitleStyle);
  furniture_.titleWindows.push_back(title);
  ASSERT_TRUE(title->CreateWindow(main_.get()));
  const QPoint origin = main_->centralWidget()->mapToGlobal(QPoint(0, 0));
  EXPECT_EQ(title->pos(), origin + QPoint(0, 50)) << "the first layout moves it 50 down";
  title->SetText("北部地区\r\n土地利用図");
  EXPECT_EQ(title->windowTitle(), QString::fromUtf8("北部地区\r\n土地利用図"));
  // Measured afresh from the content, so the window's own idea of its natural size is compared
  // with an independent result.
  const QSize natural = MeasureTitle(title->Content()).size;
  EXPECT_EQ(title->NaturalSize(), natural);
  EXPECT_EQ(title->size(), natural);
  EXPECT_EQ(title->pos(), origin + QPoint(0, 50)) << "later layouts keep the place";

  // Larger is limited to the natural size; then the size less 2 pixels each way takes the
  // picture's proportion: the width decides unless that height is too large.
  auto fitted = [&](QSize asked) {
    // With a natural size of 200 x 80 and 400 x 160 asked, this gives 200 x 80, so w is 198 and h
    // is 78. The height for that width is 79.2, rounded to 79, which is over 78; the height then
    // decides, the width becomes 195 and the result is 197 x 80.
    asked = asked.boundedTo(natural);
    const int w = asked.width() - 2;
    const int h = asked.height() - 2;
    int fw = w;
    int fh = static_cast<int>(std::lround(static_cast<double>(w) * natural.height() / natural.width()));
    if (fh > h) {
      fh = h;
      fw = static_cast<int>(std::lround(static_cast<double>(h) * natural.width() / natural.height()));
    }
    // The 2 pixels taken off before the proportion was applied are put back. The result can
    // therefore be a little smaller than the natural size even when more was asked.
    return QSize(fw + 2, fh + 2);
  };
  title->SizeTo(QRect(title->pos(), natural * 2));
  EXPECT_EQ(title->size(), fitted(natural * 2));
  EXPECT_LE(title->width(), natural.width());
  EXPECT_LE(title->height(), natural.height());
  // Halving only the width makes the other branch decide: with 200 x 80 as natural size, 100 x 80
  // is asked, 98 wide gives a height of 39, and the window becomes 100 x 41.
  const QSize half(natural.width() / 2, natural.height());
  title->SizeTo(QRect(title->pos(), half));
  EXPECT_EQ(title->size(), fitted(half));
  EXPECT_EQ(title->width(), half.width()) << "the width decides";

  // A fixed title answers the system-menu code everywhere: no drag, no sizing.
  title->SetFixed();
  EXPECT_TRUE(title->IsFixed());
  const QPoint corner = title->mapToGlobal(QPoint(1, 1));
  EXPECT_EQ(title->HitTest(corner), kHitSysMenu);
  // SetFixed is a toggle, so the second call frees the title again and its centre stops answering
  // the system-menu code.
  title->SetFixed();
  EXPECT_NE(title->HitTest(title->mapToGlobal(QPoint(title->width() / 2, title->height() / 2))), kHitSysMenu);
}

// Changes text, font, colours and frame in the open editor, where each change reaches the title
// and some reach the registry's default style, then cancels. The cancel has to undo both places.
TEST_F(TitleLegendWindows, TitleEditorRefusesAnEmptyTextAndCancelRestoresEverything) {
  platform::ScopedRecordingUi ui;
  auto* title = new CTitleDlg(&furniture_, furniture_.defaultTitleStyle);
  furniture_.titleWindows.push_back(title);
  ASSERT_TRUE(title->CreateWindow(main_.get()));
  title->SetText("元の題名");
  title->show();
  // Content, rendered picture and default style are copied before the editor opens; the checks
  // after the cancel compare against these copies.
  const TitleContent before = title->Content();
  const QImage picture = title->Picture();
  const FontInfo defaultStyle = furniture_.defaultTitleStyle;

  platform::LogFont bigger = before.style.font;
  bigger.height = -40;
  bigger.faceName = "ＭＳ ゴシック";
  // Scripted answers are used in the order given: the first colour goes to the text colour button
  // and the second to the background button, as the checks below show. Swapping the clicks would
  // swap the colours.
  ui.ScriptFont(bigger);
  ui.ScriptColour(0x0000FF);
  ui.ScriptColour(0x00FF00);
  bool checked = false;
  testsupport::OnDialog("476", [&](QWidget* dialog) {
    auto* edit = Control<QPlainTextEdit>(dialog, CTitleCreateDlg::kTextEdit);
    EXPECT_EQ(edit->toPlainText(), QString::fromUtf8("元の題名"));
    edit->setPlainText(QString::fromUtf8("一行目\n二行目"));
    EXPECT_EQ(title->Text(), "一行目\r\n二行目") << "every change shows at once, in CR LF";
    // Button 1071 asks for a font, which the scripted one answers; the button then shows the face
    // name as its caption.
    testsupport::Click(dialog, "1071");
    EXPECT_EQ(title->Style().font.height, -40);
    EXPECT_EQ(Control<QPushButton>(dialog, 1071)->text(), QString::fromUtf8("ＭＳ ゴシック"));
    EXPECT_EQ(furniture_.defaultTitleStyle.font.height, -40) << "the next title starts so";
    Control<ColorButton>(dialog, CTitleCreateDlg::kTextColour)->OnClicked();
    Control<ColorButton>(dialog, CTitleCreateDlg::kBackColour)->OnClicked();
    EXPECT_EQ(title->Style().textColor, 0x0000FFu);
    EXPECT_EQ(title->Style().backColor, 0x00FF00u);
    Control<QCheckBox>(dialog, CTitleCreateDlg::kFrameCheck)->setChecked(false);
    EXPECT_FALSE(title->HasFrame());
    edit->setPlainText(QString());
    // Button "1" is OK and "2" is Cancel, here and in the other editors. The refusal leaves the
    // dialog open and puts one message in ui.Texts().
    testsupport::Click(dialog, "1");
    EXPECT_TRUE(dialog->isVisible()) << "an empty title is refused";
    // Leaves a valid but different text in the title, so the cancel has a real change to undo
    // rather than an empty field.
    edit->setPlainText(QString::fromUtf8("三度目"));
    // Set just before the dialog closes, so the assertion after RunCommand shows that the handler
    // ran. Without it a dialog that did not open would let the test pass the later comparisons
    // unnoticed.
    checked = true;
    testsupport::Click(dialog, "2");
  });
  title->RunCommand(CTitleDlg::kChangeCommand);
  ASSERT_TRUE(checked);
  ASSERT_EQ(ui.Texts().size(), 1u);
  EXPECT_EQ(ui.Texts()[0], "タイトルを入力して下さい。");
  EXPECT_EQ(title->Content().text, before.text);
  EXPECT_EQ(title->Content().style, before.style);
  EXPECT_EQ(title->Content().hasFrame, before.hasFrame);
  EXPECT_EQ(title->Picture(), picture) << "the same picture, pixel for pixel";
  EXPECT_EQ(furniture_.defaultTitleStyle, defaultStyle);
}

TEST_F(TitleLegendWindows, CreatingATitleOrCancellingIt) {
  platform::ScopedRecordingUi ui;
  testsupport::OnDialog("476", [](QWidget* dialog) { testsupport::Click(dialog, "2"); });
  // A cancelled creation returns null and must also take its title out of the registry's list.
  EXPECT_EQ(CreateTitle(furniture_, main_.get()), nullptr);
  EXPECT_TRUE(furniture_.titleWindows.empty());

  testsupport::OnDialog("476", [](QWidget* dialog) {
    Control<QPlainTextEdit>(dialog, CTitleCreateDlg::kTextEdit)->setPlainText("Map");
    testsupport::Click(dialog, "1");
  });
  CTitleDlg* title = CreateTitle(furniture_, main_.get());
  ASSERT_NE(title, nullptr);
  ASSERT_EQ(furniture_.titleWindows.size(), 1u);
  EXPECT_TRUE(title->isVisible());
  EXPECT_EQ(title->Text(), "Map");
  EXPECT_EQ(title->Style(), DefaultTitleStyle());

  // The window menu: hide, then close (the object stays listed without a window).
  title->RunCommand(CTitleDlg::kHideCommand);
  EXPECT_FALSE(title->isVisible());
  EXPECT_TRUE(title->HasWindow());
  title->RunCommand(CTitleDlg::kCloseCommand);
  EXPECT_FALSE(title->HasWindow());
  EXPECT_EQ(furniture_.titleWindows.size(), 1u);
}

TEST_F(TitleLegendWindows, LegendItemsChangeTheSampleColumnAndTheOrder) {
  auto* legend = new CLegendDlg(&furniture_);
  furniture_.legendWindows.push_back(legend);
  ASSERT_TRUE(legend->CreateWindow(main_.get()));
  EXPECT_EQ(legend->Content().title, "凡 例");
  legend->SetItems({Item("a", kLegendMark, 0x0000FF, 1), Item("b", kLegendFill, 0x00FF00, 0)});
  EXPECT_FALSE(legend->HasLineItem());
  // Size without a line item. It serves as the reference after the line item has been added and
  // removed again, when the sample column must shrink back.
  const QSize narrow = legend->NaturalSize();
  legend->AppendItem(Item("c", kLegendLine, 0xFF0000, 3));
  EXPECT_TRUE(legend->HasLineItem());
  EXPECT_EQ(legend->NaturalSize(), MeasureLegend(legend->Content()).window);
  EXPECT_EQ(legend->size(), legend->NaturalSize());
  legend->RemoveItem(2);
  EXPECT_FALSE(legend->HasLineItem());
  EXPECT_EQ(legend->NaturalSize(), narrow);

  // Two items have the indexes 0 and 1, so moving 0 up, moving 1 down and removing 5 or -1 are all
  // out of range and must leave the list as it is.
  legend->MoveItemUp(0);
  legend->MoveItemDown(1);
  legend->RemoveItem(5);
  legend->RemoveItem(-1);
  ASSERT_EQ(legend->Items().size(), 2u);
  EXPECT_EQ(legend->Items()[0].text, "a") << "nothing moves past the ends";
  legend->MoveItemDown(0);
  EXPECT_EQ(legend->Items()[0].text, "b");
  legend->MoveItemUp(1);
  EXPECT_EQ(legend->Items()[0].text, "a");
}

TEST_F(TitleLegendWindows, EnlargedBothWaysALegendRendersASharpPicture) {
  auto* legend = new SizedLegend(&furniture_);
  furniture_.legendWindows.push_back(legend);
  ASSERT_TRUE(legend->CreateWindow(main_.get()));
  legend->SetItems({Item("学校", kLegendMark, 0x0000FF, 1), Item("公園", kLegendFill, 0x00FF00, 0)});
  const QSize natural = legend->NaturalSize();
  const QSize client = legend->NaturalClient();

  // Three times the height is more than the proportion allows, so the width decides. If the
  // natural width is 120 and the client area is 118 x 58, w is 238, the height is 238 * 58 / 118 =
  // 116.98, rounded to 117, and the window becomes 240 x 119.
  legend->SizeTo(QRect(legend->pos(), QSize(natural.width() * 2, natural.height() * 3)));
  EXPECT_TRUE(legend->UsesEnlargedPicture());
  const int w = natural.width() * 2 - 2;
  EXPECT_EQ(legend->width(), w + 2);
  EXPECT_EQ(legend->height(), static_cast<int>(std::lround(static_cast<double>(w) * client.height() / client.width())) + 2);
  EXPECT_EQ(legend->ShownPicture().size(), legend->size());

  // Two pixels below the natural height are enough to leave the enlarged mode, although the width
  // asked is still double.
  legend->SizeTo(QRect(legend->pos(), QSize(natural.width() * 2, natural.height() - 2)));
  EXPECT_FALSE(legend->UsesEnlargedPicture()) << "smaller one way: the natural picture stretched";
  EXPECT_EQ(legend->ShownPicture().size(), natural);

  legend->RunCommand(CLegendDlg::kNaturalSizeCommand);
  EXPECT_EQ(legend->size(), natural);
}

TEST_F(TitleLegendWindows, LegendEditorCancelRestoresTheLegendExactly) {
  platform::ScopedRecordingUi ui;
  auto* legend = new CLegendDlg(&furniture_);
  furniture_.legendWindows.push_back(legend);
  ASSERT_TRUE(legend->CreateWindow(main_.get()));
  // This item carries values that Item() does not set, so a restore that copied only text, kind,
  // colour and style would fail the comparison.
  Legend odd = Item("川", kLegendLine, 0xFF0000, 12);
  odd.opacity = 100;
  odd.legendName = "kept";
  legend->SetItems({Item("学校", kLegendMark, 0x0000FF, 1), odd, Item("田", kLegendFill, 0x00FF00, 6)});
  legend->show();
  const LegendContent before = legend->Content();
  const QImage picture = legend->Picture();

  // The first colour answers the title colour button, the second the background button, whose
  // value ends up in itemStyle.
  ui.ScriptColour(0x123456);
  ui.ScriptColour(0x654321);
  bool ran = false;
  testsupport::OnDialog("472", [&](QWidget* dialog) {
    auto* list = Control<LegendListBox>(dialog, CLegendCreateDlg::kItemList);
    EXPECT_EQ(list->count(), 3);
    EXPECT_FALSE(Control<QPushButton>(dialog, CLegendCreateDlg::kDelete)->isEnabled()) << "no selection";
    Control<QLineEdit>(dialog, CLegendCreateDlg::kTitleEdit)->setText("新しい見出し");
    EXPECT_EQ(legend->Content().title, "新しい見出し");
    Control<ColorButton>(dialog, CLegendCreateDlg::kTitleColour)->OnClicked();
    Control<ColorButton>(dialog, CLegendCreateDlg::kBackColour)->OnClicked();
    EXPECT_EQ(legend->Content().itemStyle.backColor, 0x654321u);
    // Add an item through the item editor.
    testsupport::OnDialog("473", [](QWidget* item) {
      Control<QLineEdit>(item, CLegendItemDlg::kNameEdit)->setText("追加");
      testsupport::Click(item, "1");
    });
    // The item editor opens inside this click, so its handler is registered just before. Each use
    // of the item editor gets its own handler.
    testsupport::Click(dialog, "1071");
    EXPECT_EQ(legend->Items().size(), 4u);
    // Row 1 is 川. Moving it down gives 学校, 田, 川, 追加, so item and selection are both at index 2,
    // and the change below applies to that same item.
    list->setCurrentRow(1);
    EXPECT_TRUE(Control<QPushButton>(dialog, CLegendCreateDlg::kDelete)->isEnabled());
    testsupport::Click(dialog, "1075");  // down
    EXPECT_EQ(legend->Items()[2].text, "川");
    EXPECT_EQ(list->currentRow(), 2) << "the selection follows the item";
    // Change an item, then delete one.
    testsupport::OnDialog("473", [](QWidget* item) {
      Control<QRadioButton>(item, CLegendItemDlg::kFirstKind + 2)->click();
      Control<QLineEdit>(item, CLegendItemDlg::kNameEdit)->setText("変えた");
      testsupport::Click(item, "1");
    });
    testsupport::Click(dialog, "1073");
    EXPECT_EQ(legend->Items()[2].text, "変えた");
    list->setCurrentRow(0);
    testsupport::Click(dialog, "1072");
    EXPECT_EQ(legend->Items().size(), 3u);
    ran = true;
    testsupport::Click(dialog, "2");
  });
  legend->RunCommand(CLegendDlg::kChangeCommand);
  ASSERT_TRUE(ran);
  EXPECT_EQ(legend->Content(), before);
  EXPECT_EQ(legend->Items()[1].opacity, 100) << "every field of the items";
  EXPECT_EQ(legend->Picture(), picture);
  // Cancelling the legend editor restores the legend but not the item memory: the last OK inside
  // the item editor stays there. This is the state that the fixture resets between tests.
  EXPECT_EQ(LegendItemMemory::Get().lastItem.text, "変えた") << "OK in the item editor is remembered";
}

TEST_F(TitleLegendWindows, LegendEditorAllowsSixtyFiveItemsAndNeedsOne) {
  platform::ScopedRecordingUi ui;
  auto* legend = new CLegendDlg(&furniture_);
  furniture_.legendWindows.push_back(legend);
  ASSERT_TRUE(legend->CreateWindow(main_.get()));
  // Starts one below the limit: the first OnAdd brings the legend to 65 items, the second is
  // refused with a message and leaves the count alone.
  std::vector<Legend> items(64, Item("x", kLegendMark, 0x0000FF, 1));
  legend->SetItems(items);
  CLegendCreateDlg editor(legend, main_.get());
  testsupport::OnDialog("473", [](QWidget* item) {
    Control<QLineEdit>(item, CLegendItemDlg::kNameEdit)->setText("65th");
    testsupport::Click(item, "1");
  });
  editor.OnAdd();
  EXPECT_EQ(legend->Items().size(), 65u);
  EXPECT_TRUE(ui.Texts().empty());
  editor.OnAdd();
  EXPECT_EQ(legend->Items().size(), 65u);
  ASSERT_EQ(ui.Texts().size(), 1u);
  EXPECT_EQ(ui.Texts()[0], "１つの凡例に65項目以上は作成できません。");

  legend->SetItems({});
  CLegendCreateDlg empty(legend, main_.get());
  // With no items, accept() reports and returns without setting the Accepted result.
  empty.accept();
  EXPECT_NE(empty.result(), QDialog::Accepted);
  ASSERT_EQ(ui.Texts().size(), 2u);
  EXPECT_EQ(ui.Texts()[1], "凡例項目を入力して下さい。");

  // Creating a legend and cancelling leaves nothing behind.
  testsupport::OnDialog("472", [](QWidget* dialog) { testsupport::Click(dialog, "2"); });
  EXPECT_EQ(CreateLegend(furniture_, main_.get()), nullptr);
  // The one entry left is the legend this test listed itself.
  EXPECT_EQ(furniture_.legendWindows.size(), 1u);
}

TEST_F(TitleLegendWindows, ItemEditorRemembersEachKindAndFollowsVectorMarks) {
  platform::ScopedRecordingUi ui;
  Legend item = Item("p", kLegendMark, 0x0000FF, 1);
  CLegendItemDlg dialog(&item);
  auto* colour = Control<ColorButton>(&dialog, CLegendItemDlg::kColour);
  auto* combo = Control<QComboBox>(&dialog, CLegendItemDlg::kStyleCombo);
  auto* label = Control<QLabel>(&dialog, CLegendItemDlg::kStyleLabel);
  EXPECT_EQ(label->text(), QString::fromUtf8("記号"));
  // isHidden() is used because the dialog is not shown: isVisible() would be false for each
  // control whether it was hidden on purpose or not.
  EXPECT_TRUE(combo->isHidden());

  // Switching to polygon loads the start values of polygons.
  dialog.ChangeKind(kLegendFill);
  EXPECT_EQ(label->text(), QString::fromUtf8("塗り"));
  EXPECT_EQ(combo->width(), CLegendItemDlg::kBrushComboWidth);
  // These start values come from the item memory, which the fixture has just reset; the item
  // itself was a point.
  EXPECT_EQ(colour->GetColour(), platform::Rgb(192, 192, 192));
  EXPECT_EQ(combo->currentIndex(), 6);
  EXPECT_EQ(Control<ColorButton>(&dialog, CLegendItemDlg::kBorderColour)->GetColour(), platform::Rgb(160, 160, 160));
  EXPECT_EQ(Control<QComboBox>(&dialog, CLegendItemDlg::kBorderCombo)->currentIndex(), 1);
  combo->setCurrentIndex(3);
  ui.ScriptColour(0x112233);
  colour->OnClicked();
  // Accepting writes the values to the item and also to the memory slot of its kind, from which
  // the next dialog starts.
  dialog.accept();
  EXPECT_EQ(item.kind, kLegendFill);
  EXPECT_EQ(item.style, 3);
  EXPECT_EQ(item.colour, 0x112233u);
  EXPECT_EQ(LegendItemMemory::Get().kinds[kLegendFill].style, 3);
  EXPECT_EQ(LegendItemMemory::Get().kinds[kLegendFill].colour, 0x112233u);

  // Another item switched to polygon starts from those values; back to point gives the
  // point values.
  Legend other = Item("q", kLegendMark, 0x00FF00, 5);
  CLegendItemDlg second(&other);
  second.ChangeKind(kLegendFill);
  EXPECT_EQ(Control<QComboBox>(&second, CLegendItemDlg::kStyleCombo)->currentIndex(), 3);
  second.ChangeKind(kLegendMark);
  auto* secondColour = Control<ColorButton>(&second, CLegendItemDlg::kColour);
  // Going back to point does not bring back this item's own colour 0x00FF00 and mark 5. It loads
  // the remembered point values, still the start values because no point has been accepted.
  EXPECT_EQ(secondColour->GetColour(), platform::Rgb(255, 0, 0));
  auto* mark = Control<MarkButton>(&second, CLegendItemDlg::kMark);
  EXPECT_EQ(mark->GetCode(), 1);

  // A vector mark takes its own colour and locks the button; a bitmap mark unlocks it and
  // keeps the colour.
  mark->SetCode(10001);
  // The signal is raised by hand after SetCode, in place of a user's choice of a mark, so that the
  // dialog's reaction to it runs.
  emit mark->MarkChanged(10001);
  EXPECT_FALSE(secondColour->isEnabled());
  EXPECT_EQ(secondColour->GetColour(), GetVectorMarkColor(10001));
  mark->SetCode(7);
  emit mark->MarkChanged(7);
  EXPECT_TRUE(secondColour->isEnabled());
  EXPECT_EQ(secondColour->GetColour(), GetVectorMarkColor(10001));

  // An empty name is refused.
  Control<QLineEdit>(&second, CLegendItemDlg::kNameEdit)->clear();
  second.accept();
  ASSERT_EQ(ui.Texts().size(), 1u);
  EXPECT_EQ(ui.Texts()[0], "項目名を入力して下さい。");
  // The refused accept must leave the edited item untouched, even though the dialog's kind and
  // colour were changed.
  EXPECT_EQ(other.text, "q");
}

TEST_F(TitleLegendWindows, LegendEditorSavesAndLoadsLegendFiles) {
  platform::ScopedRecordingUi ui;
  testsupport::TempDir dir;
  auto* legend = new CLegendDlg(&furniture_);
  furniture_.legendWindows.push_back(legend);
  ASSERT_TRUE(legend->CreateWindow(main_.get()));
  legend->SetTitle("保存する凡例");
  legend->SetItems({Item("学校", kLegendMark, 0x0000FF, 3), Item("道", kLegendLine, 0x00FF00, 3)});
  const std::string path = (dir.path() / "legend.txt").string();
  CLegendCreateDlg editor(legend, main_.get());
  ui.ScriptSaveFile(platform::SaveFileChoice{path, 0});
  editor.OnSave();
  ASSERT_EQ(ui.saveDialogs().size(), 1u);
  EXPECT_EQ(ui.saveDialogs()[0].title, "凡例ファイルの保存");
  EXPECT_EQ(ui.saveDialogs()[0].filter, "凡例ファイル (*.txt)|*.txt||");
  EXPECT_EQ(ui.saveDialogs()[0].defaultExtension, "txt");

  auto* other = new CLegendDlg(&furniture_);
  furniture_.legendWindows.push_back(other);
  ASSERT_TRUE(other->CreateWindow(main_.get()));
  // Moves the second window away from the first one, so that using the position stored in the file
  // would show as a changed place.
  other->move(other->pos() + QPoint(100, 0));
  const QPoint place = other->pos();
  CLegendCreateDlg second(other, main_.get());
  ui.ScriptFiles({path});
  second.OnLoad();
  EXPECT_EQ(ui.openDialogs().back().title, "凡例ファイルの選択");
  EXPECT_EQ(other->Content(), legend->Content());
  EXPECT_EQ(other->pos(), place) << "the stored place is not used";
  // Loading has to refresh the open editor's title field and list as well as the legend behind it.
  EXPECT_EQ(Control<QLineEdit>(&second, CLegendCreateDlg::kTitleEdit)->text(), QString::fromUtf8("保存する凡例"));
  EXPECT_EQ(second.List()->count(), 2);

  // A missing file is reported with its path; a file that is no legend changes nothing.
  ui.ScriptFiles({(dir.path() / "missing.txt").string()});
  second.OnLoad();
  ASSERT_EQ(ui.Texts().size(), 1u);
  EXPECT_NE(ui.Texts()[0].find("missing.txt"), std::string::npos);
  testsupport::WriteFileBytes(dir.path() / "bad.txt", "Title=x\r\n");
  ui.ScriptFiles({(dir.path() / "bad.txt").string()});
  second.OnLoad();
  // The count is still 1: the file that is no legend is passed over without a message, unlike the
  // missing one.
  EXPECT_EQ(ui.Texts().size(), 1u);
  EXPECT_EQ(other->Content(), legend->Content());
}

TEST_F(TitleLegendWindows, LegendFontDialogCopiesBothStyles) {
  platform::ScopedRecordingUi ui;
  LegendContent styles;
  CLegendFont dialog(styles.titleStyle, styles.itemStyle);
  EXPECT_EQ(dialog.windowTitle(), QString::fromUtf8("凡例のフォント設定"));
  platform::LogFont font = styles.itemStyle.font;
  font.height = -20;
  ui.ScriptFont(font);
  // False selects the item style, as the check on ItemStyle shows; the title font must stay as it
  // was.
  dialog.OnFont(false);
  ui.ScriptColour(0x0000FF);
  Control<ColorButton>(&dialog, CLegendFont::kTitleColour)->OnClicked();
  EXPECT_EQ(dialog.ItemStyle().font.height, -20);
  EXPECT_EQ(dialog.TitleStyle().textColor, 0x0000FFu);
  EXPECT_EQ(dialog.TitleStyle().font, styles.titleStyle.font);
}

// The title and legend lists come back through their commands when the user minimised them.
TEST_F(TitleLegendWindows, ListCommandsBringBackAMinimisedList) {
  for (const CLegendShowDlg::Mode mode : {CLegendShowDlg::kTitleMode, CLegendShowDlg::kLegendMode}) {
    CLegendShowDlg* list = ShowFurnitureList(furniture_, mode, main_.get());
    ASSERT_NE(list, nullptr);
    // The flag is added to the current state, which keeps other state bits. The second call must
    // then return the same list object, restored, and not make another.
    list->setWindowState(list->windowState() | Qt::WindowMinimized);
    ASSERT_TRUE(list->isMinimized());
    EXPECT_EQ(ShowFurnitureList(furniture_, mode, main_.get()), list);
    EXPECT_FALSE(list->isMinimized()) << mode;
    EXPECT_TRUE(list->isVisible()) << mode;
  }
}

}  // namespace
