/*
 * Binds one check box to the record's frame field: the constructor reads it through current_, and
 * a click sends it back through apply_.
 */
#include "tiles/ui/CDispVectileDlg.h"

#include <QCheckBox>
#include <QVBoxLayout>

#include "draw/controls/ui/DialogParts.h"

// Both callbacks must hold a function, because neither is tested before its call.
CDispVectileDlg::CDispVectileDlg(std::function<ImageDispSetting()> current,
                                 std::function<void(const ImageDispSetting&)> apply, QWidget* parent)
    : QDialog(parent), current_(std::move(current)), apply_(std::move(apply)) {
  setObjectName(Number(kTemplateId));
  setWindowTitle(QStringLiteral("撮影期間"));
  auto* layout = new QVBoxLayout(this);
  shape_ = new QCheckBox(QStringLiteral("形状"), this);
  shape_->setObjectName(Number(kShapeCheck));
  shape_->setChecked(current_().frame != 0);
  connect(shape_, &QCheckBox::clicked, this, [this] { OnShape(); });
  layout->addWidget(shape_);
}

void CDispVectileDlg::OnShape() {
  ImageDispSetting setting = current_();
  setting.frame = shape_->isChecked() ? 1 : 0;
  apply_(setting);
}
