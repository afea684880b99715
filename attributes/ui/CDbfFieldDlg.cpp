/*
 * Edits the field definitions of a dBase table in two dialogs: a list of the fields and a form for
 * one of them. The list dialog makes its changes through editor_, and table_ is handed over for
 * writing only when OK is accepted. Each change to the list ends in FillList, which shows the
 * editor's fields again, selects a row and so brings the buttons up to date. The form writes to
 * the DbaseField it was given by reference, so that object must outlive it.
 */
#include "attributes/ui/CDbfFieldDlg.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QVBoxLayout>

#include <string>

#include "common/Messages.h"
#include "draw/controls/ui/DialogParts.h"
#include "platform/ui/WindowUtil.h"

namespace {

constexpr const char* kListTitle = "DBFのフィールド定義";
constexpr const char* kItemTitle = "フィールド定義";

// Typing a length or a decimal count needs no input method: it goes off while the edit has
// the focus and comes back as it was when the focus leaves.
class DigitsEdit : public QLineEdit {
 public:
  using QLineEdit::QLineEdit;

 protected:
  // The state is read before it is switched off, or the old one would be lost. Moving from length
  // to decimals works because Qt delivers the focus-out first: the first edit restores the state,
  // then the second saves it.
  void focusInEvent(QFocusEvent* event) override {
    wasOpen_ = platform::IsImeOpen(this);
    platform::SetImeOpen(this, false);
    QLineEdit::focusInEvent(event);
  }
  void focusOutEvent(QFocusEvent* event) override {
    platform::SetImeOpen(this, wasOpen_);
    QLineEdit::focusOutEvent(event);
  }

 private:
  bool wasOpen_ = false;
};

}  // namespace

// --- One field ------------------------------------------------------------------------------------

CDbfFieldItemDlg::CDbfFieldItemDlg(DbaseField& field, bool existing, QWidget* parent)
    : QDialog(parent), field_(field) {
  setObjectName(Number(kTemplateId));
  setWindowTitle(QString::fromUtf8(kItemTitle));
  name_ = new QLineEdit(this);
  name_->setObjectName(Number(kNameEdit));
  type_ = new QComboBox(this);
  type_->setObjectName(Number(kTypeCombo));
  for (const char* text : kDbfFieldChoiceTexts) type_->addItem(QString::fromUtf8(text));
  length_ = new DigitsEdit(this);
  length_->setObjectName(Number(kLengthEdit));
  decimals_ = new DigitsEdit(this);
  decimals_->setObjectName(Number(kDecimalsEdit));

  auto* grid = new QGridLayout;
  grid->addWidget(new QLabel(QString::fromUtf8("フィールド名"), this), 0, 0);
  grid->addWidget(name_, 0, 1);
  grid->addWidget(new QLabel(QString::fromUtf8("データタイプ"), this), 1, 0);
  grid->addWidget(type_, 1, 1);
  grid->addWidget(new QLabel(QString::fromUtf8("長さ"), this), 2, 0);
  grid->addWidget(length_, 2, 1);
  grid->addWidget(new QLabel(QString::fromUtf8("小数点以下桁数"), this), 3, 0);
  grid->addWidget(decimals_, 3, 1);
  auto* buttons = new QDialogButtonBox(this);
  QPushButton* ok = NumberedButton(QStringLiteral("OK"), 1, this);
  ok->setDefault(true);
  buttons->addButton(ok, QDialogButtonBox::AcceptRole);
  buttons->addButton(NumberedButton(QString::fromUtf8("ｷｬﾝｾﾙ"), 2, this), QDialogButtonBox::RejectRole);
  // The pointer names QDialog::accept, but the call is virtual and reaches the override below,
  // which checks the input first.
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addWidget(buttons);

  name_->setText(QString::fromStdString(field.Name()));
  length_->setText(QString::number(field.length));
  decimals_->setText(QString::number(field.decimals));
  type_->setCurrentIndex(ChoiceOfKind(field.kind));
  // The type can be chosen only for a new field; an existing one keeps its kind.
  type_->setEnabled(!existing);
  // Only a real field has decimals to edit. This is set here because the handler connected below
  // runs only when the user picks a type, not on setCurrentIndex.
  if (field.kind != kDbaseReal) {
    decimals_->clear();
    decimals_->setEnabled(false);
  }
  connect(type_, &QComboBox::activated, this, &CDbfFieldItemDlg::OnTypeChosen);
}

void CDbfFieldItemDlg::OnTypeChosen(int choice) {
  if (choice == kChoiceReal) {
    decimals_->setText(QStringLiteral("0"));
    decimals_->setEnabled(true);
  } else {
    decimals_->clear();
    decimals_->setEnabled(false);
  }
}

// Hands the raw texts to ApplyDbfFieldInput, which returns a message when it refuses them. The
// form then stays open with what was typed, so the user can correct it.
void CDbfFieldItemDlg::accept() {
  DbfFieldInput input;
  input.name = name_->text().toStdString();
  input.choice = type_->currentIndex();
  input.lengthText = length_->text().toStdString();
  input.decimalsText = decimals_->text().toStdString();
  if (std::optional<std::string> refusal = ApplyDbfFieldInput(input, false, field_)) {
    ShowWarning("%s", refusal->c_str());
    return;
  }
  QDialog::accept();
}

// --- The field list -----------------------------------------------------------------------------

CDbfFieldDlg::CDbfFieldDlg(Dbase& table, QWidget* parent) : QDialog(parent), table_(table), editor_(table) {
  setObjectName(Number(kTemplateId));
  setWindowTitle(QString::fromUtf8(kListTitle));
  list_ = new QTableWidget(0, 4, this);
  list_->setObjectName(Number(kListId));
  list_->setHorizontalHeaderLabels({QString::fromUtf8("フィールド名"), QString::fromUtf8("データタイプ"),
                                    QString::fromUtf8("長さ"), QString::fromUtf8("小数点以下桁数")});
  const int widths[] = {90, 70, 40, 100};
  for (int c = 0; c < 4; ++c) list_->horizontalHeader()->resizeSection(c, widths[c]);
  list_->verticalHeader()->hide();
  list_->setSelectionBehavior(QAbstractItemView::SelectRows);
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list_->setShowGrid(true);
  list_->installEventFilter(this);

  auto* side = new QVBoxLayout;
  const struct {
    int id;
    const char* text;
    void (CDbfFieldDlg::*handler)();
  } specs[] = {{kAddButton, "追加", &CDbfFieldDlg::OnAdd},
               {kDeleteButton, "削除", &CDbfFieldDlg::OnDelete},
               {kChangeButton, "変更", &CDbfFieldDlg::OnChange},
               {kUpButton, "上へ", &CDbfFieldDlg::OnMoveUp},
               {kDownButton, "下へ", &CDbfFieldDlg::OnMoveDown}};
  int k = 0;
  for (const auto& spec : specs) {
    QPushButton* button = NumberedButton(QString::fromUtf8(spec.text), spec.id, this);
    // Without this, QDialog would let Enter press one of these buttons.
    button->setAutoDefault(false);
    connect(button, &QPushButton::clicked, this, spec.handler);
    side->addWidget(button);
    // The order of specs matters: slot 0 is "追加", and UpdateButtons treats slots 1 to 4 as the
    // buttons that need a selected row.
    buttons_[k++] = button;
  }
  side->addStretch();
  QDialogButtonBox* okCancel = OkCancelButtons(this);
  side->addWidget(okCancel);
  auto* layout = new QHBoxLayout(this);
  layout->addWidget(list_, 1);
  layout->addLayout(side);
  // Must come after all buttons are made, since findChildren sees only those that exist now; it
  // also reaches OK and Cancel inside their box.
  for (QPushButton* b : findChildren<QPushButton*>()) b->installEventFilter(this);
  resize(460, 300);

  connect(list_, &QTableWidget::itemSelectionChanged, this, &CDbfFieldDlg::UpdateButtons);
  connect(list_, &QTableWidget::cellDoubleClicked, this, [this](int row, int) {
    SelectRow(row);
    OnChange();
  });
  FillList(-1);
}

// Whole rows are selected, one at a time, so the first selected item gives the row; -1 means none.
int CDbfFieldDlg::SelectedRow() const {
  const QList<QTableWidgetItem*> items = list_->selectedItems();
  return items.isEmpty() ? -1 : items.front()->row();
}

// A row outside the list, such as -1, leaves nothing selected. UpdateButtons is called directly
// because clearing an already empty selection sends no signal, as when the constructor first fills
// the list.
void CDbfFieldDlg::SelectRow(int row) {
  list_->clearSelection();
  if (row < 0 || row >= list_->rowCount()) {
    UpdateButtons();
    return;
  }
  list_->selectRow(row);
  list_->setCurrentCell(row, 0);
  UpdateButtons();
}

// Makes every cell again from the editor. The scroll position is kept across this, so the list
// doesn't jump after a change; row is the one to select afterwards, or -1 for none.
void CDbfFieldDlg::FillList(int row) {
  const int scroll = list_->verticalScrollBar()->value();
  list_->setRowCount(editor_.Count());
  for (int r = 0; r < editor_.Count(); ++r) {
    const DbaseField& field = editor_.Fields()[static_cast<std::size_t>(r)];
    const std::string texts[] = {field.Name(), TypeTextOfKind(field.kind), std::to_string(field.length),
                                 std::to_string(field.decimals)};
    for (int c = 0; c < 4; ++c) list_->setItem(r, c, new QTableWidgetItem(QString::fromStdString(texts[c])));
  }
  list_->verticalScrollBar()->setValue(scroll);
  SelectRow(row);
}

void CDbfFieldDlg::UpdateButtons() {
  const bool selected = SelectedRow() >= 0;
  for (int k = 1; k < 5; ++k) buttons_[k]->setEnabled(selected);
}

bool CDbfFieldDlg::EditField(DbaseField& field, bool existing) {
  CDbfFieldItemDlg dialog(field, existing, this);
  return dialog.exec() == QDialog::Accepted;
}

// Whether a field can be added is asked before the form opens, so the user doesn't fill it in for
// nothing. Cancelling the form leaves the editor as it was.
void CDbfFieldDlg::OnAdd() {
  std::string refusal;
  if (!editor_.CanAdd(&refusal)) {
    ShowWarning("%s", refusal.c_str());
    return;
  }
  DbaseField field;
  field.length = 0;
  field.decimals = 0;
  if (!EditField(field, false)) return;
  editor_.Append(field);
  FillList(-1);
}

void CDbfFieldDlg::OnDelete() {
  const int row = SelectedRow();
  if (row < 0) return;
  // The editor returns the row to select after the deletion; SelectRow copes with one that is out
  // of range.
  FillList(editor_.Delete(row));
}

void CDbfFieldDlg::OnChange() {
  const int row = SelectedRow();
  if (row < 0 || row >= editor_.Count()) return;
  // The form works on a copy, which goes back into the editor only after OK.
  DbaseField field = editor_.Field(row);
  if (!EditField(field, true)) return;
  editor_.Field(row) = field;
  FillList(-1);
}

void CDbfFieldDlg::OnMoveUp() {
  const int row = SelectedRow();
  if (row >= 0) FillList(editor_.MoveUp(row));
}

void CDbfFieldDlg::OnMoveDown() {
  const int row = SelectedRow();
  if (row >= 0) FillList(editor_.MoveDown(row));
}

// Unchanged fields close the dialog as rejected, so a caller that gets Accepted knows that Apply
// succeeded on changed fields. A refusal or a failed Apply leaves the dialog open with the edits
// still in the editor.
void CDbfFieldDlg::accept() {
  if (editor_.Unchanged(table_)) {
    reject();
    return;
  }
  if (std::optional<std::string> refusal = editor_.CheckForApply()) {
    ShowWarning("%s", refusal->c_str());
    return;
  }
  if (!editor_.Apply(table_)) return;
  QDialog::accept();
}

// On the list and the buttons only the arrow up, arrow down and page keys get through. Others,
// such as Enter, Esc, Tab and Space, are swallowed, and taking ShortcutOverride as well keeps them
// from triggering shortcuts.
bool CDbfFieldDlg::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    const bool passes = key == Qt::Key_PageUp || key == Qt::Key_PageDown || key == Qt::Key_Up || key == Qt::Key_Down;
    if (!passes) {
      event->accept();
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

// Keeps QDialog from handling keys that reach the dialog itself, so Esc doesn't close it and Enter
// doesn't press a default button.
void CDbfFieldDlg::keyPressEvent(QKeyEvent* event) { event->accept(); }
