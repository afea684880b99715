/*
 * Lets the user build a my-page list from the marks of the regular pages. The upper list shows the
 * chosen page straight from the MarkManager, the lower one shows rows_, a copy taken in the
 * constructor. Adding, removing and loading change rows_ and its parallel pictures_, then
 * FillMyPageList redraws the lower list from both. Saving writes rows_ to a file without closing
 * the dialog, and only accept() passes rows_ back to the MarkManager. Without a MarkManager the
 * dialog still opens, with both lists empty.
 */
#include "draw/controls/ui/CMarkMyPageDlg.h"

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
#include "draw/MyPageFile.h"
#include "draw/controls/ControlHost.h"
#include "draw/controls/MarkChoice.h"
#include "draw/controls/ui/CMarkCategoryDlg.h"
#include "draw/controls/ui/DialogParts.h"
#include "platform/UiServices.h"

namespace {

constexpr const char* kMyPageFilter = "マイページファイル (*.txt)|*.txt||";
constexpr const char* kMyPageTitle = "マイページファイルの選択";
constexpr const char* kMyPageExtension = "txt";
constexpr const char* kChooseToAdd = "マイページへ追加する記号を選択して下さい。";
constexpr const char* kChooseToRemove = "マイページから削除する記号を選択して下さい。";
constexpr int kButtonColumns = 2;

// Extended selection lets one press of the add or remove button act on several marks.
QListWidget* MarkList(int id, QWidget* parent) {
  auto* list = new QListWidget(parent);
  list->setObjectName(Number(id));
  list->setViewMode(QListView::ListMode);
  list->setFlow(QListView::TopToBottom);
  list->setWrapping(true);
  list->setResizeMode(QListView::Adjust);
  list->setSelectionMode(QAbstractItemView::ExtendedSelection);
  list->setIconSize(QSize(kMarkCellSize, kMarkCellSize));
  return list;
}

// The picture of a code's cell with its key colour transparent; an empty cell when the
// code has none.
QImage CellPicture(const MarkManager& marks, int code) {
  const CDib* cell = marks.FindDib(code);
  if (cell != nullptr) {
    MarkImageList one;
    // The temporary list is there for its key-colour handling; the picture is returned by value,
    // so it outlives the list.
    one.AddStrip(cell->CreateDeviceBitmap(), MarkManager::kKeyColor);
    if (one.Count() > 0) return one.Image(0);
  }
  QImage blank(kMarkCellSize, kMarkCellSize, QImage::Format_ARGB32);
  blank.fill(Qt::transparent);
  return blank;
}

// The codes of the selected items in list order.
std::vector<int> SelectedCodes(const QListWidget* list) {
  // OnAdd appends rows in this order, so my-page follows the list and not the order of the clicks.
  std::vector<int> codes;
  for (int i = 0; i < list->count(); ++i) {
    if (list->item(i)->isSelected()) codes.push_back(list->item(i)->data(Qt::UserRole).toInt());
  }
  return codes;
}

}  // namespace

CMarkMyPageDlg::CMarkMyPageDlg(QWidget* parent) : QDialog(parent), marks_(ControlMarks()) {
  setObjectName(Number(kTemplateId));
  setWindowTitle(QStringLiteral("マイページ編集"));
  setFont(PointFont(kFaceUiGothic, 9));

  pages_ = new QButtonGroup(this);
  auto* markSets = new QGroupBox(QStringLiteral("記号セット"), this);
  auto* setGrid = new QGridLayout(markSets);
  for (int p = 0; p < kPageButtons; ++p) {
    auto* button = new QRadioButton(QString::fromUtf8(kMarkPageNames[static_cast<std::size_t>(p)]),
                                    markSets);
    button->setObjectName(Number(kFirstPageButton + p));
    pages_->addButton(button, p);
    setGrid->addWidget(button, p / kButtonColumns, p % kButtonColumns);
  }

  pageList_ = MarkList(kPageList, this);
  myPageList_ = MarkList(kMyPageList, this);
  auto* add = NumberedButton(QStringLiteral("マイページへ追加"), kAddButton, this);
  auto* remove = NumberedButton(QStringLiteral("マイページから削除"), kRemoveButton, this);
  auto* load = NumberedButton(QStringLiteral("マイページの読込"), kLoadButton, this);
  auto* save = NumberedButton(QStringLiteral("マイページの保存"), kSaveButton, this);
  auto* ok = NumberedButton(QStringLiteral("OK"), 1, this);
  ok->setDefault(true);
  auto* cancel = NumberedButton(QStringLiteral("ｷｬﾝｾﾙ"), 2, this);

  auto* left = new QVBoxLayout;
  left->addWidget(markSets);
  left->addStretch();
  auto* addRemove = new QHBoxLayout;
  addRemove->addWidget(add);
  addRemove->addWidget(remove);
  addRemove->addStretch();
  auto* loadSave = new QHBoxLayout;
  loadSave->addWidget(load);
  loadSave->addWidget(save);
  loadSave->addStretch();
  loadSave->addWidget(ok);
  loadSave->addWidget(cancel);
  auto* right = new QVBoxLayout;
  right->addWidget(pageList_, 1);
  right->addLayout(addRemove);
  right->addWidget(new QLabel(QStringLiteral("マイページ"), this));
  right->addWidget(myPageList_, 1);
  right->addLayout(loadSave);
  auto* layout = new QHBoxLayout(this);
  layout->addLayout(left);
  layout->addLayout(right, 1);
  resize(680, 560);

  connect(ok, &QPushButton::clicked, this, &CMarkMyPageDlg::accept);
  connect(cancel, &QPushButton::clicked, this, &CMarkMyPageDlg::reject);
  connect(add, &QPushButton::clicked, this, &CMarkMyPageDlg::OnAdd);
  connect(remove, &QPushButton::clicked, this, &CMarkMyPageDlg::OnRemove);
  connect(load, &QPushButton::clicked, this, &CMarkMyPageDlg::OnLoad);
  connect(save, &QPushButton::clicked, this, &CMarkMyPageDlg::OnSave);
  connect(pages_, &QButtonGroup::idClicked, this, &CMarkMyPageDlg::OnPageClicked);
  // A double click on a mark of the page adds it, as the add button does for a selection.
  connect(pageList_, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
    // A refused mark changes nothing, so the list is redrawn only after success.
    if (AddMark(item->data(Qt::UserRole).toInt())) FillMyPageList();
  });

  // This stands after the connections, so OK and Cancel work without a MarkManager too.
  if (marks_ == nullptr) return;
  // Open on the page of the last my-page mark; the park-plan pages have no button here.
  int item = -1;
  if (!marks_->MyPageRows().empty()) {
    const int page = marks_->FindMark(marks_->MyPageRows().back().code, &item);
    // A last mark on page 15, for example, is past the fourteen buttons: no button is checked,
    // page_ stays -1 and FillPageList leaves the list empty until a page is clicked.
    if (page >= 0 && page < kPageButtons) {
      page_ = page;
      pages_->button(page)->setChecked(true);
    }
  }
  FillPageList();
  // item may have been set for a page without a button, so page_ is tested as well.
  if (page_ >= 0 && item >= 0 && item < pageList_->count()) {
    pageList_->setCurrentRow(item);
    pageList_->scrollToItem(pageList_->item(item));
  }
  rows_ = marks_->MyPageRows();
  // Pictures come before the list, as FillMyPageList takes each icon from pictures_.
  RebuildPictures();
  FillMyPageList();
}

void CMarkMyPageDlg::RebuildPictures() {
  // pictures_[i] belongs to rows_[i]; whatever changes one vector must change the other. The
  // pictures are kept so that a refill need not look up the cells again.
  pictures_.clear();
  if (marks_ == nullptr) return;
  for (const MarkRow& row : rows_) pictures_.push_back(CellPicture(*marks_, row.code));
}

bool CMarkMyPageDlg::AddMark(int code) {
  if (marks_ == nullptr || !marks_->AddMyPageRow(rows_, code)) return false;
  // The accepted row stands last in rows_, so its picture goes to the end as well.
  pictures_.push_back(CellPicture(*marks_, rows_.back().code));
  return true;
}

void CMarkMyPageDlg::FillPageList() {
  const int page = pages_->checkedId();
  if (page < 0 || marks_ == nullptr) return;
  const MarkImageList* images = marks_->GetPageImageList(page);
  const std::vector<MarkRow>* table = marks_->GetPageTable(page);
  // Returning before clear() keeps the earlier page's marks when this one has no images or table.
  if (images == nullptr || table == nullptr) return;
  pageList_->clear();
  for (int i = 0; i < images->Count() && i < static_cast<int>(table->size()); ++i) {
    const MarkRow& row = (*table)[static_cast<std::size_t>(i)];
    auto* entry = new QListWidgetItem(QIcon(QPixmap::fromImage(images->Image(i))),
                                      QString::fromStdString(MarkListItemText(row)));
    entry->setData(Qt::UserRole, row.code);
    pageList_->addItem(entry);
  }
}

void CMarkMyPageDlg::FillMyPageList() {
  myPageList_->clear();
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    QIcon icon;
    // A row beyond the pictures, as when there is no MarkManager, gets an empty icon.
    if (i < pictures_.size()) icon = QIcon(QPixmap::fromImage(pictures_[i]));
    auto* entry = new QListWidgetItem(icon, QString::fromStdString(MarkListItemText(rows_[i])));
    entry->setData(Qt::UserRole, rows_[i].code);
    myPageList_->addItem(entry);
  }
}

void CMarkMyPageDlg::OnPageClicked(int page) {
  // page_ is -1 until a page is known, so the first click then always fills the list.
  if (page == page_) return;
  page_ = page;
  FillPageList();
}

void CMarkMyPageDlg::OnAdd() {
  const std::vector<int> codes = SelectedCodes(pageList_);
  if (codes.empty()) {
    ShowWarningNoActivate("%s", kChooseToAdd);
    return;
  }
  // A code that AddMark refuses is passed over and the others are still tried.
  for (int code : codes) AddMark(code);
  FillMyPageList();
}

void CMarkMyPageDlg::OnRemove() {
  const std::vector<int> codes = SelectedCodes(myPageList_);
  if (codes.empty()) {
    ShowWarningNoActivate("%s", kChooseToRemove);
    return;
  }
  // Each selected item takes out one row, the first with its code, and the break ends that search.
  // Two selected marks with the same code therefore remove two rows.
  for (int code : codes) {
    for (std::size_t i = 0; i < rows_.size(); ++i) {
      if (rows_[i].code != code) continue;
      rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(i));
      // The picture goes with its row, or later icons would stand one row off.
      if (i < pictures_.size()) pictures_.erase(pictures_.begin() + static_cast<std::ptrdiff_t>(i));
      break;
    }
  }
  FillMyPageList();
}

void CMarkMyPageDlg::OnLoad() {
  platform::OpenFileRequest request;
  request.title = kMyPageTitle;
  request.filter = kMyPageFilter;
  request.multiSelect = false;
  const std::vector<std::string> chosen = platform::Ui().ChooseFilesToOpen(request);
  if (chosen.empty() || marks_ == nullptr) return;
  // Loading goes into a local list, so a failed load leaves the edited rows untouched.
  std::vector<MarkRow> rows;
  const ResultCode result = LoadMyPageFile(chosen.front(), *marks_, rows);
  if (result == kResultCannotOpen) {
    ShowFileError(result, chosen.front());
    return;
  }
  if (result != kResultSuccess) return;  // no my-page line: nothing changes
  rows_ = std::move(rows);
  RebuildPictures();
  FillMyPageList();
}

void CMarkMyPageDlg::OnSave() {
  platform::SaveFileRequest request;
  request.filter = kMyPageFilter;
  request.defaultExtension = kMyPageExtension;
  const std::optional<platform::SaveFileChoice> chosen = platform::Ui().ChooseFileToSave(request);
  if (!chosen) return;
  // The rows as edited so far are saved, whether or not OK follows.
  const ResultCode result = SaveMyPageFile(chosen->path, rows_);
  if (result != kResultSuccess) ShowFileError(result, chosen->path);
}

void CMarkMyPageDlg::accept() {
  if (marks_ != nullptr) marks_->SetMyPage(rows_.data(), static_cast<int>(rows_.size()));
  QDialog::accept();
}
