/*
 * Edits the groups of one kind by moving rows between a member list and a candidate list, and
 * writes to the document only on Apply. Each row and each name in the box carries its layer as a
 * raw pointer, so the lists are views of the document and own no layers. Choosing a name sets
 * picked_ and reloads both lists; the move buttons then change rows alone. Apply hands picked_,
 * the typed name and the member rows to the document, where a null picked_ asks for a new group.
 * After the 適用 button the pointers are reloaded, because the apply may have deleted a group.
 */
#include "app/ui/CLayerGroupDlg.h"

#include <QComboBox>
#include <QFont>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <string>
#include <string_view>

#include "app/document/CKivDoc.h"
#include "app/document/DocLayerGroups.h"
#include "common/DataKinds.h"
#include "common/Messages.h"
#include "layers/KivData.h"
#include "layers/LayerGroups.h"
#include "platform/Dc.h"
#include "platform/UiServices.h"

namespace {

constexpr const char* kDialogFontFace = "MS UI Gothic";
constexpr int kDialogFontPoints = 9;
// Shared by AddRow, which stores the layer pointer under this role, and LayerOfItem, which reads
// it back; both must use the same role and the same quintptr type.
constexpr int kLayerRole = Qt::UserRole + 1;

constexpr const char* kNoLayerToAdd = "グループに追加するレイヤを選択して下さい。";
constexpr const char* kNoLayerToRemove = "グループから解除するレイヤを選択して下さい。";
constexpr const char* kNoName = "グループの名称を入力して下さい。";
constexpr const char* kNoMembers = "グループにメンバーを追加して下さい。";
constexpr const char* kAskDelete = "グループ %s を削除しますか？";

// format with name in place of its "%s".
std::string FillName(std::string_view format, const std::string& name) {
  // The format has to contain "%s", since the position found is used without a test. Only the
  // first one is replaced, and percent signs inside name stay as they are because nothing is
  // parsed as a printf format here.
  const std::size_t at = format.find("%s");
  return std::string(format.substr(0, at)) + name + std::string(format.substr(at + 2));
}

KivData* LayerOfItem(const QListWidgetItem& item) {
  return reinterpret_cast<KivData*>(item.data(kLayerRole).value<quintptr>());
}

}  // namespace

// Decides which layers FillCandidates offers. A group kind without a case here gets no member
// kinds, so its candidate list would stay empty.
bool CLayerGroupDlg::IsMemberKind(int groupKind, int dataKind) {
  switch (groupKind) {
    case kDataKindUserGroup:
      return dataKind == kDataKindVltOld || dataKind == kDataKindVlt || dataKind == kDataKindGen || dataKind == kDataKindShpGeographic ||
             dataKind == kDataKindShpPlane || dataKind == kDataKindShpUtm || dataKind == kDataKindGenEx ||
             dataKind == kDataKindStatistics;
    case kDataKindShpGroup:
      return dataKind == kDataKindShpBackgroundGeographic || dataKind == kDataKindShpBackgroundPlane ||
             dataKind == kDataKindShpBackgroundUtm;
    case kDataKindDxfGroup:
      return dataKind == kDataKindDxfBackground;
    case kDataKindNormalisedImageGroup:
      return dataKind == kDataKindNormalisedImages;
    case kDataKindAlignedImageGroup:
      return dataKind == kDataKindAlignedImages;
    default:
      return false;
  }
}

CLayerGroupDlg::CLayerGroupDlg(CKivDoc& doc, int kind, QWidget* parent) : QDialog(parent), doc_(doc), kind_(kind) {
  setObjectName(QString::number(kTemplateId));
  setFont(QFont(QString::fromStdString(platform::FontFamilyForFace(kDialogFontFace)), kDialogFontPoints));
  setWindowTitle(QStringLiteral("グループレイヤの設定"));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(QStringLiteral("グループの名称"), this));
  names_ = new QComboBox(this);
  names_->setObjectName(QString::number(kNameCombo));
  names_->setEditable(true);
  // Names are added sorted by FillGroupNames; typing adds nothing to the list.
  names_->setInsertPolicy(QComboBox::NoInsert);
  layout->addWidget(names_);
  layout->addWidget(new QLabel(QStringLiteral("グループのメンバー"), this));
  auto* row = new QHBoxLayout;
  // Index 0 is the member list and index 1 the candidate list; the rest of the class relies on
  // this order.
  const int ids[2] = {kMemberList, kCandidateList};
  for (int i = 0; i < 2; ++i) {
    lists_[i] = new QListWidget(this);
    lists_[i]->setObjectName(QString::number(ids[i]));
    lists_[i]->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lists_[i]->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  }
  auto* middle = new QVBoxLayout;
  const struct {
    int id;
    const char* text;
    void (CLayerGroupDlg::*run)();
  } kMoves[] = {{kAddButton, "<<  追加", &CLayerGroupDlg::AddSelected},
                {kAddAllButton, "<< 全て追加", &CLayerGroupDlg::AddAll},
                {kRemoveButton, "解除  >>", &CLayerGroupDlg::RemoveSelected},
                {kRemoveAllButton, "全て解除 >>", &CLayerGroupDlg::RemoveAll}};
  middle->addStretch();
  for (const auto& move : kMoves) {
    auto* button = new QPushButton(QString::fromUtf8(move.text), this);
    button->setObjectName(QString::number(move.id));
    // Push buttons in a dialog are auto-default unless told otherwise, and a focused one would
    // then take the Enter key from OK.
    button->setAutoDefault(false);
    // The lambda keeps its own copy of the member pointer, because kMoves is a local array that is
    // gone once the constructor returns.
    const auto run = move.run;
    connect(button, &QPushButton::clicked, this, [this, run] { (this->*run)(); });
    middle->addWidget(button);
  }
  middle->addStretch();
  row->addWidget(lists_[0], 1);
  row->addLayout(middle);
  row->addWidget(lists_[1], 1);
  layout->addLayout(row, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  auto* ok = new QPushButton(QStringLiteral("OK"), this);
  ok->setObjectName(QStringLiteral("1"));
  ok->setDefault(true);
  auto* cancel = new QPushButton(QStringLiteral("ｷｬﾝｾﾙ"), this);
  cancel->setObjectName(QStringLiteral("2"));
  cancel->setAutoDefault(false);
  auto* apply = new QPushButton(QStringLiteral("適用"), this);
  apply->setObjectName(QString::number(kApplyButton));
  apply->setAutoDefault(false);
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  buttons->addWidget(apply);
  layout->addLayout(buttons);
  connect(ok, &QPushButton::clicked, this, &CLayerGroupDlg::accept);
  connect(cancel, &QPushButton::clicked, this, &CLayerGroupDlg::reject);
  connect(apply, &QPushButton::clicked, this, &CLayerGroupDlg::OnApplyButton);
  // The activated signal comes from the user's choice and not from setCurrentIndex, so refilling
  // the box in FillGroupNames does not run PickGroup.
  connect(names_, qOverload<int>(&QComboBox::activated), this, &CLayerGroupDlg::PickGroup);
  resize(480, 480);

  // Both fills need the box and the lists built above. The member list starts empty and picked_
  // null, so an Apply without choosing a name makes a new group.
  FillGroupNames();
  FillCandidates();
}

void CLayerGroupDlg::AddRow(QListWidget& list, KivData* layer) {
  auto* item = new QListWidgetItem(QString::fromStdString(layer->DisplayName()));
  item->setData(kLayerRole, QVariant::fromValue<quintptr>(reinterpret_cast<quintptr>(layer)));
  list.addItem(item);
}

std::vector<KivData*> CLayerGroupDlg::LayersOf(const QListWidget& list) {
  std::vector<KivData*> layers;
  for (int i = 0; i < list.count(); ++i) layers.push_back(LayerOfItem(*list.item(i)));
  return layers;
}

// The row order matters: Apply passes the members on from top to bottom as shown.
std::vector<KivData*> CLayerGroupDlg::Members() const { return LayersOf(*lists_[0]); }
std::vector<KivData*> CLayerGroupDlg::Candidates() const { return LayersOf(*lists_[1]); }

void CLayerGroupDlg::FillGroupNames() {
  names_->clear();
  names_->clearEditText();
  // The groups of exactly this kind, sorted by name as the box sorts them.
  std::vector<KivData*> groups;
  const std::vector<KivData*> flat = doc_.Groups().GroupFlatList(kind_);
  // The list is walked from its end, and the stable sort below keeps that order among groups with
  // equal names.
  for (auto it = flat.rbegin(); it != flat.rend(); ++it) {
    if ((*it)->DataKind() == kind_ && layergroups::IsGroupEntry(**it)) groups.push_back(*it);
  }
  std::stable_sort(groups.begin(), groups.end(),
                   [](const KivData* a, const KivData* b) { return a->DisplayName() < b->DisplayName(); });
  for (KivData* group : groups) {
    names_->addItem(QString::fromStdString(group->DisplayName()), QVariant::fromValue<quintptr>(reinterpret_cast<quintptr>(group)));
  }
  // Adding the first item to an empty combo box makes it current. Without this reset the box would
  // show a group's name while picked_ is null, and Apply would make a second group of that name
  // instead of changing the shown one.
  names_->setCurrentIndex(-1);
  names_->clearEditText();
}

// Builds the right list from the document's state, not from the left list. A layer moved to the
// left but not yet applied still has no parent group and would be listed again, so callers also
// reload or clear the member list.
void CLayerGroupDlg::FillCandidates() {
  lists_[1]->clear();
  const std::vector<KivData*> flat = doc_.Groups().GroupFlatList(kind_);
  for (auto it = flat.rbegin(); it != flat.rend(); ++it) {
    KivData* layer = *it;
    if (layer->ParentGroup() != nullptr || layergroups::IsGroupEntry(*layer)) continue;
    if (!IsMemberKind(kind_, layer->DataKind())) continue;
    AddRow(*lists_[1], layer);
  }
}

// Drops moves that were not applied. If layer C was moved to the members and another name is then
// chosen, the left list is refilled from that group and C returns to the candidates, as its parent
// group was never set. Typing in the box afterwards leaves picked_ alone, which is how a group is
// renamed.
void CLayerGroupDlg::PickGroup(int comboIndex) {
  if (comboIndex < 0) return;
  picked_ = reinterpret_cast<KivData*>(names_->itemData(comboIndex).value<quintptr>());
  lists_[0]->clear();
  if (picked_ != nullptr) {
    for (KivData* member : layergroups::ListedMembers(*picked_)) AddRow(*lists_[0], member);
  }
  FillCandidates();
}

// Rows are recreated in the target list and then deleted from the source; the layers themselves
// are not touched.
bool CLayerGroupDlg::MoveRows(QListWidget& from, QListWidget& to, bool all) {
  std::vector<int> rows;
  for (int i = 0; i < from.count(); ++i) {
    if (all || from.item(i)->isSelected()) rows.push_back(i);
  }
  // With nothing to move, the "all" buttons count as successful and stay silent, while the
  // "selected" buttons get false and show their warning.
  if (rows.empty()) return all;
  for (int row : rows) AddRow(to, LayerOfItem(*from.item(row)));
  // Deleting from the highest row down keeps the remaining indices valid: with rows 1 and 3,
  // taking 1 first would shift row 3 to 2. takeItem gives the item to the caller, hence the
  // delete.
  for (auto it = rows.rbegin(); it != rows.rend(); ++it) delete from.takeItem(*it);
  return true;
}

void CLayerGroupDlg::AddSelected() {
  if (!MoveRows(*lists_[1], *lists_[0], false)) ShowWarning("%s", kNoLayerToAdd);
}

void CLayerGroupDlg::AddAll() { MoveRows(*lists_[1], *lists_[0], true); }

void CLayerGroupDlg::RemoveSelected() {
  if (!MoveRows(*lists_[0], *lists_[1], false)) ShowWarning("%s", kNoLayerToRemove);
}

void CLayerGroupDlg::RemoveAll() { MoveRows(*lists_[0], *lists_[1], true); }

bool CLayerGroupDlg::Apply() {
  const std::string name = names_->currentText().toStdString();
  if (name.empty()) {
    ShowWarning("%s", kNoName);
    return false;
  }
  // An empty member list means deletion if a group was picked and is an error otherwise. The
  // question shows the name as it stands in the box, and any answer but Yes leaves the document
  // and the dialog unchanged.
  if (lists_[0]->count() == 0) {
    if (picked_ == nullptr) {
      ShowWarning("%s", kNoMembers);
      return false;
    }
    if (platform::Ui().AskYesNo(FillName(kAskDelete, name)) != platform::Answer::Yes) return false;
  }
  // picked_ selects between changing that group and making a new one. The follow-up call needs the
  // result, so it comes second.
  result_ = doc_.Groups().SetGroupOfKind(picked_, name, Members(), kind_);
  doc_.Groups().AfterLayerGroupChanged(result_, kind_);
  return true;
}

void CLayerGroupDlg::OnApplyButton() {
  if (!Apply()) return;
  // The box is refilled first because its items hold group pointers that the apply may have made
  // stale. picked_ is cleared for the same reason, and so that the next apply starts a new group.
  FillGroupNames();
  FillCandidates();
  lists_[0]->clear();
  picked_ = nullptr;
  result_ = nullptr;
}

void CLayerGroupDlg::accept() {
  // A refused apply leaves the dialog open with its input. On success result_ is kept, unlike
  // after 適用, so the caller can read ResultGroup().
  if (Apply()) QDialog::accept();
}
