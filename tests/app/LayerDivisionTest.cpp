// The division of the edit layer by attribute (33022): its enabling, the dialog's field
// choice, value list and checks, and what the division does to the layers.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTimer>
#include <QTreeWidget>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/CKivApp.h"
#include "app/document/CKivDoc.h"
#include "app/ui/CLayerDivisionDlg.h"
#include "app/CMainFrame.h"
#include "app/CommandTarget.h"
#include "app/document/UserLayerManager.h"
#include "attributes/ui/CAtrListDlg3.h"
#include "attributes/ui/FieldPickers.h"
#include "common/PathUtil.h"
#include "layers/GENATR.h"
#include "layers/Gen.h"
#include "layers/GenUndo.h"
#include "platform/Settings.h"
#include "platform/TextCodec.h"
#include "platform/UiServices.h"
#include "tests/layers/LayerFixtures.h"
#include "tests/support/TestSupport.h"
#include "thematic/UniqueValueSort.h"

namespace {

namespace fs = std::filesystem;
using platform::Settings;

constexpr int kDivide = 33022;

// Points whose keyword fields hold the given values, one point each.
void MakePoints(Gen& layer, const std::vector<std::string>& keywords) {
  layer.SetGeometryKind(kKindPoint);
  // Record 0 is a blank that belongs to no object. Objects count from 1, so with it in place
  // keywords[0] ends up in record 1, beside point 1.
  layer.Attributes().emplace_back();
  for (std::size_t i = 0; i < keywords.size(); ++i) {
    GenPoint p;
    p.id = static_cast<int>(i) + 1;
    // Each point lies 0.01 east of the one before, so no two share a position.
    p.x = 139.0 + 0.01 * static_cast<double>(i);
    p.y = 35.0;
    layer.AppendPoint(p);
    GENATR r;
    r.fields[kAttrTitle] = "点" + std::to_string(i + 1);
    r.fields[kAttrKeyword] = keywords[i];
    layer.Attributes().push_back(r);
  }
}

// Runs the program on temporary settings and opens small point layers whose keyword values are the
// ones to be divided.
class LayerDivision : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = Settings::Instance().FilePath();
    // Switched before the application is constructed, so that its start already uses the temporary
    // file.
    Settings::UseFile(dir_ / "VandrelokDesk.ini");
    app_ = std::make_unique<CKivApp>();
    ASSERT_TRUE(app_->InitInstance());
    doc_ = app_->Document();
    frame_ = app_->Frame();
  }
  void TearDown() override {
    // Destroyed while the temporary settings are still in force; doc_, frame_ and every layer
    // pointer a test holds end here.
    app_.reset();
    Settings::UseFile(previous_);
  }

  Gen* Open(const std::string& name, const std::vector<std::string>& keywords) {
    return OpenMade(name, [&keywords](Gen& layer) { MakePoints(layer, keywords); });
  }
  // Saves a layer built by make and opens it through the document, which owns the result. The
  // opened layer becomes the edit layer, while layers opened earlier stay, so the order of calls
  // decides which one is divided.
  Gen* OpenMade(const std::string& name, const std::function<void(Gen&)>& make) {
    const std::string path = (dir_ / name).string();
    {
      Gen layer;
      make(layer);
      EXPECT_EQ(layer.Save(path), kResultSuccess);
    }
    EXPECT_TRUE(doc_->Users().OpenUserLayers({path}));
    return dynamic_cast<Gen*>(doc_->Users().EditLayer());
  }
  bool Enabled(int id) {
    frame_->OnIdleUpdateCmdUI();
    return frame_->Action(id)->isEnabled();
  }
  // Finds a layer by the title part of its path, compared exactly. Gives null if there is none, or
  // if the one found is no Gen.
  Gen* LayerTitled(const std::string& title) {
    for (const auto& layer : doc_->Users().Layers()) {
      if (GetFileTitlePart(layer->PathName()) == title) return dynamic_cast<Gen*>(layer.get());
    }
    return nullptr;
  }
  std::vector<std::string> Keywords(const Gen& layer) {
    std::vector<std::string> out;
    for (int i = 1; i <= layer.PointRecordCount(); ++i) {
      // A point moved to another layer stays behind as a record marked deleted, and
      // PointRecordCount still covers it. Without this the divided layer would seem to have lost
      // nothing.
      if (layer.Point(i).state == kStateDeleted) continue;
      out.push_back(std::string(layer.GetAttributes(i)->fields[kAttrKeyword]));
    }
    return out;
  }
  // The dialog over the edit layer with the keyword field chosen.
  std::unique_ptr<CLayerDivisionDlg> DialogOnKeyword() {
    auto dialog = std::make_unique<CLayerDivisionDlg>(doc_->Users());
    // Answers in place of the attribute picker, so no second modal window opens; the click below
    // then takes the field and fills the value list as for a user.
    dialog->SetFieldPicker([](const Gen&) { return std::optional<int>(kAttrKeyword); });
    dialog->findChild<QPushButton*>("1071")->click();
    return dialog;
  }
  QTreeWidget* List(CLayerDivisionDlg& dialog) { return dialog.findChild<QTreeWidget*>("1011"); }

  testsupport::TempDir dir_;
  fs::path previous_;
  std::unique_ptr<CKivApp> app_;
  CKivDoc* doc_ = nullptr;
  CMainFrame* frame_ = nullptr;
};

// The enabling follows the edit layer alone. Each layer opened here takes over that role from the
// one before, so the earlier layers no longer count.
TEST_F(LayerDivision, EnabledForAStandardLayerThatIsNoTextLayer) {
  EXPECT_FALSE(Enabled(kDivide)) << "no user layer";
  Gen* texts = OpenMade("texts.gen", [](Gen& layer) { layerfixtures::MakeTextLayer(layer); });
  ASSERT_NE(texts, nullptr);
  EXPECT_FALSE(Enabled(kDivide)) << "a text layer";
  Gen* points = Open("points.gen", {"a"});
  ASSERT_NE(points, nullptr);
  EXPECT_TRUE(Enabled(kDivide));
  // Changed on the layer that was just accepted, so the layout is the only thing that can turn the
  // command off.
  points->SetAttributeLayout(kAttributeLayoutRoad);
  EXPECT_FALSE(Enabled(kDivide)) << "the road layout";
}

TEST_F(LayerDivision, ValuesGoToTheLayerOfTheirNameOrToANewOne) {
  platform::ScopedRecordingUi ui;
  // Has a point of its own, so that "20" finds a layer waiting while "10" and "30" need new ones.
  Gen* twenty = Open("20.gen", {"x"});
  // Opened last to be the edit layer. Its five points give three rows: "20" occurs twice, and the
  // empty value gets no row.
  Gen* base = Open("base.gen", {"30", "20", "", "10", "20"});
  ASSERT_NE(twenty, nullptr);
  ASSERT_NE(base, nullptr);
  ASSERT_EQ(doc_->Users().EditLayer(), base);

  auto dialog = DialogOnKeyword();
  EXPECT_EQ(dialog->objectName(), "307");
  EXPECT_EQ(dialog->findChild<QLineEdit*>("1121")->text().toStdString(),
            base->GetFieldName(false, kAttrKeyword));
  // Sorted as numbers, each value first going to a layer of its own name.
  QTreeWidget* list = List(*dialog);
  ASSERT_EQ(list->topLevelItemCount(), 3);
  const char* const values[] = {"10", "20", "30"};
  for (int r = 0; r < 3; ++r) {
    EXPECT_EQ(list->topLevelItem(r)->text(0).toStdString(), values[r]);
    EXPECT_EQ(list->topLevelItem(r)->text(1).toStdString(), values[r]);
  }
  EXPECT_TRUE(list->selectedItems().isEmpty());
  // 1072 removes rows and 1073 renames one; both need a selection, and a fresh list has none.
  EXPECT_FALSE(dialog->findChild<QPushButton*>("1072")->isEnabled());
  EXPECT_FALSE(dialog->findChild<QPushButton*>("1073")->isEnabled());

  dialog->accept();
  EXPECT_EQ(dialog->result(), QDialog::Accepted);
  EXPECT_TRUE(ui.shown().empty());
  // The two moved points are appended after the point that was already there.
  EXPECT_EQ(Keywords(*twenty), (std::vector<std::string>{"x", "20", "20"}));
  ASSERT_NE(LayerTitled("10"), nullptr);
  ASSERT_NE(LayerTitled("30"), nullptr);
  EXPECT_EQ(Keywords(*LayerTitled("10")), (std::vector<std::string>{"10"}));
  EXPECT_EQ(Keywords(*LayerTitled("30")), (std::vector<std::string>{"30"}));
  EXPECT_EQ(Keywords(*base), (std::vector<std::string>{""})) << "only the empty value stays";
  EXPECT_EQ(doc_->Users().EditLayer(), base);
  // Source and target each record a group of their own under the same name.
  EXPECT_EQ(base->Undo().GetLastGroupName().value_or(""), "属性別にレイヤ振り分け");
  EXPECT_EQ(twenty->Undo().GetLastGroupName().value_or(""), "属性別にレイヤ振り分け");
  EXPECT_GT(twenty->EditCount(), 0);
  EXPECT_GT(base->EditCount(), 0);

  // Undoing the edit layer's group brings its objects back.
  ASSERT_TRUE(frame_->Router().Execute(57643));
  // One point had stayed and four come back: 1 + 4 = 5.
  EXPECT_EQ(Keywords(*base).size(), 5u);
}

TEST_F(LayerDivision, RenamedRowsCollectTheirValuesAndTheChecksKeepTheDialogOpen) {
  platform::ScopedRecordingUi ui;
  Gen* base = Open("base.gen", {"a", "b", "c/d", "a"});
  ASSERT_NE(base, nullptr);

  // No field has been chosen in this dialog, so OK has nothing to divide by and is refused.
  CLayerDivisionDlg empty(doc_->Users());
  empty.accept();
  ASSERT_EQ(ui.shown().size(), 1u);
  EXPECT_EQ(ui.shown()[0].text, "項目を選択して下さい。");
  EXPECT_NE(empty.result(), QDialog::Accepted);

  auto dialog = DialogOnKeyword();
  QTreeWidget* list = List(*dialog);
  ASSERT_EQ(list->topLevelItemCount(), 3);  // "a", "b", "c/d"
  // A value with a slash is refused until its layer gets another name.
  dialog->accept();
  // The recorder still holds the message from the dialog without a field, so the new one is the
  // second.
  ASSERT_EQ(ui.shown().size(), 2u);
  EXPECT_EQ(ui.shown()[1].text, "レイヤ名に”/”が入っています。\n”/”は使用できません。");
  EXPECT_NE(dialog->result(), QDialog::Accepted);

  std::vector<std::string> asked;
  // Takes the place of the name prompt. It notes the name it is offered and answers "ab" whatever
  // the row, so that three values end up aimed at one layer.
  dialog->SetNameEditor([&asked](const std::string& name) {
    asked.push_back(name);
    return std::optional<std::string>("ab");
  });
  // Not in list order, so the names noted show that the selected row is the one renamed, not
  // simply the next.
  for (int row : {2, 0, 1}) {
    list->clearSelection();
    list->topLevelItem(row)->setSelected(true);
    ASSERT_TRUE(dialog->findChild<QPushButton*>("1073")->isEnabled());
    dialog->findChild<QPushButton*>("1073")->click();
    EXPECT_TRUE(list->topLevelItem(row)->isSelected()) << "the renamed row stays selected";
  }
  EXPECT_EQ(asked, (std::vector<std::string>{"c/d", "a", "b"}));
  // Removing "c/d" leaves its objects where they are.
  list->clearSelection();
  list->topLevelItem(2)->setSelected(true);
  list->topLevelItem(0)->setSelected(true);
  EXPECT_FALSE(dialog->findChild<QPushButton*>("1073")->isEnabled()) << "two rows selected";
  list->clearSelection();
  list->topLevelItem(2)->setSelected(true);
  // The row goes although its new name is now allowed. A value without a row has no target, so its
  // point is left alone.
  dialog->findChild<QPushButton*>("1072")->click();
  ASSERT_EQ(dialog->Values().size(), 2u);
  dialog->accept();
  EXPECT_EQ(dialog->result(), QDialog::Accepted);
  ASSERT_NE(LayerTitled("ab"), nullptr);
  // The values are dealt with one after the other, not the points: both "a" points, the first and
  // the fourth, come before "b", which was the second.
  EXPECT_EQ(Keywords(*LayerTitled("ab")), (std::vector<std::string>{"a", "a", "b"}));
  EXPECT_EQ(Keywords(*base), (std::vector<std::string>{"c/d"}));
}

TEST_F(LayerDivision, AValueNamedLikeTheDividedLayerLeavesItsObjectsThere) {
  Gen* base = Open("base.gen", {"base", "other", "BASE"});
  ASSERT_NE(base, nullptr);
  // Called without the dialog, each entry giving a value and the layer it goes to. "BASE" has no
  // entry spelt like it, and stays whether or not case is regarded, since the target of "base" is
  // the divided layer itself.
  doc_->Users().DivideLayerByAttribute(0, kAttrKeyword, {{"base", "base", 1}, {"other", "other", 1}});
  EXPECT_EQ(Keywords(*base), (std::vector<std::string>{"base", "BASE"}))
      << "nothing copied into the layer and deleted from it again";
  ASSERT_NE(LayerTitled("other"), nullptr);
  EXPECT_EQ(Keywords(*LayerTitled("other")), (std::vector<std::string>{"other"}));
}

TEST_F(LayerDivision, MoreThanAThousandValuesAreRefused) {
  platform::ScopedRecordingUi ui;
  // Both sides of the limit: 1000 different values are listed, 1001 are refused.
  for (int n : {1000, 1001}) {
    std::vector<std::string> keywords;
    for (int i = 0; i < n; ++i) keywords.push_back("v" + std::to_string(i));
    // The number in the file name keeps the two layers apart; the second becomes the edit layer
    // while the first stays open.
    Gen* base = Open("base" + std::to_string(n) + ".gen", keywords);
    ASSERT_NE(base, nullptr);
    auto dialog = DialogOnKeyword();
    if (n == 1000) {
      EXPECT_TRUE(ui.shown().empty());
      EXPECT_EQ(List(*dialog)->topLevelItemCount(), 1000);
    } else {
      // The recorder serves both rounds and was empty after the first, so this message belongs to
      // the 1001 values.
      ASSERT_EQ(ui.shown().size(), 1u);
      EXPECT_EQ(ui.shown()[0].text, "1000 種類を越える「レイヤ振り分け」はサポートしていません。");
      EXPECT_EQ(List(*dialog)->topLevelItemCount(), 0);
      EXPECT_TRUE(dialog->Values().empty());
    }
  }
}

TEST_F(LayerDivision, AJoinedCsvColumnDividesTheLayerAfterTheTableChoice) {
  platform::ScopedRecordingUi ui;
  Gen* base = Open("base.gen", {"a", "b", "c", "d"});
  ASSERT_NE(base, nullptr);
  const std::string csv = (dir_ / "use.csv").string();
  // Points 1-4 by user id; point 3 has no row.
  testsupport::WriteFileBytes(csv, platform::Cp932FromUtf8("ID,用途,面積\r\n1,住宅,10\r\n2,商業,20\r\n4,住宅,40\r\n"));
  ASSERT_EQ(base->LoadJoinCsv(csv), kResultSuccess);

  // The real questions: the table choice (the joined table is preset), then the joined
  // table's picker, where the column "用途" is clicked.
  CLayerDivisionDlg dialog(doc_->Users());
  // The joined table is preset as soon as the layer has one, before any question is asked.
  EXPECT_EQ(dialog.Joined(), 1);
  std::vector<std::string> seen;
  // A repeating timer, because each question runs its own modal loop inside the click below. Every
  // tick looks at which window is active and answers that one.
  QTimer driver;
  QObject::connect(&driver, &QTimer::timeout, [&] {
    QWidget* active = QApplication::activeModalWidget();
    if (active == nullptr || active == &dialog) return;
    if (auto* source = dynamic_cast<CCsvSrcDlg*>(active)) {
      seen.push_back("table");
      EXPECT_TRUE(source->findChild<QRadioButton*>("1302")->isChecked());
      source->findChild<QPushButton*>("1")->click();
    } else if (auto* picker = dynamic_cast<CCsvListDlg2*>(active)) {
      seen.push_back("picker");
      // Heading 0 is the ID column, so "用途" is heading 1.
      picker->OnHeading(1);
    }
  });
  driver.start(10);
  dialog.findChild<QPushButton*>("1071")->click();
  driver.stop();
  EXPECT_EQ(seen, (std::vector<std::string>{"table", "picker"}));
  EXPECT_EQ(dialog.Joined(), 1);
  // Fields are counted without the ID column: heading 1 of the picker is field 0.
  EXPECT_EQ(dialog.Field(), 0);
  EXPECT_EQ(dialog.findChild<QLineEdit*>("1121")->text().toStdString(), "用途");
  QTreeWidget* list = List(dialog);
  // "住宅" occurs for points 1 and 4 and "商業" for point 2, which makes two rows; point 3 has no row
  // in the table and adds none.
  ASSERT_EQ(list->topLevelItemCount(), 2);
  dialog.accept();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_TRUE(ui.shown().empty());
  ASSERT_NE(LayerTitled("住宅"), nullptr);
  ASSERT_NE(LayerTitled("商業"), nullptr);
  EXPECT_EQ(Keywords(*LayerTitled("住宅")), (std::vector<std::string>{"a", "d"}));
  EXPECT_EQ(Keywords(*LayerTitled("商業")), (std::vector<std::string>{"b"}));
  EXPECT_EQ(Keywords(*base), (std::vector<std::string>{"c"})) << "the point without a row stays";

  // Choosing the attribute table in the table choice goes to the attribute picker.
  CLayerDivisionDlg again(doc_->Users());
  int attributePicks = 0;
  // Replaces the attribute picker only. The table choice is still asked in a real window, which
  // the timer below has to answer.
  again.SetFieldPicker([&](const Gen&) {
    ++attributePicks;
    return std::optional<int>(kAttrKeyword);
  });
  QTimer chooser;
  QObject::connect(&chooser, &QTimer::timeout, [&] {
    if (auto* source = dynamic_cast<CCsvSrcDlg*>(QApplication::activeModalWidget())) {
      // Moves the choice off the preset joined table, 1302, to the attribute table.
      source->findChild<QRadioButton*>("1301")->click();
      source->findChild<QPushButton*>("1")->click();
    }
  });
  chooser.start(10);
  again.findChild<QPushButton*>("1071")->click();
  chooser.stop();
  EXPECT_EQ(attributePicks, 1);
  EXPECT_EQ(again.Joined(), 0);
  EXPECT_EQ(again.findChild<QLineEdit*>("1121")->text().toStdString(), base->GetFieldName(false, kAttrKeyword));
}

TEST(CAtrListDlg3, AHeadingClickChoosesThatField) {
  Gen layer;
  MakePoints(layer, {"k1", "k2"});
  layer.SetPathName("/x/地点.gen");
  CAtrListDlg3 picker(layer);
  EXPECT_EQ(picker.objectName(), "531");
  EXPECT_EQ(picker.windowTitle(), QString::fromStdString(layer.DisplayName()) +
                                      QStringLiteral("  項目名をクリックして下さい。"));
  auto* table = picker.findChild<QTableWidget*>("1011");
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->columnCount(), kAttrFieldCount);
  EXPECT_EQ(table->rowCount(), 2);
  // The blank record 0 is not shown, so row 1 of the table is the second point.
  EXPECT_EQ(table->item(1, kAttrKeyword)->text(), "k2");
  // No field is chosen yet; the heading click below both sets the field and accepts the dialog.
  EXPECT_EQ(picker.Result(), -1);
  picker.OnHeading(kAttrKeyword);
  EXPECT_EQ(picker.Result(), kAttrKeyword);
  EXPECT_EQ(picker.result(), QDialog::Accepted);
}

// One value that is no number turns the whole list to text order: with "b" and "A" present, "10"
// comes before "9". "1,000" still counts as a number, since as text it would come before "20".
TEST(SortUniqueValues, NumbersWhenEveryValueIsOne) {
  struct Case {
    std::vector<std::string> in, out;
  } const cases[] = {
      {{"10", "9", "-1", "2.5"}, {"-1", "2.5", "9", "10"}},
      {{"10", "9", "b", "A"}, {"10", "9", "A", "b"}},
      {{"1,000", "20"}, {"20", "1,000"}},
  };
  for (const Case& c : cases) {
    std::vector<ColumnValueEntry> values;
    for (const std::string& v : c.in) values.push_back({v, v, 1});
    SortUniqueValues(values);
    std::vector<std::string> got;
    for (const auto& v : values) got.push_back(v.first);
    EXPECT_EQ(got, c.out);
  }
}

}  // namespace
