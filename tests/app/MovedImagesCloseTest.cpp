// Images placed by hand keep their new place only in their position files: closing all the
// placed images of the close list asks for each moved one, and the save questions before the
// program ends (or a work file replaces the document) ask once for all moved images.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/document/CKivDoc.h"
#include "common/DataKinds.h"
#include "layers/BackgroundListManager.h"
#include "platform/UiServices.h"
#include "raster/ImgMap.h"
#include "raster/ImgNrm.h"
#include "tests/app/BareDocumentTest.h"

namespace {

namespace fs = std::filesystem;

class MovedImages : public BareDocumentTest {
 protected:
  // An image of kind listKind with its position file beside it (not written yet), moved when
  // asked.
  template <typename Image>
  Image* Add(int listKind, const std::string& name, bool moved) {
    auto image = std::make_unique<Image>();
    image->SetDataKind(listKind);
    image->SetPathName(Path(name + ".png"));
    image->SetPositionPath(Path(name + ".imw"));
    image->SetDisplayName(name + ".png");
    image->SetCorners({{{140, 35}, {140, 35.1}, {140.2, 35.1}, {140.2, 35}}});
    if (moved) image->AddEdits(1);
    Image* raw = image.get();
    BackgroundListOf(*doc_, listKind)->push_back(std::move(image));
    return raw;
  }
  bool PositionWritten(const std::string& name) const { return fs::exists(dir_ / (name + ".imw")); }
  // Closes every image without a question: none counts as moved any more.
  void CloseQuietly() {
    for (int kind : {kDataKindNormalisedImages, kDataKindAlignedImages}) {
      for (const auto& image : *BackgroundListOf(*doc_, kind)) image->SetEditCount(0);
      doc_->Closer().CloseBackgroundKind(kind);
    }
  }
};

TEST_F(MovedImages, CloseAllOfThePlacedImagesAsksForEachMovedOne) {
  platform::ScopedRecordingUi ui;
  Add<ImgMap>(kDataKindAlignedImages, "a", true);
  ImgMap* b = Add<ImgMap>(kDataKindAlignedImages, "b", true);
  Add<ImgMap>(kDataKindAlignedImages, "c", false);
  doc_->ImageAlign().SetCurrentImage(b);
  // From the tail: b first, then a.
  ui.Script({platform::Answer::Yes, platform::Answer::No});
  doc_->Closer().CloseBackgroundKind(kDataKindAlignedImages);
  ASSERT_EQ(ui.shown().size(), 2u);
  EXPECT_EQ(ui.shown()[0].text, "b.png の位置設定ファイルを保存しますか？");
  EXPECT_EQ(ui.shown()[1].text, "a.png の位置設定ファイルを保存しますか？");
  EXPECT_TRUE(PositionWritten("b"));
  EXPECT_FALSE(PositionWritten("a"));
  EXPECT_FALSE(PositionWritten("c"));
  EXPECT_TRUE(BackgroundListOf(*doc_, kDataKindAlignedImages)->empty());
  EXPECT_EQ(doc_->ImageAlign().CurrentImage(), nullptr);
}

TEST_F(MovedImages, SaveQuestionsBeforeTheEndAskForAllMovedImages) {
  struct Case {
    platform::Answer answer;
    bool result;
    bool written;
  } const cases[] = {
      {platform::Answer::Cancel, false, false},
      {platform::Answer::No, true, false},
      {platform::Answer::Yes, true, true},
  };
  for (const Case& c : cases) {
    CloseQuietly();
    for (const char* name : {"n", "m"}) fs::remove(dir_ / (std::string(name) + ".imw"));
    Add<ImgNrm>(kDataKindNormalisedImages, "n", true);
    Add<ImgMap>(kDataKindAlignedImages, "m", true);
    Add<ImgMap>(kDataKindAlignedImages, "still", false);
    platform::ScopedRecordingUi ui;
    ui.Script({c.answer});
    EXPECT_EQ(doc_->QuerySaveAll(), c.result);
    ASSERT_EQ(ui.shown().size(), 1u);
    EXPECT_EQ(ui.shown()[0].text, "位置を変更した地図画像が 2 あります。設定を保存しますか？");
    EXPECT_EQ(PositionWritten("n"), c.written);
    EXPECT_EQ(PositionWritten("m"), c.written);
    EXPECT_FALSE(PositionWritten("still"));
    EXPECT_EQ(doc_->ImageAlign().CountMovedImages(), c.written ? 0 : 2);
    if (c.written) {
      ui.Script({});
      EXPECT_TRUE(doc_->QuerySaveAll()) << "nothing moved is left to ask about";
      EXPECT_EQ(ui.shown().size(), 1u);
    }
  }
  CloseQuietly();
}

}  // namespace
