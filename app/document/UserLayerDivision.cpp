// The division of the edit layer by the values of one field: each value's objects leave
// the edit layer for the user layer named for it, made when none is open.
#include <QMainWindow>

#include <string>
#include <vector>

#include "app/CKivApp.h"
#include "app/document/CKivDoc.h"
#include "app/ui/CLayerDivisionDlg.h"
#include "app/document/UserLayerManager.h"
#include "common/PathUtil.h"
#include "common/TextHelpers.h"
#include "layers/Gen.h"
#include "layers/GenEx.h"
#include "layers/GenUndo.h"
#include "layers/SearchConditionSet.h"

namespace {

const char* const kDivideGroup = "属性別にレイヤ振り分け";

}  // namespace

bool UserLayerManager::CanDivideEditLayer() const {
  const KivData* edit = ActiveEditLayer();
  return edit != nullptr && edit->AttributeLayout() == kAttributeLayoutStandard &&
         edit->GeometryKind() != kKindText;
}

void UserLayerManager::OnDivideLayer() {
  if (IsEditLayerEmpty()) return;
  CLayerDivisionDlg dialog(*this, app_ != nullptr ? app_->MainWindow() : nullptr);
  dialog.exec();
}

Gen* UserLayerManager::FindDivisionTarget(int geometryKind, const std::string& name) const {
  for (auto it = layers_.rbegin(); it != layers_.rend(); ++it) {
    auto* gen = dynamic_cast<Gen*>(it->get());
    if (gen == nullptr || CKivDoc::IsUserGroupKind(gen->DataKind())) continue;
    if (gen->GeometryKind() != geometryKind) continue;
    if (EqualsIgnoreCase(GetFileTitlePart(gen->PathName()), name)) return gen;
  }
  return nullptr;
}

void UserLayerManager::DivideLayerByAttribute(int joined, int field,
                                              const std::vector<ColumnValueEntry>& values) {
  auto* source = dynamic_cast<Gen*>(editLayer_);
  if (source == nullptr) return;
  const int kind = source->GeometryKind();
  SearchConditionSet set;
  set.quiet = 1;
  set.kind = 1;  // texts
  set.matchCase = 1;
  set.rows[0].item = field;
  set.rows[0].match = kMatchEquals;
  const std::string group = kDivideGroup;
  source->Undo().BeginGroup(group, true);
  for (const ColumnValueEntry& entry : values) {
    set.rows[0].text = entry.first;
    source->ResetStates();
    if (joined != 0) {
      if (auto* dbf = dynamic_cast<GenEx*>(source)) {
        dbf->SelectByDbfCondition(set);
      } else {
        source->SearchJoinedCsv(set);
      }
    } else {
      source->SelectByTextCondition(set);
    }
    if (!source->AnySelected()) continue;
    Gen* target = FindDivisionTarget(kind, entry.second);
    if (target == source) {
      // The value's layer is the one being divided: its objects are where they belong.
      // Copying them in and deleting them again would lose them.
      continue;
    }
    if (target != nullptr) {
      target->CopySelectedFrom(*source, &group);
      target->ResetStates();
      target->UpdateMeasures();
      target->AddEdits(1);
      target->CalcExtent();
      target->RefreshDataWindows(nullptr);
    } else if (CreateLayerFromSelection(source, entry.second) == nullptr) {
      continue;  // nothing made: the objects stay
    }
    source->DeleteSelected(false);
  }
  source->ResetStates();
  source->AddEdits(1);
  source->CalcExtent();
  source->RefreshDataWindows(nullptr);
  doc_.UpdateTitle();
  doc_.SetLayerImageStale();
  emit doc_.DocumentChanged(CKivDoc::kChangeLayers, FRECT{});
}
