#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "attributes/TooltipSettings.h"
#include "draw/GenDraw.h"
#include "furniture/HoverText.h"
#include "layers/Gen.h"
#include "platform/TextCodec.h"
#include "tests/layers/LayerFixtures.h"

namespace {

// A layer with a drawer (which holds its tooltip settings) and objects with these titles.
struct TipLayer {
  Gen layer;
  explicit TipLayer(int kind, const std::vector<std::string>& titles) {
    if (kind == kKindPolygon) {
      layerfixtures::MakePolygonLayer(layer);
    } else if (kind == kKindLine) {
      layerfixtures::MakeLineLayer(layer);
    } else {
      layer.SetGeometryKind(kKindPoint);
      for (std::size_t i = 0; i < titles.size(); ++i) {
        GenPoint p;
        p.id = static_cast<int>(i);  // the first point's id is 0
        p.x = 139.0 + static_cast<double>(i);
        p.y = 35.0;
        layer.AppendPoint(p);
      }
      layer.Attributes().emplace_back();
      for (std::size_t i = 0; i < titles.size(); ++i) layer.Attributes().push_back(GENATR{});
    }
    for (std::size_t i = 0; i < titles.size() && i + 1 < layer.Attributes().size(); ++i) {
      layer.Attributes()[i + 1].fields[kAttrTitle] = titles[i];
    }
    layer.SetDrawer(std::make_unique<GenDraw>(&layer, nullptr, nullptr));
  }
  // Rows of (field) switched on in order, the others off.
  void Show(const std::vector<int>& fields) {
    TooltipSettings s;
    s.shown.fill(0);
    s.item.fill(TooltipSettings::kNoItem);
    for (std::size_t r = 0; r < fields.size(); ++r) {
      s.shown[r] = 1;
      s.item[r] = fields[r];
    }
    s.on = fields.empty() ? 0 : 1;
    layer.SetTooltipSettings(s);
  }
  ObjectRef At(int index) { return MakeObjectRef(&layer, index); }
};

TEST(HoverText, DefaultSettingsShowTheTitlesOneALine) {
  TipLayer points(kKindPoint, {"東京駅", "", "皇居"});
  // An object without a title adds no empty line.
  EXPECT_EQ(ComposeHoverText({points.At(1), points.At(2), points.At(3)}), "東京駅\n皇居");
  EXPECT_EQ(ComposeHoverText({}), "");
}

TEST(HoverText, CutAt79BytesBetweenCharacters) {
  const std::string a58(58, 'a');
  // 58 + line break = 59 bytes; then 19 b's fill bytes 59 to 77 and "あ" takes 78 and 79:
  // the text ends at 78.
  TipLayer split(kKindPoint, {a58, std::string(19, 'b') + "あ"});
  EXPECT_EQ(ComposeHoverText({split.At(1), split.At(2)}), a58 + "\n" + std::string(19, 'b'));
  // One b fewer: "あ" takes 77 and 78 and stays; the "c" at 79 is cut.
  TipLayer whole(kKindPoint, {a58, std::string(18, 'b') + "あc"});
  const std::string text = ComposeHoverText({whole.At(1), whole.At(2)});
  EXPECT_EQ(text, a58 + "\n" + std::string(18, 'b') + "あ");
  EXPECT_EQ(platform::Cp932Length(text), 79u);
}

TEST(HoverText, ItemsByTheLayersSettings) {
  TipLayer points(kKindPoint, {"題"});
  GENATR& record = points.layer.Attributes()[1];
  record.fields[kAttrKeyword] = "鍵";
  record.fields[kAttrRemarks] = "備考欄";
  // One "x" and fifty two-byte characters: the first 60 bytes would end inside a
  // character, so 59 bytes are taken.
  std::string content = "x";
  for (int i = 0; i < 50; ++i) content += "あ";
  record.fields[kAttrContent] = content;
  points.Show({kTipUserId, kTipKeyword, kTipRegistrant, kTipRemarks});
  // The user id 0 is shown; the empty registrant adds nothing.
  EXPECT_EQ(ComposeHoverText({points.At(1)}), "0\n鍵\n備考欄");
  points.Show({kTipContent});
  const std::string cut = ComposeHoverText({points.At(1)});
  EXPECT_EQ(platform::Cp932Length(cut), 59u);
  EXPECT_EQ(cut, content.substr(0, 1 + 29 * 3));
  // Measures only for their own geometry.
  points.Show({kTipLineLength, kTipArea, kTipPerimeter});
  EXPECT_EQ(ComposeHoverText({points.At(1)}), "");
}

TEST(HoverText, MeasuresOfLinesAndPolygons) {
  TipLayer polygons(kKindPolygon, {"面"});
  polygons.layer.UpdatePolygonMeasures(1, false);
  std::string area;
  std::string perimeter;
  ASSERT_TRUE(polygons.layer.FormatPolygonMeasures(1, area, perimeter));
  ASSERT_FALSE(area.empty());
  polygons.Show({kTipLineLength, kTipArea, kTipPerimeter});
  // Distance of a line on a polygon layer appends nothing.
  EXPECT_EQ(ComposeHoverText({polygons.At(1)}), area + "\n" + perimeter);

  TipLayer lines(kKindLine, {"線"});
  std::string length;
  ASSERT_TRUE(lines.layer.FormatLineLength(1, length));
  lines.Show({kTipTitle, kTipLineLength, kTipArea});
  EXPECT_EQ(ComposeHoverText({lines.At(1)}), "線\n" + length);
}

TEST(HoverText, OnlyTheStandardAttributeLayoutContributes) {
  TipLayer standard(kKindPoint, {"一"});
  TipLayer road(kKindPoint, {"二"});
  road.layer.SetAttributeLayout(1);
  EXPECT_EQ(ComposeHoverText({road.At(1), standard.At(1)}), "一");
  for (int layout : {2, 3}) {
    road.layer.SetAttributeLayout(layout);
    EXPECT_EQ(ComposeHoverText({road.At(1)}), "") << layout;
  }
}

}  // namespace
