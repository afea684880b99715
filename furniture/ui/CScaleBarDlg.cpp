/*
 * Draws a scale bar in a floating window over the map and lets the user choose its look. First
 * placement, a new setting and a dragged side edge all end in Relayout, which picks a bar for the
 * available width, redraws the picture and fits the window to it. The settings dialog edits a copy
 * of the setting, paints its samples from that copy through an event filter and hands it to the
 * window on accept. It keeps a plain pointer to the window, which must outlive it.
 */
#include "furniture/ui/CScaleBarDlg.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QMenu>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "common/Numbers.h"
#include "draw/controls/ui/DialogParts.h"
#include "platform/Dc.h"
#include "platform/ui/WindowUtil.h"

namespace {

// The samples of the settings dialog: a 400 km bar in four parts at 1:25,000.
constexpr int kSampleDivisions = 4;
constexpr const char* kSampleLength = "400km";
constexpr const char* kSampleScale = "1：25,000";
constexpr int kSampleWidth = 220;
constexpr int kSampleHeight = 34;

}  // namespace

CScaleBarDlg::CScaleBarDlg() : CFloatingWnd(FloatingKind::kScaleBar) {
  setObjectName(Number(kTemplateId));
  setWindowTitle(QStringLiteral("スケールバー"));
}

void CScaleBarDlg::SetSettings(const ScaleBarSetting& setting) {
  setting_ = setting;
  Relayout();
}

void CScaleBarDlg::Layout() {
  platform::SetWindowAlpha(this, kAlpha);
  if (viewScreenRect) {
    const QRect view = viewScreenRect();
    const int width = view.width() / 5 - kViewInset;
    const int right = view.x() + view.width() - kViewInset;
    // This geometry is only the starting point for Relayout. A view of 1000 by 800 at the origin
    // gives width 200 - 8 = 192, right edge 992 and top (800 - 30) / 2 = 385. Marking the left
    // side as the sized one then holds the right edge at 992 while the width is fitted to the bar.
    setGeometry(right - width, view.y() + (view.height() - kFirstHeight) / 2, width, kFirstHeight);
  }
  sizingSide_ = kHitLeft;
  Relayout();
}

bool CScaleBarDlg::Relayout() {
  QRect r = geometry();
  const int height = ScaleBarWindowHeight(setting_);
  const int bottom = r.y() + r.height();
  // The margin of the previous layout is subtracted, because the new one depends on the length
  // text, known only once the bar is chosen. The window then takes the bar's pixels plus the new
  // margin, so its width can change even without a drag.
  const int usable = r.width() - textMargin_;
  const double mpp = metresPerPixel ? metresPerPixel() : 0.0;
  const BarChoice bar = ChooseScreenBar(usable, mpp);
  unit_ = bar.unit;
  count_ = bar.count;
  const std::string text = BarLengthText(bar.metres);
  textMargin_ = ScaleBarTextMargin(setting_, text);
  const int width = bar.pixels + textMargin_;

  const QRect view = viewScreenRect ? viewScreenRect() : QRect();
  const int quarter = view.width() / 4;
  int left = r.x();
  const int right = r.x() + r.width();
  if (sizingSide_ == kHitLeft) {
    left = right - width;
  } else if (sizingSide_ == kHitRight) {
    left = r.x();
  } else if (r.x() - view.x() < quarter) {
    left = r.x();
  } else if (view.x() + view.width() - right < quarter) {
    left = right - width;
  } else {
    // The middle stays put: a window from 400 to 600 that shrinks to 160 gets right edge 600 - 20
    // = 580 and left edge 420, with its centre still at 500.
    const int newRight = right + (width - r.width()) / 2;
    left = newRight - width;
  }
  if (!view.isEmpty()) {
    // A window that crosses the view's left or right side is moved to 8 pixels inside it: one 180
    // wide at 850, in a view ending at 1000, goes to 1000 - 8 - 180 = 812.
    if (left < view.x()) {
      left = view.x() + kViewInset;
    } else if (left + width > view.x() + view.width()) {
      left = view.x() + view.width() - kViewInset - width;
    }
  }

  // UserResized returns at once while ready_ is false, so a resize caused by the lines below is
  // not taken for a drag, which could start another relayout.
  ready_ = false;
  // An image of zero width is null and cannot be painted on, hence the minimum of 1.
  QImage picture(std::max(1, width), height, QImage::Format_RGB32);
  {
    platform::Dc dc(&picture);
    const double denominator = scaleDenominator ? scaleDenominator() : 1.0;
    RenderScaleBar(dc, RECT{0, 0, picture.width(), height}, unit_, count_, 1.0, 109,
                   static_cast<long long>(std::llround(denominator)), setting_);
  }
  SetPicture(picture);
  setGeometry(left, bottom - height, picture.width(), height);
  ready_ = true;
  displayFactor_ = 1.0;
  update();
  return true;
}

void CScaleBarDlg::UserResized(int handle) {
  if (!ready_) return;
  if (handle == kHitLeft || handle == kHitRight) {
    sizingSide_ = handle;
    Relayout();
    return;
  }
  // Handles other than the two sides leave the chosen bar alone: a picture 180 wide in a window
  // stretched to 270 gives a factor of 1.5, which lasts until the next relayout sets it back to 1.
  if (Picture().width() > 0) displayFactor_ = static_cast<double>(width()) / Picture().width();
}

void CScaleBarDlg::mousePressEvent(QMouseEvent* event) {
  const int hit = HitTest(event->globalPosition().toPoint());
  // A press on the caption keeps the last side. A hit that is neither side edge makes the next
  // relayout go by the window's place in the view.
  if (hit != kHitCaption) sizingSide_ = hit;
  CFloatingWnd::mousePressEvent(event);
}

void CScaleBarDlg::FillWindowMenu(QMenu& menu) {
  QAction* edit = menu.addAction(QStringLiteral("スケールバー変更"));
  edit->setObjectName(Number(kEditCommand));
  connect(edit, &QAction::triggered, this, [this] {
    if (editRequested) editRequested();
  });
  QAction* close = menu.addAction(QStringLiteral("閉じる"));
  close->setObjectName(Number(kCloseCommand));
  connect(close, &QAction::triggered, this, [this] { DestroyWindow(); });
}

// --- CScaleBarCreateDlg ------------------------------------------------------------------

CScaleBarCreateDlg::CScaleBarCreateDlg(CScaleBarDlg* window, QWidget* parent)
    : QDialog(parent), window_(window), working_(window->Setting()) {
  setObjectName(Number(kTemplateId));
  setWindowTitle(QStringLiteral("スケールバー"));
  setFont(PointFont(kFaceShellDlg, 9));
  auto* group = new QGroupBox(QStringLiteral("種類"), this);
  auto* grid = new QGridLayout(group);
  styles_ = new QButtonGroup(this);
  for (int i = 0; i < 3; ++i) {
    auto* radio = new QRadioButton(group);
    radio->setObjectName(Number(kFirstStyle + i));
    styles_->addButton(radio, i);
    auto* sample = new QWidget(group);
    sample->setObjectName(Number(kFirstSample + i));
    sample->setFixedSize(kSampleWidth, kSampleHeight);
    sample->setAutoFillBackground(false);
    sample->installEventFilter(this);
    samples_[static_cast<std::size_t>(i)] = sample;
    grid->addWidget(radio, i, 0);
    grid->addWidget(sample, i, 1);
  }
  if (QAbstractButton* b = styles_->button(working_.style)) b->setChecked(true);
  showScale_ = new QCheckBox(QStringLiteral("縮尺を表示する"), this);
  showScale_->setObjectName(Number(kShowScale));
  showScale_->setChecked(working_.showScale != 0);
  smallFont_ = new QCheckBox(QStringLiteral("小さいフォントを使用する"), this);
  smallFont_->setObjectName(Number(kSmallFont));
  smallFont_->setChecked(working_.smallFont != 0);
  connect(showScale_, &QCheckBox::clicked, this, [this] { ReadSwitches(); });
  connect(smallFont_, &QCheckBox::clicked, this, [this] { ReadSwitches(); });

  auto* ok = NumberedButton(QStringLiteral("OK"), 1, this);
  ok->setDefault(true);
  auto* cancel = NumberedButton(QStringLiteral("ｷｬﾝｾﾙ"), 2, this);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(group);
  layout->addWidget(showScale_);
  layout->addWidget(smallFont_);
  layout->addLayout(buttons);
}

void CScaleBarCreateDlg::SelectSample(int style) {
  if (QAbstractButton* b = styles_->button(style)) b->setChecked(true);
}

void CScaleBarCreateDlg::ReadSwitches() {
  working_.showScale = showScale_->isChecked() ? 1 : 0;
  working_.smallFont = smallFont_->isChecked() ? 1 : 0;
  update();
  for (QWidget* s : samples_) s->update();
}

bool CScaleBarCreateDlg::eventFilter(QObject* watched, QEvent* event) {
  for (int i = 0; i < 3; ++i) {
    QWidget* sample = samples_[static_cast<std::size_t>(i)];
    if (watched != sample) continue;
    if (event->type() == QEvent::MouseButtonPress) {
      SelectSample(i);
      return true;
    }
    // The samples are plain widgets, so they are painted here, and returning true keeps their own
    // paint handler from running.
    if (event->type() == QEvent::Paint) {
      QPainter painter(sample);
      painter.fillRect(sample->rect(), Qt::white);
      platform::Dc dc(&painter);
      // A copy takes the sample's style and fixed texts; written into working_, the texts would
      // reach the window on accept.
      ScaleBarSetting s = working_;
      s.style = i;
      s.factor = 1.0;
      s.divisions = kSampleDivisions;
      s.lengthText = kSampleLength;
      s.scaleText = kSampleScale;
      DrawScaleBar(dc, RECT{2, 0, sample->width(), sample->height()}, s);
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

void CScaleBarCreateDlg::accept() {
  // If the stored style matched no button and none was clicked, checkedId() is -1, which becomes
  // style 0 here.
  working_.style = std::max(0, styles_->checkedId());
  ReadSwitches();
  window_->SetSettings(working_);
  QDialog::accept();
}
