/*
 * Checks how the document gathers printing answers from its layers: whether a page can be drawn
 * straight to the printer, and for which layers labels are placed. Fake layers give a preset
 * answer and keep the rectangles they receive, so a test sees both the combined result and which
 * layers took part. They are put straight into the document's own lists.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "layers/BackgroundListManager.h"
#include "app/document/CKivDoc.h"
#include "app/document/UserLayerManager.h"
#include "common/DataKinds.h"
#include "draw/KivDraw.h"
#include "layers/GenRecords.h"

namespace {

// A layer whose drawer answers the print question as the test says and records the label
// placements it was asked for.
class PrintLayer : public KivData {
 public:
  class Drawer : public KivDraw {
   public:
    Drawer(KivData* layer, bool opaque) : KivDraw(layer), opaque_(opaque) {}
    void Draw() override {}
    bool CanPrintOpaque(const VcTransform&, const RECT& rect) override {
      asked.push_back(rect);
      return opaque_;
    }
    void PrepareLabelPositions(const VcTransform&, const RECT& rect) override { placed.push_back(rect); }
    std::vector<RECT> asked;
    std::vector<RECT> placed;

   private:
    bool opaque_;
  };
  PrintLayer(int dataKind, int geometryKind, bool opaque) {
    SetDataKind(dataKind);
    SetGeometryKind(geometryKind);
    SetDrawer(std::make_unique<Drawer>(this, opaque));
  }
  // The cast holds because the constructor installs a Drawer on this layer; it would break if a
  // test gave the layer another kind of drawer.
  Drawer& Printer() { return *static_cast<Drawer*>(KivDrawOf(*this)); }
};

constexpr RECT kPage{0, 0, 800, 600};

VcTransform PageTransform() {
  VcTransform t;
  t.scaleX = 100;
  t.scaleY = 100;
  t.outputMode = kOutputPrint;
  return t;
}

TEST(DocPrintQueries, EveryKindDecidesWhetherThePageCanBeDrawnStraight) {
  struct Layer {
    bool user;  // else a shapefile background
    int dataKind;
    int geometryKind;
    bool opaque;
  };
  struct Case {
    std::vector<Layer> layers;
    bool opaque;
    const char* note;
  } const cases[] = {
      {{}, true, "nothing open"},
      {{{true, kDataKindGen, kKindPolygon, true}}, true, "an opaque user layer"},
      {{{true, kDataKindGen, kKindLine, false}}, false, "a user layer that needs a bitmap"},
      {{{true, kDataKindUserGroup, kKindPolygon, false}}, true, "a group entry is not asked"},
      {{{false, kDataKindShpBackgroundGeographic, kKindPolygon, false}}, false,
       "shapefile polygons with a pattern fill"},
      {{{false, kDataKindShpBackgroundGeographic, kKindLine, false}}, true,
       "shapefile lines are not asked"},
      {{{true, kDataKindGen, kKindPoint, true}, {false, kDataKindShpBackgroundGeographic, kKindPolygon, true}},
       true, "all opaque"},
  };
  // One layer that answers no is enough to refuse the page. Rows that preset false and still
  // expect true show that the layer is not asked, as with the group and the shapefile lines.
  for (const Case& c : cases) {
    CKivDoc doc(nullptr);
    for (const Layer& l : c.layers) {
      // User layers and backgrounds live in separate lists; the data kind picks the background
      // list.
      LayerList& list = l.user ? doc.Users().Layers() : *BackgroundListOf(doc, l.dataKind);
      list.push_back(std::make_unique<PrintLayer>(l.dataKind, l.geometryKind, l.opaque));
    }
    EXPECT_EQ(doc.CanPrintOpaque(PageTransform(), kPage), c.opaque) << c.note;
  }
}

TEST(DocPrintQueries, LabelsArePlacedForThePageOnEveryUserLayerButGroups) {
  CKivDoc doc(nullptr);
  // The list owns the layer through a unique_ptr, so the returned raw pointer stays good when
  // later layers are added.
  auto add = [&](int dataKind) {
    doc.Users().Layers().push_back(std::make_unique<PrintLayer>(dataKind, kKindLine, true));
    return static_cast<PrintLayer*>(doc.Users().Layers().back().get());
  };
  PrintLayer* a = add(kDataKindGen);
  PrintLayer* group = add(kDataKindUserGroup);
  PrintLayer* b = add(kDataKindGen);
  doc.PrepareLabelAnchors(PageTransform(), kPage);
  // Comparing with a one-element vector also fails if the layer is asked twice.
  EXPECT_EQ(a->Printer().placed, std::vector<RECT>{kPage});
  EXPECT_EQ(b->Printer().placed, std::vector<RECT>{kPage});
  EXPECT_TRUE(group->Printer().placed.empty());
}

}  // namespace
