/*
 * Checks how a reference made of a layer pointer and an object index resolves to the object's
 * attribute record and id. Point and text layers from the shared fixtures are queried through
 * MakeObjectRef, with indexes inside and outside the object range, and a default-constructed
 * reference has to answer null and 0 without any layer.
 */
#include <gtest/gtest.h>

#include <string>

#include "layers/GENATR.h"
#include "layers/Gen.h"
#include "layers/ObjectRef.h"
#include "tests/layers/LayerFixtures.h"

namespace {

TEST(ObjectRef, AnEmptyReferenceNamesNothing) {
  const ObjectRef none;
  EXPECT_EQ(none.layer, nullptr);
  EXPECT_EQ(none.index, 0);
  EXPECT_EQ(none.flag, 0);
  EXPECT_EQ(none.rect, (RECT{}));
  EXPECT_EQ(none.GetAttributes(), nullptr);
  EXPECT_EQ(none.GetObjectId(), 0);
}

TEST(ObjectRef, AnswersWithTheRecordAndIdOfItsObject) {
  Gen points;
  layerfixtures::MakePointLayer(points);  // ids 101-103, titles 点1-点3
  Gen texts;
  layerfixtures::MakeTextLayer(texts);  // titles 注記1, 注記2
  struct Case {
    Gen* layer;
    // Objects count from 1, so in the layer of three points 3 is the last object, while 0 and 4
    // both fall outside.
    int index;
    const char* title;  // nullptr: no record
    int id;
    const char* note;
  } const cases[] = {
      {&points, 1, "点1", 101, "the first object"},
      {&points, 3, "点3", 103, "the last object"},
      {&points, 0, nullptr, 0, "index 0 is no object"},
      {&points, 4, nullptr, 0, "one past the last object"},
      {&points, -1, nullptr, 0, "a negative index"},
      {&texts, 2, "注記2", 0, "a text object has a record but no id"},
  };
  for (const Case& c : cases) {
    const ObjectRef ref = MakeObjectRef(c.layer, c.index);
    EXPECT_EQ(ref.flag, 0) << c.note;
    EXPECT_EQ(ref.rect, (RECT{})) << c.note;
    const GENATR* record = ref.GetAttributes();
    if (c.title == nullptr) {
      EXPECT_EQ(record, nullptr) << c.note;
    } else {
      // Fatal on purpose: the next checks read through the pointer.
      ASSERT_NE(record, nullptr) << c.note;
      EXPECT_EQ(record->fields[kAttrTitle], c.title) << c.note;
      EXPECT_EQ(record, c.layer->GetAttributes(c.index)) << c.note << ": the layer's own record";
    }
    EXPECT_EQ(ref.GetObjectId(), c.id) << c.note;
  }
}

}  // namespace
