/*
 * Shows file names in a list and returns the picked ones as positions in the caller's vector. Rows
 * are added in vector order, so row i stands for names_[i]. OnOpen and OnOpenAll fill result_
 * before they accept, and the caller reads Result() afterwards. No layout is used:
 * ResizeFileListControls places the controls at the start and on every resize.
 */
#include "draw/controls/ui/CFileListDlg.h"

#include <QApplication>
#include <QListWidget>
#include <QPushButton>
#include <QResizeEvent>

#include "draw/controls/ui/DialogParts.h"

namespace {

// Places of the controls in the client area.
constexpr int kListLeft = 2;
constexpr int kListTop = 3;
// This and the bottom value are taken from the client size to give the list's size, not its gap: a
// client of 350 by 400 gives a list of 264 by 395.
constexpr int kListRightMargin = 86;
constexpr int kListBottomMargin = 5;
constexpr int kButtonsFromRight = 78;
constexpr int kOpenTop = 12;
constexpr int kOpenAllTop = 44;
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 25;

}  // namespace

CFileListDlg::CFileListDlg(const std::string& title, const std::vector<std::string>& names,
                           QWidget* parent)
    : QDialog(parent), names_(names) {
  setObjectName(Number(kTemplateId));
  setFont(PointFont(kFaceUiGothic, 9));
  setWindowTitle(FromUtf8(title));
  setWindowIcon(QApplication::windowIcon());
  setSizeGripEnabled(false);
  setMinimumSize(kMinWidth, kMinHeight);

  list_ = new QListWidget(this);
  list_->setObjectName(Number(kList));
  list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  list_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  list_->setFont(PixelFont(kFaceGothic, kListFontPixels));
  for (const std::string& name : names_) list_->addItem(FromUtf8(name));

  open_ = NumberedButton(QStringLiteral("開く"), kOpenButton, this);
  open_->setEnabled(false);
  openAll_ = NumberedButton(QStringLiteral("全て開く"), kOpenAllButton, this);
  // Dialog buttons are auto-default in Qt; switched off, Enter in the list does not press one.
  open_->setAutoDefault(false);
  openAll_->setAutoDefault(false);

  connect(open_, &QPushButton::clicked, this, &CFileListDlg::OnOpen);
  connect(openAll_, &QPushButton::clicked, this, &CFileListDlg::OnOpenAll);
  // The button is never disabled again, so it can be pressed after the selection is cleared;
  // OnOpen checks for that.
  connect(list_, &QListWidget::itemSelectionChanged, this, [this] { open_->setEnabled(true); });

  resize(kInitialWidth, kInitialHeight);
  // A hidden widget gets its resize event only when shown, so the controls are placed directly
  // here.
  ResizeFileListControls(kInitialWidth, kInitialHeight);
}

void CFileListDlg::OnOpen() {
  std::vector<int> chosen;
  // Going through the rows gives list order whatever the order of clicking: picking row 2 and then
  // row 0 gives 0, 2.
  for (int i = 0; i < list_->count(); ++i) {
    if (list_->item(i)->isSelected()) chosen.push_back(i);
  }
  if (chosen.empty()) return;
  result_ = std::move(chosen);
  accept();
}

void CFileListDlg::OnOpenAll() {
  result_.clear();
  for (int i = 0; i < static_cast<int>(names_.size()); ++i) result_.push_back(i);
  accept();
}

void CFileListDlg::ResizeFileListControls(int cx, int cy) {
  if (list_ != nullptr) {
    list_->setGeometry(kListLeft, kListTop, cx - kListRightMargin, cy - kListBottomMargin);
    list_->update();
  }
  if (open_ != nullptr) {
    open_->setGeometry(cx - kButtonsFromRight, kOpenTop, kButtonWidth, kButtonHeight);
    open_->update();
  }
  if (openAll_ != nullptr) {
    openAll_->setGeometry(cx - kButtonsFromRight, kOpenAllTop, kButtonWidth, kButtonHeight);
    openAll_->update();
  }
}

void CFileListDlg::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  ResizeFileListControls(event->size().width(), event->size().height());
}
