// Colour classes through the program: the colour-class lines of work files read and written
// again, and command 32896 with its dialog.
#include <gtest/gtest.h>

#include <QCheckBox>

#include <array>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/CKivApp.h"
#include "app/document/CKivDoc.h"
#include "app/CMainFrame.h"
#include "app/document/UserLayerManager.h"
#include "common/MercatorDisplay.h"
#include "draw/GenDraw.h"
#include "layers/Gen.h"
#include "layers/GenUndo.h"
#include "platform/Settings.h"
#include "platform/TextCodec.h"
#include "platform/UiServices.h"
#include "tests/layers/LayerFixtures.h"
#include "tests/support/ModalDialogs.h"
#include "tests/support/TestSupport.h"
#include "thematic/ui/CRankToAtrDlg.h"

namespace {

namespace fs = std::filesystem;
using platform::Settings;

// Two styles of the seven-field form: title and items.
const std::string kStyles = "-20,700,1,128,IPAGothic,255,16777215,-16,400,0,128,IPAPGothic,65280,0";

// Runs the whole application on settings and layer files in a temporary folder. The folder is the
// first member, so C++ destroys it last, after the pointers to the application and document that
// use it.
class RankWorkFile : public ::testing::Test {
 protected:
  // The settings file is switched before the application is built, so its start finds the
  // temporary one with projMerca already 0. Both layers are saved to disk because the tests load
  // them by name through GenFile lines.
  void SetUp() override {
    previous_ = Settings::Instance().FilePath();
    Settings::UseFile(dir_.path() / "VandrelokDesk.ini");
    mercator_ = MercatorDisplayFlag();
    Settings::Instance().SetInt("Config", "projMerca", 0);
    app_ = std::make_unique<CKivApp>();
    ASSERT_TRUE(app_->InitInstance());
    doc_ = app_->Document();
    Gen lines;
    layerfixtures::MakeLineLayer(lines);  // ids 7 and 8
    ASSERT_EQ(lines.Save((dir_ / "l.gen").string()), kResultSuccess);
    Gen polygons;
    layerfixtures::MakePolygonLayer(polygons);  // ids 31 and 32
    ASSERT_EQ(polygons.Save((dir_ / "p.gen").string()), kResultSuccess);
  }
  // The application goes first, while the temporary settings are still in force; only then do the
  // earlier file and Mercator flag come back for the next test.
  void TearDown() override {
    app_.reset();
    Settings::UseFile(previous_);
    SetMercatorDisplayFlag(mercator_);
  }

  // Writes the lines as one CP932 file with CRLF ends beside l.gen and p.gen, then opens it.
  // Nothing is returned, so a test judges the outcome from the layers or the recorded messages.
  void Open(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += platform::Cp932FromUtf8(line) + "\r\n";
    testsupport::WriteFileBytes(dir_ / "w.wrk", text);
    doc_->OpenWorkFile((dir_ / "w.wrk").string());
  }

  // The index counts the user layers from 0. The entry must exist and be a Gen, since the result
  // of the cast is dereferenced at once.
  Gen& Layer(int i) { return *dynamic_cast<Gen*>(doc_->Users().Layers()[static_cast<std::size_t>(i)].get()); }

  testsupport::TempDir dir_;
  fs::path previous_;
  bool mercator_ = false;
  std::unique_ptr<CKivApp> app_;
  CKivDoc* doc_ = nullptr;
};

// Three class ranges with two decimals over the user id: the objects take their classes,
// the legend styles come with the line, and saving writes the same line again.
TEST_F(RankWorkFile, ARank3LineClassifiesTheLayerAndIsWrittenBackTheSame) {
  // After the state come the window rectangle 10,20,210,320, later the class count 3, then a
  // colour before each class's upper end and one last lower end. The classes thus run downwards:
  // 255 for 8.00 to 9.00, 65280 for 7.50 to 8.00, 16711680 for 7.00 to 7.50. Id 8 lies on a shared
  // boundary and takes the upper class.
  const std::string rank3 =
      "Rank3=1,10,20,210,320,0,0,0,-1,-1,-1,-1,-1,3,1,10526880,1,255,0,2,距離,0,0,0,0,"
      "255,9.00,65280,8.00,16711680,7.50,7.00,m," +
      kStyles;
  platform::ScopedRecordingUi ui;
  Open({"GenFile=l.gen", "GenDisp=8,9,9,11,0,0,0,255,1,0,1,0,6", rank3});
  // The text after << is evaluated only when the check fails, so front() is not called on an empty
  // list.
  EXPECT_TRUE(ui.shown().empty()) << ui.shown().front().text;
  Gen& layer = Layer(0);
  ASSERT_TRUE(layer.AreClassesShown());
  EXPECT_EQ(layer.GetRankSetting()->count, 3);
  EXPECT_EQ(layer.GetRankSetting()->title, "距離");
  EXPECT_EQ(layer.Line(1).classColour, 16711680) << "id 7 lies in the lowest class";
  EXPECT_EQ(layer.Line(2).classColour, 255) << "id 8 is the lower end of class 0";
  EXPECT_TRUE(doc_->IsEditLayerRankShown());
  FontInfo title;
  FontInfo items;
  doc_->GetRankLegendFonts(&title, &items);
  EXPECT_EQ(title.font.height, -20);
  EXPECT_EQ(title.font.faceName, "IPAGothic");
  EXPECT_EQ(items.textColor, 65280u);

  // The legend window takes the rectangle at its top-left corner and width, its height
  // fitted to the picture's proportion: the line comes back with the fitted rectangle.
  auto* drawer = dynamic_cast<GenDraw*>(layer.Drawer());
  ASSERT_NE(drawer, nullptr);
  const std::array<int, 5> place = drawer->LegendWindows()->LegendPlace(ThematicLegend::kRank);
  EXPECT_EQ(place[0], 1);
  EXPECT_EQ(place[1], 10);
  EXPECT_EQ(place[2], 20);
  EXPECT_EQ(place[3], 210);
  std::string written = rank3;
  // The first 320 in the line is the lower edge of the rectangle, the one number that the fitting
  // may change.
  written.replace(written.find("320"), 3, std::to_string(place[4]));
  const std::string saved = doc_->FormatWorkFile((dir_ / "w.wrk").string());
  // The search text is CP932 like the saved file, and its line end proves that nothing follows the
  // last style field.
  EXPECT_NE(saved.find(platform::Cp932FromUtf8(written) + "\r\n"), std::string::npos) << saved;
}

// Compares the styles before and after a line whose state is 0. Its single class runs from 8 down
// to 7, and id 8, on the topmost end, still belongs to it. The Rank1 line names item 12, which
// must come out as 14.
TEST_F(RankWorkFile, StateZeroKeepsTheStylesAndOlderFormsAreFixedUp) {
  FontInfo before;
  doc_->GetRankLegendFonts(&before, nullptr);
  EXPECT_EQ(before.font.weight, 700);
  EXPECT_EQ(before.font.faceName, "ＭＳ Ｐゴシック");
  Open({"GenFile=l.gen",
        "Rank3=0,0,0,0,0,0,0,0,-1,-1,-1,-1,-1,1,1,10526880,1,255,0,0,,0,0,0,0,255,8,7,," + kStyles,
        "GenFile=p.gen",
        // Rank1 of a polygon layer: field 12 was the area before the border columns came.
        "Rank1=1,0,12,1,0,1,5,0,0,0,0,0,255,3,0"});
  FontInfo after;
  doc_->GetRankLegendFonts(&after, nullptr);
  EXPECT_EQ(after, before) << "no window: the styles stay";
  EXPECT_EQ(Layer(0).Line(2).classColour, 255);
  const RankSetting* polygon = Layer(1).GetRankSetting();
  ASSERT_NE(polygon, nullptr);
  EXPECT_EQ(polygon->item1, 14);
  EXPECT_EQ(polygon->values1[0], "0");
  EXPECT_EQ(polygon->alpha, 5) << "polygon layers keep their opacity";
}

TEST_F(RankWorkFile, AClassCountBeyondTheRecordIsRefusedByItsLineNumber) {
  std::string unique = "Rank3=1,0,0,0,0,1,0,1,-1,-1,-1,-1,-1,1001,1,0,1,255,0,0,t,0,0,0,0";
  platform::ScopedRecordingUi ui;
  Open({"GenFile=l.gen", "GenDisp=8,9,9,11,0,0,0,255,1,0,1,0,6", unique, "Rank2=0,0,0,-1,0,1,255,0,0,0,0,0"});
  ASSERT_EQ(ui.shown().size(), 1u);
  EXPECT_NE(ui.shown()[0].text.find("3 行目"), std::string::npos) << ui.shown()[0].text;
  EXPECT_NE(ui.shown()[0].text.find("4 行目"), std::string::npos) << ui.shown()[0].text;
  EXPECT_FALSE(Layer(0).AreClassesShown());
  EXPECT_EQ(Layer(0).GetDrawSettings().lineColor, 255u) << "the lines around it are read";
}

// Command 32896 through the router: the dialog offers two boxes on a line layer, clears
// the border bits and the transfer is one undo step.
TEST_F(RankWorkFile, TheTransferCommandAsksAndWritesOneUndoStep) {
  // The one class runs from 8 to 8 with line style 4, so it holds id 8 alone and id 7 shows what
  // the transfer leaves untouched.
  Open({"GenFile=l.gen",
        "Rank3=0,0,0,0,0,0,0,0,-1,-1,-1,-1,-1,1,4,10526880,1,255,0,0,,0,0,0,0,255,8,8,," + kStyles});
  Gen& layer = Layer(0);
  CommandRouter& router = app_->Frame()->Router();
  EXPECT_TRUE(router.Update(32896).enabled());
  bool seen = false;
  // The handler has to be in place before OnCommand, because the command waits in the modal dialog
  // until something closes it.
  testsupport::OnDialog("460", [&](QWidget* dialog) {
    seen = true;
    auto* style = dialog->findChild<QCheckBox*>("1022");
    ASSERT_NE(style, nullptr);
    EXPECT_EQ(style->text(), "線種");
    EXPECT_FALSE(dialog->findChild<QCheckBox*>("1023")->isVisibleTo(dialog));
    EXPECT_FALSE(dialog->findChild<QCheckBox*>("1024")->isVisibleTo(dialog));
    // Only the colour box is cleared. The style box stays as it opened, so style 4 is written
    // while colour 0xFF00 survives the class colour 255.
    dialog->findChild<QCheckBox*>("1021")->setChecked(false);
    testsupport::Click(dialog, "1");
  });
  ASSERT_TRUE(doc_->OnCommand(32896));
  // Without this flag, a dialog that never opened would leave the checks inside the handler unrun
  // and unnoticed.
  EXPECT_TRUE(seen);
  EXPECT_EQ(layer.Line(1).lineStyle, 12) << "the line in no class keeps its style";
  EXPECT_EQ(layer.Line(2).lineStyle, 4);
  EXPECT_EQ(layer.Line(2).colour, 0xFF00u) << "the colour was not chosen";
  EXPECT_EQ(layer.Undo().GetLastGroupName().value_or(""), "線の色分けを属性情報へ転記");

  // The choice is remembered, and Cancel does nothing.
  testsupport::OnDialog("460", [&](QWidget* dialog) {
    EXPECT_FALSE(dialog->findChild<QCheckBox*>("1021")->isChecked());
    EXPECT_TRUE(dialog->findChild<QCheckBox*>("1022")->isChecked());
    testsupport::Click(dialog, "2");
  });
  doc_->OnCommand(32896);
  // The group from the first run is still the only one, so the cancelled run added no undo step.
  EXPECT_EQ(layer.Undo().GroupCount(), 1);
}

// Boxes 1021 and 1022 make up the bits worth 3 in Flags(), boxes 1023 and 1024 those worth 12. The
// polygon dialog starts at 0 and gets 12 from the last two; the point dialog starts at 15 and
// keeps 3.
TEST(CRankToAtrDlg, PolygonLayersOfferTheBorderValues) {
  CRankToAtrDlg polygon(kKindPolygon, 0);
  EXPECT_EQ(polygon.findChild<QCheckBox*>("1022")->text(), "塗り");
  EXPECT_TRUE(polygon.findChild<QCheckBox*>("1024")->isVisibleTo(&polygon));
  polygon.findChild<QCheckBox*>("1023")->setChecked(true);
  polygon.findChild<QCheckBox*>("1024")->setChecked(true);
  testsupport::Click(&polygon, "1");
  EXPECT_EQ(polygon.Flags(), 12);
  CRankToAtrDlg points(kKindPoint, 15);
  EXPECT_EQ(points.findChild<QCheckBox*>("1022")->text(), "記号");
  testsupport::Click(&points, "1");
  EXPECT_EQ(points.Flags(), 3) << "the border bits are cleared on other layers";
}

}  // namespace
