// Attribute mode (command 32782) and the string search over road-route and text layers, on
// the real application with its offscreen view and the real attribute forms.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>

#include <filesystem>
#include <functional>
#include <memory>

#include "app/CKivApp.h"
#include "app/document/CKivDoc.h"
#include "app/view/CKivView.h"
#include "app/CMainFrame.h"
#include "app/CommandTarget.h"
#include "app/commands/SelectionCommands.h"
#include "app/document/UserLayerManager.h"
#include "attributes/ui/AttrObjectForms.h"
#include "attributes/ui/CFindAttrDlg2.h"
#include "common/DataKinds.h"
#include "common/MercatorDisplay.h"
#include "layers/Gen.h"
#include "layers/GenUndo.h"
#include "platform/Settings.h"
#include "platform/UiServices.h"
#include "tests/layers/LayerFixtures.h"
#include "tests/support/TestSupport.h"
#include "tests/app/ViewPixels.h"
#include "thematic/RankSetting.h"
#include "tools/ToolTable.h"
#include "tools/VcTrack.h"

namespace {

using platform::Settings;

constexpr int kEditAttributes = 32782;
constexpr int kStringSearch = 32942;

// Fixture that starts the whole application for each test. The settings file, the Mercator flag
// and the registered forms are process-wide, so SetUp saves or replaces them and TearDown puts
// them back; otherwise one test would change the next.
class AttrFormCommandsTest : public ::testing::Test {
 protected:
  // The settings file is switched to the temporary directory first, so both SetInt calls write
  // there and InitInstance already starts with those values.
  void SetUp() override {
    previous_ = Settings::Instance().FilePath();
    Settings::UseFile(dir_.path() / "VandrelokDesk.ini");
    mercator_ = MercatorDisplayFlag();
    Settings::Instance().SetInt("Config", "projMerca", 0);
    Settings::Instance().SetInt("Config", "setSelectLayer", 0);
    app_ = std::make_unique<CKivApp>();
    started_ = app_->InitInstance();
    // A failed start ends SetUp here, but gtest still calls TearDown, which is why the result is
    // kept in started_ rather than in a local.
    ASSERT_TRUE(started_);
    app_->Frame()->resize(900, 700);
    QApplication::processEvents();
    // Only the address is registered, so forms_ has to stay alive until TearDown registers
    // nullptr.
    SetObjectForms(&forms_);
  }
  // The forms are unregistered and the application is shut down and destroyed before the old
  // settings path returns, so anything written on exit still lands in the temporary file.
  void TearDown() override {
    SetObjectForms(nullptr);
    if (started_) app_->ExitInstance();
    app_.reset();
    Settings::UseFile(previous_);
    SetMercatorDisplayFlag(mercator_);
  }
  UserLayerManager& Users() { return app_->Document()->Users(); }
  Gen* NewLayer(const char* name, int kind) {
    return dynamic_cast<Gen*>(Users().CreateUserLayer(name, kDataKindGen, kind, 0));
  }
  // Call this after the objects are added: extents are recomputed from what the layers hold at
  // that moment. The view then covers 139 to 140 by 35 to 36, which puts the tests' object at
  // 139.5, 35.5 in the middle. Events are processed on both sides of the repaint so that no queued
  // resize or update is left over.
  void Show() {
    for (const auto& layer : Users().Layers()) layer->CalcExtent();
    app_->View()->Track()->ZoomToExtent({139.0, 35.0, 140.0, 36.0});
    QApplication::processEvents();
    app_->View()->viewport()->repaint();
    QApplication::processEvents();
  }
  void Run(int command) { app_->Frame()->Router().Execute(command); }
  CommandUI State(int command) { return app_->Frame()->Router().Update(command); }
  std::string Prompt() { return app_->Frame()->StatusBar()->Pane(0)->text().toStdString(); }

  // Members are destroyed in reverse order, so the directory, declared first, outlives everything
  // that may write into it.
  testsupport::TempDir dir_;
  std::filesystem::path previous_;
  bool mercator_ = false;
  std::unique_ptr<CKivApp> app_;
  bool started_ = false;
  AttrObjectForms forms_;
};

TEST_F(AttrFormCommandsTest, AttributeModeStartsEndsAndOpensTheFormOfTheObjectClicked) {
  platform::ScopedRecordingUi ui;
  EXPECT_FALSE(State(kEditAttributes).enabled()) << "no user layer";
  Gen* points = NewLayer("駅", kKindPoint);
  EXPECT_FALSE(State(kEditAttributes).enabled()) << "no object in any layer";
  GenPoint p;
  p.id = 5;
  p.x = 139.5;
  p.y = 35.5;
  points->AppendPoint(p);
  layerfixtures::AddRecords(*points, 1, "駅");
  Show();
  EXPECT_TRUE(State(kEditAttributes).enabled());

  CKivView* view = app_->View();
  Run(kEditAttributes);
  EXPECT_EQ(view->ViewMode(), 34);
  EXPECT_EQ(view->Track()->ToolIndex(), tool::kStd);
  EXPECT_EQ(Prompt(), "属性情報の確認や変更を行います。");
  EXPECT_TRUE(State(kEditAttributes).checked());

  // A click on the point opens its form; the title typed there is stored with one undo group.
  std::string caption;
  // The hook receives the form before it runs, when the title is already set and can be copied. It
  // writes to caption by reference, so caption must outlive the form.
  forms_.SetBeforeRun([&caption](QDialog& dialog) {
    caption = dialog.windowTitle().toStdString();
    // The form is not yet in its event loop here, so the typing and the button click are queued
    // with a zero timer and happen once the loop turns. With the dialog as context object, the
    // timer is dropped if the dialog goes away first.
    QTimer::singleShot(0, &dialog, [&dialog] {
      dialog.findChild<QLineEdit*>("1122")->setText(QStringLiteral("東京駅"));
      dialog.findChild<QAbstractButton*>("1")->click();
    });
  });
  // World coordinates are passed straight to the selection commands, without a mouse event. The
  // form has closed by the time the call returns, so the stored title can be checked at once.
  EXPECT_TRUE(app_->Document()->Selection().EditAttributesAt({139.5, 35.5}));
  EXPECT_EQ(caption, "属性情報の確認・変更  " + points->DisplayName());
  EXPECT_EQ(points->Attributes()[1].fields[kAttrTitle], "東京駅");
  // The count covers the whole test, so it also shows that AppendPoint and AddRecords left no undo
  // group of their own.
  EXPECT_EQ(points->Undo().GroupCount(), 1);

  Run(kEditAttributes);
  EXPECT_EQ(view->ViewMode(), 0) << "chosen again, the command ends attribute mode";
  EXPECT_EQ(view->Track()->ToolIndex(), tool::kProf);
  EXPECT_FALSE(State(kEditAttributes).checked());
}

// With colour classes shown, a title typed in the form moves the object to its new class,
// and the map shows the new class colour at once.
TEST_F(AttrFormCommandsTest, AnEditedObjectIsDrawnInItsNewClass) {
  platform::ScopedRecordingUi ui;
  Gen* layer = NewLayer("区", kKindPolygon);
  GenPolygon area;
  area.id = 5;
  area.labelX = 139.5;
  area.labelY = 35.5;
  // The boundary line has to be in the layer first, because the polygon refers to it by the index
  // AppendLine returns. One line forms one ring, hence the single entry of 1 in ringsPerRegion.
  area.lines = {layer->AppendLine(layerfixtures::MakeLine(5, layerfixtures::Box(139.2, 35.2, 139.8, 35.8)))};
  area.ringsPerRegion = {1};
  layer->UpdatePolygonExtent(layer->AppendPolygon(area));
  layerfixtures::AddRecords(*layer, 1, "駅");
  layer->BuildNodes();
  auto rank = std::make_unique<RankSetting>();
  rank->type = RankSetting::kByUniqueValues;
  rank->item1 = 1;
  rank->count = 2;
  // The first value has to equal the title AddRecords gave the object, and the second the title
  // typed later; that is what moves the object from class 0 to class 1.
  rank->values1[0] = "駅1";
  rank->values1[1] = "東京駅";
  // The low byte is red and the high byte blue, the reverse of QRgb. So 0x0000FF reads back from
  // the grabbed image as qRed 255.
  rank->colors[0] = 0x0000FF;  // red
  rank->colors[1] = 0xFF0000;  // blue
  DrawSetting s = layer->GetDrawSettings();
  // The flag is added to a copy of the current settings, so the layer's other thematic flags
  // survive.
  s.thematicFlags |= DrawSetting::kClassesShown;
  layer->SetDrawSettings(s);
  layer->EnsureRankSetting();
  layer->SetRankSetting(*rank);
  // Classes are assigned from the records and the rank setting, so this comes after both are in
  // place.
  layer->UpdateThematicValues();
  Show();
  // The pixel depends on the zoom, so it is computed after Show and stays valid only while the
  // view does not move.
  const QPoint at = viewpixels::Pixel(*app_->View(), 139.5, 35.5);
  const auto colourAt = [&] {
    QApplication::processEvents();
    app_->View()->viewport()->repaint();
    return app_->View()->viewport()->grab().toImage().pixel(at);
  };
  EXPECT_EQ(qRed(colourAt()), 255) << "the first class is red";

  forms_.SetBeforeRun([](QDialog& dialog) {
    QTimer::singleShot(0, &dialog, [&dialog] {
      dialog.findChild<QLineEdit*>("1122")->setText(QStringLiteral("東京駅"));
      dialog.findChild<QAbstractButton*>("1")->click();
    });
  });
  Run(kEditAttributes);
  ASSERT_TRUE(app_->Document()->Selection().EditAttributesAt({139.5, 35.5}));
  // The stored class colour is checked before the pixel, which tells a failed reclassification
  // apart from a failed redraw.
  EXPECT_EQ(layer->Polygon(1).classFillColour, 0xFF0000);
  const QRgb after = colourAt();
  EXPECT_EQ(qBlue(after), 255) << "drawn in the new class";
  EXPECT_EQ(qRed(after), 0);
}

TEST_F(AttrFormCommandsTest, StringSearchOpensTheRoadAndTextSearches) {
  platform::ScopedRecordingUi ui;
  Gen* texts = NewLayer("注記", kKindText);
  Users().SetEditLayer(texts);
  Run(kStringSearch);
  // The search windows are children of the frame and are found by type and object name, so
  // renaming either makes this lookup return null.
  auto* textSearch = app_->Frame()->findChild<CFindAttrTxtDlg*>("444");
  ASSERT_NE(textSearch, nullptr);
  EXPECT_TRUE(textSearch->isVisible());
  EXPECT_EQ(textSearch->windowTitle().toStdString(), "注記検索  " + texts->DisplayName());
  EXPECT_TRUE(State(kStringSearch).checked());

  // The same command now has to pick the other window: a line layer with the road layout leads to
  // the road search, a text layer to the text search.
  Gen* roads = NewLayer("道路", kKindLine);
  roads->SetAttributeLayout(kAttributeLayoutRoad);
  Users().SetEditLayer(roads);
  EXPECT_TRUE(State(kStringSearch).enabled());
  Run(kStringSearch);
  auto* roadSearch = app_->Frame()->findChild<CFindAttrDlg2*>("443");
  ASSERT_NE(roadSearch, nullptr);
  EXPECT_TRUE(roadSearch->isVisible());
  EXPECT_FALSE(textSearch->findChild<QWidget*>("1071")->isEnabled())
      << "the text search follows the edit layer";
}

}  // namespace
