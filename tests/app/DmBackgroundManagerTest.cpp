// The document's DM background: opening files with a zone (and with none, through the
// zone question), the vector order and the composition, replacing the display settings,
// the close list and the work file written and read back, both display-line lengths.
#include <gtest/gtest.h>

#include <QImage>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/document/CKivDoc.h"
#include "app/document/DocManagerAccess.h"
#include "app/document/DataKindInfo.h"
#include "basemaps/DmBackgroundManager.h"
#include "common/DataKinds.h"
#include "common/MercatorDisplay.h"
#include "platform/Settings.h"
#include "platform/UiServices.h"
#include "tests/basemaps/DmFixtures.h"
#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using platform::Settings;

// A road across the sheet, in metres of zone 9 around lower left X -36000, Y -6000.
const char* kRoad =
    "out(sheet_header(level=500, lower_left=(-36000, -6000), unit=999) + element(2, 2101, [(100, 0), (100, 400)]) +"
    " text_element(8113, '丸の内', (200, 200), size=25))";

// Runs a document without the application. The settings file and the Mercator flag are global to
// the process, so both are saved, replaced and put back around each test.
class DmBackgrounds : public ::testing::Test {
 protected:
  // The settings are redirected and the flag cleared before the document is created, so that it
  // never sees the user's own values. Both sheets get the same bytes; the tests tell them apart by
  // file name.
  void SetUp() override {
    previous_ = Settings::Instance().FilePath();
    Settings::UseFile(dir_ / "VandrelokDesk.ini");
    mercator_ = MercatorDisplayFlag();
    SetMercatorDisplayFlag(false);
    doc_ = std::make_unique<CKivDoc>(nullptr);
    fs::create_directories(dir_ / "dm");
    a_ = dir_ / "dm" / "09a.dm";
    b_ = dir_ / "dm" / "09b.dm";
    const std::string road = dmfixtures::Make(kRoad);
    testsupport::WriteFileBytes(a_, road);
    testsupport::WriteFileBytes(b_, road);
  }
  // The document goes first, while the temporary settings are still in force; the saved flag and
  // path come back after it.
  void TearDown() override {
    doc_.reset();
    SetMercatorDisplayFlag(mercator_);
    Settings::UseFile(previous_);
  }
  // Declared first and so destroyed last: the folder outlives the other members that point into
  // it.
  testsupport::TempDir dir_;
  fs::path previous_;
  fs::path a_, b_;
  std::unique_ptr<CKivDoc> doc_;
  bool mercator_ = false;
};

}  // namespace

TEST_F(DmBackgrounds, OpenDrawCloseAndTheKindsRows) {
  platform::ScopedRecordingUi ui;
  const DataKindInfo* row = FindDataKindInfo(kDataKindDm);
  ASSERT_NE(row, nullptr);
  EXPECT_NE(row->opener, nullptr) << "the vector open menu's DM entry reaches the file dialog";
  DmBackgroundManager* dm = DmOf(*doc_);
  ASSERT_NE(dm, nullptr);
  EXPECT_TRUE(doc_->IsVectorBackgroundClosed());
  // Without the application there is no zone question: zone 0 opens nothing.
  EXPECT_EQ(OpenDmFiles(*doc_, {a_.string()}, 0, 0), 0);
  // The return value is the number of files opened, here both, with zone 9 given by the caller.
  ASSERT_EQ(OpenDmFiles(*doc_, {a_.string(), b_.string()}, 9, 0), 2);
  EXPECT_TRUE(dm->Shown());
  EXPECT_FALSE(doc_->IsVectorBackgroundClosed());
  // Two files make one entry, because the vector order lists the DM background as a whole.
  ASSERT_EQ(doc_->VectorOrder().size(), 1u);
  EXPECT_EQ(doc_->VectorOrder()[0].kind, kDataKindDm);
  FRECT extent;
  doc_->GetDataExtent(extent);
  EXPECT_NEAR(extent.xmin, 139.7, 0.2);
  EXPECT_NEAR(extent.ymin, 35.7, 0.2);

  // The composition draws the road (grey) through the line pass.
  VcTransform t;
  // The width of the data fills 400 pixels. The offsets bring xmin to column 0 and ymax to row 0,
  // with rows counted downward, so the road falls inside the image.
  const double scale = 400 / (extent.xmax - extent.xmin);
  t.scaleX = t.scaleY = scale;
  t.offsetX = -extent.xmin * scale;
  t.offsetY = extent.ymax * scale;
  t.scaleDenominator = 2500;
  const RECT all{0, 0, 400, 400};
  // Counts the pixels of exactly the road's grey in a fresh white image. The layer image is marked
  // stale first; otherwise a cached one could hide a changed display setting.
  auto ink = [&] {
    QImage image(400, 400, QImage::Format_RGB32);
    image.fill(Qt::white);
    platform::Dc dc(&image);
    doc_->SetLayerImageStale();
    doc_->Composition().DrawMap(dc, t, all, all);
    int n = 0;
    for (int y = 0; y < 400; ++y) {
      for (int x = 0; x < 400; ++x) n += image.pixel(x, y) == qRgb(0x80, 0x80, 0x80) ? 1 : 0;
    }
    return n;
  };
  EXPECT_GT(ink(), 100);
  // This is a copy, so the change takes effect only when it is handed back through
  // SetDmDispSetting. With group 1 hidden the grey count must drop from over 100 to under 20.
  DmDispSetting s = *GetDmDispSetting(*doc_);
  s.groupShown[1] = 0;
  SetDmDispSetting(*doc_, s);
  EXPECT_EQ(GetDmDispSetting(*doc_)->groupShown[1], 0);
  EXPECT_LT(ink(), 20);

  std::vector<BackgroundCloser::BackgroundListLine> lines;
  doc_->Closer().FillBackgroundList(kDataKindDm, lines);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].text, "09a.dm");
  // A list line carries the item that identifies its file for closing. Closing the first leaves
  // 09b.dm open; closing the kind then removes the rest and its entry in the vector order.
  doc_->Closer().CloseBackgroundLayers(kDataKindDm, {lines[0].item});
  EXPECT_EQ(dm->Background().Files().size(), 1u);
  doc_->Closer().CloseBackgroundKind(kDataKindDm);
  EXPECT_TRUE(dm->IsClosed());
  EXPECT_TRUE(doc_->VectorOrder().empty());
  EXPECT_TRUE(doc_->IsVectorBackgroundClosed());
}

TEST_F(DmBackgrounds, WorkFileBringsFilesAndSettingsBack) {
  platform::ScopedRecordingUi ui;
  ASSERT_EQ(OpenDmFiles(*doc_, {a_.string()}, 9, 1), 1);
  // The fields are changed before writing so that the comparison after reading tests restored
  // values.
  DmDispSetting s = *GetDmDispSetting(*doc_);
  s.groupShown[0] = 1;
  s.scaleLimited = 1;
  s.smallestScale = 30000;
  SetDmDispSetting(*doc_, s);
  const std::string work = (dir_ / "map.vlw").string();
  ASSERT_EQ(doc_->WriteWorkFile(work), kResultSuccess);
  const std::string text = testsupport::ReadFileBytes(work);
  // The path is stored relative to the work file's folder, followed by the zone and the datum
  // value given to OpenDmFiles.
  EXPECT_NE(text.find("DmFile=dm/09a.dm,9,1"), std::string::npos) << text;
  EXPECT_NE(text.find("DmDisp="), std::string::npos);

  // A second document reads the file, so nothing held by the first can make the checks pass.
  CKivDoc other(nullptr);
  ASSERT_EQ(other.ReadWorkFile(work), kResultSuccess);
  ASSERT_NE(DmOf(other), nullptr);
  ASSERT_EQ(DmOf(other)->Background().Files().size(), 1u);
  EXPECT_TRUE(DmOf(other)->Background().Files()[0]->TokyoConverted());
  EXPECT_EQ(DmOf(other)->Background().Files()[0]->PlaneZone(), 9);
  EXPECT_EQ(*GetDmDispSetting(other), s);

  // The older display line (453 fields) keeps the default scale range; a "DmFile" line
  // without its zone and datum opens nothing.
  DmBackgroundManager* dm = DmOf(other);
  std::string line;
  s.WriteWorkLine(line, "");
  // Dropping the first and last characters leaves the bare value. Each pass of the loop then cuts
  // the last comma and what follows it, three fields in all. Scale limiting was 1 in the full line
  // and must now read 0, while the group flag, further forward, is kept.
  std::string value = line.substr(1, line.size() - 2);
  for (int i = 0; i < 3; ++i) value.erase(value.rfind(','));
  EXPECT_TRUE(dm->ReadWorkFileLine("DmDisp", value));
  EXPECT_EQ(dm->Background().DispSetting().scaleLimited, 0);
  EXPECT_EQ(dm->Background().DispSetting().groupShown[0], 1);
  // The file itself exists, so the refusal comes from the missing datum field; the file count
  // below stays at 1.
  EXPECT_FALSE(dm->ReadWorkFilePathLine("DmFile", WorkPathValue{"dm/09b.dm", "9"}, b_.string()));
  EXPECT_FALSE(dm->ReadWorkFileLine("DmDisp", "1,1,1")) << "too short: kept by the document";
  EXPECT_EQ(dm->Background().Files().size(), 1u);
  EXPECT_FALSE(dm->ReadWorkFileLine("VlmFile", "x.vlm,9,0")) << "own-format lines are not read";
}
