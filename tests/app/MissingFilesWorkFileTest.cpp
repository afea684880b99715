// A work file opened while some of its files are missing (a renamed folder, an unplugged
// drive) loses none of their lines at the next save: each kind of file is hidden in turn, the
// work file opened and saved, and the saved file compared with the one first written.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/CKivApp.h"
#include "app/document/CKivDoc.h"
#include "app/document/RasterOpeners.h"
#include "app/document/UserLayerManager.h"
#include "common/DataKinds.h"
#include "common/MercatorDisplay.h"
#include "layers/Gen.h"
#include "platform/Settings.h"
#include "platform/UiServices.h"
#include "raster/ElevationManager.h"
#include "raster/Ras.h"
#include "raster/RasterImageManager.h"
#include "tests/layers/LayerFixtures.h"
#include "tests/raster/DemFixtures.h"
#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using platform::Settings;

// Saves a work file for a document with user layers, a placed image, map tiles and, if the fixture
// data is there, an elevation sheet, then repeats the round trip with one kind of file moved away
// each time. Small helpers make the images through Python's PIL and split and sort the saved lines
// for comparison. The cases share one document, one work folder and the first saved text, so each
// must put its files back before the next begins.
void MakeImage(const std::string& path, int w = 40, int h = 20) {
  ASSERT_EQ(testsupport::RunPython("import sys\nfrom PIL import Image\nImage.new('RGB', (int(sys.argv[2]), "
                                   "int(sys.argv[3])), (200, 180, 160)).save(sys.argv[1])\n",
                                   {path, std::to_string(w), std::to_string(h)})
                .exitCode,
            0);
}

// A closing line break adds no empty line: "a\r\n" gives one line and "a\r\nb" two. Empty input
// gives none.
std::vector<std::string> Lines(const std::string& bytes) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < bytes.size()) {
    const std::size_t end = bytes.find("\r\n", at);
    lines.push_back(bytes.substr(at, end - at));
    if (end == std::string::npos) break;
    at = end + 2;
  }
  return lines;
}

// Sorting a copy lets two files be compared without regard to order, while a lost or doubled line
// still shows.
std::vector<std::string> Sorted(std::vector<std::string> lines) {
  std::sort(lines.begin(), lines.end());
  return lines;
}

class MissingFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = Settings::Instance().FilePath();
    Settings::UseFile(dir_.path() / "VandrelokDesk.ini");
    mercator_ = MercatorDisplayFlag();
    Settings::Instance().SetInt("Config", "projMerca", 0);
    app_ = std::make_unique<CKivApp>();
    ASSERT_TRUE(app_->InitInstance());
    doc_ = app_->Document();
  }
  // The application is destroyed before the settings file is switched back, so nothing it stores
  // while closing reaches the previous file.
  void TearDown() override {
    app_.reset();
    Settings::UseFile(previous_);
    SetMercatorDisplayFlag(mercator_);
  }
  // A subfolder of the temporary folder, so files can be moved out of the work folder by a plain
  // rename and stay on the same disk.
  fs::path Work() const { return dir_.path() / "w"; }
  std::string At(const std::string& name) const { return (Work() / name).string(); }
  // The kind must belong to an image manager, because the result of the cast is dereferenced
  // directly.
  RasterImageManager& Images(int kind) { return *dynamic_cast<RasterImageManager*>(doc_->ManagerOfKind(kind)); }

  std::string LineFile(const std::string& name) {
    const fs::path path = Work() / name;
    fs::create_directories(path.parent_path());
    Gen layer;
    layerfixtures::MakeLineLayer(layer);
    // EXPECT is used because ASSERT returns without a value and so cannot stand in a function that
    // returns a string.
    EXPECT_EQ(layer.Save(path.string()), kResultSuccess);
    return path.string();
  }

  testsupport::TempDir dir_;
  fs::path previous_;
  bool mercator_ = false;
  std::unique_ptr<CKivApp> app_;
  CKivDoc* doc_ = nullptr;
};

TEST_F(MissingFiles, LinesOfEachKindOfMissingFileAreSavedAgain) {
  platform::ScopedRecordingUi ui;
  // Three user layers, the middle one read-only, snapping and settings of their own.
  ASSERT_TRUE(doc_->Users().OpenUserLayers({LineFile("data/a.gen"), LineFile("data/b.gen"), LineFile("data/c.gen")}));
  KivData& b = *doc_->Users().Layers()[1];
  DrawSetting look = b.GetDrawSettings();
  look.lineColor = 0x3366CC;
  look.lineStyle = 2;
  b.SetDrawSettings(look);
  b.SetSnapMode(2);
  b.SetReadOnly(true);
  doc_->Users().Layers()[2]->SetSnapMode(1);
  // The edit layer comes after the one hidden later, so dropping the missing layer from the count
  // would shift its place from third to second.
  doc_->Users().SetEditLayer(doc_->Users().Layers()[2].get());

  // An elevation sheet of its own folder.
  const bool elevation = !demfixtures::Folder().empty();
  // Without the fixture data the sheet is left out here and its case is skipped in the loop.
  if (elevation) {
    fs::create_directories(Work() / "dem");
    fs::copy_file(demfixtures::Folder() / "set/FG-GML-5339-46-DEM10B.xml", Work() / "dem/FG-GML-5339-46-DEM10B.xml");
    ASSERT_GT(doc_->Elevation()->OpenElevationFiles({At("dem/FG-GML-5339-46-DEM10B.xml")}, kDataKindFirstElevation + 1),
              0);
  }
  // A placed image with a display of its own, and three downloaded tiles.
  fs::create_directories(Work() / "img");
  MakeImage(At("img/geo.png"));
  // The last two numbers are the centre of the upper left pixel. With 0.01 degree pixels its
  // corner is at 140.0, 36.0, and the 40 x 20 image reaches to 140.4, 35.8.
  testsupport::WriteFileBytes(Work() / "img/geo.pgw", "0.01\n0\n0\n-0.01\n140.005\n35.995\n");
  OpenedLayer geo = OpenPlacedImageFile(At("img/geo.png"), 0, {});
  ASSERT_NE(geo.layer, nullptr);
  auto& placed = dynamic_cast<Ras&>(*geo.layer);
  ImageDispSetting faint = placed.Display();
  faint.alpha = 90;
  faint.tone = 1;
  placed.ApplyDispSettings(faint);
  // Registering takes over the layer, so the display settings are applied before geo.layer is
  // moved away.
  ASSERT_TRUE(Images(kDataKindAlignedImages).Register(std::move(geo.layer), At("img/geo.png")));
  std::vector<std::string> tiles;
  for (const char* t : {"3/1", "2/1", "2/2"}) {
    fs::create_directories(Work() / "std/2" / std::string(t).substr(0, 1));
    tiles.push_back(At("std/2/" + std::string(t) + ".png"));
    MakeImage(tiles.back(), 8, 8);
  }
  ASSERT_TRUE(Images(kDataKindGsiTileImages).OpenFiles(tiles, kDataKindGsiTileImages, OpenGsiTileImageFile));
  // The tiles take one setting through their manager, while the placed image above has its own.
  ImageDispSetting shared = Images(kDataKindGsiTileImages).SharedSetting();
  shared.alpha = 150;
  Images(kDataKindGsiTileImages).ApplySharedSetting(shared);
  ASSERT_TRUE(ui.Texts().empty()) << testing::PrintToString(ui.Texts());

  const std::string work = At("map.wrk");
  ASSERT_EQ(doc_->WriteWorkFile(work), kResultSuccess);
  const std::string first = testsupport::ReadFileBytes(work);
  // Checks the reference itself: if these lines were missing from the first save, a later save
  // without them would still compare equal. The paths are relative to the work file.
  for (const char* key : {"GenFile=data/b.gen", "ImageMapFile=img/geo.png", "ImageGsiFile2=std/2/3/1.png"}) {
    ASSERT_NE(first.find(key), std::string::npos) << key;
  }

  struct Case {
    const char* what;
    const char* hidden;  // a file or folder of the work folder
    bool inPlace;        // saved byte for byte, not only line for line
  } const cases[] = {
      {"a user layer between two others", "data/b.gen", true},
      {"the elevation sheet", "dem", false},
      {"the placed image", "img/geo.png", false},
      {"the downloaded tiles", "std", false},
  };
  for (const Case& c : cases) {
    if (std::string(c.hidden) == "dem" && !elevation) continue;
    const fs::path hidden = Work() / c.hidden;
    const fs::path away = dir_.path() / "away";
    // Renaming hides a single file or a whole folder alike. The name "away" is used by each case,
    // so it must be free again at the end of the pass.
    fs::rename(hidden, away);
    ui.Clear();
    ASSERT_EQ(doc_->ReadWorkFile(work), kResultSuccess) << c.what;
    // One message is expected for the whole reading, even when three tiles are missing together.
    ASSERT_EQ(ui.shown().size(), 1u) << c.what;
    EXPECT_NE(ui.shown()[0].text.find("次のファイルが見つかりません。"), std::string::npos) << c.what;
    // Saved beside the first work file, so the relative paths come out the same and the two texts
    // can be compared.
    const std::string again = At("again.wrk");
    ASSERT_EQ(doc_->WriteWorkFile(again), kResultSuccess) << c.what;
    const std::string saved = testsupport::ReadFileBytes(again);
    EXPECT_EQ(Sorted(Lines(saved)), Sorted(Lines(first))) << c.what << ": no line lost, none added";
    if (c.inPlace) {
      EXPECT_EQ(saved, first) << c.what;
    }
    // Must come before the second reading, which expects no message at all.
    fs::rename(away, hidden);
    // With the file back, the saved work file opens it again.
    ui.Clear();
    ASSERT_EQ(doc_->ReadWorkFile(again), kResultSuccess) << c.what;
    EXPECT_TRUE(ui.shown().empty()) << c.what << ": " << testing::PrintToString(ui.Texts());
  }
  // The layer lists count the kept layer: b, in its place, is read-only and snaps again.
  ASSERT_EQ(doc_->Users().Layers().size(), 3u);
  // These checks see the document as the last case left it, read from a work file that has been
  // saved again.
  EXPECT_TRUE(doc_->Users().Layers()[1]->IsReadOnly());
  EXPECT_EQ(doc_->Users().Layers()[1]->SnapModeBits(), 2);
  EXPECT_EQ(doc_->Users().EditLayer(), doc_->Users().Layers()[2].get());
}

}  // namespace
