// ObjectRef: a reference to one object of a user layer, kept by information and leader
// windows and by hit lists. The layer is not owned.
//
// flag and rect tell an information window where to open: 0 at the rectangle's top left
// moved 2 pixels right, 1 at the top right of the view, 2 over the rectangle itself.
#pragma once

#include <cstdint>

#include "common/FPoint.h"

class GENATR;
class Gen;

struct ObjectRef {
  Gen* layer = nullptr;
  std::int32_t index = 0;  // 1-based, 0 none
  std::int32_t flag = 0;
  RECT rect{};

  // The attribute record of the object (its first text is the object's title); nullptr
  // without a layer or for an index the layer has no record of.
  const GENATR* GetAttributes() const;
  // The id the object carries in its layer; 0 without a layer, for an index outside the
  // layer's objects and for text objects.
  int GetObjectId() const;
};

inline ObjectRef MakeObjectRef(Gen* layer, std::int32_t index) {
  ObjectRef ref;
  ref.layer = layer;
  ref.index = index;
  return ref;
}
