// The close list of the raster image kinds: the published images listed by name, the KML
// overlays with their image and KML file, the other images newest first; "閉じる" closes
// the chosen images and the list stays, "全て閉じる" closes the kind and ends it. Closing
// the tile images leaves their files where they are.
#include <gtest/gtest.h>

#include <QListWidget>
#include <QPushButton>
#include <QTimer>

#include <filesystem>
#include <string>
#include <vector>

#include "app/ui/CBakAdminDlg.h"
#include "app/document/CKivDoc.h"
#include "app/document/RasterOpeners.h"
#include "common/DataKinds.h"
#include "platform/UiServices.h"
#include "raster/RasterImageManager.h"
#include "tests/app/BareDocumentTest.h"
#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;

// ASSERT_EQ returns from this helper only, so after a failed image write the calling test runs on
// and stops where it needs the file. Pillow picks the format from the suffix, which lets one
// helper write both PNG and JPEG.
void MakeImage(const std::string& path) {
  ASSERT_EQ(testsupport::RunPython("import sys\nfrom PIL import Image\nImage.new('RGB', (16, 8), 90).save(sys.argv[1])\n",
                                   {path})
                .exitCode,
            0);
}

class BackgroundAdmin : public BareDocumentTest {
 protected:
  // The cast result is dereferenced at once, so kind has to be one whose manager is a
  // RasterImageManager.
  RasterImageManager& Images(int kind) { return *dynamic_cast<RasterImageManager*>(doc_->ManagerOfKind(kind)); }
  // Reads the rows from the widget itself, top to bottom, so a comparison covers both the wording
  // and the order shown.
  static std::vector<std::string> Lines(const CBakAdminDlg& dlg) {
    std::vector<std::string> lines;
    for (int i = 0; i < dlg.List()->count(); ++i) lines.push_back(dlg.List()->item(i)->text().toStdString());
    return lines;
  }
};

TEST_F(BackgroundAdmin, PublishedImagesAreListedByNameTheOthersNewestFirst) {
  platform::ScopedRecordingUi ui;
  // The opening order 46, 35, 45 is neither the name order nor its own reverse (45, 35, 46), so
  // the expected 35, 45, 46 can only come from sorting by name.
  const std::vector<std::string> relief = {"533946.png", "533935.png", "533945.png"};
  std::vector<std::string> paths;
  for (const std::string& name : relief) {
    MakeImage(Path(name));
    paths.push_back(Path(name));
  }
  ASSERT_TRUE(Images(kDataKindReliefImages).OpenFiles(paths, kDataKindReliefImages, OpenReliefImageFile));
  CBakAdminDlg reliefList(*doc_, kDataKindReliefImages);
  EXPECT_EQ(Lines(reliefList), (std::vector<std::string>{"533935.png", "533945.png", "533946.png"}));

  for (const char* name : {"first.jpg", "second.jpg"}) {
    MakeImage(Path(name));
    // Cutting four characters turns "first.jpg" into "first", giving first.jgw beside the image. A
    // world file gives the centre of the upper left pixel: with 0.025 degrees a pixel, 139.5125
    // and 35.9875 put the image corner at 139.5 east, 36.0 north.
    testsupport::WriteFileBytes(dir_ / (std::string(name, 0, std::string(name).size() - 4) + ".jgw"),
                                "0.025\n0\n0\n-0.025\n139.5125\n35.9875\n");
  }
  ASSERT_TRUE(Images(kDataKindNormalisedImages)
                  .OpenFiles({Path("first.jpg"), Path("second.jpg")}, kDataKindNormalisedImages, OpenNormalizedImageFile));
  CBakAdminDlg normalised(*doc_, kDataKindNormalisedImages);
  EXPECT_EQ(Lines(normalised), (std::vector<std::string>{"second.jpg", "first.jpg"}));

  // The href in the KML is relative to the folder of the KML file, so the image has to lie beside
  // it; the expected row shows that the list gives the resolved path.
  fs::create_directories(dir_ / "kml");
  MakeImage(Path("kml/o.png"));
  const std::string kml = Path("kml/o.kml");
  testsupport::WriteFileBytes(kml, R"(<?xml version="1.0" encoding="UTF-8"?>
<kml xmlns="http://www.opengis.net/kml/2.2"><Document>
<GroundOverlay><name>北</name><Icon><href>o.png</href></Icon>
<LatLonBox><north>36</north><south>35.5</south><east>140.5</east><west>139.5</west></LatLonBox></GroundOverlay>
</Document></kml>)");
  ASSERT_TRUE(Images(kDataKindKmlOverlays).OpenFiles({kml}, kDataKindKmlOverlays, OpenKmlOverlayFile));
  CBakAdminDlg overlays(*doc_, kDataKindKmlOverlays);
  EXPECT_EQ(Lines(overlays), (std::vector<std::string>{"[北]  [" + Path("kml/o.png") + "]  [" + kml + "]"}));
}

TEST_F(BackgroundAdmin, CloseChosenImagesThenAllOfTheKind) {
  platform::ScopedRecordingUi ui;
  std::vector<std::string> paths;
  for (const char* name : {"a.jpg", "b.jpg", "c.jpg"}) {
    MakeImage(Path(name));
    // Here the string constructor repeats one character once: "a.jpg" gives "a" and so a.jgw.
    testsupport::WriteFileBytes(dir_ / (std::string(1, name[0]) + ".jgw"), "0.025\n0\n0\n-0.025\n139.5125\n35.9875\n");
    paths.push_back(Path(name));
  }
  ASSERT_TRUE(Images(kDataKindNormalisedImages).OpenFiles(paths, kDataKindNormalisedImages, OpenNormalizedImageFile));
  CBakAdminDlg dlg(*doc_, kDataKindNormalisedImages);
  // The buttons are found by their Qt object names, so renaming them in the dialog makes these
  // lookups return null.
  auto* close = dlg.findChild<QPushButton*>("1071");
  auto* closeAll = dlg.findChild<QPushButton*>("1072");
  ASSERT_EQ(Lines(dlg), (std::vector<std::string>{"c.jpg", "b.jpg", "a.jpg"}));
  EXPECT_FALSE(close->isEnabled());
  // Newest first, rows 0 and 2 are c.jpg and a.jpg, which leaves the middle image b.jpg. Choosing
  // rows that are not adjacent shows that each selected row is matched to its own image.
  dlg.List()->item(0)->setSelected(true);
  dlg.List()->item(2)->setSelected(true);
  ASSERT_TRUE(close->isEnabled());
  close->click();
  ASSERT_EQ(Images(kDataKindNormalisedImages).Layers().size(), 1u);
  EXPECT_EQ(Images(kDataKindNormalisedImages).Layers()[0]->DisplayName(), "b.jpg");
  EXPECT_EQ(Lines(dlg), (std::vector<std::string>{"b.jpg"}));
  EXPECT_FALSE(close->isEnabled()) << "disabled again by the fill";
  EXPECT_EQ(dlg.result(), 0) << "the list stays open";

  // exec() blocks in its own event loop, so the click is queued beforehand and is delivered once
  // that loop runs. Clicking first would finish the dialog before exec() opened it, and nothing
  // would then end the loop.
  QTimer::singleShot(0, [closeAll] { closeAll->click(); });
  EXPECT_EQ(dlg.exec(), QDialog::Accepted);
  EXPECT_TRUE(Images(kDataKindNormalisedImages).IsClosed());
  for (const std::string& p : paths) EXPECT_TRUE(fs::exists(p)) << "closing deletes no file";
}

TEST_F(BackgroundAdmin, ClosingTheTileImagesLeavesTheirFiles) {
  platform::ScopedRecordingUi ui;
  std::vector<std::string> tiles;
  for (const char* t : {"3/1", "2/1"}) {
    // With a character pointer the second argument is a length, so "3/1" gives the folder "3" and
    // the tile becomes std/2/3/1.png.
    fs::create_directories(dir_ / "std" / "2" / std::string(t, 1));
    tiles.push_back(Path("std/2/" + std::string(t) + ".png"));
    MakeImage(tiles.back());
  }
  ASSERT_TRUE(Images(kDataKindGsiTileImages).OpenFiles(tiles, kDataKindGsiTileImages, OpenGsiTileImageFile));
  ASSERT_EQ(Images(kDataKindGsiTileImages).Layers().size(), 2u);
  // This goes through the document's closer directly, without a dialog, so the check on the files
  // covers the closing itself.
  doc_->Closer().CloseBackgroundKind(kDataKindGsiTileImages);
  EXPECT_TRUE(Images(kDataKindGsiTileImages).IsClosed());
  for (const std::string& p : tiles) EXPECT_TRUE(fs::exists(p)) << p;
}

}  // namespace
