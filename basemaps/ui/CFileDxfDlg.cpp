/*
 * Offers two buttons that each end the dialog with their own result code, above a frame of fixed
 * explanatory lines.
 */
#include "basemaps/ui/CFileDxfDlg.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "draw/controls/ui/DialogParts.h"

CFileDxfDlg::CFileDxfDlg(QWidget* parent) : QDialog(parent) {
  setObjectName(Number(kTemplateId));
  setFont(PointFont(kFaceUiGothic, 9));
  setWindowTitle(QStringLiteral("DXFファイルの選択"));
  auto* layout = new QVBoxLayout(this);
  auto* buttons = new QHBoxLayout;
  QPushButton* byName = NumberedButton(QStringLiteral("ファイル名で選択"), 1071, this);
  QPushButton* onMap = NumberedButton(QStringLiteral("図上で選択"), 1072, this);
  for (QPushButton* b : {byName, onMap}) {
    // Push buttons in a QDialog are auto-default, so without this Enter could press one of them
    // and make the choice unasked.
    b->setAutoDefault(false);
    buttons->addWidget(b);
  }
  connect(byName, &QPushButton::clicked, this, [this] { done(kByFileName); });
  // The result is 2, not QDialog::Rejected (0), so callers must compare with the constants.
  // QDialog::done emits neither accepted nor rejected for it, only finished.
  connect(onMap, &QPushButton::clicked, this, [this] { done(kOnMap); });
  layout->addLayout(buttons);
  auto* frame = new QGroupBox(QStringLiteral("「図上で選択」ができる DXFファイル"), this);
  auto* lines = new QVBoxLayout(frame);
  for (const char* text : {"ファイル単位： 国土基本図2500の1/4　（東西1000m、南北750m）",
                           "ファイル名： 国土基本図2500の名称の末尾に1～4の番号を加えたもの",
                           "座標： 世界測地系のメートル単位。"}) {
    lines->addWidget(new QLabel(QString::fromUtf8(text), frame));
  }
  layout->addWidget(frame);
}
