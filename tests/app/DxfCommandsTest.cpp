// DXF drawings through the running program's menus: the import into line and text user
// layers (option dialog, zone from the file name, millimetres, the refusals with their
// messages; coordinates against cs2cs), the background opened with the file-name choice
// and closed through the close list, the choice dialog's close box; and the drawer, the
// display dialog and the property dialog of a background.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/CKivApp.h"
#include "app/document/CKivDoc.h"
#include "app/CMainFrame.h"
#include "app/document/UserLayerManager.h"
#include "common/MercatorDisplay.h"
#include "draw/DxfDraw.h"
#include "draw/controls/ui/ColorButton.h"
#include "layers/DxfBackgroundManager.h"
#include "layers/Gen.h"
#include "layers/dxf/Dxf.h"
#include "layers/ui/CDispDxfDlg.h"
#include "layers/ui/CDxfPropDlg.h"
#include "platform/Dc.h"
#include "platform/Settings.h"
#include "platform/TextCodec.h"
#include "platform/UiServices.h"
#include "tests/support/ModalDialogs.h"
#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using platform::Settings;
using testsupport::Click;
using testsupport::OnDialog;

// Command numbers given to the frame's router. The dialogs they open are modal, so their answers
// are registered before Execute is called.
constexpr int kImport = 32774;
constexpr int kOpenVectorBackground = 33101;
constexpr int kCloseVectorBackground = 33102;

using Pairs = std::vector<std::pair<int, std::string>>;

// A drawing of the entities given (UTF-8 texts written in code page 932).
std::string Drawing(const Pairs& entities) {
  // A DXF group is a line with the code and a line with the value: {62, "1"} becomes "62", then
  // "1". Order matters, because a group belongs to the entity begun by the last code 0.
  std::string out = "  0\nSECTION\n  2\nENTITIES\n";
  for (const auto& [code, value] : entities) out += std::to_string(code) + "\n" + value + "\n";
  return platform::Cp932FromUtf8(out + "  0\nENDSEC\n  0\nEOF\n");
}

// Zone 9 plane coordinates (metres) to longitude and latitude on GRS80, by cs2cs.
std::vector<FPOINT> Zone9ToLonLat(const std::vector<FPOINT>& points) {
  std::string input;
  for (const FPOINT& p : points) input += std::to_string(p.x) + " " + std::to_string(p.y) + "\n";
  // Twelve decimals leave enough digits for the comparisons to 1e-9 degrees.
  const testsupport::CommandResult r = testsupport::Run(
      {"cs2cs", "-f", "%.12f",
       "+proj=tmerc +lat_0=36 +lon_0=139.83333333333333 +k=0.9999 +x_0=0 +y_0=0 +ellps=GRS80 +units=m", "+to",
       "+proj=longlat +ellps=GRS80"},
      input);
  std::vector<FPOINT> out;
  std::istringstream lines(r.out);
  // cs2cs prints a height as a third column; it is read and dropped so that the next point starts
  // at the right number. If the tool fails the result is short, so callers check its size first.
  for (double lon, lat, z; lines >> lon >> lat >> z;) out.push_back(FPOINT{lon, lat});
  return out;
}

// Runs the whole application on settings in a temporary directory. The settings path and the
// Mercator flag are shared by the process, so both are remembered in SetUp and put back in
// TearDown.
class DxfCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = Settings::Instance().FilePath();
    Settings::UseFile(dir_ / "VandrelokDesk.ini");
    mercator_ = MercatorDisplayFlag();
    app_ = std::make_unique<CKivApp>();
    ASSERT_TRUE(app_->InitInstance());
    doc_ = app_->Document();
    frame_ = app_->Frame();
    // Comes after InitInstance, so it overrides whatever the start-up left in the flag.
    SetMercatorDisplayFlag(false);
  }
  void TearDown() override {
    // The application goes first, while the temporary settings file is still the current one; doc_
    // and frame_ point into it and are invalid from here on.
    app_.reset();
    Settings::UseFile(previous_);
    SetMercatorDisplayFlag(mercator_);
  }
  std::string Write(const std::string& name, const std::string& bytes) {
    testsupport::WriteFileBytes(dir_ / name, bytes);
    return (dir_ / name).string();
  }
  // The option dialog: unit button (1303 m, 1304 cm, 1305 mm), zone, zone from the name.
  static void AnswerOptions(const char* unit, int zone, bool fromName) {
    // The handler runs later, when the dialog opens, so it captures by value. The unit is kept as
    // a bare pointer and must therefore be a string literal or something that lives as long.
    OnDialog("315", [unit, zone, fromName](QWidget* options) {
      options->findChild<QRadioButton*>(unit)->setChecked(true);
      // The list starts at zone 1, so zone 9 is index 8.
      options->findChild<QComboBox*>("1231")->setCurrentIndex(zone - 1);
      options->findChild<QCheckBox*>("1021")->setChecked(fromName);
      Click(options, "1");
    });
  }
  DxfBackgroundManager& Backgrounds() {
    // The cast is dereferenced unchecked: this needs a started application. 19 is also the data
    // kind a Dxf layer reports.
    return *dynamic_cast<DxfBackgroundManager*>(doc_->ManagerOfKind(19));
  }

  // Declared before app_, so it is destroyed after it and the directory outlives the application's
  // use of its files.
  testsupport::TempDir dir_;
  fs::path previous_;
  bool mercator_ = false;
  std::unique_ptr<CKivApp> app_;
  CKivDoc* doc_ = nullptr;
  CMainFrame* frame_ = nullptr;
};

// Lines, a text and a circle of a sheet in zone 9, in millimetres.
const Pairs kSheet = {
    {0, "LINE"}, {8, "道路"}, {62, "1"}, {10, "-36000000"}, {20, "-10000000"}, {30, "1500"},
    {11, "-35900000"}, {21, "-9950000"},
    {0, "LWPOLYLINE"}, {8, "建物"}, {70, "1"}, {10, "-35950000"}, {20, "-9990000"}, {10, "-35940000"},
    {20, "-9990000"}, {10, "-35940000"}, {20, "-9980000"},
    {0, "TEXT"}, {8, "注記"}, {1, "東京"}, {10, "-35960000"}, {20, "-9970000"}, {40, "2500"}, {50, "12.37"},
    {0, "CIRCLE"}, {8, "道路"}, {10, "-35930000"}, {20, "-9960000"}, {40, "5000"},
};

// One run takes three files: a sheet that loads, a drawing with nothing to import and a file that
// is no drawing. The two failures must each give a message without stopping the sheet from being
// imported.
TEST_F(DxfCommands, ImportThroughTheMenu) {
  if (!testsupport::HaveTool("cs2cs")) GTEST_SKIP() << "cs2cs is not installed";
  platform::ScopedRecordingUi ui;
  const std::string sheet = Write("09sheet.dxf", Drawing(kSheet));
  // A circle and an arc yield neither line nor text records, so this valid drawing ends in the "no
  // data" message.
  const std::string round = Write("rounds.dxf", Drawing({{0, "CIRCLE"}, {8, "a"}, {40, "1"}, {0, "ARC"}, {8, "a"},
                                                         {40, "1"}}));
  const std::string text = Write("text.dxf", "not a drawing\n");
  ui.ScriptFiles({sheet, round, text});
  OnDialog("331", [](QWidget* menu) { Click(menu, "1074"); });
  AnswerOptions("1305", 1, true);  // zone 1 in the dialog; the name says 9
  ASSERT_TRUE(frame_->Router().Execute(kImport));
  // All three files come from a single file dialog.
  ASSERT_EQ(ui.openDialogs().size(), 1u);
  EXPECT_EQ(ui.openDialogs()[0].title, "DXFファイルの選択");

  const std::vector<std::string> messages = ui.Texts();
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[0], round + "\nユーザーレイヤに読み込めるデータがありませんでした。");
  EXPECT_EQ(messages[1], text + " を開けませんでした。\nDXFファイル ではありません。\n");

  // The sheet gives two layers, the lines first and the texts second.
  const auto& layers = doc_->Users().Layers();
  ASSERT_EQ(layers.size(), 2u);
  auto* lines = dynamic_cast<Gen*>(layers[0].get());
  auto* texts = dynamic_cast<Gen*>(layers[1].get());
  ASSERT_NE(lines, nullptr);
  ASSERT_NE(texts, nullptr);
  EXPECT_EQ(lines->PathName(), (dir_ / "09sheet_l.gen").string());
  EXPECT_EQ(texts->PathName(), (dir_ / "09sheet_t.gen").string());
  EXPECT_EQ(lines->JoinedTablePath(), (dir_ / "09sheet_l_1.csv").string());
  // The LINE and the LWPOLYLINE; the sheet's CIRCLE gives no record.
  EXPECT_EQ(lines->LineRecordCount(), 2);
  EXPECT_EQ(texts->TextRecordCount(), 1);
  // 2500 mm are 2.5 m, stored as 250.
  EXPECT_EQ(texts->Text(1).groundSize, 250) << "2.5 m in hundredths";
  // Tenths of a degree with the rest cut off: 12.37 gives 123, where rounding would give 124.
  EXPECT_EQ(texts->Text(1).angle, 123);
  // Layer colours keep red in the low byte, unlike the QRgb values of the painting tests, where
  // red is 0xFF0000.
  EXPECT_EQ(lines->Line(1).colour, 0x0000FFu) << "colour number 1: red";
  // The joined row holds the layer name, the colour number and the elevation. The 1500 is not
  // converted to metres as the coordinates are.
  EXPECT_EQ(lines->FindCsvRowById(1)->fields, (std::vector<std::string>{"道路", "1", "1500.0"}))
      << "the elevation in drawing units";
  EXPECT_EQ(doc_->GetLastFolder(CKivDoc::kFolderDxf), dir_.path().string() + "/");

  // Zone 9 from the name, millimetres to metres, then degrees: as cs2cs converts them.
  const std::vector<FPOINT> expected = Zone9ToLonLat({{-36000, -10000}, {-35960, -9970}});
  ASSERT_EQ(expected.size(), 2u);
  // 1e-9 degrees is about a tenth of a millimetre on the ground.
  EXPECT_NEAR(lines->Line(1).points[0].x, expected[0].x, 1e-9);
  EXPECT_NEAR(lines->Line(1).points[0].y, expected[0].y, 1e-9);
  EXPECT_NEAR(texts->Text(1).x, expected[1].x, 1e-9);
  EXPECT_NEAR(texts->Text(1).y, expected[1].y, 1e-9);
  EXPECT_EQ(std::string(texts->Attributes()[1].fields[0]), "東京");
}

// The same file is imported twice: the first run is cancelled in the option dialog and must leave
// nothing behind, the second goes through in metres.
TEST_F(DxfCommands, ImportCancelledOrInMetres) {
  platform::ScopedRecordingUi ui;
  const std::string sheet = Write("plain.dxf", Drawing({{0, "LINE"}, {8, "a"}, {10, "100"}, {20, "200"},
                                                        {11, "300"}, {21, "400"}}));
  ui.ScriptFiles({sheet});
  OnDialog("331", [](QWidget* menu) { Click(menu, "1074"); });
  OnDialog("315", [](QWidget* options) { static_cast<QDialog*>(options)->reject(); });
  ASSERT_TRUE(frame_->Router().Execute(kImport));
  EXPECT_TRUE(doc_->Users().Layers().empty()) << "the option dialog cancelled";

  // Files and dialog answers are set up again for the second run.
  ui.ScriptFiles({sheet});
  OnDialog("331", [](QWidget* menu) { Click(menu, "1074"); });
  AnswerOptions("1303", 9, false);
  ASSERT_TRUE(frame_->Router().Execute(kImport));
  ASSERT_EQ(doc_->Users().Layers().size(), 1u) << "lines only: no text layer";
  EXPECT_EQ(doc_->Users().Layers()[0]->PathName(), (dir_ / "plain_l.gen").string());
}

TEST_F(DxfCommands, BackgroundOpenedAndClosedThroughTheMenus) {
  platform::ScopedRecordingUi ui;
  const std::string sheet = Write("09LD3521.dxf", Drawing(kSheet));

  // The choice dialog's close box picks on the map: its folder question, cancelled here,
  // opens nothing.
  OnDialog("351", [](QWidget* menu) { Click(menu, "1081"); });
  OnDialog("317", [](QWidget* how) { static_cast<QDialog*>(how)->reject(); });
  OnDialog("535", [](QWidget* folder) { static_cast<QDialog*>(folder)->reject(); });
  // A cancelled choice still counts as an executed command, so the result says nothing about
  // whether a layer was opened.
  ASSERT_TRUE(frame_->Router().Execute(kOpenVectorBackground));
  EXPECT_TRUE(ui.openDialogs().empty());
  EXPECT_TRUE(Backgrounds().IsClosed());

  // This time the way leads from the menu through the file-name button 1071 to the scripted file
  // and then the option dialog.
  ui.ScriptFiles({sheet});
  OnDialog("351", [](QWidget* menu) { Click(menu, "1081"); });
  OnDialog("317", [](QWidget* how) { Click(how, "1071"); });
  AnswerOptions("1305", 9, false);
  ASSERT_TRUE(frame_->Router().Execute(kOpenVectorBackground));
  // The streamed text is evaluated just when the check fails, which means the list has an entry
  // and front() is valid.
  EXPECT_TRUE(ui.Texts().empty()) << ui.Texts().front();
  ASSERT_EQ(Backgrounds().Layers().size(), 1u);
  auto* dxf = dynamic_cast<Dxf*>(Backgrounds().Layers()[0].get());
  ASSERT_NE(dxf, nullptr);
  EXPECT_NE(dynamic_cast<DxfDraw*>(dxf->Drawer()), nullptr);
  EXPECT_EQ(dxf->DataKind(), 19);
  EXPECT_TRUE(dxf->IsReadOnly());
  EXPECT_EQ(dxf->CoordinateKind(), 1);
  // The value that follows from the millimetre button 1305.
  EXPECT_EQ(dxf->SourceUnit(), 5);
  EXPECT_EQ(dxf->GetDrawSettings(), DxfDraw::DefaultSettings()) << "no first display dialog";
  // A newly opened background goes to the end of the vector order.
  EXPECT_EQ(doc_->VectorOrder().back().layer, dxf);
  EXPECT_EQ(doc_->GetLastFolder(CKivDoc::kFolderDxf), dir_.path().string() + "/");

  // The same file again is refused with its message.
  ui.ScriptFiles({sheet});
  OnDialog("351", [](QWidget* menu) { Click(menu, "1081"); });
  OnDialog("317", [](QWidget* how) { Click(how, "1071"); });
  AnswerOptions("1305", 9, false);
  ASSERT_TRUE(frame_->Router().Execute(kOpenVectorBackground));
  // The list was empty after the first opening, so the one message belongs to this second attempt,
  // and the layer count stays at 1.
  ASSERT_EQ(ui.Texts().size(), 1u);
  EXPECT_EQ(ui.Texts()[0], sheet + " は既に開いてます。");
  EXPECT_EQ(Backgrounds().Layers().size(), 1u);

  // Closed through the close menu, the file-name choice and the close list.
  OnDialog("352", [](QWidget* menu) { Click(menu, "1080"); });
  OnDialog("317", [](QWidget* how) { Click(how, "1071"); });
  OnDialog("505", [](QWidget* list) { Click(list, "1072"); });
  // Closing empties the manager that owns the layer, so dxf must not be used after this.
  ASSERT_TRUE(frame_->Router().Execute(kCloseVectorBackground));
  EXPECT_TRUE(Backgrounds().IsClosed());
  EXPECT_TRUE(doc_->VectorOrder().empty());
}

// --- The drawer and the dialogs of one background ---------------------------------------

// A layer in a plain square world: one unit per pixel, y up, 100 x 100 pixels.
std::unique_ptr<Dxf> SquareLayer(const Pairs& entities) {
  auto dxf = std::make_unique<Dxf>();
  const std::string bytes = Drawing(entities);
  // The bytes are parsed straight from memory. The path is a label, from which the display dialog
  // takes its title, and no such file has to exist.
  EXPECT_EQ(dxf->LoadBytes(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()),
                           "/d/square.dxf"),
            kResultSuccess);
  return dxf;
}

// Paints one pass on a white image, either the figures or the texts. With scale 1 and offsetY 100
// a world point at y 10 lands on pixel row 90.
QImage Paint(DxfDraw& drawer, bool texts) {
  QImage image(100, 100, QImage::Format_RGB32);
  image.fill(Qt::white);
  platform::Dc dc(&image);
  VcTransform t;
  t.scaleX = t.scaleY = 1;
  t.offsetX = 0;
  t.offsetY = 100;
  t.scaleDenominator = 25000;
  const RECT client{0, 0, 100, 100};
  PrepareDrawer(drawer, &dc, t, client, client);
  drawer.DrawLayer(texts);
  // The surface is a local, so the drawer must drop its pointer before the function returns.
  drawer.SetSurface(nullptr);
  return image;
}

// Turns the upward y back into a pixel row: 10 gives row 90. Valid heights are 1 to 100, since 0
// would be row 100, below the image. The mask removes the alpha byte so that plain RGB values
// compare equal.
QRgb At(const QImage& image, int x, int yUp) { return image.pixel(x, 100 - yUp) & 0xFFFFFF; }

// True when a pixel of colour lies within one pixel of (x, yUp).
bool Near(const QImage& image, int x, int yUp, QRgb colour) {
  // Allows for the rounding of curves. The neighbours are read as well, so x must lie in 1 to 98
  // and yUp in 2 to 99.
  for (int dy = -1; dy <= 1; ++dy) {
    for (int dx = -1; dx <= 1; ++dx) {
      if (At(image, x + dx, yUp + dy) == colour) return true;
    }
  }
  return false;
}

// The figures are spread over the square so that a single pixel tells which of them was drawn and
// in what colour.
TEST(DxfDraw, ColourNumbersLineStylesAndTexts) {
  auto dxf = SquareLayer({{0, "LINE"}, {8, "a"}, {62, "1"}, {10, "10"}, {20, "10"}, {11, "90"}, {21, "10"},
                          {0, "LINE"}, {8, "a"}, {62, "8"}, {10, "10"}, {20, "30"}, {11, "90"}, {21, "30"},
                          {0, "LINE"}, {8, "a"}, {62, "256"}, {10, "10"}, {20, "50"}, {11, "90"}, {21, "50"},
                          {0, "LINE"}, {8, "a"}, {10, "50"}, {20, "60"}, {11, "50"}, {21, "60"},
                          {0, "CIRCLE"}, {8, "a"}, {62, "5"}, {10, "50"}, {20, "80"}, {40, "8"},
                          {0, "ARC"}, {8, "a"}, {62, "3"}, {10, "20"}, {20, "80"}, {40, "8"}, {50, "0"}, {51, "90"},
                          {0, "TEXT"}, {8, "a"}, {62, "5"}, {1, "W"}, {10, "60"}, {20, "20"}, {40, "0"}});
  DxfDraw drawer(dxf.get());
  // 10 is 8 + 2: for the layer, 8 shows it and 2 turns the colour numbers on. The text flags start
  // with the same two bits, where 2 stands for the text's own size.
  EXPECT_EQ(drawer.DisplaySettings().layerFlags, 10);
  EXPECT_EQ(drawer.DisplaySettings().textFlags, 10);
  QImage image = Paint(drawer, false);
  EXPECT_EQ(At(image, 50, 10), 0xFF0000u) << "colour number 1: red";
  EXPECT_EQ(At(image, 50, 30), 0x808080u) << "colour number 8: grey";
  EXPECT_EQ(At(image, 50, 50), 0x000000u) << "256 (BYLAYER): the line colour";
  // Centre (50, 80) and radius 8 put the right edge at x 58.
  EXPECT_TRUE(Near(image, 58, 80, 0x0000FFu)) << "the blue circle's right edge";
  // The arc runs counter-clockwise from 0 to 90 degrees around (20, 80) with radius 8, from (28,
  // 80) up to (20, 88). The points at (12, 80) and (20, 72) would be coloured if it were drawn the
  // wrong way round or as a full circle.
  EXPECT_TRUE(Near(image, 20, 88, 0x00FF00u)) << "the green arc's top";
  EXPECT_TRUE(Near(image, 28, 80, 0x00FF00u)) << "the green arc's start";
  EXPECT_FALSE(Near(image, 12, 80, 0x00FF00u)) << "no arc on the left of its centre";
  EXPECT_FALSE(Near(image, 20, 72, 0x00FF00u)) << "nor below it";
  EXPECT_EQ(At(image, 50, 60), 0xFFFFFFu) << "a line of one point draws nothing";
  // The whole image is compared, so this also shows that the text pass draws none of the figures.
  EXPECT_EQ(Paint(drawer, true), QImage([] {
              QImage blank(100, 100, QImage::Format_RGB32);
              blank.fill(Qt::white);
              return blank;
            }())) << "a text of height 0 is not drawn";

  // A copy is changed; nothing takes effect before SetDisplaySettings.
  DrawSetting s = drawer.DisplaySettings();
  s.layerFlags &= ~2;  // the colour numbers off
  // Green has the same value in the layer's byte order and in Qt's, so it needs no conversion in
  // the checks.
  s.lineColor = 0x00FF00;
  s.lineStyle = 81;  // railway: the colour two pixels wider, white dashes of 10 over it
  drawer.SetDisplaySettings(s);
  image = Paint(drawer, false);
  EXPECT_EQ(At(image, 50, 31), 0xFF00u) << "every figure in the line colour (the casing of the grey one)";
  int white = 0;
  int green = 0;
  // Walks the 80 pixels of the lowest line. Where the dashes begin is left open, so both colours
  // need just more than 20 pixels. Whatever is not white is counted as green.
  for (int x = 10; x < 90; ++x) (At(image, x, 10) == 0xFFFFFFu ? white : green) += 1;
  EXPECT_GT(white, 20) << "the dashes";
  EXPECT_GT(green, 20);
  EXPECT_EQ(At(image, 50, 11), 0xFF00u) << "the casing beside the dashes";
}

TEST(DxfDraw, TextsInOwnSizeAndInTheLabelFont) {
  auto dxf = SquareLayer({{0, "TEXT"}, {8, "a"}, {62, "1"}, {1, "WW"}, {10, "20"}, {20, "20"}, {40, "30"}});
  DxfDraw drawer(dxf.get());
  // Counts the pixels of exactly this colour and sets top to the highest row that has one, or to
  // 100 when there is none. Blended edge pixels are not counted, which is why the expected numbers
  // are low.
  auto inked = [](const QImage& image, QRgb colour, int& top) {
    int n = 0;
    top = 100;
    for (int y = 0; y < 100; ++y) {
      for (int x = 0; x < 100; ++x) {
        if ((image.pixel(x, y) & 0xFFFFFF) == colour) {
          ++n;
          top = std::min(top, y);
        }
      }
    }
    return n;
  };
  int top = 0;
  EXPECT_GT(inked(Paint(drawer, true), 0xFF0000, top), 30) << "red, 30 pixels high";
  // The anchor at y 20 is pixel row 80, so a text 30 high starts near row 50; the limit of 60
  // leaves room for the font's own metrics.
  EXPECT_LT(top, 60) << "the text rises about 30 pixels above its anchor at y 80";
  EXPECT_EQ(inked(Paint(drawer, false), 0xFF0000, top), 0) << "texts only in the text pass";
  DrawSetting s = drawer.DisplaySettings();
  s.textFlags = 8;  // label font: 13 pixels high whatever the text's height
  // Without the colour numbers the red of the entity no longer applies and the text appears in the
  // default grey.
  s.layerFlags &= ~2;
  drawer.SetDisplaySettings(s);
  EXPECT_GT(inked(Paint(drawer, true), 0x808080, top), 5) << "grey label text";
  // A label 13 pixels high starts near row 67, clearly below the top of the 30-pixel text.
  EXPECT_GT(top, 55);
}

TEST(DxfDialogs, DisplayDialogAppliesEveryChangeAtOnce) {
  auto dxf = SquareLayer({{0, "LINE"}, {8, "a"}, {10, "0"}, {20, "0"}, {11, "1"}, {21, "1"}});
  dxf->SetDrawer(std::make_unique<DxfDraw>(dxf.get()));
  // Captured by reference in the repaint hook, so it is declared before the dialog and outlives
  // it.
  int repaints = 0;
  DispDialogHooks hooks;
  hooks.repaint = [&repaints](KivData&) { ++repaints; };
  CDispDxfDlg dialog(nullptr, *dxf, hooks);
  EXPECT_EQ(dialog.objectName(), "761");
  EXPECT_EQ(dialog.windowTitle(), "square.dxf");
  EXPECT_EQ(dialog.findChildren<QPushButton*>("1").size(), 0) << "no OK";
  auto* figures = dialog.findChild<QCheckBox*>("1021");
  ASSERT_TRUE(figures->isChecked());
  // A click toggles the box and sends its signals as a user's click would, and the layer is
  // checked straight afterwards with no confirming step.
  figures->click();
  DrawSetting s = dxf->GetDrawSettings();
  // The sum of the bits is 0 just when lines, circles and arcs are all switched off.
  EXPECT_EQ(s.lineFlags | s.circleFlags | s.arcFlags, 0);
  EXPECT_EQ(repaints, 1);
  dialog.findChild<QCheckBox*>("1023")->click();
  // Clearing bit 2 of 10 leaves 8.
  EXPECT_EQ(dxf->GetDrawSettings().layerFlags, 8) << "the colour numbers off, the layer still shown";
  dialog.findChild<QCheckBox*>("1024")->click();
  EXPECT_EQ(dxf->GetDrawSettings().textFlags, 8);
  dialog.findChild<QCheckBox*>("1022")->click();
  EXPECT_EQ(dxf->GetDrawSettings().textFlags, 0);
  auto* largest = dialog.findChild<QComboBox*>("1231");
  EXPECT_EQ(largest->currentText(), "100,000,000");
  EXPECT_EQ(dialog.findChild<QComboBox*>("1232")->currentText(), "1");
  // Setting the text does not finish the edit, so the handler is called by hand. The fraction is
  // cut off: 25000.7 becomes 25,000 and not 25,001.
  largest->setEditText("25000.7");
  dialog.OnScaleEdited(largest);
  EXPECT_EQ(largest->currentText(), "25,000");
  EXPECT_EQ(dxf->GetDrawSettings().shapeRangeMax, 25000.0);
  dialog.findChild<QCheckBox*>("1025")->click();
  // The limit was stored while the range was still off; this box just switches it on.
  EXPECT_EQ(dxf->GetDrawSettings().shapeRangeOn, 1);
  auto* style = dialog.findChild<QComboBox*>("1281");
  style->setCurrentIndex(style->count() - 1);
  dialog.ApplySettings();
  EXPECT_EQ(dxf->GetDrawSettings().lineStyle, 84);
  // Read after the style change was applied, so the second call has no difference left to report.
  const int before = repaints;
  dialog.ApplySettings();
  EXPECT_EQ(repaints, before) << "nothing changed, nothing repainted";
}

TEST(DxfDialogs, PropertiesShowTheHeaderAsRead) {
  // The header section goes in front of the entity section from Drawing, and both are in code page
  // 932. It sets just the two extents; the other pairs of coordinates the dialog shows have to
  // come out as zeros.
  const std::string text = platform::Cp932FromUtf8(
      "  0\nSECTION\n  2\nHEADER\n  9\n$EXTMIN\n 10\n-1.5\n 20\n2.25\n  9\n$EXTMAX\n 10\n100\n 20\n200.25\n"
      "  0\nENDSEC\n") +
      Drawing({{0, "LINE"}, {8, "a"}, {0, "LINE"}, {8, "a"}, {0, "LWPOLYLINE"}, {8, "a"}, {0, "TEXT"}, {8, "a"},
               {0, "CIRCLE"}, {8, "a"}, {0, "ARC"}, {8, "a"}, {0, "ARC"}, {8, "a"}});
  Dxf dxf;
  ASSERT_EQ(dxf.LoadBytes(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()), "/d/a.dxf"),
            kResultSuccess);
  CDxfPropDlg dialog(nullptr, dxf);
  EXPECT_EQ(dialog.objectName(), "364");
  EXPECT_EQ(dialog.windowTitle(), "DXFのプロパティ");
  // Coordinates appear with three decimals, the maximum in 1122 and the minimum in 1123. The last
  // six rows are counts: two LINEs give 2 in 1126 and two ARCs give 2 in 1131. The entities carry
  // no coordinates and are still counted.
  const struct {
    const char* id;
    const char* text;
  } rows[] = {{"1121", "/d/a.dxf"},          {"1122", "100.000 , 200.250"}, {"1123", "-1.500 , 2.250"},
              {"1124", "0.000 , 0.000"},     {"1125", "0.000 , 0.000"},     {"1126", "2"},
              {"1127", "0"},                 {"1128", "1"},                 {"1129", "1"},
              {"1130", "1"},                 {"1131", "2"}};
  for (const auto& row : rows) {
    auto* edit = dialog.findChild<QLineEdit*>(row.id);
    // Stops the test at a missing field, naming its id, before the pointer is used.
    ASSERT_NE(edit, nullptr) << row.id;
    EXPECT_EQ(edit->text().toStdString(), row.text) << row.id;
  }
  EXPECT_EQ(dialog.findChild<QPushButton*>("1")->text(), "閉じる");
}

}  // namespace
