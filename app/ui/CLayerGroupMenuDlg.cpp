/*
 * Offers one button per group kind and returns the chosen kind as the dialog's result code. A
 * table drives the buttons: the constructor turns each row into a button, asks HasLayersForKind
 * whether to enable it, and connects its click to done() with the row's kind. The document is only
 * read during construction and is not kept.
 */
#include "app/ui/CLayerGroupMenuDlg.h"

#include <QFont>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/document/CKivDoc.h"
#include "app/document/UserLayerManager.h"
#include "common/DataKinds.h"
#include "platform/Dc.h"

namespace {

constexpr const char* kDialogFontFace = "MS UI Gothic";
constexpr int kDialogFontPoints = 9;

struct KindButton {
  int kind;
  const char* text;  // each begins with an ideographic space
};
// The row order fixes the control numbers, as row i becomes kFirstButton + i: the DXF row has
// index 2 and so the objectName "1073".
constexpr KindButton kKindButtons[CLayerGroupMenuDlg::kButtonCount] = {
    {kDataKindUserGroup, "　ユーザレイヤ"},
    {kDataKindShpGroup, "　背景ベクタ（シェープファイル）"},
    {kDataKindDxfGroup, "　背景ベクタ（DXFファイル）"},
    {kDataKindNormalisedImageGroup, "　背景ラスタ（正規化処理済）"},
    {kDataKindAlignedImageGroup, "　背景ラスタ（傾きや歪みのある画像）"},
};

}  // namespace

// For user groups one open user layer of whatever kind is enough; the background groups look for
// their own member kinds. An unknown kind gives false.
bool CLayerGroupMenuDlg::HasLayersForKind(const CKivDoc& doc, int kind) {
  switch (kind) {
    case kDataKindUserGroup:
      return !doc.Users().Layers().empty();
    case kDataKindShpGroup:
      return doc.Closer().IsBackgroundKindOpen(kDataKindShpBackgroundGeographic) ||
             doc.Closer().IsBackgroundKindOpen(kDataKindShpBackgroundPlane) || doc.Closer().IsBackgroundKindOpen(kDataKindShpBackgroundUtm);
    case kDataKindDxfGroup:
      return doc.Closer().IsBackgroundKindOpen(kDataKindDxfBackground);
    case kDataKindNormalisedImageGroup:
      return doc.Closer().IsBackgroundKindOpen(kDataKindNormalisedImages);
    case kDataKindAlignedImageGroup:
      return doc.Closer().IsBackgroundKindOpen(kDataKindAlignedImages);
    default:
      return false;
  }
}

CLayerGroupMenuDlg::CLayerGroupMenuDlg(CKivDoc& doc, QWidget* parent) : QDialog(parent) {
  setObjectName(QString::number(kTemplateId));
  setFont(QFont(QString::fromStdString(platform::FontFamilyForFace(kDialogFontFace)), kDialogFontPoints));
  setWindowTitle(QStringLiteral("グループレイヤ"));
  auto* layout = new QVBoxLayout(this);
  for (int i = 0; i < kButtonCount; ++i) {
    const KindButton& row = kKindButtons[i];
    auto* button = new QPushButton(QString::fromUtf8(row.text), this);
    button->setObjectName(QString::number(kFirstButton + i));
    button->setStyleSheet(QStringLiteral("text-align: left; padding: 3px 6px;"));
    button->setAutoDefault(false);
    // Tested once while the dialog is built, so layers opened or closed later do not change the
    // button.
    button->setEnabled(HasLayersForKind(doc, row.kind));
    const int kind = row.kind;
    // The kind doubles as the result code, which works because no group kind is 0, the value of
    // QDialog::Rejected.
    connect(button, &QPushButton::clicked, this, [this, kind] { done(kind); });
    layout->addWidget(button);
    buttons_[i] = button;
  }
}
