/*
 * Lets the user pick one tile kind from a column of buttons. The kind number ties everything
 * together: it indexes the caption table and the button array, and added to the first control
 * number it gives the button's id. A click carries that id to OnKindButton, which turns it back
 * into the kind, stores it and accepts the dialog. The close menu builds the same buttons and then
 * disables some by kind.
 */
#include "tiles/ui/CAutoTileMenuDlg.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "draw/controls/ui/DialogParts.h"

namespace {

constexpr int kButtonWidth = 300;
constexpr int kButtonHeight = 24;
// These bounds split the kinds by place: 0 to 12 fill the left column of the GSI box, 13 stands to
// their right, 14 to 18 follow below the box, and 19 and 20 come under the historical heading.
constexpr int kPhotoPeriodKind = 13;
constexpr int kFirstOtherKind = 14;
constexpr int kFirstAgriculturalKind = 19;

// The note beside a kind's button: partial or national coverage of the photographs.
const char* NoteOfKind(int kind) {
  switch (kind) {
    case 4: case 5: case 6: case 7: case 9: return "一部整備";
    case 8: return "全国整備";
    default: return nullptr;
  }
}

}  // namespace

// The position is the kind, so a reordered entry also needs the bounds above and NoteOfKind
// adjusted.
const std::array<const char*, kTileKindCount> CAutoTileMenuDlg::kButtonTexts = {
    "　シームレス空中写真",
    "　標準地図",
    "　淡色地図",
    "　色別標高図",
    "　空中写真 最新（2007年～）",
    "　空中写真 1988～90年撮影",
    "　空中写真 1984～86年撮影",
    "　空中写真 1979～83年撮影",
    "　空中写真 1974～78年撮影",
    "　簡易空中写真（2004年～）",
    "　東日本大震災 被災地 震災後写真\n　（2013年9月～2013年12月撮影）",
    "　災害復興計画基図",
    "　その他の地理院地図",
    "　撮影期間",
    "　1/50万地図画像",
    "　OpenStreetMap",
    "　今昔マップ on the web",
    "　ローカルのタイル地図",
    "　その他のタイル地図",
    "　関東平野迅速測図",
    "　東京 1:5000",
};

CAutoTileMenuDlg::CAutoTileMenuDlg(QWidget* parent) : QDialog(parent) {
  setObjectName(Number(kTemplateId));
  setFont(PointFont(kFaceUiGothic, 9));
  setWindowTitle(FromUtf8("タイル地図（Webメルカトル）"));
  auto* layout = new QVBoxLayout(this);
  auto make = [this](int kind) {
    QPushButton* b = NumberedButton(FromUtf8(kButtonTexts[static_cast<std::size_t>(kind)]),
                                    kFirstTileKindButton + kind, this);
    b->setStyleSheet("text-align: left; padding-left: 4px;");
    b->setMinimumWidth(kButtonWidth);
    // A caption of two lines gets the height of two buttons.
    const bool twoLines = QString::fromUtf8(kButtonTexts[static_cast<std::size_t>(kind)]).contains('\n');
    b->setMinimumHeight(twoLines ? 2 * kButtonHeight : kButtonHeight);
    // Otherwise Enter could press a kind's button, since push buttons in a QDialog are
    // auto-default.
    b->setAutoDefault(false);
    const int id = kFirstTileKindButton + kind;
    connect(b, &QPushButton::clicked, this, [this, id] { OnKindButton(id); });
    buttons_[static_cast<std::size_t>(kind)] = b;
    return b;
  };
  auto* gsi = new QGroupBox(FromUtf8("地理院地図"), this);
  auto* grid = new QGridLayout(gsi);
  for (int kind = 0; kind < kPhotoPeriodKind; ++kind) {
    grid->addWidget(make(kind), kind, 0);
    if (const char* note = NoteOfKind(kind)) grid->addWidget(new QLabel(FromUtf8(note), gsi), kind, 1);
  }
  // The photo periods stand to the right of the seamless photographs.
  grid->addWidget(make(kPhotoPeriodKind), 0, 2);
  layout->addWidget(gsi);
  for (int kind = kFirstOtherKind; kind < kFirstAgriculturalKind; ++kind) layout->addWidget(make(kind));
  layout->addWidget(new QLabel(FromUtf8("明治前期　歴史的農業環境（関東）"), this));
  for (int kind = kFirstAgriculturalKind; kind < kTileKindCount; ++kind) layout->addWidget(make(kind));
}

void CAutoTileMenuDlg::OnKindButton(int id) {
  const int kind = id - kFirstTileKindButton;
  // Id 1084 gives kind 13; id 1092 gives 21, which is refused, so the dialog stays open and the
  // chosen kind is unchanged.
  if (kind < 0 || kind >= kTileKindCount) return;
  kind_ = kind;
  accept();
}

CAutoTileMenuCloseDlg::CAutoTileMenuCloseDlg(const std::array<bool, kTileKindCount>& openFlags,
                                             QWidget* parent)
    : CAutoTileMenuDlg(parent) {
  // The base constructor has already made a button for each of the 21 kinds, so no pointer is null
  // here.
  for (int k = 0; k < kTileKindCount; ++k) Button(k)->setEnabled(openFlags[static_cast<std::size_t>(k)]);
}
