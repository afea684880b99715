// The tile map commands over the kinds that hold many layers, driven through their modal
// dialogs offscreen: a URL-template map opened through its list and closed through the same
// list in close mode; the display-items check of a tile kind and the attribution box of the
// map composition.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>

#include <filesystem>
#include <functional>
#include <memory>

#include "app/document/CKivDoc.h"
#include "app/ui/LayerTreeModel.h"
#include "tiles/TileLayerManager.h"
#include "app/commands/TileCommands.h"
#include "platform/Settings.h"
#include "platform/UiServices.h"
#include "tests/support/ModalDialogs.h"
#include "tests/support/TestSupport.h"
#include "tiles/TileCache.h"
#include "tiles/ui/CAutoTileListDlg.h"

namespace fs = std::filesystem;

namespace {


using testsupport::OnDialog;

// The dialogs carry each control's numeric id as its object name, so id 1089 is looked up as
// "1089"; an id the dialog does not have gives null.
QPushButton* Button(QWidget* dialog, int id) {
  return dialog->findChild<QPushButton*>(QString::number(id));
}

constexpr int kWidth = 600;
constexpr int kHeight = 400;
// The client rectangle has the size of the painted image, so client coordinates and the pixels
// sampled by the tests are the same.
constexpr RECT kClient{0, 0, kWidth, kHeight};

// The offsets are degrees multiplied by the scale, -838200 and 214200 here, so a new scale has to
// go into all four values or the view moves elsewhere.
VcTransform ViewTransform() {
  VcTransform t;
  t.scaleX = t.scaleY = 6000.0;
  t.offsetX = -139.70 * 6000.0;
  t.offsetY = 35.70 * 6000.0;
  t.scaleDenominator = 20000;
  return t;
}

class TileListCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    // The settings are one object for the whole process. The current path is kept before it is
    // replaced, so that TearDown can put it back for the tests that follow.
    previous_ = platform::Settings::Instance().FilePath();
    // The switch comes before the document is built, so settings read during its construction come
    // from the temporary folder and not from the user's file.
    platform::Settings::UseFile(dir_.path() / "VandrelokDesk.ini");
    doc_ = std::make_unique<CKivDoc>(nullptr);
  }
  void TearDown() override {
    // The document goes first, while the temporary settings file is still the current one; with
    // the order reversed, anything saved on destruction would land in the previous file.
    doc_.reset();
    platform::Settings::UseFile(previous_);
  }
  // Draws the map composition onto a white image, so a white pixel means that no tile covered it,
  // or that something white was drawn there.
  QImage Paint() {
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    image.fill(Qt::white);
    platform::Dc dc(&image);
    // Without the stale mark the composition could reuse the raster bitmap of an earlier paint,
    // and the image would not show the state under test.
    doc_->SetRasterImageStale();
    doc_->Composition().DrawMap(dc, ViewTransform(), kClient, kClient);
    return image;
  }

  // Members are destroyed in reverse order, so the folder outlives everything declared after it.
  testsupport::TempDir dir_;
  fs::path previous_;
  std::unique_ptr<CKivDoc> doc_;
};

TEST_F(TileListCommands, AUrlTemplateMapOpensAndClosesThroughItsList) {
  platform::ScopedRecordingUi ui;
  const std::string cache = (dir_.path() / "etc").string();
  fs::create_directories(cache);
  TileLayerManager& tiles = doc_->TileLayers();
  OsmLayer& slot = tiles.Template(0);
  // The slot starts with a table other than the expected one; otherwise the later comparison with
  // the quality table could pass without the opening having set it.
  slot.Manager().UseScalePreset(kScalePresetSpeed);

  // Dialogs are modal, so every handler is registered before the call that opens its dialog. The
  // handler for the list registers the one for the item dialog just before clicking the add
  // button, for the same reason.
  OnDialog("571", [](QWidget* menu) { Button(menu, 1089)->click(); });
  OnDialog("590", [cache](QWidget* list) {
    OnDialog("591", [cache](QWidget* item) {
      auto* d = static_cast<CAutoTileItemDlg*>(item);
      d->Edit(CAutoTileItemDlg::kNameEdit)->setText("loopback");
      // The address is on the local machine, so the test depends on no outside tile server.
      d->Edit(CAutoTileItemDlg::kSecondEdit)->setText("http://127.0.0.1:9/t");
      d->Edit(CAutoTileItemDlg::kFolderEdit)->setText(QString::fromStdString(cache));
      d->Combo(CAutoTileItemDlg::kFormatCombo)->setCurrentIndex(0);
      d->Combo(CAutoTileItemDlg::kLowZoomCombo)->setCurrentIndex(0);
      d->Combo(CAutoTileItemDlg::kHighZoomCombo)->setCurrentIndex(18);
      // A click, unlike setChecked, also emits clicked, so a handler tied to that signal runs as
      // it would for a user.
      d->Check(1022)->click();
      // The item dialog's own event loop returns only after this handler has finished, so the
      // handler registered next is in place by the time the list is active again.
      Button(item, 1)->click();
      // The list has no OK: its close box ends it, and its changes count all the same.
      OnDialog("590", [](QWidget* again) { static_cast<QDialog*>(again)->reject(); });
    });
    Button(list, CAutoTileListDlg::kAddButton)->click();
  });
  // Returns only when the menu, the item dialog and the list have all ended, so the checks below
  // see the final state.
  doc_->Tiles().OnOpenTileMap();
  ASSERT_TRUE(ui.Texts().empty()) << testing::PrintToString(ui.Texts());
  EXPECT_EQ(slot.shown, 1);
  EXPECT_EQ(slot.offline, 1);
  EXPECT_EQ(slot.Osm().name, "loopback");
  EXPECT_EQ(tiles.Order(), std::vector<int>{kDataKindFirstOtherTile});
  EXPECT_TRUE(doc_->DisplaySetting().IsBackgroundShown(kDataKindFirstOtherTile));
  // The folder was typed without a final slash and is stored with one: ".../etc" becomes
  // ".../etc/". The cache root below follows the same form.
  EXPECT_EQ(doc_->GetLastFolder(CKivDoc::kFolderAutoEtc), cache + "/");
  EXPECT_EQ(slot.Manager().scaleTable, MakeScaleTable(kScalePresetQuality)) << "an opened slot takes the quality table";
  EXPECT_EQ(slot.Manager().cacheRoot, cache + "/") << "the settings were applied";
  EXPECT_FALSE(doc_->IsTileMapClosed());

  // Closing: the menu enables the kind, the list in close mode removes the row.
  OnDialog("571", [](QWidget* menu) {
    EXPECT_TRUE(Button(menu, 1089)->isEnabled());
    EXPECT_FALSE(Button(menu, 1088)->isEnabled());
    Button(menu, 1089)->click();
  });
  OnDialog("590", [](QWidget* list) {
    auto* d = static_cast<CAutoTileListDlg*>(list);
    EXPECT_EQ(d->List()->rowCount(), 1);
    // The button works on the selected rows, so the selection comes first. It is the control that
    // added an entry in open mode; in close mode it removes one.
    d->SelectRows({0});
    Button(list, CAutoTileListDlg::kAddButton)->click();  // "閉じる"
    // Removing the last row does not count on the list closing by itself; the reject ends it, so
    // that OnCloseTileMap can return.
    d->reject();
  });
  doc_->Tiles().OnCloseTileMap();
  EXPECT_EQ(slot.shown, 0);
  EXPECT_TRUE(tiles.Order().empty());
  EXPECT_FALSE(doc_->DisplaySetting().IsBackgroundShown(kDataKindFirstOtherTile));
  EXPECT_TRUE(doc_->IsTileMapClosed());
}

TEST_F(TileListCommands, TheDisplayItemsCheckAndTheAttribution) {
  TileLayerManager& tiles = doc_->TileLayers();
  // Slot 1 of this family and the kind kDataKindFirstGsiTile + 1 are the same layer; the index and
  // the kind used below have to change together.
  GsimapLayer& layer = tiles.Gsi(1);
  layer.shown = 1;
  layer.offline = 1;
  layer.showZoomLevel = 1;
  layer.cacheFolder = (dir_.path() / "cache").string();
  // Passes the layer's fields on to its manager, so the cache folder has to be set before this
  // call for GetTilePath to point into the temporary folder.
  layer.ApplySettings();
  tiles.AddKind(kDataKindFirstGsiTile + 1);
  // The grid is chosen with the same transform and client area that Paint uses, so the tiles
  // written below are those the drawing asks for.
  ASSERT_TRUE(layer.ChooseGrid(ViewTransform(), kClient));
  const TileGrid g = layer.Manager().Grid();
  ImgAuto green(1, 15, false, kImageFormatPng);
  ASSERT_TRUE(green.Bitmap().Create(256, 256, 24));
  // Three bytes make a pixel, and the middle one is green in RGB and BGR order alike. A row has
  // 256 * 3 = 768 bytes, a multiple of four, so no row padding upsets the step of three.
  for (std::size_t i = 0; i < green.Bitmap().Pixels().size(); i += 3) green.Bitmap().Pixels()[i + 1] = 200;
  std::vector<std::uint8_t> png;
  ASSERT_EQ(green.EncodePng(png, 1), kResultSuccess);
  // Every tile of the grid gets the same picture, so wherever the map is sampled the colour is
  // known, and a gap would show as white.
  for (int x = g.firstColumn; x < g.firstColumn + g.columns; ++x) {
    for (int y = g.firstRow; y < g.firstRow + g.rows; ++y) {
      ASSERT_EQ(WriteCacheFile(layer.Gsi().GetTilePath(15, x, y), png), kResultSuccess);
    }
  }
  QImage image = Paint();
  EXPECT_EQ(QColor(image.pixel(kWidth / 2, kHeight / 2)), QColor(0, 200, 0));
  // The attribution box in the bottom-left corner, the tiles around it.
  EXPECT_EQ(QColor(image.pixel(2, kHeight - 3)), QColor(Qt::white));
  // The samples fix the edges of the box: (2, 397) is white, while (2, 399) below it and (1, 397)
  // to its left are green. The box therefore starts at column 2 and ends above the last row.
  EXPECT_EQ(QColor(image.pixel(2, kHeight - 1)), QColor(0, 200, 0));
  EXPECT_EQ(QColor(image.pixel(1, kHeight - 3)), QColor(0, 200, 0));
  // A page image for printing carries no attribution.
  doc_->Composition().SuppressAttributions(true);
  EXPECT_EQ(QColor(Paint().pixel(2, kHeight - 3)), QColor(0, 200, 0));
  // The suppression is a state of the composition and not of a single paint, so it is taken back
  // before the test goes on.
  doc_->Composition().SuppressAttributions(false);

  // The raster tree of the display-items panel lists the kind by its layer's name; its
  // check hides the layer without closing it.
  LayerTreeModel rasters(*doc_, LayerTreeModel::Tree::kRaster);
  // The row is searched by kind instead of assumed; -1 remains when the kind is not listed, and
  // the assertion then stops the test before the row is used.
  int row = -1;
  for (int r = 0; r < rasters.rowCount(); ++r) {
    if (rasters.KindAt(r) == kDataKindFirstGsiTile + 1) row = r;
  }
  ASSERT_GE(row, 0);
  EXPECT_EQ(rasters.data(rasters.index(row), Qt::DisplayRole).toString().toStdString(), layer.Gsi().name);
  EXPECT_TRUE(rasters.IsShown(row));
  EXPECT_TRUE(rasters.SetShown(row, false));
  // This has to be checked before the next Paint, which marks the bitmap stale itself and would
  // hide a missing mark.
  EXPECT_TRUE(doc_->Composition().IsRasterImageStale()) << "the raster bitmap is drawn again";
  image = Paint();
  EXPECT_EQ(QColor(image.pixel(kWidth / 2, kHeight / 2)), QColor(Qt::white));
  EXPECT_EQ(QColor(image.pixel(2, kHeight - 3)), QColor(Qt::white));
  EXPECT_EQ(layer.shown, 1) << "hidden, not closed";
  EXPECT_TRUE(rasters.SetShown(row, true));
  EXPECT_EQ(QColor(Paint().pixel(kWidth / 2, kHeight / 2)), QColor(0, 200, 0));
}

// The panel's check of a tile kind follows its opening and closing: a kind hidden in the
// panel and opened again from the menu is shown again.
TEST_F(TileListCommands, OpeningAKindAgainSwitchesItsCheckBackOn) {
  platform::ScopedRecordingUi ui;
  TileLayerManager& tiles = doc_->TileLayers();
  constexpr int kStandard = kDataKindFirstGsiTile + 1;  // "標準地図", the menu's second button
  // Each opening passes through two dialogs, the menu and then the settings, which are accepted
  // unchanged. Both handlers are registered anew on every call.
  auto open = [this] {
    OnDialog("571", [](QWidget* menu) { Button(menu, 1072)->click(); });
    OnDialog("581", [](QWidget* settings) { Button(settings, 1)->click(); });
    doc_->Tiles().OnOpenTileMap();
  };
  open();
  ASSERT_EQ(tiles.Gsi(1).shown, 1);
  EXPECT_TRUE(doc_->DisplaySetting().IsBackgroundShown(kStandard));

  LayerTreeModel rasters(*doc_, LayerTreeModel::Tree::kRaster);
  // With a single row, row 0 can only be the kind just opened.
  ASSERT_EQ(rasters.rowCount(), 1);
  ASSERT_TRUE(rasters.SetShown(0, false));
  EXPECT_FALSE(doc_->DisplaySetting().IsBackgroundShown(kStandard));

  open();
  EXPECT_TRUE(doc_->DisplaySetting().IsBackgroundShown(kStandard)) << "shown again";
  // The document's flag is checked first, then the model is brought up to date before its row is
  // read.
  rasters.Refresh();
  EXPECT_TRUE(rasters.IsShown(0));
  EXPECT_EQ(tiles.Order(), std::vector<int>{kStandard}) << "listed once";

  // Only the menu is answered here: a kind with a single layer closes straight from its button,
  // without the list that the URL-template kind goes through.
  OnDialog("571", [](QWidget* menu) { Button(menu, 1072)->click(); });
  doc_->Tiles().OnCloseTileMap();
  EXPECT_FALSE(doc_->DisplaySetting().IsBackgroundShown(kStandard)) << "closing clears it";
  EXPECT_TRUE(ui.Texts().empty()) << testing::PrintToString(ui.Texts());
}

TEST_F(TileListCommands, LayerNamesByFamily) {
  TileLayerManager& tiles = doc_->TileLayers();
  tiles.LocalFolder(2).Manager().name = "手元";
  tiles.Template(19).Manager().name = "自前";
  // The area is chosen before ApplySettings. The test sets no name for this slot and later only
  // asks that one exists.
  tiles.Kjmap(0).area = 0;
  tiles.Kjmap(0).shown = 1;
  tiles.Kjmap(0).ApplySettings();
  // One kind with the answer expected from each of the four lookups. A lookup answers for its own
  // family and gives an empty name for the others, so a row has at most one name.
  struct Case {
    int kind;
    std::string gsi, local, user;
    bool kjmap;
  };
  // Slot numbers are added to the first kind of a family, so slot 19 is kDataKindFirstOtherTile +
  // 19. The last row lies one past the final historical slot and must find no name, which tests
  // the upper bound.
  const Case cases[] = {
      {kDataKindFirstGsiTile + 1, tiles.Gsi(1).Manager().name, "", "", false},
      {kDataKindFirstTileFolder + 2, "", "手元", "", false},
      {kDataKindFirstOtherTile + 19, "", "", "自前", false},
      {kDataKindFirstHistorical, "", "", "", true},
      {kDataKindOsm, "", "", "", false},
      {kDataKindFirstHistorical + kHistoricalSlots, "", "", "", false},
  };
  // The first row takes its expected name from the layer itself; were that name empty, the row
  // would pass without proving anything.
  EXPECT_FALSE(tiles.Gsi(1).Manager().name.empty());
  for (const Case& c : cases) {
    EXPECT_EQ(doc_->Tiles().GetGsimapLayerName(c.kind), c.gsi) << c.kind;
    EXPECT_EQ(doc_->Tiles().GetLocalTileLayerName(c.kind), c.local) << c.kind;
    EXPECT_EQ(doc_->Tiles().GetUserTileLayerName(c.kind), c.user) << c.kind;
    EXPECT_EQ(!doc_->Tiles().GetKjmapLayerName(c.kind).empty(), c.kjmap) << c.kind;
  }
}

}  // namespace
