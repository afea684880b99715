/*
 * Shows the marks of one page at a time and hands back the code of the mark chosen. The
 * constructor builds the controls, finds the page and row of the caller's code, checks that page's
 * radio button and fills the list; later page clicks and an accepted my-page edit fill it again.
 * Button ids equal page numbers, which ties the radio buttons to the MarkManager's tables. Each
 * list item carries its mark code, and accept() copies the selected one into code_, so after
 * Cancel GetCode() still gives the caller's code.
 */
#include "draw/controls/ui/CMarkCategoryDlg.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "common/Messages.h"
#include "draw/MarkManager.h"
#include "draw/controls/ControlHost.h"
#include "draw/controls/MarkChoice.h"
#include "draw/controls/ui/CMarkMyPageDlg.h"
#include "draw/controls/ui/DialogParts.h"

// The index is the page number passed to the MarkManager. CMarkMyPageDlg shows the first fourteen,
// so a reordering changes both dialogs.
const std::array<const char*, kMarkSelectorPages> kMarkPageNames = {
    "Vandrelok", "公共",       "交通",        "観光・スポーツ", "商業",     "動物",
    "植物",      "その他",     "地域安全",    "バリアフリー",   "防災",     "ウォーキング",
    "基本図（建物）", "基本図（その他）", "施設", "車道等", "歩道", "マイページ"};

namespace {

constexpr int kMarkSetPages = 14;    // pages 0-13 in the group "記号セット"
constexpr int kParkPlanPages = 3;    // pages 14-16 in the group "国立公園計画図"
constexpr int kButtonColumns = 2;
constexpr const char* kChooseMarkMessage = "記号を選択して下さい。";

}  // namespace

CMarkCategoryDlg::CMarkCategoryDlg(int code, QWidget* parent)
    : QDialog(parent), code_(code), marks_(ControlMarks()) {
  setObjectName(Number(kTemplateId));
  setWindowTitle(QStringLiteral("記号の選択"));
  setFont(PointFont(kFaceUiGothic, 9));

  // One group spans the buttons of both boxes and the loose my-page button, since Qt makes radio
  // buttons exclusive by themselves only among siblings.
  pages_ = new QButtonGroup(this);
  auto* markSets = new QGroupBox(QStringLiteral("記号セット"), this);
  auto* setGrid = new QGridLayout(markSets);
  auto* parkPlans = new QGroupBox(QStringLiteral("国立公園計画図"), this);
  auto* parkLayout = new QVBoxLayout(parkPlans);
  parkLayout->addWidget(new QLabel(QStringLiteral("（縮尺1:25000）"), parkPlans));
  QRadioButton* myPage = nullptr;
  for (int p = 0; p < kMarkSelectorPages; ++p) {
    auto* button = new QRadioButton(QString::fromUtf8(kMarkPageNames[static_cast<std::size_t>(p)]));
    button->setObjectName(Number(kFirstPageButton + p));
    pages_->addButton(button, p);
    if (p < kMarkSetPages) {
      // Two columns, filled row by row: page 5 goes to row 2, column 1.
      setGrid->addWidget(button, p / kButtonColumns, p % kButtonColumns);
    } else if (p < kMarkSetPages + kParkPlanPages) {
      parkLayout->addWidget(button);
    } else {
      // Pages 0-13 and 14-16 are placed above, so just page 17 gets here; only one button can be
      // kept for the left column.
      myPage = button;
    }
  }
  auto* editMyPage = NumberedButton(QStringLiteral("マイページ編集"), kEditMyPageButton, this);

  list_ = new QListWidget(this);
  list_->setObjectName(Number(kMarkList));
  list_->setViewMode(QListView::ListMode);
  list_->setFlow(QListView::TopToBottom);
  list_->setWrapping(true);
  list_->setResizeMode(QListView::Adjust);
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  list_->setIconSize(QSize(kMarkCellSize, kMarkCellSize));

  auto* ok = NumberedButton(QStringLiteral("OK"), 1, this);
  ok->setDefault(true);
  auto* cancel = NumberedButton(QStringLiteral("ｷｬﾝｾﾙ"), 2, this);

  auto* left = new QVBoxLayout;
  left->addWidget(markSets);
  left->addWidget(parkPlans);
  left->addWidget(myPage);
  left->addWidget(editMyPage);
  left->addStretch();
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  auto* right = new QVBoxLayout;
  right->addWidget(list_, 1);
  right->addLayout(buttons);
  auto* layout = new QHBoxLayout(this);
  layout->addLayout(left);
  layout->addLayout(right, 1);
  resize(640, 480);

  connect(ok, &QPushButton::clicked, this, &CMarkCategoryDlg::accept);
  connect(cancel, &QPushButton::clicked, this, &CMarkCategoryDlg::reject);
  connect(editMyPage, &QPushButton::clicked, this, &CMarkCategoryDlg::OnEditMyPage);
  connect(pages_, &QButtonGroup::idClicked, this, &CMarkCategoryDlg::OnPageClicked);
  connect(list_, &QListWidget::itemDoubleClicked, this, [this] { accept(); });

  // Open on the caller's code.
  MarkListPosition at;
  if (marks_ != nullptr) at = FindMarkInSelector(*marks_, code_);
  // The page must have a button, as button() returns null for an unknown id. setChecked() does not
  // emit idClicked, so the list is filled by hand.
  page_ = at.page;
  pages_->button(page_)->setChecked(true);
  FillList();
  if (at.item >= 0 && at.item < list_->count()) {
    list_->setCurrentRow(at.item);
    list_->scrollToItem(list_->item(at.item));
  }
}

void CMarkCategoryDlg::FillList() {
  const int page = pages_->checkedId();
  // These returns come before clear(), so a page without images or a table leaves the old list
  // standing.
  if (page < 0 || marks_ == nullptr) return;
  const MarkImageList* images = marks_->GetPageImageList(page);
  const std::vector<MarkRow>* table = marks_->GetPageTable(page);
  if (images == nullptr || table == nullptr) return;
  list_->clear();
  // Images and rows are paired by index; the shorter of the two sets the length.
  for (int i = 0; i < images->Count() && i < static_cast<int>(table->size()); ++i) {
    const MarkRow& row = (*table)[static_cast<std::size_t>(i)];
    auto* item = new QListWidgetItem(QIcon(QPixmap::fromImage(images->Image(i))),
                                     QString::fromStdString(MarkListItemText(row)));
    item->setData(Qt::UserRole, row.code);
    list_->addItem(item);
  }
}

void CMarkCategoryDlg::OnPageClicked(int page) {
  // A click on the page already shown keeps the selection and the scroll position.
  if (page == page_) return;
  page_ = page;
  FillList();
}

void CMarkCategoryDlg::OnEditMyPage() {
  CMarkMyPageDlg editor(this);
  if (editor.exec() == QDialog::Accepted) FillList();
}

void CMarkCategoryDlg::accept() {
  const QList<QListWidgetItem*> selected = list_->selectedItems();
  if (selected.isEmpty()) {
    ShowWarningNoActivate("%s", kChooseMarkMessage);
    return;
  }
  code_ = selected.front()->data(Qt::UserRole).toInt();
  QDialog::accept();
}
