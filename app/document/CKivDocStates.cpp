// State queries of the document that the update handlers ask beside those of the managers.
#include "layers/BackgroundListManager.h"
#include "app/document/CKivDoc.h"
#include "raster/ElevationManager.h"
#include "app/document/UserLayerManager.h"
#include "draw/KivDraw.h"
#include "layers/DrawSetting.h"

bool CKivDoc::IsElevationClosed() const {
  const ElevationManager* elevation = Elevation();
  return elevation == nullptr || elevation->IsClosed();
}

bool CKivDoc::IsEditLayerRankShown() const {
  if (Users().Layers().empty()) return false;
  const KivData* edit = Users().EditLayer();
  if (edit == nullptr || (edit->GetDrawSettings().thematicFlags & DrawSetting::kClassesShown) == 0) {
    return false;
  }
  return edit->GetRankSetting() != nullptr;
}
