// Converted fundamental-data files in the document: opened through the file dialog of kind
// 4 into the backgrounds their heads name, saved through the save dialog, offered when the
// work file is saved, and brought back by the work file's "VlkFile" lines.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/document/CKivDoc.h"
#include "app/document/DocManagerAccess.h"
#include "app/commands/VlkCommands.h"
#include "basemaps/KbnBackgroundManager.h"
#include "common/DataKinds.h"
#include "common/MercatorDisplay.h"
#include "platform/Settings.h"
#include "platform/UiServices.h"
#include "tests/basemaps/FgdFixtures.h"
#include "tests/support/TestSupport.h"

namespace {

using platform::Settings;

// Gives each test a document of its own, a settings file in a temporary folder and three generated
// GML files, and records the change flags the document sends out.
class VlkDocument : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = Settings::Instance().FilePath();
    // Comes before the document is created, so that the document works with the test's settings
    // and not with the user's.
    Settings::UseFile(dir_ / "VandrelokDesk.ini");
    mercator_ = MercatorDisplayFlag();
    // The flag is global to the process, so its old value is kept for TearDown.
    SetMercatorDisplayFlag(false);
    doc_ = std::make_unique<CKivDoc>(nullptr);
    QObject::connect(doc_.get(), &CKivDoc::DocumentChanged,
                     [this](unsigned what, const FRECT&) { heard_.push_back(what); });
    // The order fixes the indices used in the tests: gml_[0] is WA, gml_[1] RdEdg and gml_[2]
    // BldA.
    for (const char* e : {"WA", "RdEdg", "BldA"}) {
      const std::filesystem::path path = dir_ / "gml" / (std::string("FG-GML-") + e + ".xml");
      std::filesystem::create_directories(path.parent_path());
      testsupport::WriteFileBytes(path, fgdfixtures::WriteGml(fgdfixtures::MakeFeatures(e, 4, 3)));
      gml_.push_back(path.string());
    }
  }
  void TearDown() override {
    // The document goes first, while the test's settings file and display flag are still in force.
    doc_.reset();
    SetMercatorDisplayFlag(mercator_);
    Settings::UseFile(previous_);
  }
  // A converted file of the GML files in a background of kind code.
  std::string MakeVlk(int code, const std::vector<std::string>& gml, const std::string& name) {
    // The kind given here is the one a file's head names later, and so decides which background
    // takes the file.
    Kbn kbn(code);
    EXPECT_EQ(kbn.LoadGmlFiles(gml), static_cast<int>(gml.size()));
    const std::string path = (dir_ / "vlk" / name).string();
    std::filesystem::create_directories(dir_ / "vlk");
    EXPECT_EQ(kbn.SaveVlk(path), kResultSuccess);
    return path;
  }

  testsupport::TempDir dir_;
  std::filesystem::path previous_;
  std::unique_ptr<CKivDoc> doc_;
  std::vector<std::string> gml_;
  std::vector<unsigned> heard_;
  bool mercator_ = false;
};

}  // namespace

TEST_F(VlkDocument, FilesGoToTheBackgroundsTheirHeadsName) {
  const std::string level = MakeVlk(Kbn::kKind25000, {gml_[0], gml_[1]}, "level.vlk");
  const std::string basic = MakeVlk(Kbn::kKindBasic, {gml_[2]}, "basic.vlk");
  const std::string odd = (dir_ / "vlk" / "odd.vlk").string();
  std::string bytes = testsupport::ReadFileBytes(basic);
  // Only this byte differs from the valid basic file, so the file is skipped for its kind and not
  // for damage.
  bytes[24] = 9;  // a kind no background has
  testsupport::WriteFileBytes(odd, bytes);
  const std::string broken = (dir_ / "vlk" / "broken.vlk").string();
  testsupport::WriteFileBytes(broken, bytes.substr(0, 100));

  platform::ScopedRecordingUi ui;
  // A good file comes last, which shows that neither the odd nor the broken file stops the rest
  // from loading.
  ui.ScriptFiles({level, odd, broken, basic});
  doc_->OpenFilesOfKind(kDataKindVlk);
  ASSERT_EQ(ui.openDialogs().size(), 1u);
  EXPECT_EQ(ui.openDialogs()[0].title, "Vandrelok用 基盤地図情報形式ファイルの選択");
  // One sheet for each GML file that went into level.vlk; basic.vlk was made from one file and
  // gives one sheet.
  EXPECT_EQ(KbnOf(*doc_, kDataKindKbn25000)->Background().Sheets().size(), 2u);
  EXPECT_EQ(KbnOf(*doc_, kDataKindKbnBasic)->Background().Sheets().size(), 1u);
  EXPECT_TRUE(KbnOf(*doc_, kDataKindKbn2500)->Background().IsEmpty());
  EXPECT_TRUE(KbnOf(*doc_, kDataKindKbn25000)->Shown());
  ASSERT_EQ(ui.Texts().size(), 1u) << "only the broken head is reported; the odd kind is skipped";
  EXPECT_NE(ui.Texts()[0].find(broken), std::string::npos);
  EXPECT_EQ(doc_->GetLastFolder(CKivDoc::kFolderVlk), (dir_ / "vlk").string() + "/");
  ASSERT_FALSE(heard_.empty());
  EXPECT_NE(heard_.back() & CKivDoc::kChangeZoomToExtent, 0u) << "the first data zooms the view";
}

TEST_F(VlkDocument, SaveAsAndTheOfferWhenTheWorkFileIsSaved) {
  platform::ScopedRecordingUi ui;
  ASSERT_EQ(OpenFgdFiles(*doc_, gml_, kDataKindKbn2500), 3);
  const std::string vlk = (dir_ / "out" / "all.vlk").string();
  std::filesystem::create_directories(dir_ / "out");

  // No value means that the user cancelled the save dialog.
  ui.ScriptSaveFile(std::nullopt);
  SaveVlkAs(*doc_, kDataKindKbn2500);
  EXPECT_FALSE(std::filesystem::exists(vlk)) << "cancelled";

  // Saving the work file: the offer, then the save dialog, then the work file names the
  // converted file alone.
  const std::string work = (dir_ / "map.vlw").string();
  // Yes answers the offer to save a converted file; the save dialog scripted next then supplies
  // its path.
  ui.Script({platform::Answer::Yes});
  ui.ScriptSaveFile(platform::SaveFileChoice{vlk});
  doc_->SetWorkFilePath(work);
  doc_->OnWorkFileSave();
  ASSERT_TRUE(std::filesystem::exists(vlk));
  // The cancelled dialog above counts as the first, so the one from saving the work file has index
  // 1.
  ASSERT_EQ(ui.saveDialogs().size(), 2u);
  EXPECT_EQ(ui.saveDialogs()[1].filter, "Vandrelok用 基盤地図情報形式 (*.vlk)|*.vlk||");
  EXPECT_EQ(ui.saveDialogs()[1].defaultExtension, "vlk");
  EXPECT_EQ(doc_->GetLastFolder(CKivDoc::kFolderVlk), (dir_ / "out").string() + "/");
  const std::string text = testsupport::ReadFileBytes(work);
  // The path is written relative to the folder of the work file.
  EXPECT_NE(text.find("VlkFile=out/all.vlk"), std::string::npos);
  // The GML files are no longer listed, or the background would be named twice.
  EXPECT_EQ(text.find("Kbn2500File="), std::string::npos);
  const std::size_t questions = ui.Texts().size();
  doc_->OnWorkFileSave();
  // The background now has its converted file, so a second save raises no further question.
  EXPECT_EQ(ui.Texts().size(), questions) << "asked no more";

  // The work file brings the background back from the converted file.
  CKivDoc other(nullptr);
  ASSERT_EQ(other.ReadWorkFile(work), kResultSuccess);
  EXPECT_EQ(KbnOf(other, kDataKindKbn2500)->Background().Sheets().size(), 3u);
  // The sheet names the converted file as its source, not the GML file it was first read from.
  EXPECT_EQ(KbnOf(other, kDataKindKbn2500)->Background().Sheets()[0]->PathName(), vlk);

  // A failed save is reported with the path.
  ui.ScriptSaveFile(platform::SaveFileChoice{(dir_ / "missing" / "x.vlk").string()});
  SaveVlkAs(*doc_, kDataKindKbn2500);
  EXPECT_NE(ui.Texts().back().find("x.vlk"), std::string::npos);
}
