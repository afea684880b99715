#include "basemaps/ui/CBakVecOpenMenuDlg.h"

#include <QPushButton>
#include <QVBoxLayout>

#include "common/DataKinds.h"
#include "draw/controls/ui/DialogParts.h"

namespace {

constexpr int kButtonWidth = 380;
constexpr int kButtonHeight = 26;

}  // namespace

const CBakVecOpenMenuDlg::Button CBakVecOpenMenuDlg::kButtons[11] = {
    {1071, "　国土地理院　基盤地図情報　基本項目", kDataKindKbnBasic},
    {1072, "　国土地理院　基盤地図情報 （縮尺レベル2500）", kDataKindKbn2500},
    {1073, "　国土地理院　基盤地図情報 （縮尺レベル25000）", kDataKindKbn25000},
    {1074, "　Vandrelok用　基盤地図情報形式（*.vlk）", kDataKindVlk},
    {1075, "　国土地理院　数値地図２５００ （空間データ基盤）", kDataKindDigitalMap2500},
    {1076, "　国土地理院　数値地図２５０００ （空間データ基盤）", kDataKindDigitalMap25000},
    {1077, "　シェープファイル （経緯度座標系）", kDataKindShpBackgroundGeographic},
    {1078, "　シェープファイル （平面直角座標系）", kDataKindShpBackgroundPlane},
    {1079, "　シェープファイル （UTM座標系）", kDataKindShpBackgroundUtm},
    {1080, "　DMデータファイル（デジタルマッピング）", kDataKindDm},
    {1081, "　AutoCAD DXF ファイル（平面直角座標系）", kDataKindDxfBackground},
};

CBakVecOpenMenuDlg::CBakVecOpenMenuDlg(QWidget* parent) : QDialog(parent) {
  setObjectName(Number(kTemplateId));
  setFont(PointFont(kFaceUiGothic, 9));
  setWindowTitle(FromUtf8("ベクタ地図を開く"));
  auto* layout = new QVBoxLayout(this);
  for (const Button& b : kButtons) {
    QPushButton* button = NumberedButton(FromUtf8(b.caption), b.id, this);
    button->setStyleSheet("text-align: left; padding-left: 4px;");
    button->setFixedSize(kButtonWidth, kButtonHeight);
    button->setAutoDefault(false);
    const int id = b.id;
    connect(button, &QPushButton::clicked, this, [this, id] { OnKindButton(id); });
    layout->addWidget(button);
  }
}

void CBakVecOpenMenuDlg::OnKindButton(int id) {
  for (const Button& b : kButtons) {
    if (b.id == id) {
      done(b.dataKind);
      return;
    }
  }
}
