// ObjectRef: a reference to one object of a user layer, kept by information and leader
// windows and by hit lists. The layer is not owned.
#pragma once

#include <cstdint>

#include "common/FPoint.h"

class Gen;

struct ObjectRef {
  Gen* layer = nullptr;
  std::int32_t index = 0;  // 1-based, 0 none
  std::int32_t flag = 0;
  RECT rect{};
};

inline ObjectRef MakeObjectRef(Gen* layer, std::int32_t index) {
  ObjectRef ref;
  ref.layer = layer;
  ref.index = index;
  return ref;
}
