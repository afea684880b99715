#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QImage>
#include <QMouseEvent>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/CKivApp.h"
#include "app/document/CKivDoc.h"
#include "app/view/CKivView.h"
#include "app/CMainFrame.h"
#include "app/commands/PrintCommands.h"
#include "app/document/UserLayerManager.h"
#include "app/commands/ViewImageCommands.h"
#include "common/MercatorDisplay.h"
#include "common/WebMercator.h"
#include "furniture/ImageOutput.h"
#include "furniture/PageLayout.h"
#include "furniture/ui/AppPrinter.h"
#include "furniture/ui/CFloatingWnd.h"
#include "furniture/ui/FurnitureRegistry.h"
#include "tools/VcTrack.h"
#include "layers/Gen.h"
#include "platform/Settings.h"
#include "platform/UiServices.h"
#include "tests/controls/ControlTestHost.h"
#include "tests/layers/LayerFixtures.h"
#include "tests/support/TestSupport.h"

namespace {

constexpr int kDpi = 150;
constexpr FRECT kRange{139.0, 35.0, 140.0, 35.5};
// The red square in the middle of the range.
constexpr FRECT kSquare{139.25, 35.125, 139.75, 35.375};

// A floating window with a plain yellow picture (a legend of the test's own).
class Box : public CFloatingWnd {
 public:
  Box() : CFloatingWnd(FloatingKind::kLegend) {}
  void Layout() override {
    QImage picture(60, 40, QImage::Format_RGB32);
    picture.fill(Qt::yellow);
    SetPicture(picture);
  }
};

// The value of a pdfinfo line.
std::string InfoField(const std::string& info, const std::string& name) {
  const std::size_t at = info.find("\n" + name + ":");
  if (at == std::string::npos) return {};
  const std::size_t start = info.find_first_not_of(' ', at + name.size() + 2);
  return info.substr(start, info.find('\n', start) - start);
}

bool IsRed(QRgb c) { return qRed(c) > 200 && qGreen(c) < 60 && qBlue(c) < 60; }
bool IsBlack(QRgb c) { return qRed(c) < 80 && qGreen(c) < 80 && qBlue(c) < 80; }
bool IsYellow(QRgb c) { return qRed(c) > 200 && qGreen(c) > 200 && qBlue(c) < 60; }

class PrintPagesApp : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = platform::Settings::Instance().FilePath();
    platform::Settings::UseFile(dir_ / "VandrelokDesk.ini");
    mercator_ = MercatorDisplayFlag();
    platform::Settings::Instance().SetInt("Config", "projMerca", mercatorDisplay_ ? 1 : 0);
    platform::SetUiServices(&ui_);
    app_ = std::make_unique<CKivApp>();
    ASSERT_TRUE(app_->InitInstance());
    app_->Frame()->resize(900, 700);
    app_->Frame()->show();
    Settle();
    view_ = app_->View();
    // The print dialog: a PDF file of A4 paper without unprintable margins.
    previousHook_ = SetPrintDialogHook([this](QPrinter& printer, int maxPage) {
      offeredPages_ = maxPage;
      printer.setOutputFormat(QPrinter::PdfFormat);
      printer.setOutputFileName(QString::fromStdString(pdf_.string()));
      printer.setResolution(kDpi);
      printer.setPageSize(QPageSize(QPageSize::A4));
      printer.setPageOrientation(QPageLayout::Portrait);
      printer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
      printer.setFromTo(0, 0);
      return true;
    });
  }
  void TearDown() override {
    SetPrintDialogHook(previousHook_);
    platform::SetUiServices(nullptr);
    if (app_) app_->ExitInstance();
    app_.reset();
    platform::Settings::UseFile(previous_);
    SetMercatorDisplayFlag(mercator_);
  }
  static void Settle() {
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
  }
  void OpenSquareLayer() {
    Gen layer;
    layer.SetGeometryKind(kKindPolygon);
    GenPolygon square;
    square.id = 1;
    square.labelX = 139.5;
    square.labelY = 35.25;
    square.lines = {layer.AppendLine(layerfixtures::MakeLine(
        0, layerfixtures::Box(kSquare.xmin, kSquare.ymin, kSquare.xmax, kSquare.ymax)))};
    square.ringsPerRegion = {1};
    square.fillColour = 0x0000FF;  // red
    square.fillCode = 0;           // solid
    square.boundaryColour = 0x0000FF;
    square.boundaryStyle = 0;
    layer.UpdatePolygonExtent(layer.AppendPolygon(square));
    layerfixtures::AddRecords(layer, 1, "四角");
    layer.BuildNodes();
    const std::string path = (dir_ / "square.gen").string();
    ASSERT_EQ(layer.Save(path), kResultSuccess);
    ASSERT_TRUE(app_->Document()->Users().OpenUserLayers({path}));
    ASSERT_TRUE(view_->SetViewArea(kRange));
    Settle();
  }
  // Prints through the File menu's print command as the settings dialog sends it.
  void Print(int mode) {
    PrintSetting& s = view_->GetPrintSetting();
    s.mode = mode;
    s.range = kRange;
    s.rangeShown = 1;
    s.margins = {0, 0, 0, 0};
    view_->Printing().PreparePrint();
    app_->Frame()->Router().Execute(viewcmd::kPrintCommand);
  }
  std::string PdfInfo() { return testsupport::Run({"pdfinfo", pdf_.string()}).out; }
  QImage Rasterise(int page = 1) {
    const std::string prefix = (dir_ / "page").string();
    const std::string p = std::to_string(page);
    EXPECT_EQ(testsupport::Run({"pdftoppm", "-r", std::to_string(kDpi), "-f", p, "-l", p, "-png",
                                "-singlefile", pdf_.string(), prefix})
                  .exitCode,
              0);
    return QImage(QString::fromStdString(prefix + ".png")).convertToFormat(QImage::Format_RGB32);
  }

  bool mercatorDisplay_ = false;
  platform::RecordingUiServices ui_;
  testsupport::TempDir dir_;
  std::filesystem::path pdf_ = dir_ / "map.pdf";
  std::filesystem::path previous_;
  bool mercator_ = false;
  std::unique_ptr<CKivApp> app_;
  CKivView* view_ = nullptr;
  PrintDialogHook previousHook_;
  int offeredPages_ = 0;
};

TEST_F(PrintPagesApp, OnePagePrintsTheRangeAcrossThePaperWithItsWindowsAndNeatLine) {
  if (!testsupport::HaveTool("pdfinfo") || !testsupport::HaveTool("pdftoppm")) GTEST_SKIP();
  OpenSquareLayer();
  auto* legend = new Box;
  app_->Document()->Furniture().legendWindows.push_back(legend);
  ASSERT_TRUE(legend->CreateWindow(app_->Frame()));
  // Over the map's upper-left quarter: at a quarter of the range from its left and top.
  FRECT shown{};
  view_->GetViewExtent(shown);
  POINT at{};
  ASSERT_TRUE(view_->WorldToScreen({139.125, 35.4}, at));
  legend->move(at.x, at.y);
  legend->show();
  Settle();

  Print(0);
  EXPECT_EQ(offeredPages_, 1);
  const std::string info = PdfInfo();
  EXPECT_EQ(InfoField(info, "Pages"), "1") << info;
  EXPECT_EQ(InfoField(info, "Page size"), "595 x 842 pts (A4)") << info;

  const QImage page = Rasterise();
  ASSERT_EQ(page.width(), 1240);
  // The range is wider than the paper: the map fills the width and stands in the middle.
  const int midY = page.height() / 2;
  int top = -1;
  int bottom = -1;
  for (int y = 0; y < page.height(); ++y) {
    if (IsBlack(page.pixel(620, y)) || IsRed(page.pixel(620, y))) {
      if (top < 0) top = y;
      bottom = y;
    }
  }
  ASSERT_GE(top, 0);
  const int mapHeight = bottom + 1 - top;
  EXPECT_NEAR((top + bottom) / 2.0, midY, 2.0) << "centred from top to bottom";
  EXPECT_TRUE(IsBlack(page.pixel(0, midY))) << "the neat line's left";
  EXPECT_TRUE(IsBlack(page.pixel(1239, midY))) << "the neat line's right";
  EXPECT_EQ(page.pixel(620, top - 3), qRgb(255, 255, 255)) << "above the map";

  // The square: a quarter of the width from each side and a quarter of the height from
  // the top and bottom, each edge within one printer dot.
  int left = -1;
  int right = -1;
  for (int x = 0; x < page.width(); ++x) {
    if (IsRed(page.pixel(x, midY))) {
      if (left < 0) left = x;
      right = x;
    }
  }
  EXPECT_NEAR(left, 1240 * 0.25, 1.5);
  EXPECT_NEAR(right + 1, 1240 * 0.75, 1.5);
  int squareTop = -1;
  int squareBottom = -1;
  for (int y = top; y <= bottom; ++y) {
    if (IsRed(page.pixel(620, y))) {
      if (squareTop < 0) squareTop = y;
      squareBottom = y;
    }
  }
  EXPECT_NEAR(squareTop, top + mapHeight * 0.25, 1.5);
  EXPECT_NEAR(squareBottom + 1, top + mapHeight * 0.75, 1.5);
  // The ground is square: the map's width over its height is one degree of longitude over
  // half a degree of latitude at 35.25 N on GRS80: 91,008 m / 55,473 m = 2 x 0.8203.
  EXPECT_NEAR(1240.0 / mapHeight, 2 * 0.8203, 0.01);

  // The legend prints at its place over the map, scaled with it.
  const int legendX = static_cast<int>(1240 * 0.125) + 10;
  const int legendY = static_cast<int>(top + mapHeight * 0.2) + 10;
  EXPECT_TRUE(IsYellow(page.pixel(legendX, legendY)));
  EXPECT_FALSE(IsYellow(page.pixel(static_cast<int>(1240 * 0.125) - 3, legendY)));
  // The print scale becomes that of the page: 91,008 m over 1,240 dots of 1/150 inch.
  EXPECT_NEAR(view_->GetPrintSetting().scale, 91008.0 / (1240 / 150.0 * 0.0254), 500.0);
}

TEST_F(PrintPagesApp, ByScaleRunsOverPagesWithNumbersAndWritesTheIndexMap) {
  if (!testsupport::HaveTool("pdfinfo") || !testsupport::HaveTool("pdftoppm")) GTEST_SKIP();
  OpenSquareLayer();
  PrintSetting& s = view_->GetPrintSetting();
  s.pageNumbers = 1;
  // 1:500,000 at 150 dpi: the range is about 91 km wide, 18.2 cm, on A4 paper 21 cm wide,
  // and about 55.5 km high: one page. 1:250,000 doubles both: two columns, one row.
  s.scale = 250000;
  const std::string index = (dir_ / "pages.gen").string();
  view_->Printing().SetIndexMapPath(index);
  Print(1);
  EXPECT_EQ(offeredPages_, 2);
  EXPECT_EQ(InfoField(PdfInfo(), "Pages"), "2");
  const QImage first = Rasterise(1);
  const QImage second = Rasterise(2);
  // The first page ends at the paper's right edge inside the map; the second carries on.
  EXPECT_TRUE(IsBlack(first.pixel(0, 300))) << "the neat line's left on page 1";
  EXPECT_FALSE(IsBlack(first.pixel(1239, 300)));
  // Page numbers at the bottom, centred.
  auto inkedBottom = [](const QImage& page) {
    for (int y = page.height() - 40; y < page.height(); ++y) {
      for (int x = 560; x < 680; ++x) {
        if (IsBlack(page.pixel(x, y))) return true;
      }
    }
    return false;
  };
  EXPECT_TRUE(inkedBottom(first));
  EXPECT_TRUE(inkedBottom(second));
  // Two frames in longitude and latitude, side by side, written after printing.
  const std::string gen = testsupport::ReadFileBytes(index);
  EXPECT_EQ(gen.rfind("1 ", 0), 0u) << gen;
  EXPECT_NE(gen.find("\r\n2 "), std::string::npos) << gen;
  EXPECT_TRUE(std::filesystem::exists(dir_ / "pages.csv"));
  EXPECT_TRUE(view_->Printing().IndexMapPath().empty()) << "one index map per print";
  EXPECT_TRUE(view_->Printing().IndexMapFrames().empty());
}

TEST_F(PrintPagesApp, HardCopyModePrintsTheComposedWindowPicture) {
  if (!testsupport::HaveTool("pdftoppm")) GTEST_SKIP();
  OpenSquareLayer();
  Print(2);
  const QImage page = Rasterise();
  ASSERT_FALSE(page.isNull());
  // The window's picture fills the paper's width; the square lies in it.
  int red = 0;
  for (int x = 0; x < page.width(); x += 4) {
    if (IsRed(page.pixel(x, page.height() / 2))) ++red;
  }
  EXPECT_GT(red, 10);
}

// The print image through its dialog: scale and resolution typed, the file, a world file
// and the overlay.
void MakePrintImage(CMainFrame* frame, const std::string& path, const char* scale, bool world, bool kml) {
  controltest::WhenModal([=](QWidget* dialog) {
    dialog->findChild<QComboBox*>("1231")->setEditText(QString::fromUtf8(scale));
    dialog->findChild<QLineEdit*>("1121")->setText("96");
    dialog->findChild<QLineEdit*>("1125")->setText(QString::fromStdString(path));
    dialog->findChild<QCheckBox*>("1021")->setChecked(world);
    dialog->findChild<QCheckBox*>("1022")->setChecked(kml);
    dialog->findChild<QPushButton*>("1")->click();
  });
  frame->Router().Execute(viewcmd::kPrintImageCommand);
}

// gdalinfo's reading of an image: size, EPSG code and the corners.
// Corners with decimals places (gdalinfo gives projected corners to the millimetre).
std::string GdalReading(const std::string& path, int decimals = 6) {
  const auto info = testsupport::Run({"gdalinfo", "-json", path});
  return testsupport::RunPython(R"(
import json, re, sys
j = json.loads(sys.stdin.read())
ids = re.findall(r'ID\["EPSG",(\d+)\]', j.get('coordinateSystem', {}).get('wkt', ''))
c = j['cornerCoordinates']
print(j['size'][0], j['size'][1], ids[-1] if ids else 'none',
      ' '.join('%.*f' % (int(sys.argv[1]), v) for v in (c['upperLeft'][0], c['upperLeft'][1], c['lowerRight'][0], c['lowerRight'][1])))
)", {std::to_string(decimals)}, info.out).out;
}

std::string Corners(const FRECT& r, int decimals = 6) {
  char text[160];
  std::snprintf(text, sizeof text, "%.*f %.*f %.*f %.*f", decimals, r.xmin, decimals, r.ymax, decimals, r.xmax,
                decimals, r.ymin);
  return text;
}

TEST_F(PrintPagesApp, PrintImageIsAGeoTiffOfThePrintedExtentWithAWorldFileBesideAPng) {
  if (!testsupport::HaveTool("gdalinfo") || !testsupport::HaveTool("listgeo")) GTEST_SKIP();
  OpenSquareLayer();
  PrintSetting& s = view_->GetPrintSetting();
  s.range = kRange;
  s.rangeShown = 1;
  int w = 0;
  int h = 0;
  // 1:1,000,000 at 96 dpi: 91,008 m of ground are 91.0 mm, 344 pixels.
  view_->Printing().GetPrintImageSize(1000000, 96, w, h);
  EXPECT_NEAR(w, 91008.0 / 1000000 / 0.0254 * 96, 1.0);
  const std::string tif = (dir_ / "map.tif").string();
  MakePrintImage(app_->Frame(), tif, "1,000,000", true, true);
  EXPECT_TRUE(ui_.Texts().empty()) << ui_.Texts().front();
  EXPECT_EQ(GdalReading(tif), std::to_string(w) + " " + std::to_string(h) + " 6668 " + Corners(kRange) + "\n");
  const std::string keys = testsupport::Run({"listgeo", tif}).out;
  EXPECT_NE(keys.find("ModelTypeGeographic"), std::string::npos) << keys;
  EXPECT_NE(keys.find("6668"), std::string::npos) << keys;
  EXPECT_TRUE(std::filesystem::exists(dir_ / "map.tfw"));
  const std::string kml = testsupport::ReadFileBytes(dir_ / "map.kml");
  EXPECT_NE(kml.find("<north>35.5"), std::string::npos) << kml;

  // A PNG gets its world file; gdalinfo places it by that file alone.
  const std::string png = (dir_ / "map.png").string();
  MakePrintImage(app_->Frame(), png, "1000000", true, false);
  EXPECT_EQ(GdalReading(png), std::to_string(w) + " " + std::to_string(h) + " none " + Corners(kRange) + "\n");
  EXPECT_TRUE(std::filesystem::exists(dir_ / "map.pgw"));
  EXPECT_FALSE(std::filesystem::exists(dir_ / "map.jgw"));
  // The page is drawn: the square is red in the middle, the neat line black at the edge.
  const QImage image(QString::fromStdString(png));
  ASSERT_EQ(image.width(), w);
  EXPECT_TRUE(IsRed(image.pixel(w / 2, h / 2)));
  EXPECT_TRUE(IsBlack(image.pixel(0, h / 2)));
  int squareLeft = -1;
  for (int x = 0; x < image.width() && squareLeft < 0; ++x) {
    if (IsRed(image.pixel(x, h / 2))) squareLeft = x;
  }
  EXPECT_NEAR(squareLeft, image.width() * 0.25, 1.0) << "the square's left edge at a quarter of the width";
}

TEST_F(PrintPagesApp, PrintImageLimitsAreRefusedBeforeAnythingIsMade) {
  OpenSquareLayer();
  view_->GetPrintSetting().range = kRange;
  const std::string tif = (dir_ / "huge.tif").string();
  struct Case {
    const char* scale;
    const char* message;
  } const cases[] = {
      {"5", "縮尺は、10以上で指定して下さい。"},
      {"1000", "幅は 32767 ピクセル以下で設定して下さい。"},
  };
  for (const Case& c : cases) {
    ui_.Clear();
    controltest::WhenModal([&](QWidget* dialog) {
      dialog->findChild<QComboBox*>("1231")->setEditText(QString::fromUtf8(c.scale));
      dialog->findChild<QLineEdit*>("1125")->setText(QString::fromStdString(tif));
      dialog->findChild<QPushButton*>("1")->click();
      EXPECT_TRUE(dialog->isVisible()) << "the dialog stays open";
      dialog->findChild<QPushButton*>("2")->click();
    });
    app_->Frame()->Router().Execute(viewcmd::kPrintImageCommand);
    ASSERT_EQ(ui_.Texts().size(), 1u) << c.scale;
    EXPECT_EQ(ui_.Texts()[0], c.message);
    EXPECT_FALSE(std::filesystem::exists(tif));
  }
}

// The writing of a page image: the file holds the page's pixels at its size with the
// resolution asked for, and the page is let go once it has become the file's bitmap, before
// the file is written, so that a large page is not held twice meanwhile.
TEST(MapImageFile, TheFileHoldsThePageAtItsResolutionAndThePageGoesBeforeTheWrite) {
  if (!testsupport::HaveTool("gdalinfo")) GTEST_SKIP();
  testsupport::TempDir dir;
  struct Release {
    std::filesystem::path file;
    int calls = 0;
    bool fileExisted = false;
  } release{dir.path() / "page.tif"};
  constexpr int kWidth = 300;
  constexpr int kHeight = 200;
  // The page lives in a buffer of the test's own; the image tells when its last copy goes.
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(kWidth) * kHeight, 0xFFFFFFFFu);
  auto released = [](void* info) {
    auto* r = static_cast<Release*>(info);
    ++r->calls;
    r->fileExisted = std::filesystem::exists(r->file);
  };
  QImage page(reinterpret_cast<uchar*>(pixels.data()), kWidth, kHeight, kWidth * 4, QImage::Format_RGB32, released,
              &release);
  // A red block of 100 x 60 at (50, 40) and one blue pixel in the last row.
  for (int y = 40; y < 100; ++y) {
    for (int x = 50; x < 150; ++x) page.setPixel(x, y, qRgb(255, 0, 0));
  }
  page.setPixel(kWidth - 1, kHeight - 1, qRgb(0, 0, 255));
  ImageOutputOptions options;
  options.path = release.file.string();
  options.worldFile = 1;
  WriteMapImageFile(std::move(page), &kRange, false, options, 300);
  EXPECT_EQ(release.calls, 1);
  EXPECT_FALSE(release.fileExisted) << "the page was still held when the file was written";

  const auto read = testsupport::RunPython(R"(
import sys
from PIL import Image
im = Image.open(sys.argv[1]).convert('RGB')
dpi = Image.open(sys.argv[1]).info.get('dpi', (0, 0))
data = list(im.getdata())
print(im.size[0], im.size[1], round(float(dpi[0])), round(float(dpi[1])), data.count((255, 0, 0)),
      im.getpixel((50, 40)), im.getpixel((149, 99)), im.getpixel((150, 99)), im.getpixel((299, 199)))
)", {options.path});
  EXPECT_EQ(read.out, "300 200 300 300 6000 (255, 0, 0) (255, 0, 0) (255, 255, 255) (0, 0, 255)\n");
  // gdalinfo reads the same size and the resolution tags in inches.
  const std::string info = testsupport::Run({"gdalinfo", options.path}).out;
  EXPECT_NE(info.find("Size is 300, 200"), std::string::npos) << info;
  EXPECT_NE(info.find("TIFFTAG_XRESOLUTION=300"), std::string::npos) << info;
  EXPECT_NE(info.find("TIFFTAG_RESOLUTIONUNIT=2 (pixels/inch)"), std::string::npos) << info;
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "page.tfw")) << "the world file follows the write";
}

// Watches the print image's message window: the text it showed each time it was painted and
// whether the main window was usable then.
class MessageWindowWatch : public QObject {
 public:
  explicit MessageWindowWatch(QWidget* mainWindow) : mainWindow_(mainWindow) { qApp->installEventFilter(this); }
  ~MessageWindowWatch() override { qApp->removeEventFilter(this); }
  static QDialog* Find() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      auto* dialog = qobject_cast<QDialog*>(w);
      // The image dialog has the same title; the message window has the message line.
      if (dialog != nullptr && dialog->windowTitle() == QString::fromUtf8("印刷イメージの作成") &&
          dialog->findChild<QLabel*>("1362") != nullptr) {
        return dialog;
      }
    }
    return nullptr;
  }
  int Paints(const char* text) const { return static_cast<int>(std::count(painted_.begin(), painted_.end(), text)); }
  bool mainWindowEnabledWhilePainted = false;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint && watched == Find()) {
      if (auto* label = Find()->findChild<QLabel*>("1362")) painted_.push_back(label->text().toStdString());
      if (mainWindow_->isEnabled()) mainWindowEnabledWhilePainted = true;
    }
    return false;
  }

 private:
  QWidget* mainWindow_;
  std::vector<std::string> painted_;
};

TEST_F(PrintPagesApp, PrintImageShowsItsMessageWindowWhileItIsMadeAndWritten) {
  OpenSquareLayer();
  view_->GetPrintSetting().range = kRange;
  // A scale at which the map is composed in more than one band.
  int w = 0;
  int h = 0;
  view_->Printing().GetPrintImageSize(72000, 96, w, h);
  const std::size_t bands = PageBands(RECT{0, 0, w, h}, kScreenBitsPerPixel).size();
  ASSERT_GE(bands, 2u);
  const std::string bmp = (dir_ / "bands.bmp").string();
  {
    MessageWindowWatch watch(app_->Frame());
    MakePrintImage(app_->Frame(), bmp, "72000", false, false);
    EXPECT_TRUE(ui_.Texts().empty()) << ui_.Texts().front();
    EXPECT_GE(watch.Paints("印刷イメージの作成中"), static_cast<int>(bands)) << "painted again after each band";
    EXPECT_GE(watch.Paints("印刷イメージをファイルへ書き込み中"), 1);
    EXPECT_FALSE(watch.mainWindowEnabledWhilePainted);
  }
  EXPECT_EQ(MessageWindowWatch::Find(), nullptr) << "closed at the end";
  EXPECT_TRUE(app_->Frame()->isEnabled());
  // The size from the file's header alone: the whole picture is not read again.
  std::string header(26, '\0');
  std::ifstream(bmp, std::ios::binary).read(header.data(), static_cast<std::streamsize>(header.size()));
  ASSERT_EQ(header.substr(0, 2), "BM");
  auto le32 = [&](std::size_t at) {
    return static_cast<int>(static_cast<std::uint8_t>(header[at]) | static_cast<std::uint8_t>(header[at + 1]) << 8 |
                            static_cast<std::uint8_t>(header[at + 2]) << 16 |
                            static_cast<std::uint8_t>(header[at + 3]) << 24);
  };
  EXPECT_EQ(le32(18), w);
  EXPECT_EQ(std::abs(le32(22)), h);
}

// A failed write: the message window is gone before the message, so the message can be
// answered, and the main window is usable again.
TEST_F(PrintPagesApp, PrintImageClosesItsMessageWindowBeforeAWriteFailure) {
  class WatchingUi : public platform::RecordingUiServices {
   public:
    int Warning(const std::string& text, bool activate) override {
      windowOpenAtMessage = windowOpenAtMessage || MessageWindowWatch::Find() != nullptr;
      return RecordingUiServices::Warning(text, activate);
    }
    bool windowOpenAtMessage = false;
  } ui;
  platform::SetUiServices(&ui);
  OpenSquareLayer();
  view_->GetPrintSetting().range = kRange;
  const std::string png = (dir_ / "missing" / "map.png").string();
  {
    MessageWindowWatch watch(app_->Frame());
    MakePrintImage(app_->Frame(), png, "1000000", true, true);
    EXPECT_GE(watch.Paints("印刷イメージをファイルへ書き込み中"), 1);
  }
  platform::SetUiServices(&ui_);
  ASSERT_EQ(ui.Texts().size(), 1u);
  EXPECT_EQ(ui.Texts()[0].rfind(png, 0), 0u) << ui.Texts()[0];
  EXPECT_FALSE(ui.windowOpenAtMessage);
  EXPECT_EQ(MessageWindowWatch::Find(), nullptr);
  EXPECT_TRUE(app_->Frame()->isEnabled());
  EXPECT_FALSE(std::filesystem::exists(dir_ / "missing" / "map.pgw"));
  EXPECT_FALSE(std::filesystem::exists(dir_ / "missing" / "map.kml"));
}

TEST_F(PrintPagesApp, ScreenImageWithTheFrameHasNoWorldFileAndWithoutItHasOne) {
  if (!testsupport::HaveTool("gdalinfo")) GTEST_SKIP();
  OpenSquareLayer();
  auto run = [this](const std::string& path, bool frame) {
    controltest::WhenModal([=](QWidget* dialog) {
      dialog->findChild<QLineEdit*>("1121")->setText(QString::fromStdString(path));
      if (!frame) dialog->findChild<QCheckBox*>("1021")->setChecked(true);
      dialog->findChild<QCheckBox*>("1023")->setChecked(frame);
      EXPECT_EQ(dialog->findChild<QCheckBox*>("1021")->isEnabled(), !frame);
      dialog->findChild<QPushButton*>("1")->click();
    });
    app_->Frame()->Router().Execute(viewcmd::kScreenImageCommand);
  };
  const std::string plain = (dir_ / "screen.png").string();
  run(plain, false);
  FRECT shown{};
  view_->GetViewExtent(shown);
  const QImage picture(QString::fromStdString(plain));
  EXPECT_EQ(picture.size(), view_->viewport()->size());
  const std::string reading = GdalReading(plain);
  EXPECT_EQ(reading.substr(reading.size() - Corners(shown).size() - 1), Corners(shown) + "\n");

  const std::string framed = (dir_ / "framed.png").string();
  run(framed, true);
  const QImage sheet(QString::fromStdString(framed));
  EXPECT_EQ(sheet.height(), view_->viewport()->height() + 60) << "the bands above and below";
  EXPECT_FALSE(std::filesystem::exists(dir_ / "framed.pgw")) << "a framed picture has no extent";
}

// A rectangle dragged with the area tool becomes the print range; a short drag does not.
TEST_F(PrintPagesApp, TheAreaToolDrawsANewPrintRange) {
  OpenSquareLayer();
  QWidget* port = view_->viewport();
  auto mouse = [port](QEvent::Type type, QPoint p, Qt::MouseButton button, Qt::MouseButtons held) {
    QMouseEvent e(type, QPointF(p), QPointF(port->mapToGlobal(p)), button, held, Qt::NoModifier);
    QApplication::sendEvent(port, &e);
  };
  auto drag = [&](QPoint a, QPoint b) {
    mouse(QEvent::MouseButtonPress, a, Qt::LeftButton, Qt::LeftButton);
    mouse(QEvent::MouseMove, (a + b) / 2, Qt::NoButton, Qt::LeftButton);
    mouse(QEvent::MouseMove, b, Qt::NoButton, Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, b, Qt::LeftButton, Qt::NoButton);
  };
  view_->GetPrintSetting().range = FRECT{};
  StartPrintRangeTool(*view_);
  EXPECT_EQ(view_->ViewMode(), 45);
  drag({300, 300}, {303, 380});
  EXPECT_FALSE(view_->Printing().HasPrintRange()) << "4 pixels or less across is no rectangle";
  drag({300, 300}, {100, 150});
  ASSERT_TRUE(view_->Printing().HasPrintRange());
  const FRECT r = view_->GetPrintSetting().range;
  FPOINT a{};
  FPOINT b{};
  view_->Track()->DeviceToWorld(view_->ClientToLogical({100, 150}), a);
  view_->Track()->DeviceToWorld(view_->ClientToLogical({300, 300}), b);
  EXPECT_NEAR(r.xmin, a.x, 1e-9);
  EXPECT_NEAR(r.ymax, a.y, 1e-9);
  EXPECT_NEAR(r.xmax, b.x, 1e-9);
  EXPECT_NEAR(r.ymin, b.y, 1e-9);
  EXPECT_EQ(view_->GetPrintSetting().rangeShown, 1);
  EXPECT_EQ(view_->Track()->ToolIndex(), 45) << "the tool stays";
}

// The settings dialog's picture of the range is drawn from the document at the window's
// scale, also where the window does not show it.
TEST_F(PrintPagesApp, TheRangePictureIsDrawnEvenOutsideTheWindow) {
  OpenSquareLayer();
  QImage screen(10, 10, QImage::Format_RGB32);
  screen.fill(Qt::blue);
  PrintSetting& s = view_->GetPrintSetting();
  s.range = FRECT{};
  EXPECT_EQ(view_->Printing().PrintRangePicture(screen), screen) << "no range: the window's picture";
  s.range = kSquare;
  view_->Printing().PreparePrint();
  const QImage inside = view_->Printing().PrintRangePicture(screen);
  POINT a{};
  POINT b{};
  ASSERT_TRUE(view_->WorldToScreen({kSquare.xmin, kSquare.ymax}, a));
  ASSERT_TRUE(view_->WorldToScreen({kSquare.xmax, kSquare.ymin}, b));
  EXPECT_NEAR(inside.width(), b.x - a.x, 1);
  EXPECT_NEAR(inside.height(), b.y - a.y, 1);
  EXPECT_TRUE(IsRed(inside.pixel(inside.width() / 2, inside.height() / 2)));
  EXPECT_TRUE(IsBlack(inside.pixel(0, inside.height() / 2))) << "framed";
  // South-west of the window, where it shows nothing.
  FRECT shown{};
  view_->GetViewExtent(shown);
  s.range = FRECT{shown.xmin - 1.0, shown.ymin - 1.0, shown.xmin - 0.5, shown.ymin - 0.75};
  const QImage outside = view_->Printing().PrintRangePicture(screen);
  EXPECT_NEAR(static_cast<double>(outside.width()) / outside.height(),
              2 * view_->Track()->GeographicAspect((shown.ymin + shown.ymax) / 2), 0.05)
      << "drawn at the window's scale, not the window's picture";
  EXPECT_TRUE(IsBlack(outside.pixel(0, outside.height() / 2))) << "framed";
}

TEST_F(PrintPagesApp, PrintsBeyondA3AreRefusedWhileMapViewerImagesShow) {
  // Printable sizes in mm at 600 dpi.
  auto metrics = [](double widthMm, double heightMm) {
    PrinterMetrics m;
    m.dpi = 600;
    m.printableWidth = static_cast<int>(std::lround(widthMm / 25.4 * 600));
    m.printableHeight = static_cast<int>(std::lround(heightMm / 25.4 * 600));
    return m;
  };
  struct Case {
    double w, h;
    bool passes;
  } const cases[] = {{297, 420, true},   {420, 297, true},   {210, 2000, true},
                     {430, 290, true},   {298, 421, false},  {421, 298, false}};
  for (const Case& c : cases) {
    ui_.Clear();
    EXPECT_EQ(view_->Printing().CheckA3Limit(metrics(c.w, c.h)), c.passes) << c.w << " x " << c.h;
    EXPECT_EQ(ui_.Texts().size(), c.passes ? 0u : 1u);
  }
  EXPECT_EQ(ui_.Texts().at(0), "地理院タイル利用規約により、\n\nA3サイズを超える大きさでは印刷できません。");
  EXPECT_FALSE(IsWatchizuShown(*view_)) << "no map-viewer image is open";
}

class PrintPagesMercator : public PrintPagesApp {
 protected:
  void SetUp() override {
    mercatorDisplay_ = true;
    PrintPagesApp::SetUp();
  }
};

TEST_F(PrintPagesMercator, PrintImageInWebMercatorIsTaggedInMetres) {
  if (!testsupport::HaveTool("gdalinfo") || !testsupport::HaveTool("listgeo")) GTEST_SKIP();
  ASSERT_TRUE(MercatorDisplayFlag());
  FPOINT low{};
  FPOINT high{};
  LonLatToMercator({139.0, 35.0}, low);
  LonLatToMercator({140.0, 35.5}, high);
  const FRECT range{low.x, low.y, high.x, high.y};
  ASSERT_TRUE(view_->SetViewArea(range));
  Settle();
  view_->GetPrintSetting().range = range;
  const std::string tif = (dir_ / "mercator.tif").string();
  MakePrintImage(app_->Frame(), tif, "1000000", true, true);
  const std::string reading = GdalReading(tif, 2);
  EXPECT_NE(reading.find(" 3857 "), std::string::npos) << reading;
  EXPECT_EQ(reading.substr(reading.size() - Corners(range, 2).size() - 1), Corners(range, 2) + "\n") << reading;
  const std::string keys = testsupport::Run({"listgeo", tif}).out;
  EXPECT_NE(keys.find("ModelTypeProjected"), std::string::npos) << keys;
  // The world file is in metres too; the overlay, in degrees.
  const std::string world = testsupport::ReadFileBytes(dir_ / "mercator.tfw");
  EXPECT_GT(std::stod(world.substr(world.rfind('\n', world.size() - 2) + 1)), 4000000.0) << world;
  const std::string kml = testsupport::ReadFileBytes(dir_ / "mercator.kml");
  EXPECT_NE(kml.find("<north>35.5"), std::string::npos) << kml;
}

}  // namespace
