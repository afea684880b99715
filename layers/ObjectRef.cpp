/*
 * Forwards lookups to the layer, answering nullptr or 0 when there is none.
 */
#include "layers/ObjectRef.h"

#include "layers/Gen.h"

const GENATR* ObjectRef::GetAttributes() const {
  return layer != nullptr ? static_cast<const Gen*>(layer)->GetAttributes(index) : nullptr;
}

int ObjectRef::GetObjectId() const { return layer != nullptr ? layer->GetObjectId(index) : 0; }
