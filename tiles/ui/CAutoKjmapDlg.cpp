/*
 * Lets the user pick one map area and the periods to show, then writes the choice into the layer
 * slots it was given. The constructor finds the area in use, builds the buttons and ticks the
 * periods now shown. Picking an area runs OnArea, which renews the period boxes through
 * ShowPeriods. Only accept writes the slots and the marks, so Cancel leaves both as they were;
 * each mark is worked out from the slot's old values before they are overwritten.
 */
#include "tiles/ui/CAutoKjmapDlg.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "draw/controls/ui/DialogParts.h"
#include "platform/UiServices.h"
#include "tiles/TileLayers.h"

namespace {

struct AreaGroup {
  const char* title;
  std::initializer_list<const char*> names;
};
// The 47 areas in button order, under their headings.
const AreaGroup kGroups[] = {
    {"三大都市圏", {"首都圏", "中京圏", "京阪神圏"}},
    {"広域5万図", {"東北地方太平洋岸", "関東"}},
    {"北海道", {"札幌", "旭川", "釧路", "帯広", "苫小牧", "函館"}},
    {"東北", {"青森", "弘前", "盛岡", "仙台", "秋田", "山形", "福島", "会津"}},
    {"中部・近畿", {"新潟", "金沢・富山", "福井", "長野", "松本", "浜松・豊橋", "津", "姫路", "和歌山"}},
    {"中国・四国", {"鳥取", "松江・米子", "岡山・福山", "広島", "山口", "徳島", "高松", "松山", "高知"}},
    {"九州・沖縄", {"福岡・北九州", "佐賀・久留米", "長崎", "佐世保", "熊本", "大分", "宮崎", "都城", "鹿児島", "沖縄本島南部"}},
};
constexpr int kAreaColumns = 5;

}  // namespace

CAutoKjmapDlg::CAutoKjmapDlg(const std::array<KjmapLayer*, kKjmapMaxPeriods>& periodSlots, QWidget* parent)
    : QDialog(parent), slots_(periodSlots) {
  setObjectName(Number(kTemplateId));
  setFont(PointFont(kFaceUiGothic, 9));
  setWindowTitle(FromUtf8("今昔マップ on the web"));
  // The first slot that has an area decides for all of them, as accept gives the same area to
  // every slot.
  for (KjmapLayer* s : slots_) {
    if (s != nullptr && s->area != -1) {
      previousArea_ = s->area;
      break;
    }
  }
  area_ = previousArea_;
  areaChanged_ = previousArea_ == -1;

  auto* layout = new QHBoxLayout(this);
  auto* left = new QVBoxLayout;
  areas_ = new QButtonGroup(this);
  int index = 0;
  for (const AreaGroup& g : kGroups) {
    auto* box = new QGroupBox(FromUtf8(g.title), this);
    auto* grid = new QGridLayout(box);
    int i = 0;
    for (const char* name : g.names) {
      auto* radio = new QRadioButton(FromUtf8(name), box);
      // The index runs on through the groups, so "関東", the fifth name, gets index 4 and object
      // name 1305. It is also the area number given to GetKjmapTable, so the names must keep their
      // order.
      radio->setObjectName(Number(kFirstAreaRadio + index));
      areas_->addButton(radio, index);
      grid->addWidget(radio, i / kAreaColumns, i % kAreaColumns);
      const int area = index;
      connect(radio, &QRadioButton::clicked, this, [this, area] { OnArea(area); });
      ++i;
      ++index;
    }
    left->addWidget(box);
  }
  layout->addLayout(left, 1);
  auto* right = new QVBoxLayout;
  auto* periods = new QGroupBox(FromUtf8("時期"), this);
  auto* column = new QVBoxLayout(periods);
  for (int i = 0; i < kKjmapMaxPeriods; ++i) {
    auto* check = new QCheckBox(periods);
    check->setObjectName(Number(kFirstPeriodCheck + i));
    column->addWidget(check);
    periods_[static_cast<std::size_t>(i)] = check;
  }
  right->addWidget(periods);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->button(QDialogButtonBox::Ok)->setObjectName(Number(1));
  buttons->button(QDialogButtonBox::Cancel)->setObjectName(Number(2));
  buttons->button(QDialogButtonBox::Cancel)->setText(FromUtf8("キャンセル"));
  connect(buttons, &QDialogButtonBox::accepted, this, &CAutoKjmapDlg::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  right->addWidget(buttons);
  layout->addLayout(right);

  // setChecked does not emit clicked, so OnArea is not run and areaChanged_ keeps its value.
  if (area_ >= 0 && area_ < kKjmapAreaCount) areas_->button(area_)->setChecked(true);
  ShowPeriods();
  for (int i = 0; i < kKjmapMaxPeriods; ++i) {
    QCheckBox* c = Period(i);
    // isHidden is tested rather than isVisible, since no child counts as visible before the dialog
    // itself is shown.
    if (!c->isHidden() && slots_[static_cast<std::size_t>(i)] != nullptr &&
        slots_[static_cast<std::size_t>(i)]->shown == 1) {
      c->setChecked(true);
    }
  }
}

void CAutoKjmapDlg::ShowPeriods() {
  for (QCheckBox* c : periods_) {
    c->setChecked(false);
    c->hide();
  }
  if (area_ < 0) return;
  const KjmapTable* table = GetKjmapTable(area_);
  if (table == nullptr) return;
  for (int i = 0; i < kKjmapMaxPeriods; ++i) {
    const KjmapPeriod& p = (*table)[static_cast<std::size_t>(i)];
    // The first period without a label ends the list; the boxes after it stay hidden and unticked.
    if (p.label == nullptr) break;
    Period(i)->setText(FromUtf8(p.label));
    Period(i)->show();
  }
}

void CAutoKjmapDlg::OnArea(int area) {
  if (area < 0 || area >= kKjmapAreaCount) return;
  area_ = area;
  if (QAbstractButton* b = areas_->button(area)) b->setChecked(true);
  ShowPeriods();
  // Set even when the current area is clicked again: its ticks have just been cleared, so OK then
  // asks for a period.
  areaChanged_ = true;
}

void CAutoKjmapDlg::accept() {
  // With no area chosen the dialog closes as accepted, the marks still kTileSlotUnchanged and the
  // slots unwritten.
  if (area_ < 0) {
    QDialog::accept();
    return;
  }
  bool any = false;
  for (QCheckBox* c : periods_) any = any || c->isChecked();
  // While the area is untouched, clearing all boxes is allowed and closes the periods that were
  // shown.
  if (areaChanged_ && !any) {
    platform::Ui().Warning(kNoPeriodMessage, false);
    return;
  }
  for (int i = 0; i < kKjmapMaxPeriods; ++i) {
    KjmapLayer* s = slots_[static_cast<std::size_t>(i)];
    if (s == nullptr) continue;
    const int a = Period(i)->isChecked() ? 1 : 0;
    // In the same area, a slot with shown 1 and a cleared box is marked closed, and one whose box
    // did not change stays unmarked. After a change of area every slot present is marked, even one
    // that was and stays closed.
    if (area_ != previousArea_ || a != s->shown) {
      marks_[static_cast<std::size_t>(i)] = a != 0 ? kTileSlotOpened : kTileSlotClosed;
    }
    s->shown = a;
    s->area = area_;
    s->periodSlot = i;
  }
  QDialog::accept();
}
