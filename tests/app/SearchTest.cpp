// The document's attribute searches and the search dialogs reached from the Search menu,
// on the real application with its offscreen view.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/CKivApp.h"
#include "app/document/CKivDoc.h"
#include "app/view/CKivView.h"
#include "app/CMainFrame.h"
#include "app/CommandTarget.h"
#include "app/commands/SearchCommands.h"
#include "app/document/UserLayerManager.h"
#include "attributes/ui/CFindAttrDlg.h"
#include "attributes/ui/CFindDateDlg.h"
#include "common/DataKinds.h"
#include "common/MercatorDisplay.h"
#include "layers/Gen.h"
#include "layers/SearchCondition.h"
#include "layers/SearchConditionSet.h"
#include "platform/Settings.h"
#include "platform/TextCodec.h"
#include "platform/UiServices.h"
#include "tests/app/StartedAppTest.h"
#include "tests/layers/LayerFixtures.h"
#include "tests/support/TestSupport.h"
#include "tools/VcTrack.h"

namespace {

using platform::Settings;

// Exercises the attribute searches along two routes: by calling the document's search object with
// a filled request, and by executing menu commands and then working the widgets of the dialogs
// they open. Either way a test checks which point indices end up selected and which messages the
// recording UI caught. The usual order is to build layers, show them, choose the edit layer and
// then search. Selections and request fields carry over from one search to the next within a test,
// so reordering steps changes the expected results.
constexpr int kStringSearch = 32942;
constexpr int kNumericSearch = 32943;
constexpr int kDateSearch = 32946;
constexpr int kCsvStringSearch = 32944;
constexpr int kCsvNumericSearch = 32945;

class SearchTest : public StartedAppTest {
 protected:
  // A fatal assertion in SetUp keeps GoogleTest from running the test body, so the helpers below
  // can dereference app_ without checking it themselves.
  void SetUp() override {
    StartedAppTest::SetUp();
    Start();
    ASSERT_TRUE(started_);
  }
  UserLayerManager& Users() { return app_->Document()->Users(); }
  CKivDoc& Doc() { return *app_->Document(); }
  // A point layer whose point i has the record titles[i - 1] (title, registration date,
  // ... in record order) and user id i.
  Gen* PointLayer(const char* name, const std::vector<std::vector<std::string>>& records) {
    auto* g = dynamic_cast<Gen*>(Users().CreateUserLayer(name, kDataKindGen, kKindPoint, 0));
    // Points count from 1, so slot 0 of the records must exist before the first push_back. Without
    // it the record of point 1 would land in slot 0 and every title would belong to the wrong
    // point.
    if (g->Attributes().empty()) g->Attributes().emplace_back();
    for (std::size_t i = 0; i < records.size(); ++i) {
      GenPoint p;
      // Ids run 1, 2, 3 and so equal the point indices. The User ID search and the CSV join rely
      // on this when they expect particular indices.
      p.id = static_cast<int>(i) + 1;
      // Points step east by 0.1 degrees from 139.1, which keeps the first nine strictly inside the
      // extent that Show() zooms to.
      p.x = 139.1 + 0.1 * static_cast<double>(i);
      p.y = 35.5;
      g->AppendPoint(p);
      GENATR r;
      // Fields past the end of the given record keep their GENATR defaults, so a test that passes
      // only titles leaves the dates unset.
      for (std::size_t f = 0; f < records[i].size(); ++f) r.fields[f] = records[i][f];
      g->Attributes().push_back(r);
    }
    return g;
  }
  // Shows the extent and paints, so that every layer knows the view's scales.
  void Show() {
    for (const auto& layer : Users().Layers()) layer->CalcExtent();
    app_->View()->Track()->ZoomToExtent({139.0, 35.0, 140.0, 36.0});
    QApplication::processEvents();
    app_->View()->viewport()->repaint();
    QApplication::processEvents();
  }
  void Run(int command) { app_->Frame()->Router().Execute(command); }
  bool Enabled(int command) { return app_->Frame()->Router().Update(command).enabled(); }
  // The indices are 1-based. Vector comparison depends on order, so expectations list them
  // ascending.
  static std::vector<int> Selected(const Gen& g) {
    std::vector<int> out;
    g.GetSelectedIndices(out);
    return out;
  }

  bool mercator_ = false;
};

TEST_F(SearchTest, KeywordNarrowingProbeAndNotFoundTexts) {
  platform::ScopedRecordingUi ui;
  Gen* a = PointLayer("A", {{"東京タワー"}, {"東京駅"}, {"大阪城"}});
  Gen* b = PointLayer("B", {{"東京ドーム"}});
  Show();
  Users().SetEditLayer(a);
  SearchCondition request;
  // The target is a bit mask: bit 1 alone (value 2) picks the title, which is the item the
  // not-found message further down names.
  request.target = 1 << 1;
  request.text = "東京";
  request.allLayers = 1;
  request.narrow = 1;
  // Narrowing with nothing selected searches every live object.
  EXPECT_EQ(Doc().Search().SearchKeyword(request), 3);
  EXPECT_EQ(Selected(*a), std::vector<int>({1, 2}));
  EXPECT_EQ(Selected(*b), std::vector<int>({1}));
  // Narrowed to the selection: only what is selected and matches stays.
  request.text = "駅";
  EXPECT_EQ(Doc().Search().SearchKeyword(request), 1);
  EXPECT_EQ(Selected(*a), std::vector<int>({2}));
  EXPECT_TRUE(Selected(*b).empty());
  // The probe finds nothing: every selection stays and the message names the items.
  ASSERT_TRUE(ui.shown().empty());
  // Point 3 of A does contain this text, but the selection holds only point 2. The narrowed search
  // therefore counts 0 even though the layer has a match.
  request.text = "大阪";
  EXPECT_EQ(Doc().Search().SearchKeyword(request), 0);
  EXPECT_EQ(Selected(*a), std::vector<int>({2}));
  ASSERT_EQ(ui.shown().size(), 1u);
  EXPECT_EQ(ui.shown()[0].text, "<タイトル>\n\nに ' 大阪 ' は見つかりません。");
  // Without narrowing the edit layer alone is searched; another layer loses its selection.
  b->SelectObject(kKindPoint, 1);
  // The text is still 大阪 from the failed search. With narrowing off, the same word now reaches
  // point 3 of A.
  request.narrow = 0;
  request.allLayers = 0;
  EXPECT_EQ(Doc().Search().SearchKeyword(request), 1);
  EXPECT_EQ(Selected(*a), std::vector<int>({3}));
  EXPECT_TRUE(Selected(*b).empty());

  // Drops the earlier not-found message so that the comparison below sees only the one from the
  // text-layer search.
  ui.Clear();
  SearchCondition text;
  text.text = "abc";
  EXPECT_EQ(Doc().Search().SearchTextLayers(text), 0);
  EXPECT_EQ(ui.Texts(), std::vector<std::string>({"' abc ' は見つかりません。"}));
  EXPECT_EQ(Selected(*a), std::vector<int>({3})) << "text search leaves point layers alone";
}

TEST_F(SearchTest, DateRangeInEitherOrderAndItsMessage) {
  platform::ScopedRecordingUi ui;
  // Only the first date lies within March 2021: the second is blank and the third falls one day
  // after the upper bound.
  Gen* a = PointLayer("A", {{"a", "2021-03-15"}, {"b", ""}, {"c", "2021-04-01"}});
  Gen* road = PointLayer("R", {{"r", "2021-03-15"}});
  // This point carries the same date as the match in A, so the count would be 2 instead of 1 if
  // the road layout were searched.
  road->SetAttributeLayout(kAttributeLayoutRoad);
  Show();
  Users().SetEditLayer(a);
  SearchCondition request;
  request.allLayers = 1;
  // The later date goes into from and the earlier into text, so a match proves that the bounds
  // work in reverse order.
  request.from = "2021-03-31";
  request.text = "2021-03-01";
  EXPECT_EQ(Doc().Search().SearchByDate(request), 1);
  EXPECT_EQ(Selected(*a), std::vector<int>({1}));
  EXPECT_TRUE(Selected(*road).empty()) << "the road-route layout is not searched by date";
  EXPECT_TRUE(ui.shown().empty());
  // The records fill only the title and the registration date, so no update date can match. Unlike
  // the failed narrowed keyword search, this failure clears the selection, and its message repeats
  // the bounds in the order given.
  request.target = kDateUpdate;
  EXPECT_EQ(Doc().Search().SearchByDate(request), 0);
  EXPECT_TRUE(Selected(*a).empty());
  EXPECT_EQ(ui.Texts(),
            std::vector<std::string>({"更新日 に 2021-03-31 ～ 2021-03-01 のデータはありません。"}));
  ui.Clear();
  request.target = kDateRegistration;
  // The range now ends on 2021-03-01, two weeks before the earliest registration date, so the
  // other item name appears in the message.
  request.from = "2020-01-01";
  EXPECT_EQ(Doc().Search().SearchByDate(request), 0);
  EXPECT_EQ(ui.Texts(),
            std::vector<std::string>({"登録日 に 2020-01-01 ～ 2021-03-01 のデータはありません。"}));
}

TEST_F(SearchTest, ConditionSearchOverLayersAndItsMessage) {
  platform::ScopedRecordingUi ui;
  Gen* a = PointLayer("A", {{"apple"}, {"pear"}});
  Gen* b = PointLayer("B", {{"APPLE pie"}});
  Show();
  Users().SetEditLayer(a);
  SearchConditionSet set;
  set.allLayers = 1;
  // Matching ignores case: "apple" finds both "apple" in A and "APPLE pie" in B, giving 2. The
  // rows left at their defaults do not restrict the result.
  set.rows[0] = SearchConditionRow{0, 0, kMatchStartsWith, "apple"};
  EXPECT_EQ(Doc().Search().SearchLayers(set), 2);
  EXPECT_EQ(Selected(*a), std::vector<int>({1}));
  EXPECT_EQ(Selected(*b), std::vector<int>({1}));
  // Only the edit layer is searched from here on, yet B still loses the selection it got from the
  // previous search.
  set.allLayers = 0;
  set.rows[0].text = "pear";
  EXPECT_EQ(Doc().Search().SearchLayers(set), 1);
  EXPECT_EQ(Selected(*a), std::vector<int>({2}));
  EXPECT_TRUE(Selected(*b).empty());
  EXPECT_TRUE(ui.shown().empty());
  set.rows[0].text = "plum";
  EXPECT_EQ(Doc().Search().SearchLayers(set), 0);
  EXPECT_EQ(ui.Texts(), std::vector<std::string>({"該当するデータが見つかりませんでした。"}));
}

// The menu commands open the dialogs once; their search button runs the document's search.
TEST_F(SearchTest, MenuCommandsOpenTheDialogsThatSearch) {
  platform::ScopedRecordingUi ui;
  EXPECT_FALSE(Enabled(kStringSearch));
  EXPECT_FALSE(Enabled(kDateSearch));
  Gen* a = PointLayer("地点", {{"東京", "2021-03-15"}, {"大阪", "2021-05-01"}});
  Show();
  Users().SetEditLayer(a);
  ASSERT_TRUE(Enabled(kStringSearch));
  ASSERT_TRUE(Enabled(kNumericSearch));
  ASSERT_TRUE(Enabled(kDateSearch));

  Run(kStringSearch);
  auto* text = app_->Frame()->findChild<CFindAttrDlg*>();
  ASSERT_NE(text, nullptr);
  EXPECT_TRUE(text->isVisible());
  EXPECT_EQ(text->windowTitle().toStdString(), "文字列検索  " + a->DisplayName());
  EXPECT_TRUE(app_->Frame()->Router().Update(kStringSearch).checked());
  // Dialog widgets are looked up by object name, which is a number in text form. In these dialogs
  // "1121" is the entry field and "1071" the search button.
  text->findChild<QLineEdit*>("1121")->setText("大阪");
  text->findChild<QAbstractButton*>("1071")->click();
  EXPECT_EQ(Selected(*a), std::vector<int>({2}));
  // Hiding the dialog before running the command again shows that the hidden instance is reused:
  // the frame still has one child of this type.
  text->hide();
  Run(kStringSearch);
  EXPECT_EQ(app_->Frame()->findChildren<CFindAttrDlg*>().size(), 1u) << "made once";

  Run(kNumericSearch);
  auto* numeric = app_->Frame()->findChild<CFindAttrNumDlg*>();
  ASSERT_NE(numeric, nullptr);
  numeric->findChild<QComboBox*>("1231")->setCurrentIndex(0);  // User ID
  numeric->findChild<QComboBox*>("1237")->setCurrentIndex(0);  // ＝
  numeric->findChild<QLineEdit*>("1121")->setText("1");
  numeric->findChild<QAbstractButton*>("1071")->click();
  EXPECT_EQ(Selected(*a), std::vector<int>({1}));

  Run(kDateSearch);
  auto* date = app_->Frame()->findChild<CFindDateDlg*>();
  ASSERT_NE(date, nullptr);
  EXPECT_EQ(date->windowTitle().toStdString(), "カレンダー検索  " + a->DisplayName());
  // The bounds are again entered later date first. 2021-05-01 lies between them and 2021-03-15
  // does not, so only point 2 is selected.
  date->findChild<QLineEdit*>("1121")->setText("2021-06-01");
  date->findChild<QLineEdit*>("1122")->setText("2021-04-01");
  date->findChild<QAbstractButton*>("1071")->click();
  EXPECT_EQ(Selected(*a), std::vector<int>({2}));
  EXPECT_TRUE(ui.shown().empty());

  // A text edit layer: the attribute dialogs grey out, the numeric and date commands too.
  auto* texts = Users().CreateUserLayer("注記", kDataKindGen, kKindText, 0);
  Users().SetEditLayer(texts);
  // Lets the open date dialog react to the new edit layer before its button and title are read.
  QApplication::processEvents();
  EXPECT_FALSE(Enabled(kNumericSearch));
  EXPECT_FALSE(Enabled(kDateSearch));
  EXPECT_FALSE(date->findChild<QAbstractButton*>("1071")->isEnabled());
  EXPECT_EQ(date->windowTitle().toStdString(), "カレンダー検索  " + texts->DisplayName());
}

// The joined-table searches: one pair of dialogs per layer, over the joined columns.
TEST_F(SearchTest, JoinedCsvCommandsSearchTheTable) {
  platform::ScopedRecordingUi ui;
  Gen* a = PointLayer("A", {{"x"}, {"y"}, {"z"}});
  Show();
  Users().SetEditLayer(a);
  EXPECT_FALSE(Enabled(kCsvNumericSearch));
  const std::filesystem::path csv = dir_.path() / "pop.csv";
  // The table is written in code page 932 with CRLF line ends. Its ID column holds 1 to 3,
  // matching the ids PointLayer gives the points.
  testsupport::WriteFileBytes(csv, platform::Cp932FromUtf8("ID,name,pop\r\n1,東京,100\r\n2,大阪,5\r\n3,京都,70\r\n"));
  ASSERT_EQ(a->LoadJoinCsv(csv.string()), kResultSuccess);
  ASSERT_TRUE(Enabled(kCsvNumericSearch));
  ASSERT_TRUE(Enabled(kCsvStringSearch));

  Run(kCsvNumericSearch);
  auto* numeric = app_->Frame()->findChild<CFindCsvNumDlg*>();
  ASSERT_NE(numeric, nullptr);
  EXPECT_EQ(numeric->windowTitle().toStdString(), "数値検索（結合CSV）" + a->DisplayName() + "  pop.csv");
  auto* item = numeric->findChild<QComboBox*>("1231");
  // The join column ID is not offered, which leaves name at index 0 and pop at index 1.
  ASSERT_EQ(item->count(), 2);
  EXPECT_EQ(item->itemText(1).toStdString(), "pop");
  item->setCurrentIndex(1);
  numeric->findChild<QComboBox*>("1237")->setCurrentIndex(3);  // ＞
  // 100 and 70 exceed 50 while 5 does not, hence points 1 and 3. Compared as text, "100" would
  // sort before "50" and point 1 would be missing, so the result also proves a numeric comparison.
  numeric->findChild<QLineEdit*>("1121")->setText("50");
  numeric->findChild<QAbstractButton*>("1071")->click();
  EXPECT_EQ(Selected(*a), std::vector<int>({1, 3}));
  EXPECT_TRUE(app_->Frame()->Router().Update(kCsvNumericSearch).checked());

  Run(kCsvStringSearch);
  auto* text = app_->Frame()->findChild<CFindCsvDlg*>();
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->windowTitle().toStdString(), "文字列検索（結合CSV）" + a->DisplayName() + "  pop.csv");
  text->findChild<QComboBox*>("1231")->setCurrentIndex(0);
  text->findChild<QComboBox*>("1237")->setCurrentIndex(2);  // 完全
  text->findChild<QLineEdit*>("1121")->setText("大阪");
  text->findChild<QAbstractButton*>("1071")->click();
  EXPECT_EQ(Selected(*a), std::vector<int>({2}));
  // No row has this name. The recorder was never cleared in this test, so finding exactly one
  // message also shows that the earlier searches stayed silent.
  text->findChild<QLineEdit*>("1121")->setText("札幌");
  text->findChild<QAbstractButton*>("1071")->click();
  EXPECT_EQ(ui.Texts(), std::vector<std::string>({"該当するデータが見つかりませんでした。"}));
}

}  // namespace
