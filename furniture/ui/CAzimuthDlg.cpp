/*
 * Keeps a setting and a set of mark images twice, once in the window and once in its settings
 * dialog. The window recolours the image of the current kind in place and then renders it into the
 * picture it hands to its base class. The dialog starts from a copy of the window's setting and
 * works on images of its own, so trying out kinds, colours and sizes changes nothing but the
 * preview. OK passes the edited copy to SetMark, which recolours and renders again; cancel drops
 * it.
 */
#include "furniture/ui/CAzimuthDlg.h"

#include <QApplication>
#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QVBoxLayout>

#include "draw/controls/ui/ColorButton.h"
#include "draw/controls/ui/DialogParts.h"

namespace {

constexpr int kSliderPage = 10;
constexpr int kSliderStep = 5;
constexpr int kPreviewWidth = 200;
constexpr int kPreviewHeight = 200;

// Decodes afresh on each call, so the window and the dialog never recolour each other's images.
std::array<QImage, kNorthArrowKinds> ScreenImages() {
  std::array<QImage, kNorthArrowKinds> images;
  for (int k = 0; k < kNorthArrowKinds; ++k) images[static_cast<std::size_t>(k)] = DecodeNorthArrowImage(k, false);
  return images;
}

}  // namespace

// --- CAzimuthDlg ------------------------------------------------------------------------

CAzimuthDlg::CAzimuthDlg() : CFloatingWnd(FloatingKind::kNorthArrow), images_(ScreenImages()) {
  setObjectName(Number(kTemplateId));
  setWindowTitle(QStringLiteral("方位記号"));
}

// The static null image gives the returned reference something to refer to when kind is out of
// range. For a valid kind the reference is to the member itself, so its pixels change with a later
// SetMark.
const QImage& CAzimuthDlg::MarkImage(int kind) const {
  static const QImage none;
  return kind >= 0 && kind < kNorthArrowKinds ? images_[static_cast<std::size_t>(kind)] : none;
}

void CAzimuthDlg::SetMark(const AzimuthSetting& setting) {
  setting_ = setting;
  // Only the current kind's image is recoloured; the others keep their earlier colours until their
  // kind is set. The range test guards the array index.
  if (setting_.kind >= 0 && setting_.kind < kNorthArrowKinds) {
    RecolorMarkImage(images_[static_cast<std::size_t>(setting_.kind)], setting_);
  }
  RenderPicture();
}

void CAzimuthDlg::Layout() {
  // The offset is added to the current position, so each call moves the window again: from (100,
  // 100) to (103, 152), then to (106, 204). SetMark therefore calls RenderPicture and not Layout,
  // which keeps the window in its place.
  move(pos() + QPoint(kFirstOffsetX, kFirstOffsetY));
  if (setting_.kind >= 0 && setting_.kind < kNorthArrowKinds) {
    RecolorMarkImage(images_[static_cast<std::size_t>(setting_.kind)], setting_);
  }
  RenderPicture();
}

void CAzimuthDlg::RenderPicture() { SetPicture(RenderArrowPicture(MarkImage(setting_.kind), setting_)); }

void CAzimuthDlg::DrawScaled(platform::Dc& dc, const RECT& rect) const {
  // Uses the setting and the natural size, not images_, so recolouring the screen images has no
  // effect here.
  DrawScaledNorthArrow(dc, rect, setting_, NaturalSize());
}

void CAzimuthDlg::FillWindowMenu(QMenu& menu) {
  QAction* edit = menu.addAction(QStringLiteral("方位記号変更"));
  edit->setObjectName(Number(kEditCommand));
  connect(edit, &QAction::triggered, this, [this] {
    // Calling an empty std::function throws, so the menu item does nothing until a handler is set.
    if (editRequested) editRequested();
  });
  QAction* close = menu.addAction(QStringLiteral("閉じる"));
  close->setObjectName(Number(kCloseCommand));
  connect(close, &QAction::triggered, this, [this] { DestroyWindow(); });
}

// --- CAzimuthCreateDlg ------------------------------------------------------------------

CAzimuthCreateDlg::CAzimuthCreateDlg(CAzimuthDlg* window, QWidget* parent)
    : QDialog(parent), window_(window), working_(window->Setting()), images_(ScreenImages()) {
  // window must not be null, as its setting has already been read above, and it must outlive the
  // dialog because accept() uses it again.
  setObjectName(Number(kTemplateId));
  setWindowTitle(QStringLiteral("方位記号"));
  setFont(PointFont(kFaceShellDlg, 9));

  auto* group = new QGroupBox(QStringLiteral("記号"), this);
  auto* groupLayout = new QHBoxLayout(group);
  kinds_ = new QButtonGroup(this);
  const char* labels[] = {"方位１", "方位２", "方位３", "方位４"};
  // The labels array has four entries and is read once per kind, so a further kind needs a further
  // label.
  for (int k = 0; k < kNorthArrowKinds; ++k) {
    auto* radio = new QRadioButton(QString::fromUtf8(labels[k]), this);
    radio->setObjectName(Number(kFirstKind + k));
    // The button's id in the group is the kind itself, which lets checkedId() be stored as the
    // kind. The object name counts from kFirstKind, so kind 2 is named 1303.
    kinds_->addButton(radio, k);
    groupLayout->addWidget(radio);
  }
  slider_ = new QSlider(Qt::Horizontal, this);
  slider_->setObjectName(Number(kSizeSlider));
  slider_->setRange(kMinArrowSize, kMaxArrowSize);
  slider_->setPageStep(kSliderPage);
  slider_->setSingleStep(kSliderStep);
  markColour_ = new ColorButton(this);
  markColour_->setObjectName(Number(kMarkColour));
  backColour_ = new ColorButton(this);
  backColour_->setObjectName(Number(kBackColour));

  // The preview paints the dialog's own recoloured mark over its whole area.
  class Preview : public QWidget {
   public:
    explicit Preview(CAzimuthCreateDlg* dialog) : QWidget(dialog), dialog_(dialog) {
      setFixedSize(kPreviewWidth, kPreviewHeight);
      // Tells Qt not to erase the background first. That holds because PreviewPicture fills the
      // whole area before drawing the mark.
      setAttribute(Qt::WA_OpaquePaintEvent);
    }

   protected:
    void paintEvent(QPaintEvent*) override {
      QPainter p(this);
      p.drawImage(0, 0, dialog_->PreviewPicture(size()));
    }

   private:
    CAzimuthCreateDlg* dialog_;
  };
  preview_ = new Preview(this);
  preview_->setObjectName(Number(kPreview));

  auto* ok = NumberedButton(QStringLiteral("OK"), 1, this);
  ok->setDefault(true);
  auto* cancel = NumberedButton(QStringLiteral("ｷｬﾝｾﾙ"), 2, this);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

  auto* sizeRow = new QHBoxLayout;
  sizeRow->addWidget(new QLabel(QStringLiteral("大きさ"), this));
  sizeRow->addWidget(slider_, 1);
  auto* colours = new QHBoxLayout;
  colours->addWidget(new QLabel(QStringLiteral("記号の色"), this));
  colours->addWidget(markColour_);
  colours->addWidget(new QLabel(QStringLiteral("背景の色"), this));
  colours->addWidget(backColour_);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  auto* left = new QVBoxLayout;
  left->addWidget(group);
  left->addLayout(sizeRow);
  left->addLayout(colours);
  left->addStretch();
  auto* body = new QHBoxLayout;
  body->addLayout(left);
  body->addWidget(preview_);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(body);
  layout->addLayout(buttons);

  // Opening: the window's settings into the controls and the mark of its kind recoloured.
  if (working_.kind >= 0 && working_.kind < kNorthArrowKinds) {
    RecolorMarkImage(images_[static_cast<std::size_t>(working_.kind)], working_);
    kinds_->button(working_.kind)->setChecked(true);
  }
  markColour_->SetColour(working_.markColour);
  backColour_->SetColour(working_.backColour);
  slider_->setValue(working_.size);

  // Connected after the controls have been loaded, so that filling the slider above does not
  // already write to working_ and repaint.
  connect(kinds_, &QButtonGroup::idClicked, this, [this] { TakeControls(); });
  // A new size leaves the colours alone, so the image is not recoloured; the repaint renders it at
  // the new size.
  connect(slider_, &QSlider::valueChanged, this, [this](int value) {
    working_.size = value;
    preview_->repaint();
  });
  connect(markColour_, &ColorButton::ColourChanged, this, [this] { TakeControls(); });
  connect(backColour_, &ColorButton::ColourChanged, this, [this] { TakeControls(); });
}

void CAzimuthCreateDlg::TakeControls() {
  // checkedId() is -1 while no button is checked, which happens when the dialog opened with a kind
  // out of range; max turns that into kind 0 and keeps the index below valid.
  working_.kind = std::max(0, kinds_->checkedId());
  working_.markColour = markColour_->GetColour();
  working_.backColour = backColour_->GetColour();
  // Needed after a change of kind too, since the newly chosen image may still have its decoded or
  // earlier colours.
  RecolorMarkImage(images_[static_cast<std::size_t>(working_.kind)], working_);
  preview_->repaint();
}

QImage CAzimuthCreateDlg::PreviewPicture(const QSize& area) const {
  QImage picture(area, QImage::Format_RGB32);
  picture.fill(QApplication::palette().color(QPalette::Button));
  if (working_.kind < 0 || working_.kind >= kNorthArrowKinds) return picture;
  const QImage arrow = RenderArrowPicture(images_[static_cast<std::size_t>(working_.kind)], working_);
  QPainter p(&picture);
  // Centres the arrow: 120 pixels wide in an area of 200 it starts at 40. A wider one, say 260,
  // starts at -30 and is cut equally on both sides.
  p.drawImage((area.width() - arrow.width()) / 2, (area.height() - arrow.height()) / 2, arrow);
  return picture;
}

void CAzimuthCreateDlg::accept() {
  // The only place where the dialog changes the window.
  window_->SetMark(working_);
  QDialog::accept();
}
