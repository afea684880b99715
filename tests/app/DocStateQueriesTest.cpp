/*
 * Asks a document built without the application about its state and checks the answers in small
 * tables: colour classes, moved images, closed parts and the enabling of commands. Each table row
 * builds a fresh document, puts at most one layer into it as the edit layer, and then queries it.
 * The command tests look up a command's rule by its number and apply it to a CommandUI, whose
 * enabled flag is the result.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "layers/BackgroundListManager.h"
#include "app/document/CKivDoc.h"
#include "app/document/DocCommandStates.h"
#include "app/document/UserLayerManager.h"
#include "common/DataKinds.h"
#include "draw/KivDraw.h"
#include "layers/Gen.h"
#include "layers/GenEx.h"
#include "tests/layers/LayerFixtures.h"
#include "thematic/RankSetting.h"

namespace {

// An image of a background list: only its kind and its count of unsaved moves matter here.
class ImageEntry : public KivData {
 public:
  ImageEntry(int dataKind, int moves) {
    SetDataKind(dataKind);
    SetEditCount(moves);
  }
};

// Fills a new layer, hands it to the document and makes it the edit layer. The document owns it
// from then on, so the returned reference must not be used after the document is gone.
Gen& AddLayer(CKivDoc& doc, Gen* (*fill)(Gen&)) {
  auto layer = std::make_unique<Gen>();
  fill(*layer);
  // Taken before the move, because the unique_ptr is empty once the layer is in the list.
  Gen& g = *layer;
  doc.Users().Layers().push_back(std::move(layer));
  doc.Users().AttachDrawer(g);
  doc.Users().SetEditLayer(&g);
  return g;
}

// Sets the display flag and the class record independently, so that a test can build the two
// inconsistent states in which only one of them is present.
void ShowClasses(Gen& layer, bool flag, bool record, int method) {
  DrawSetting s = layer.GetDrawSettings();
  // Only the one bit is changed; the other thematic flags of the layer keep their values.
  s.thematicFlags = flag ? (s.thematicFlags | DrawSetting::kClassesShown)
                         : (s.thematicFlags & ~DrawSetting::kClassesShown);
  layer.SetDrawSettings(s);
  if (record) {
    RankSetting rank;
    rank.type = method;
    layer.EnsureRankSetting();
    layer.SetRankSetting(rank);
  }
}

TEST(DocStateQueries, ColourClassesCountOnlyWithTheFlagAndTheRecord) {
  struct Case {
    bool layer, flag, record;
    bool shown;
    const char* note;
  } const cases[] = {
      {false, false, false, false, "no user layer"},
      {true, false, false, false, "a layer without classes"},
      {true, true, false, false, "the flag without a record"},
      {true, false, true, false, "a record while the classes are switched off"},
      {true, true, true, true, "shown, with its record"},
  };
  for (const Case& c : cases) {
    CKivDoc doc(nullptr);
    // Without a layer the document has no edit layer at all, and the query must answer false for
    // that too.
    if (c.layer) ShowClasses(AddLayer(doc, layerfixtures::MakePolygonLayer), c.flag, c.record, 0);
    EXPECT_EQ(doc.IsEditLayerRankShown(), c.shown) << c.note;
  }
}

TEST(DocStateQueries, MovedImagesAreCountedInBothImageLists) {
  CKivDoc doc(nullptr);
  EXPECT_EQ(doc.ImageAlign().CountMovedImages(), 0) << "no image";
  LayerList& normalised = *BackgroundListOf(doc, kDataKindNormalisedImages);
  LayerList& aligned = *BackgroundListOf(doc, kDataKindAlignedImages);
  normalised.push_back(std::make_unique<ImageEntry>(kDataKindNormalisedImages, 0));
  EXPECT_EQ(doc.ImageAlign().CountMovedImages(), 0) << "an image that was not moved";
  normalised.push_back(std::make_unique<ImageEntry>(kDataKindNormalisedImages, 3));
  aligned.push_back(std::make_unique<ImageEntry>(kDataKindAlignedImages, 1));
  aligned.push_back(std::make_unique<ImageEntry>(kDataKindAlignedImages, 0));
  // The edit counts are 0 and 3 in one list and 1 and 0 in the other: two images have a count
  // above zero, so the answer is 2 and not the sum, 4.
  EXPECT_EQ(doc.ImageAlign().CountMovedImages(), 2) << "each moved image once, whatever its count of moves";
}

// A document fresh from its constructor must answer these queries without anything having been
// opened or started first.
TEST(DocStateQueries, WithoutElevationOrTileManagersBothAreClosed) {
  CKivDoc doc(nullptr);
  EXPECT_TRUE(doc.IsElevationClosed());
  EXPECT_TRUE(doc.IsTileMapClosed());
  EXPECT_TRUE(doc.IsBackgroundClosed());
  EXPECT_TRUE(doc.IsEmpty());
}

// The edge cases of the enabling rules for the document's commands that exist.
TEST(DocStateQueries, CommandsFollowTheEditLayersKindAndState) {
  // The states a row can ask for; the switch below turns each into a document.
  enum class Doc { kNoLayer, kReadOnly, kTextLayer, kSpecialLayout, kPolygons };
  constexpr int kClose = 57602, kSave = 57603, kSaveAs = 57604, kJoin = 32861, kUnjoin = 32862,
                kSaveSelectedRows = 32867, kSaveAllRows = 32868, kSaveSelected = 32948;
  struct Row {
    Doc doc;
    int id;
    bool enabled;
    const char* note;
  } const rows[] = {
      {Doc::kNoLayer, kClose, false, "nothing to close"},
      {Doc::kNoLayer, kSave, false, "nothing to save"},
      {Doc::kNoLayer, kJoin, false, "no layer to join a table to"},
      {Doc::kNoLayer, kUnjoin, false, "no joined table"},
      {Doc::kNoLayer, kSaveAllRows, false, "no joined table"},
      {Doc::kNoLayer, kSaveSelected, false, "no selection"},
      {Doc::kReadOnly, kClose, true, "a read-only layer can be closed"},
      {Doc::kReadOnly, kSave, false, "but not saved"},
      {Doc::kReadOnly, kSaveAs, false, "nor saved under another name"},
      {Doc::kReadOnly, kSaveSelected, true, "its selected attributes can be written elsewhere"},
      {Doc::kTextLayer, kJoin, false, "a text layer joins no table"},
      {Doc::kSpecialLayout, kJoin, false, "nor does a layer of a further attribute layout"},
      {Doc::kPolygons, kJoin, true, "a polygon layer of the standard layout does"},
      {Doc::kPolygons, kSaveSelectedRows, false, "no joined rows"},
  };
  for (const Row& r : rows) {
    CKivDoc doc(nullptr);
    switch (r.doc) {
      case Doc::kNoLayer: break;
      case Doc::kReadOnly: {
        Gen& g = AddLayer(doc, layerfixtures::MakePointLayer);
        g.SetReadOnly(true);
        // Selected by writing the state directly, so that saving the selected attributes has
        // something to save. The same row set shows that read-only blocks saving the layer itself
        // but not this export.
        g.Point(2).state = kStateSelected;
        break;
      }
      case Doc::kTextLayer: AddLayer(doc, layerfixtures::MakeTextLayer); break;
      // Same point data as the read-only case; only the layout number differs from what the
      // fixture leaves.
      case Doc::kSpecialLayout: AddLayer(doc, layerfixtures::MakePointLayer).SetAttributeLayout(2); break;
      case Doc::kPolygons: AddLayer(doc, layerfixtures::MakePolygonLayer); break;
    }
    const DocCommandState* row = FindDocCommandState(r.id);
    // A missing rule ends the whole test here, since the next lines dereference the row.
    ASSERT_NE(row, nullptr) << r.id;
    // Made anew for each row, so an enabled state cannot carry over from the row before.
    CommandUI ui(r.id);
    ApplyDocCommandState(*row, doc, ui);
    EXPECT_EQ(ui.enabled(), r.enabled) << r.id << ": " << r.note;
  }
}

// The field calculations need a shapefile-backed edit layer that may be changed.
TEST(DocStateQueries, FieldCalculationsNeedAWritableShapefileBackedLayer) {
  struct Case {
    bool shapefileBacked;
    bool readOnly;
    bool enabled;
    const char* note;
  } const cases[] = {
      {false, false, false, "a user layer has no dBase table"},
      {true, false, true, "a shapefile-backed layer has"},
      {true, true, false, "but not while it is read-only"},
  };
  for (const Case& c : cases) {
    // Both commands must follow the same rule, so each case runs once for each number.
    for (const int id : {32873, 32874}) {
      CKivDoc doc(nullptr);
      std::unique_ptr<Gen> layer = c.shapefileBacked ? std::make_unique<GenEx>() : std::make_unique<Gen>();
      // AddLayer is not used here because it makes a plain Gen, while this case may need a GenEx;
      // the steps after this one repeat its order.
      layerfixtures::MakePointLayer(*layer);
      Gen& g = *layer;
      doc.Users().Layers().push_back(std::move(layer));
      doc.Users().AttachDrawer(g);
      doc.Users().SetEditLayer(&g);
      g.SetReadOnly(c.readOnly);
      const DocCommandState* row = FindDocCommandState(id);
      ASSERT_NE(row, nullptr) << id;
      CommandUI ui(id);
      ApplyDocCommandState(*row, doc, ui);
      EXPECT_EQ(ui.enabled(), c.enabled) << id << ": " << c.note;
    }
  }
}

}  // namespace
