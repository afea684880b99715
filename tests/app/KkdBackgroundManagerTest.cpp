// The document's Digital Map 2500 background over the two folder sets of kkd_fixture.py:
// opening sets as category layers in degrees, the vector order and the composition, the
// switches through the document with their partial or whole redraws, the close list's
// one line per set, reopening refused, and the work file's lines written and read back.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QImage>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/document/CKivDoc.h"
#include "app/document/DocManagerAccess.h"
#include "app/document/DocLayerWindows.h"
#include "basemaps/KkdBackgroundManager.h"
#include "basemaps/kkd/Kkd.h"
#include "basemaps/ui/CDispKkdDlg.h"
#include "app/commands/SelectionCommands.h"
#include "draw/controls/ui/CComboListCtrl.h"
#include "layers/ui/CLayerSnapDlg.h"
#include "common/DataKinds.h"
#include "common/MercatorDisplay.h"
#include "platform/Settings.h"
#include "platform/UiServices.h"
#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using platform::Settings;
using S = KkdDispSetting;

class KkdBackgrounds : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = Settings::Instance().FilePath();
    Settings::UseFile(dir_ / "VandrelokDesk.ini");
    mercator_ = MercatorDisplayFlag();
    SetMercatorDisplayFlag(false);
    doc_ = std::make_unique<CKivDoc>(nullptr);
    const std::string module =
        testsupport::ReadFileBytes(std::string(VANDRELOK_SOURCE_DIR) + "/tests/basemaps/kkd_fixture.py");
    const auto r = testsupport::RunPython(module + "\nfor p in two_sets(sys.argv[1]): print(p)\n",
                                          {(dir_ / "sets").string()});
    ASSERT_EQ(r.exitCode, 0);
    a_ = (dir_ / "sets" / "13101a" / "13101a.txt").string();
    b_ = (dir_ / "sets" / "13101b" / "13101b.txt").string();
  }
  void TearDown() override {
    doc_.reset();
    SetMercatorDisplayFlag(mercator_);
    Settings::UseFile(previous_);
  }
  // Pixels of colour in the composition of the whole data extent on 400 x 400 pixels.
  int Count(QRgb colour) {
    FRECT extent;
    doc_->GetDataExtent(extent);
    VcTransform t;
    const double scale = 400 / (extent.xmax - extent.xmin);
    t.scaleX = t.scaleY = scale;
    t.offsetX = -extent.xmin * scale;
    t.offsetY = extent.ymax * scale;
    t.scaleDenominator = 2500;
    const RECT all{0, 0, 400, 400};
    QImage image(400, 400, QImage::Format_RGB32);
    image.fill(Qt::white);
    platform::Dc dc(&image);
    doc_->SetLayerImageStale();
    doc_->Composition().DrawMap(dc, t, all, all);
    int n = 0;
    for (int y = 0; y < 400; ++y) {
      for (int x = 0; x < 400; ++x) n += image.pixel(x, y) == colour ? 1 : 0;
    }
    return n;
  }

  testsupport::TempDir dir_;
  fs::path previous_;
  std::string a_, b_;
  std::unique_ptr<CKivDoc> doc_;
  bool mercator_ = false;
};

}  // namespace

TEST_F(KkdBackgrounds, SetsOpenDrawAndCloseByTheirLines) {
  platform::ScopedRecordingUi ui;
  KkdBackgroundManager* kkd = KkdOf(*doc_);
  ASSERT_NE(kkd, nullptr);
  EXPECT_TRUE(doc_->IsVectorBackgroundClosed());
  ASSERT_EQ(OpenKkdSets(*doc_, {a_, b_}), 14) << "seven categories per set";
  EXPECT_TRUE(kkd->Shown());
  ASSERT_EQ(doc_->VectorOrder().size(), 1u);
  EXPECT_EQ(doc_->VectorOrder()[0].kind, kDataKindDigitalMap2500);
  EXPECT_EQ(kkd->Layers()[0]->DisplayName(), "13101a（道路）");
  EXPECT_EQ(kkd->Layers()[0]->CoordinateKind(), 1);
  FRECT extent;
  doc_->GetDataExtent(extent);
  // The south-west corner of the first set, X -36000, Y -6000 of zone IX (cs2cs).
  EXPECT_NEAR(extent.xmin, 139.76705, 1e-4);
  EXPECT_NEAR(extent.ymin, 35.67550, 1e-4);

  EXPECT_GT(Count(qRgb(0, 255, 255)), 50) << "water filled in the area pass";
  S s = *GetKkdDispSetting(*doc_);
  s.values[S::kWater] = 0;
  SetKkdDispSetting(*doc_, s);
  EXPECT_EQ(Count(qRgb(0, 255, 255)), 0);

  // Opening a set again only warns.
  ui.Clear();
  EXPECT_EQ(OpenKkdSets(*doc_, {a_}), 0);
  ASSERT_EQ(ui.Texts().size(), 1u);
  EXPECT_EQ(ui.Texts()[0], a_ + " は既に開いてます。");

  std::vector<BackgroundCloser::BackgroundListLine> lines;
  doc_->Closer().FillBackgroundList(kDataKindDigitalMap2500, lines);
  ASSERT_EQ(lines.size(), 2u) << "one line per set";
  EXPECT_EQ(lines[0].text, "13101b");
  EXPECT_EQ(lines[1].text, "13101a");
  doc_->Closer().CloseBackgroundLayers(kDataKindDigitalMap2500, {lines[0].item});
  EXPECT_EQ(kkd->Layers().size(), 7u);
  for (const auto& l : kkd->Layers()) EXPECT_EQ(l->PathName(), a_);
  doc_->Closer().CloseBackgroundKind(kDataKindDigitalMap2500);
  EXPECT_TRUE(kkd->IsClosed());
  EXPECT_TRUE(doc_->VectorOrder().empty());
  EXPECT_TRUE(doc_->IsVectorBackgroundClosed());
}

// The family's row of the snap-layer window: a point near an arc of the sets snaps to its
// vertex only while the row is checked, the mode kept with the display switches.
TEST_F(KkdBackgrounds, ArcsSnapOnlyWhileTheirSnapRowIsChecked) {
  platform::ScopedRecordingUi ui;
  ASSERT_GT(OpenKkdSets(*doc_, {a_}), 0);
  KkdBackgroundManager* kkd = KkdOf(*doc_);
  // A vertex of the first arc of the sets, read from the data.
  FPOINT vertex{};
  bool found = false;
  for (const auto& l : kkd->Layers()) {
    const auto* sets = dynamic_cast<const Kkd*>(l.get());
    if (sets == nullptr) continue;
    for (const KkdArc& arc : sets->Arcs()) {
      if (arc.PointCount() < 2) continue;
      vertex = arc.points[1];
      found = true;
      break;
    }
    if (found) break;
  }
  ASSERT_TRUE(found);
  // 100,000 pixels a degree: the point lies 3 pixels from the vertex.
  VcTransform t;
  t.scaleX = 100000.0;
  t.scaleY = -100000.0;
  t.scaleDenominator = 2500.0;
  for (const auto& l : kkd->Layers()) l->SetTransform(t);
  const FPOINT q{vertex.x + 3e-5, vertex.y};

  doc_->LayerWindows().OnSnapLayers();
  CLayerSnapDlg* window = doc_->LayerWindows().SnapWindow();
  ASSERT_NE(window, nullptr);
  CComboListCtrl* backgrounds = window->BackgroundList();
  ASSERT_EQ(backgrounds->rowCount(), 1);
  EXPECT_EQ(backgrounds->GetItemText(0, 0), "数値地図2500（空間データ基盤）");
  EXPECT_EQ(backgrounds->GetItemText(0, 1), "頂点");
  EXPECT_FALSE(backgrounds->GetCheck(0));
  FPOINT p = q;
  EXPECT_EQ(doc_->Selection().SnapPoint(&p, 0, 0), 0) << "the row unchecked";
  EXPECT_EQ(p.x, q.x);

  backgrounds->SetCheck(0, true);
  EXPECT_EQ(doc_->DisplaySetting().digitalMap2500Snap, 1);
  p = q;
  EXPECT_EQ(doc_->Selection().SnapPoint(&p, 0, 0), 1);
  EXPECT_EQ(p.x, vertex.x);
  EXPECT_EQ(p.y, vertex.y);
  // Hidden sets are no snap target.
  DocDisplaySetting hidden = doc_->DisplaySetting();
  *hidden.ShownSwitch(kDataKindDigitalMap2500) = false;
  doc_->SetDisplaySetting(hidden, false);
  p = q;
  EXPECT_EQ(doc_->Selection().SnapPoint(&p, 0, 0), 0) << "the sets hidden";
  *hidden.ShownSwitch(kDataKindDigitalMap2500) = true;
  doc_->SetDisplaySetting(hidden, false);

  backgrounds->SetCheck(0, false);
  EXPECT_EQ(doc_->DisplaySetting().digitalMap2500Snap, 0);
  p = q;
  EXPECT_EQ(doc_->Selection().SnapPoint(&p, 0, 0), 0) << "the row unchecked again";
  // The window shows the stored mode when it is filled again.
  DocDisplaySetting segments = doc_->DisplaySetting();
  segments.digitalMap2500Snap = 3;
  doc_->SetDisplaySetting(segments, false);
  window->Refresh();
  EXPECT_TRUE(backgrounds->GetCheck(0));
  EXPECT_EQ(backgrounds->GetItemText(0, 1), "頂点と線分");
}

TEST_F(KkdBackgrounds, LayerSwitchesRedrawTheSetsAndNameSwitchesTheMap) {
  platform::ScopedRecordingUi ui;
  ASSERT_GT(OpenKkdSets(*doc_, {a_}), 0);
  std::vector<FRECT> areas;
  QObject::connect(doc_.get(), &CKivDoc::DocumentChanged, [&](unsigned, const FRECT& r) { areas.push_back(r); });
  S s = *GetKkdDispSetting(*doc_);
  s.values[S::kRoads] = 0;
  s.values[S::kBlockCodes] = 1;
  s.values[S::kSheetNames] = 1;
  SetKkdDispSetting(*doc_, s);
  ASSERT_EQ(areas.size(), 1u);
  EXPECT_NE(areas[0], FRECT{}) << "only the sets' area";
  SetKkdDispSetting(*doc_, s);
  EXPECT_EQ(areas.size(), 1u) << "an equal record changes nothing";
  s.values[S::kRoadNames] = 1;
  SetKkdDispSetting(*doc_, s);
  ASSERT_EQ(areas.size(), 2u);
  EXPECT_EQ(areas[1], FRECT{}) << "a name switch redraws the whole map";
}

TEST_F(KkdBackgrounds, TheDisplayDialogAppliesEachClick) {
  platform::ScopedRecordingUi ui;
  ASSERT_GT(OpenKkdSets(*doc_, {a_}), 0);
  KkdDispTarget target;
  target.get = [this] { return *GetKkdDispSetting(*doc_); };
  target.set = [this](const S& s) { SetKkdDispSetting(*doc_, s); };
  {
    CDispKkdDlg dialog(target);
    EXPECT_EQ(dialog.windowTitle().toStdString(), "数値地図2500");
    const struct {
      int box;
      const char* label;
      bool checked;
    } boxes[] = {{1021, "市区町村界", true}, {1028, "公共建物", true}, {1029, "市区町村名", false},
                 {1035, "名称", false},       {1037, "名称", false},    {1039, "図名", false}};
    for (const auto& b : boxes) {
      auto* box = dialog.findChild<QCheckBox*>(QString::number(b.box));
      ASSERT_NE(box, nullptr) << b.box;
      EXPECT_EQ(box->text().toStdString(), b.label);
      EXPECT_EQ(box->isChecked(), b.checked) << b.box;
    }
    dialog.findChild<QCheckBox*>("1029")->click();
    dialog.findChild<QCheckBox*>("1026")->click();
    EXPECT_EQ(GetKkdDispSetting(*doc_)->values[S::kMunicipalityNames], 1);
    EXPECT_EQ(GetKkdDispSetting(*doc_)->values[S::kWater], 0);
  }
  CDispKkdDlg again(target);
  EXPECT_TRUE(again.findChild<QCheckBox*>("1029")->isChecked()) << "reopened as last applied";
  EXPECT_FALSE(again.findChild<QCheckBox*>("1026")->isChecked());
}

TEST_F(KkdBackgrounds, WorkFileBringsSetsAndSwitchesBack) {
  platform::ScopedRecordingUi ui;
  ASSERT_GT(OpenKkdSets(*doc_, {a_, b_}), 0);
  S s = *GetKkdDispSetting(*doc_);
  s.values[S::kParks] = 0;
  s.values[S::kSheetNames] = 1;
  SetKkdDispSetting(*doc_, s);
  const std::string work = (dir_ / "map.vlw").string();
  ASSERT_EQ(doc_->WriteWorkFile(work), kResultSuccess);
  const std::string text = testsupport::ReadFileBytes(work);
  EXPECT_NE(text.find("KkdFile=sets/13101a/13101a.txt"), std::string::npos) << text;
  EXPECT_NE(text.find("KkdFile=sets/13101b/13101b.txt"), std::string::npos) << text;
  EXPECT_EQ(text.find("KkdFile=sets/13101a/13101a.txt", text.find("KkdFile=sets/13101a") + 1), std::string::npos)
      << "one line per set";
  EXPECT_NE(text.find("KkdDisp=1,1,1,1,1,1,0,1,0,0,0,0,0,0,0,0,0,0,1"), std::string::npos) << text;

  CKivDoc other(nullptr);
  ASSERT_EQ(other.ReadWorkFile(work), kResultSuccess);
  ASSERT_NE(KkdOf(other), nullptr);
  EXPECT_EQ(KkdOf(other)->Layers().size(), 14u);
  EXPECT_EQ(*GetKkdDispSetting(other), s);

  // Display values: 16 fields or fewer are ignored; 17 or 18 leave the sheet switches as
  // they are (the frames on, the names off before the line); 19 set them.
  const struct {
    const char* value;
    bool read;
    int sheetFrames;
    int sheetNames;
  } values[] = {{"0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0", false, 1, 0},
                {"0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,1", true, 1, 0},
                {"0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,1,1", true, 1, 0},
                {"0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,1,0,1", true, 0, 1}};
  for (const auto& v : values) {
    S r = s;
    r.values[S::kSheetFrames] = 1;
    r.values[S::kSheetNames] = 0;
    EXPECT_EQ(r.ReadDispValue(v.value), v.read) << v.value;
    EXPECT_EQ(r.values[S::kSheetFrames], v.sheetFrames) << v.value;
    EXPECT_EQ(r.values[S::kSheetNames], v.sheetNames) << v.value;
    if (v.read) {
      EXPECT_EQ(r.values[S::kPublicBuildingNames], 1) << v.value;
    }
  }
}

TEST_F(KkdBackgrounds, AFailedCategoryEndsItsSetAndKeepsTheEarlierOnes) {
  platform::ScopedRecordingUi ui;
  // Water is the set's last category: the six before it stay open.
  fs::remove(dir_ / "sets" / "13101a" / "mizu" / "mizu.pgn");
  EXPECT_EQ(OpenKkdSets(*doc_, {a_, (dir_ / "nowhere" / "x.txt").string()}), 6);
  const auto texts = ui.Texts();
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_NE(texts[0].find("mizu.pgn"), std::string::npos) << texts[0];
  EXPECT_NE(texts[0].find("を開くことができません。"), std::string::npos) << texts[0];
  EXPECT_NE(texts[1].find("x.txt"), std::string::npos) << texts[1];
  EXPECT_EQ(KkdOf(*doc_)->Layers().back()->DisplayName(), "13101a（その他）");
}

TEST_F(KkdBackgrounds, ASetThatFailsToLoadIsReportedOnce) {
  platform::ScopedRecordingUi ui;
  // A header of 13 fields is refused without a message of the reader's own: the roads, the
  // set's first category, fail and the set opens nothing.
  testsupport::WriteFileBytes(dir_ / "sets" / "13101a" / "road" / "roadntwk.arc",
                              "FH,1,2,3,1,6,9,1,2,3,4,5,6\nL2110,1,1,2\n0,0\n1,1\n");
  EXPECT_EQ(OpenKkdSets(*doc_, {a_}), 0);
  EXPECT_EQ(ui.Texts(), std::vector<std::string>{a_ + "\n\nデータがないか形式が正しくありません。\n"});
  EXPECT_TRUE(doc_->VectorOrder().empty());
  // A missing file is reported where it was read, and the set is not reported again.
  ui.Clear();
  fs::remove(dir_ / "sets" / "13101b" / "road" / "roadntwk.arc");
  EXPECT_EQ(OpenKkdSets(*doc_, {b_}), 0);
  ASSERT_EQ(ui.Texts().size(), 1u);
  EXPECT_NE(ui.Texts()[0].find("roadntwk.arc"), std::string::npos) << ui.Texts()[0];
}
