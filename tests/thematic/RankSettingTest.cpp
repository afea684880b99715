#include <gtest/gtest.h>

#include "layers/Gen.h"
#include "thematic/RankSetting.h"

namespace {

// The layer holds the record; editors hand back whole copies and learn whether anything
// changed, as the display settings do.
TEST(RankSetting, TheLayerReplacesTheWholeRecordOnlyWhenItDiffers) {
  Gen layer;
  EXPECT_EQ(layer.GetRankSetting(), nullptr) << "none until a classification is made";
  RankSetting edited;
  edited.opacity = 128;
  EXPECT_FALSE(layer.SetRankSetting(edited)) << "no record to replace";
  EXPECT_EQ(layer.GetRankSetting(), nullptr);

  layer.EnsureRankSetting();
  ASSERT_NE(layer.GetRankSetting(), nullptr);
  EXPECT_EQ(*layer.GetRankSetting(), RankSetting{}) << "made with the defaults";

  struct Step {
    const char* note;
    void (*edit)(RankSetting&);
    bool changed;
  };
  const Step steps[] = {
      {"the same record", [](RankSetting&) {}, false},
      {"opacity", [](RankSetting& r) { r.opacity = 100; }, true},
      {"opacity again, same value", [](RankSetting& r) { r.opacity = 100; }, false},
      {"method", [](RankSetting& r) { r.method = 1; }, true},
      {"unmatched hidden", [](RankSetting& r) { r.unmatch = RankSetting::kHideUnmatched; }, true},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.note);
    RankSetting copy = *layer.GetRankSetting();
    s.edit(copy);
    EXPECT_EQ(layer.SetRankSetting(copy), s.changed);
    EXPECT_EQ(*layer.GetRankSetting(), copy);
  }

  // A second Ensure keeps what is there; a Cancel hands back the copy taken at the start.
  const RankSetting before = *layer.GetRankSetting();
  layer.EnsureRankSetting();
  EXPECT_EQ(*layer.GetRankSetting(), before);
  EXPECT_TRUE(layer.SetRankSetting(RankSetting{}));
  EXPECT_EQ(*layer.GetRankSetting(), RankSetting{});
}

}  // namespace
