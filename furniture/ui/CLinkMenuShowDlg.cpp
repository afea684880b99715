/*
 * Runs a tool window that lists link-menu windows, with a check box for each one's visibility.
 * Refill rebuilds the rows from two vectors in the furniture registry, and each row carries a
 * pointer to its window, which the handlers read back to show, change or close it. They share the
 * flag notify_: while it is off, row signals are ignored and Refill returns at once, so code that
 * touches several rows or windows turns it off first and on again afterwards. ShowLinkMenuList
 * makes the window when the registry holds none and otherwise brings up the one it has.
 */
#include "furniture/ui/CLinkMenuShowDlg.h"

#include <QCloseEvent>
#include <QCursor>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTreeWidget>

#include <algorithm>

#include "draw/controls/ui/DialogParts.h"
#include "furniture/ui/CLegendShowDlg.h"
#include "furniture/ui/CLinkMenuDlg.h"
#include "furniture/ui/FurnitureRegistry.h"

namespace {

constexpr int kPlaceOffset = 50;
constexpr int kStartHeight = 400;
constexpr int kMinHeight = 160;
constexpr int kWindowRole = Qt::UserRole;

// The list of menus. A press on a row's check box selects that row too, as a press anywhere
// else on it does: the toolkit's own list only toggles the box, and the change and delete
// buttons, which follow the selection, would stay off for the row the user just checked. A
// press on the box of a row that is already selected keeps the selection, so that the check
// goes to every selected row.
class MenuRows : public QTreeWidget {
 public:
  explicit MenuRows(QWidget* parent) : QTreeWidget(parent) {}

 protected:
  // The selection is changed before the base class gets the press, so by the time a check change
  // reaches OnItemChanged the row already counts as selected. With Ctrl the row joins the
  // selection, without it the row replaces the selection. Other presses go straight to the base
  // class.
  void mousePressEvent(QMouseEvent* event) override {
    const QPoint at = event->position().toPoint();
    const QModelIndex index = indexAt(at);
    if (event->button() == Qt::LeftButton && index.isValid() && IsOnCheckBox(index, at) &&
        !selectionModel()->isSelected(index)) {
      const bool add = (event->modifiers() & Qt::ControlModifier) != 0;
      selectionModel()->setCurrentIndex(
          index, (add ? QItemSelectionModel::Select : QItemSelectionModel::ClearAndSelect) | QItemSelectionModel::Rows);
    }
    QTreeWidget::mousePressEvent(event);
  }

 private:
  // Asks the style where the check box is drawn instead of assuming a place, so the test follows
  // the platform's look. Cells outside column 0 and rows without check data never match.
  bool IsOnCheckBox(const QModelIndex& index, const QPoint& at) const {
    if (index.column() != 0 || !index.data(Qt::CheckStateRole).isValid()) return false;
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    option.rect = visualRect(index);
    // The style lays out the parts that the features name, so the box and the text must both be
    // announced here for the rectangle to match the drawn row.
    option.features |= QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay;
    option.checkState = index.data(Qt::CheckStateRole).value<Qt::CheckState>();
    option.text = index.data(Qt::DisplayRole).toString();
    option.index = index;
    return style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, this).contains(at);
  }
};

}  // namespace

CLinkMenuShowDlg::CLinkMenuShowDlg(FurnitureRegistry& furniture, QWidget* mainWindow,
                                   std::function<std::string()> linkFolder)
    : QWidget(mainWindow, Qt::Tool), furniture_(furniture), mainWindow_(mainWindow), linkFolder_(std::move(linkFolder)) {
  setObjectName(Number(kTemplateId));
  setFont(PointFont(kFaceShellDlg, 9));
  setWindowTitle(QStringLiteral("リンクメニューの作成と表示・非表示"));
  list_ = new MenuRows(this);
  list_->setObjectName(Number(kList));
  list_->setRootIsDecorated(false);
  list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  list_->setSelectionBehavior(QAbstractItemView::SelectRows);
  list_->setAllColumnsShowFocus(true);
  list_->setHeaderLabels({QStringLiteral("タイトル"), QStringLiteral("タイプ")});
  list_->setColumnWidth(0, kTitleColumnWidth);
  list_->setColumnWidth(1, kTypeColumnWidth);
  // Grid lines under the rows. Once the rows are styled, the selection must be too, or a
  // selected row shows its text in the highlight's text colour on the style's pale ground.
  list_->setStyleSheet(QStringLiteral(
      "QTreeWidget::item { border-bottom: 1px solid #d0d0d0; }"
      "QTreeWidget::item:selected { background: palette(highlight); color: palette(highlighted-text); }"));
  // The order fixes the indexes used in the rest of the class: 0 and 1 create, 2 changes, 3
  // deletes. Texts and ids must stay in step.
  const char* texts[] = {"テキストタイプ\n作成", "ボタンタイプ\n作成", "変更", "削除"};
  const int ids[] = {kCreateText, kCreateButton, kChange, kDelete};
  for (int i = 0; i < 4; ++i) buttons_[i] = NumberedButton(QString::fromUtf8(texts[i]), ids[i], this);
  // The buttons are as wide as their texts need, never narrower than the usual sizes.
  wideWidth_ = std::max({wideWidth_, buttons_[0]->sizeHint().width(), buttons_[1]->sizeHint().width()});
  narrowWidth_ = std::max({narrowWidth_, buttons_[2]->sizeHint().width(), buttons_[3]->sizeHint().width()});
  buttonHeight_ = std::max(buttonHeight_, buttons_[0]->sizeHint().height());
  setMinimumSize(2 * (wideWidth_ + narrowWidth_) + 44, kMinHeight);
  // The window opens with the cursor inside it: a cursor at (600, 400) puts the top left of the
  // window's contents at (550, 350).
  const QPoint cursor = QCursor::pos();
  setGeometry(cursor.x() - kPlaceOffset, cursor.y() - kPlaceOffset, 2 * wideWidth_ + 2 * narrowWidth_ + 44,
              kStartHeight);

  connect(buttons_[0], &QPushButton::clicked, this, [this] { OnCreateText(); });
  connect(buttons_[1], &QPushButton::clicked, this, [this] { OnCreateButton(); });
  connect(buttons_[2], &QPushButton::clicked, this, [this] { OnChange(); });
  connect(buttons_[3], &QPushButton::clicked, this, [this] { OnDelete(); });
  connect(list_, &QTreeWidget::itemDoubleClicked, this, [this] { OnChange(); });
  connect(list_, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item) { OnItemChanged(item); });
  connect(list_, &QTreeWidget::itemSelectionChanged, this, [this] {
    if (notify_) UpdateButtons();
  });
  Refill();
}

// Gives null for a row out of range, because topLevelItem returns null there.
CFloatingWnd* CLinkMenuShowDlg::WindowOf(int row) const {
  QTreeWidgetItem* item = list_->topLevelItem(row);
  return item != nullptr ? static_cast<CFloatingWnd*>(item->data(0, kWindowRole).value<void*>()) : nullptr;
}

// Adding rows and setting their boxes raises itemChanged, which would show or hide the menus being
// listed, so notify_ is off meanwhile. A call that arrives while another handler has it off does
// nothing, and that handler's rows stay valid.
void CLinkMenuShowDlg::Refill() {
  if (!notify_) return;
  notify_ = false;
  list_->clear();
  auto add = [&](const std::vector<CFloatingWnd*>& menus, const QString& type) {
    for (CFloatingWnd* w : menus) {
      auto* menu = qobject_cast<CLinkMenuDlg*>(w);
      // A registry entry that is not a link menu, or has no window, gets no row, so row numbers
      // need not match positions in the vectors.
      if (menu == nullptr || !menu->HasWindow()) continue;
      auto* item = new QTreeWidgetItem(list_, {FromUtf8(menu->Title()), type});
      item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
      item->setCheckState(0, IsWindowShown(menu) != 0 ? Qt::Checked : Qt::Unchecked);
      // Stored as a CFloatingWnd pointer turned into void*, so it must be read back as
      // CFloatingWnd* before any cast to CLinkMenuDlg. The row does not own the window or keep it
      // alive.
      item->setData(0, kWindowRole, QVariant::fromValue(static_cast<void*>(w)));
    }
  };
  add(furniture_.linkMenuWindows, QStringLiteral("テキスト"));
  add(furniture_.linkButtonMenuWindows, QStringLiteral("ボタン"));
  // Clearing the list dropped the selection, and its signal was ignored, so the two buttons that
  // need one are turned off by hand.
  buttons_[2]->setEnabled(false);
  buttons_[3]->setEnabled(false);
  notify_ = true;
}

void CLinkMenuShowDlg::UpdateButtons() {
  const int selected = static_cast<int>(list_->selectedItems().size());
  buttons_[2]->setEnabled(selected == 1);
  buttons_[3]->setEnabled(selected >= 1);
}

// Carries a check box change over to the menu windows. With rows A, B and C selected, checking A
// shows A's window, then checks B and C and shows theirs; if A is not selected, only A's window
// changes.
void CLinkMenuShowDlg::OnItemChanged(QTreeWidgetItem* item) {
  if (!notify_ || item == nullptr) return;
  auto* w = static_cast<CFloatingWnd*>(item->data(0, kWindowRole).value<void*>());
  const bool shown = item->checkState(0) == Qt::Checked;
  // Setting the other boxes below raises itemChanged again. With notify_ off those nested calls
  // return at once, and a Refill set off by showing a window cannot delete the rows being walked.
  notify_ = false;
  if (w != nullptr && w->HasWindow() && w->isVisible() != shown) w->setVisible(shown);
  // A check change on a selected row applies to every selected row.
  if (item->isSelected()) {
    for (QTreeWidgetItem* other : list_->selectedItems()) {
      if (other == item) continue;
      other->setCheckState(0, shown ? Qt::Checked : Qt::Unchecked);
      auto* ow = static_cast<CFloatingWnd*>(other->data(0, kWindowRole).value<void*>());
      if (ow != nullptr && ow->HasWindow()) ow->setVisible(shown);
    }
  }
  notify_ = true;
  UpdateButtons();
}

void CLinkMenuShowDlg::OnCreateText() {
  CreateLinkMenu(furniture_, LinkMenuType::kText, mainWindow_, linkFolder_);
  Refill();
}

void CLinkMenuShowDlg::OnCreateButton() {
  CreateLinkMenu(furniture_, LinkMenuType::kButton, mainWindow_, linkFolder_);
  Refill();
}

// A double click comes here too, without passing the change button's one-row test, so with several
// rows selected the first in the selection is taken.
void CLinkMenuShowDlg::OnChange() {
  const QList<QTreeWidgetItem*> selected = list_->selectedItems();
  if (selected.isEmpty()) return;
  auto* menu = qobject_cast<CLinkMenuDlg*>(static_cast<CFloatingWnd*>(selected.front()->data(0, kWindowRole).value<void*>()));
  if (menu != nullptr) menu->RunCommand(CLinkMenuDlg::kChangeCommand);
  // The rows are rebuilt after the command, whatever it did, so a new title shows up; the old row
  // pointers must not be used after this.
  Refill();
}

// Collects the menus before closing the first one, so the loop that closes them does not depend on
// rows or on the selection.
void CLinkMenuShowDlg::OnDelete() {
  const QList<QTreeWidgetItem*> selected = list_->selectedItems();
  std::vector<CLinkMenuDlg*> menus;
  for (QTreeWidgetItem* item : selected) {
    if (auto* menu = qobject_cast<CLinkMenuDlg*>(static_cast<CFloatingWnd*>(item->data(0, kWindowRole).value<void*>()))) {
      menus.push_back(menu);
    }
  }
  // Refreshes asked for while the menus close are dropped, and the single Refill at the end takes
  // their place.
  notify_ = false;
  for (CLinkMenuDlg* menu : menus) menu->RunCommand(CLinkMenuDlg::kCloseCommand);
  notify_ = true;
  Refill();
}

// Lays the buttons out in a row with gaps of 6. With the starting widths 80 and 50 they begin at x
// = 4, 90, 176 and 232, and the last ends at 282. The list takes the rest, up to 3 pixels from the
// sides and the bottom.
void CLinkMenuShowDlg::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  const int h = buttonHeight_;
  buttons_[0]->setGeometry(4, 6, wideWidth_, h);
  buttons_[1]->setGeometry(wideWidth_ + 10, 6, wideWidth_, h);
  buttons_[2]->setGeometry(2 * wideWidth_ + 16, 6, narrowWidth_, h);
  buttons_[3]->setGeometry(2 * wideWidth_ + narrowWidth_ + 22, 6, narrowWidth_, h);
  list_->setGeometry(3, h + 11, width() - 6, height() - h - 14);
}

// Ignoring the event keeps the window object, so the registry's pointer stays good and
// ShowLinkMenuList can show the same window again.
void CLinkMenuShowDlg::closeEvent(QCloseEvent* event) {
  event->ignore();
  hide();
}

// The arguments mainWindow and linkFolder count only when the window is made; an existing list
// keeps the ones it was given. Returns null only when there is no list yet and no main window to
// own one.
CLinkMenuShowDlg* ShowLinkMenuList(FurnitureRegistry& furniture, QWidget* mainWindow,
                                   std::function<std::string()> linkFolder) {
  auto* list = qobject_cast<CLinkMenuShowDlg*>(furniture.linkMenuListWindow);
  if (list == nullptr) {
    if (mainWindow == nullptr) return nullptr;
    list = new CLinkMenuShowDlg(furniture, mainWindow, std::move(linkFolder));
    furniture.linkMenuListWindow = list;
    // One refresh for every kind of list window.
    furniture.refreshList = [](QWidget* window) {
      // The cast gives null for a window of another class, so only the Refill that fits the window
      // runs.
      if (auto* links = qobject_cast<CLinkMenuShowDlg*>(window)) links->Refill();
      if (auto* shown = qobject_cast<CLegendShowDlg*>(window)) shown->Refill();
    };
  }
  BringListWindowUp(list);
  return list;
}
