/*
 * Keeps a check list in step with the document's legend windows or title windows, the mode given
 * at construction deciding which. Each row holds its window's pointer as item data, so check
 * marks, buttons and double clicks act on the live window itself. Creating, changing and deleting
 * end in Refill, which builds the rows anew from the registry. ShowFurnitureList keeps one list
 * window per mode in a registry slot and gives the registry a callback through which it can ask
 * for a refill.
 */
#include "furniture/ui/CLegendShowDlg.h"

#include <QCloseEvent>
#include <QCursor>
#include <QPushButton>

#include "draw/controls/ui/CheckListBox.h"
#include "draw/controls/ui/DialogParts.h"
#include "furniture/ui/CLegendDlg.h"
#include "furniture/ui/CTitleDlg.h"
#include "furniture/ui/FurnitureRegistry.h"

namespace {

// Distance from the window's top-left corner to the cursor both ways, so the pointer starts inside
// the window.
constexpr int kPlaceOffset = 50;
constexpr int kStartHeight = 400;
constexpr int kMinHeight = 160;

}  // namespace

CLegendShowDlg::CLegendShowDlg(FurnitureRegistry& furniture, Mode mode, QWidget* mainWindow)
    : QWidget(mainWindow, Qt::Tool), furniture_(furniture), mode_(mode), mainWindow_(mainWindow) {
  setObjectName(Number(kTemplateId));
  setFont(PointFont(kFaceShellDlg, 9));
  setWindowTitle(mode == kLegendMode ? QStringLiteral("凡例の作成と表示・非表示")
                                     : QStringLiteral("タイトルの作成と表示・非表示"));
  list_ = new CheckListBox(this);
  list_->setObjectName(Number(kList));
  const char* texts[] = {"作成", "変更", "削除"};
  const int ids[] = {kCreate, kChange, kDelete};
  for (int i = 0; i < 3; ++i) {
    buttons_[i] = NumberedButton(QString::fromUtf8(texts[i]), ids[i], this);
    buttons_[i]->resize(buttonSize_);
  }
  // The three buttons end at x = 226 (2 * 70 + 16 + 70), so the minimum width of 250 keeps them
  // whole.
  setMinimumSize(3 * buttonSize_.width() + 40, kMinHeight);
  const QPoint cursor = QCursor::pos();
  setGeometry(cursor.x() - kPlaceOffset, cursor.y() - kPlaceOffset, 3 * buttonSize_.width() + 50, kStartHeight);

  connect(buttons_[0], &QPushButton::clicked, this, [this] { OnCreate(); });
  connect(buttons_[1], &QPushButton::clicked, this, [this] { OnChange(); });
  connect(buttons_[2], &QPushButton::clicked, this, [this] { OnDelete(); });
  connect(list_, &QListWidget::itemDoubleClicked, this, [this] { OnChange(); });
  connect(list_, &QListWidget::itemSelectionChanged, this, [this] {
    const bool selected = Selection() >= 0;
    buttons_[1]->setEnabled(selected);
    buttons_[2]->setEnabled(selected);
  });
  connect(list_, &CheckListBase::CheckChanged, this, [this] { ApplyChecks(); });
  Refill();
}

void CLegendShowDlg::Refill() {
  // Blocks ApplyChecks while rows are half built; otherwise a CheckChanged raised here could show
  // or hide windows by marks that are not set yet.
  filling_ = true;
  list_->clear();
  const std::vector<CFloatingWnd*> windows =
      mode_ == kLegendMode ? furniture_.legendWindows : furniture_.titleWindows;
  for (CFloatingWnd* w : windows) {
    // Entries without a window get no row, so a row number is not an index into the registry's
    // list; the item data is the link between the two.
    if (w == nullptr || !w->HasWindow()) continue;
    std::string text;
    if (auto* title = qobject_cast<CTitleDlg*>(w)) text = title->Text();
    if (auto* legend = qobject_cast<CLegendDlg*>(w)) text = legend->Content().title;
    const int index = list_->AddString(text);
    list_->SetItemData(index, w);
    list_->SetCheck(index, IsWindowShown(w));
  }
  buttons_[1]->setEnabled(false);
  buttons_[2]->setEnabled(false);
  filling_ = false;
}

int CLegendShowDlg::Selection() const {
  const QList<QListWidgetItem*> selected = list_->selectedItems();
  return selected.isEmpty() ? -1 : list_->row(selected.front());
}

// Applies the marks of all rows, not just the changed one; a window already in the wanted state is
// left as it is by setVisible.
void CLegendShowDlg::ApplyChecks() {
  if (filling_) return;
  for (int i = 0; i < list_->count(); ++i) {
    // The cast back from void* is valid because Refill stores exactly a CFloatingWnd*; storing a
    // derived pointer there would break it.
    auto* w = static_cast<CFloatingWnd*>(const_cast<void*>(list_->GetItemData(i)));
    if (w == nullptr || !w->HasWindow()) continue;
    w->setVisible(list_->GetCheck(i) == 1);
  }
}

void CLegendShowDlg::OnCreate() {
  if (mode_ == kLegendMode) {
    CreateLegend(furniture_, mainWindow_);
  } else {
    CreateTitle(furniture_, mainWindow_);
  }
  Refill();
}

void CLegendShowDlg::OnChange() {
  const int selection = Selection();
  if (selection < 0) return;
  auto* w = static_cast<CFloatingWnd*>(const_cast<void*>(list_->GetItemData(selection)));
  // At most one of the two casts succeeds, which picks the command by the window's real class
  // rather than by mode_.
  if (auto* legend = qobject_cast<CLegendDlg*>(w)) legend->RunCommand(CLegendDlg::kChangeCommand);
  if (auto* title = qobject_cast<CTitleDlg*>(w)) title->RunCommand(CTitleDlg::kChangeCommand);
  // The rebuild drops the selection, so the change and delete buttons are off until the user
  // selects a row again.
  Refill();
}

void CLegendShowDlg::OnDelete() {
  const int selection = Selection();
  if (selection < 0) return;
  auto* w = static_cast<CFloatingWnd*>(const_cast<void*>(list_->GetItemData(selection)));
  if (auto* legend = qobject_cast<CLegendDlg*>(w)) legend->RunCommand(CLegendDlg::kCloseCommand);
  if (auto* title = qobject_cast<CTitleDlg*>(w)) title->RunCommand(CTitleDlg::kCloseCommand);
  Refill();
}

void CLegendShowDlg::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  const int bw = buttonSize_.width();
  const int bh = buttonSize_.height();
  buttons_[0]->setGeometry(4, 6, bw, bh);
  buttons_[1]->setGeometry(bw + 10, 6, bw, bh);
  buttons_[2]->setGeometry(2 * bw + 16, 6, bw, bh);
  // The list starts 4 pixels below the buttons (6 + 23 = 29, list at 33) and ends 2 pixels above
  // the lower edge.
  list_->setGeometry(3, bh + 10, width() - 6, height() - bh - 12);
}

void CLegendShowDlg::closeEvent(QCloseEvent* event) {
  // Refusing the close keeps the object alive, so the pointer in the registry's slot stays valid
  // and the next command finds this window again.
  event->ignore();
  hide();
}

CLegendShowDlg* ShowFurnitureList(FurnitureRegistry& furniture, CLegendShowDlg::Mode mode, QWidget* mainWindow) {
  // A reference to the registry's own pointer, so the assignment below registers the new window
  // for its mode.
  QWidget*& slot = mode == CLegendShowDlg::kLegendMode ? furniture.legendListWindow : furniture.titleListWindow;
  auto* list = qobject_cast<CLegendShowDlg*>(slot);
  if (list == nullptr) {
    if (mainWindow == nullptr) return nullptr;
    list = new CLegendShowDlg(furniture, mode, mainWindow);
    slot = list;
    // Installed once for both modes: the callback works on whichever list window it is handed.
    if (!furniture.refreshList) {
      furniture.refreshList = [](QWidget* window) {
        if (auto* shown = qobject_cast<CLegendShowDlg*>(window)) shown->Refill();
      };
    }
  }
  BringListWindowUp(list);
  return list;
}

// The minimised state is cleared first because Qt counts a minimised window as visible, so raising
// alone would not restore it. Only that flag is removed; a maximised state survives.
void BringListWindowUp(QWidget* list) {
  // A minimised tool window has no entry in the task bar to come back from: the command that
  // opens the list is the user's only way back to it.
  if (list->isMinimized()) list->setWindowState(list->windowState() & ~Qt::WindowMinimized);
  if (list->isVisible()) {
    list->raise();
    list->activateWindow();
  } else {
    list->show();
  }
}
