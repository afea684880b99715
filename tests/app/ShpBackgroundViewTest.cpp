// Shapefile backgrounds on the map view as the user sees them: files made by ogr2ogr opened
// through the document, styled in their first display dialogs and from the panel, the view
// painted offscreen and its pixels probed: a polygon filled around its hole, a multipart
// line drawn part by part with nothing between the parts; the styles kept in work files.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/CKivApp.h"
#include "app/document/CKivDoc.h"
#include "app/view/CKivView.h"
#include "app/ui/CLayerDispDlg.h"
#include "app/CMainFrame.h"
#include "app/ui/LayerTreeModel.h"
#include "draw/controls/ui/CMultiSelTriCheckTreeCtrl.h"
#include "draw/controls/ui/ColorButton.h"
#include "layers/ShpBackgroundManager.h"
#include "draw/ShpDraw.h"
#include "layers/shp/Shp.h"
#include "layers/ui/CDispShpDlg.h"
#include "common/MercatorDisplay.h"
#include "platform/Settings.h"
#include "platform/UiServices.h"
#include "tests/app/ViewPixels.h"
#include "tests/support/ModalDialogs.h"
#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;

// Open sea far from the built-in coastlines, so that only the shapefiles draw there.
const char* kPolygon =
    "{\"type\":\"FeatureCollection\",\"features\":[{\"type\":\"Feature\",\"properties\":{\"n\":1},"
    "\"geometry\":{\"type\":\"Polygon\",\"coordinates\":[[[150,30],[150,31],[151,31],[151,30],[150,30]],"
    "[[150.3,30.3],[150.7,30.3],[150.7,30.7],[150.3,30.7],[150.3,30.3]]]}}]}";
const char* kLine =
    "{\"type\":\"FeatureCollection\",\"features\":[{\"type\":\"Feature\",\"properties\":{\"n\":1},"
    "\"geometry\":{\"type\":\"MultiLineString\",\"coordinates\":[[[150,31.3],[150.4,31.34]],[[150.6,31.36],[151,31.4]]]}}]}";
const char* kPoints =
    "{\"type\":\"FeatureCollection\",\"features\":["
    "{\"type\":\"Feature\",\"properties\":{\"name\":\"north\",\"kind\":2},\"geometry\":{\"type\":\"Point\",\"coordinates\":[150.5,30.8]}},"
    "{\"type\":\"Feature\",\"properties\":{\"name\":\"south\",\"kind\":3},\"geometry\":{\"type\":\"Point\",\"coordinates\":[150.6,30.2]}}]}";

using DialogAction = std::function<void(QWidget*)>;

template <typename T>
T* Control(QWidget* dialog, int id) {
  T* control = dialog->findChild<T*>(QString::number(id));
  EXPECT_NE(control, nullptr) << id;
  return control;
}

// A choice in a drop-down list as the user makes it.
void Choose(QComboBox* combo, int index) {
  combo->setCurrentIndex(index);
  emit combo->activated(index);
}

// Typing into an editable drop-down and leaving it.
void TypeAndLeave(QComboBox* combo, const QString& text) {
  combo->setEditText(text);
  emit combo->lineEdit()->editingFinished();
}

// A colour chosen through a colour button: the chooser's answer and the button's report.
void PickColour(QWidget* dialog, int id, platform::Colour colour) {
  auto* button = Control<ColorButton>(dialog, id);
  button->SetColour(colour);
  emit button->ColourChanged(colour, id);
}

class ShpBackgroundView : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!testsupport::HaveTool("ogr2ogr")) GTEST_SKIP() << "ogr2ogr not installed";
    previous_ = platform::Settings::Instance().FilePath();
    platform::Settings::UseFile(dir_ / "VandrelokDesk.ini");
    mercator_ = MercatorDisplayFlag();
    platform::Settings::Instance().SetInt("Config", "projMerca", 0);
    app_ = std::make_unique<CKivApp>();
    ASSERT_TRUE(app_->InitInstance());
    app_->Frame()->resize(900, 700);
    app_->Frame()->show();
    Settle();
    view_ = app_->View();
  }
  void TearDown() override {
    if (!app_) return;
    app_->ExitInstance();
    app_.reset();
    platform::Settings::UseFile(previous_);
    SetMercatorDisplayFlag(mercator_);
  }
  static void Settle() {
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
  }
  std::string Make(const std::string& name, const char* geojson) {
    testsupport::WriteFileBytes(dir_ / (name + ".geojson"), geojson);
    const std::string path = (dir_ / (name + ".shp")).string();
    EXPECT_EQ(testsupport::Run({"ogr2ogr", "-f", "ESRI Shapefile", "-a_srs", "EPSG:6668", path,
                                (dir_ / (name + ".geojson")).string()})
                  .exitCode,
              0);
    return path;
  }
  ShpBackgroundManager& Manager() {
    return *dynamic_cast<ShpBackgroundManager*>(app_->Document()->ManagerOfKind(15));
  }
  // Opens path as the list openers do; the first display dialog (firstDialog) is set by
  // choose and closed with OK.
  KivData& Open(const std::string& path, const char* firstDialog, DialogAction choose = [](QWidget*) {}) {
    testsupport::OnDialog(firstDialog, [choose](QWidget* dialog) {
      choose(dialog);
      testsupport::Click(dialog, "1");
    });
    EXPECT_TRUE(Manager().OpenFiles({path}, 15, OpenShapefileBackground));
    return *Manager().Layers().back();
  }
  // The panel's "詳細" on layer, the display dialog handed to act; its template id.
  std::string Details(KivData& layer, const DialogAction& act) {
    CLayerDispDlg panel(*app_->Document());
    std::string shown;
    panel.SetModalRunner([&](QDialog& dialog) {
      shown = dialog.objectName().toStdString();
      act(&dialog);
    });
    panel.VectorTree()->selectionModel()->select(panel.Model(1)->IndexOf(&layer), QItemSelectionModel::ClearAndSelect);
    panel.OnDetails();
    return shown;
  }
  // The window's pixel at a longitude and latitude.
  QPoint Pixel(double x, double y) const { return viewpixels::Pixel(*view_, x, y); }

  testsupport::TempDir dir_;
  fs::path previous_;
  bool mercator_ = false;
  std::unique_ptr<CKivApp> app_;
  CKivView* view_ = nullptr;
};

TEST_F(ShpBackgroundView, PolygonWithAHoleAndAMultipartLine) {
  platform::ScopedRecordingUi ui;
  // Solid blue (0x00BBGGRR) without a boundary, and a red line, chosen on opening.
  Open(Make("area", kPolygon), "757", [](QWidget* dialog) {
    Control<QComboBox>(dialog, 1281)->setCurrentIndex(0);
    Control<ColorButton>(dialog, 1071)->SetColour(0xFF0000);
    Control<QComboBox>(dialog, 1282)->setCurrentIndex(0);
  });
  Open(Make("road", kLine), "755", [](QWidget* dialog) { Control<ColorButton>(dialog, 1071)->SetColour(0x0000FF); });
  ASSERT_TRUE(ui.shown().empty()) << ui.shown().front().text;

  ASSERT_TRUE(view_->SetViewArea(FRECT{149.8, 29.8, 151.2, 31.6}));
  app_->Document()->SetLayerImageStale();
  view_->RedrawAll();
  Settle();
  const QImage image = view_->viewport()->grab().toImage();
  ASSERT_FALSE(image.isNull());
  const QRgb sea = image.pixel(Pixel(151.1, 29.9));
  const QRgb blue = qRgb(0, 0, 255);
  const QRgb red = qRgb(255, 0, 0);
  EXPECT_NE(sea, blue);

  EXPECT_EQ(image.pixel(Pixel(150.1, 30.5)), blue) << "inside the outer ring";
  EXPECT_EQ(image.pixel(Pixel(150.9, 30.9)), blue);
  EXPECT_EQ(image.pixel(Pixel(150.5, 30.5)), sea) << "the hole stays open";
  EXPECT_EQ(image.pixel(Pixel(150.5, 31.15)), sea) << "outside the polygon";

  // The line is one pixel wide: look one pixel either side of where it lies.
  auto redNear = [&](double x, double y) {
    const QPoint p = Pixel(x, y);
    for (int dy = -1; dy <= 1; ++dy) {
      if (image.pixel(p.x(), p.y() + dy) == red) return true;
    }
    return false;
  };
  EXPECT_TRUE(redNear(150.2, 31.32)) << "first part";
  EXPECT_TRUE(redNear(150.8, 31.38)) << "second part";
  EXPECT_FALSE(redNear(150.5, 31.35)) << "nothing joins the parts";
}

TEST_F(ShpBackgroundView, CancellingTheFirstDisplayDialogLeavesTheFileUnopened) {
  platform::ScopedRecordingUi ui;
  const std::string area = Make("area", kPolygon);
  testsupport::OnDialog("757", [](QWidget* dialog) {
    EXPECT_EQ(dialog->windowTitle(), "area.shp");
    Control<ColorButton>(dialog, 1071)->SetColour(0x123456);
    testsupport::Click(dialog, "2");
  });
  EXPECT_FALSE(Manager().OpenFiles({area}, 15, OpenShapefileBackground));
  EXPECT_TRUE(Manager().Layers().empty());
  EXPECT_TRUE(app_->Document()->VectorOrder().empty());

  // OK with nothing changed opens it with the drawer's defaults.
  Shp fresh;
  ASSERT_EQ(fresh.Load(area, true), kResultSuccess);
  fresh.SetDrawer(std::make_unique<ShpDraw>(&fresh, nullptr));
  KivData& opened = Open(area, "757");
  EXPECT_EQ(opened.GetDrawSettings(), fresh.GetDrawSettings());
  EXPECT_EQ(app_->Document()->VectorOrder().size(), 1u);
}

TEST_F(ShpBackgroundView, ThePanelRestylesEachGeometryAtOnceAndWorkFilesKeepIt) {
  platform::ScopedRecordingUi ui;
  KivData& line = Open(Make("road", kLine), "755");
  KivData& area = Open(Make("area", kPolygon), "757");
  KivData& points = Open(Make("lights", kPoints), "759", [](QWidget* dialog) {
    auto* fields = Control<QListWidget>(dialog, 1231);
    ASSERT_EQ(fields->count(), 2);
    EXPECT_EQ(fields->item(0)->text(), "name");
    fields->setCurrentRow(1);
  });
  EXPECT_EQ(points.GetDrawSettings().pointLabelColumn, 1);
  ASSERT_TRUE(ui.shown().empty()) << ui.shown().front().text;

  // Line: a style chosen, the scale range typed as the user types it.
  int chosenStyle = -1;
  EXPECT_EQ(Details(line, [&chosenStyle](QWidget* dialog) {
              EXPECT_EQ(dialog->findChildren<QPushButton*>("1").size(), 0) << "no OK";
              auto* style = Control<QComboBox>(dialog, 1281);
              Choose(style, 3);
              chosenStyle = style->itemData(3).toInt();
              Control<QCheckBox>(dialog, 1021)->click();
              auto* largest = Control<QComboBox>(dialog, 1231);
              EXPECT_EQ(largest->currentText(), "100,000,000");
              TypeAndLeave(largest, "25000");
              EXPECT_EQ(largest->currentText(), "25,000");
              TypeAndLeave(Control<QComboBox>(dialog, 1232), "12.7");
            }),
            "754");
  DrawSetting s = line.GetDrawSettings();
  EXPECT_EQ(s.shapeRangeOn, 1);
  EXPECT_EQ(s.shapeRangeMax, 25000.0);
  EXPECT_EQ(s.shapeRangeMin, 12.0);
  EXPECT_EQ(s.lineStyle, chosenStyle);

  // Polygon: a new fill colour stores the boundary button's colour with it.
  EXPECT_EQ(Details(area, [](QWidget* dialog) {
              Control<ColorButton>(dialog, 1072)->SetColour(0x00FF00);  // not reported yet
              PickColour(dialog, 1071, 0x0000FF);
              Choose(Control<QComboBox>(dialog, 1281), 0);
              TypeAndLeave(Control<QComboBox>(dialog, 1232), "");
            }),
            "756");
  s = area.GetDrawSettings();
  EXPECT_EQ(s.fillColor, 0x0000FFu);
  EXPECT_EQ(s.borderColor, 0x00FF00u);
  EXPECT_EQ(s.brush, 0);
  EXPECT_EQ(s.shapeRangeMin, 0.0) << "an empty text stores 0";

  // Point: unticking "指示点" keeps only bits 1-3 of the flags.
  s = points.GetDrawSettings();
  s.pointFlags = 25;
  points.SetDrawSettings(s);
  EXPECT_EQ(Details(points, [](QWidget* dialog) {
              EXPECT_TRUE(Control<QCheckBox>(dialog, 1021)->isChecked());
              Control<QCheckBox>(dialog, 1021)->click();
              Control<QCheckBox>(dialog, 1022)->click();
              TypeAndLeave(Control<QComboBox>(dialog, 1233), "1,000");
              Control<QListWidget>(dialog, 1231)->setCurrentRow(0);
            }),
            "758");
  s = points.GetDrawSettings();
  EXPECT_EQ(s.pointFlags, 8);
  EXPECT_EQ(s.shapeRangeOn, 1);
  EXPECT_EQ(s.shapeRangeMin, 1000.0);
  EXPECT_EQ(s.pointLabelColumn, 0);

  const DrawSetting lineStyled = line.GetDrawSettings();
  const DrawSetting areaStyled = area.GetDrawSettings();
  const DrawSetting pointStyled = points.GetDrawSettings();
  const fs::path work = dir_ / "styled.wrk";
  CKivDoc& doc = *app_->Document();
  ASSERT_EQ(doc.WriteWorkFile(work.string()), kResultSuccess);
  const std::string text = testsupport::ReadFileBytes(work);
  ASSERT_EQ(doc.ReadWorkFile(work.string()), kResultSuccess);
  EXPECT_TRUE(ui.shown().empty()) << ui.shown().front().text;
  ASSERT_EQ(Manager().Layers().size(), 3u);
  EXPECT_EQ(Manager().Layers()[0]->GetDrawSettings(), lineStyled);
  EXPECT_EQ(Manager().Layers()[1]->GetDrawSettings(), areaStyled);
  EXPECT_EQ(Manager().Layers()[2]->GetDrawSettings(), pointStyled);
  ASSERT_EQ(doc.WriteWorkFile(work.string()), kResultSuccess);
  // The main window's place is the offscreen platform's; the layers' lines must not move.
  const std::string again = testsupport::ReadFileBytes(work);
  EXPECT_EQ(again.substr(again.find("ShpFile=")), text.substr(text.find("ShpFile="))) << "opened and saved again";
}

// Dialogs over layers made in memory: geometries without a dialog, a table without fields.
TEST(ShpDisplayDialogs, GeometryChoosesTheDialogAndAnEmptyTableLeavesNoLabelField) {
  Shp layer;
  layer.SetPathName("bare.shp");
  layer.SetDrawer(std::make_unique<ShpDraw>(&layer, nullptr));
  const struct {
    int geometry;
    const char* first;
    const char* display;
  } kCases[] = {{1, "759", "758"}, {2, "755", "754"}, {3, "757", "756"}, {5, nullptr, nullptr}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.geometry);
    layer.SetGeometryKind(c.geometry);
    auto first = MakeShpFirstDisplayDialog(nullptr, layer, {});
    auto display = MakeShpDisplayDialog(nullptr, layer, {});
    ASSERT_EQ(first != nullptr, c.first != nullptr);
    if (c.first == nullptr) continue;
    EXPECT_EQ(first->objectName(), c.first);
    EXPECT_EQ(display->objectName(), c.display);
    EXPECT_EQ(first->windowTitle(), "bare.shp");
  }
  layer.SetGeometryKind(1);
  DrawSetting s = layer.GetDrawSettings();
  s.pointLabelColumn = -1;
  layer.SetDrawSettings(s);
  CDispShppntDlg2 dialog(nullptr, layer, {});
  EXPECT_EQ(Control<QListWidget>(&dialog, 1231)->count(), 0);
  EXPECT_FALSE(Control<QPushButton>(&dialog, 1071)->isEnabled()) << "no text settings dialog to open";
  dialog.accept();
  EXPECT_EQ(layer.GetDrawSettings().pointLabelColumn, -1);
}

}  // namespace
