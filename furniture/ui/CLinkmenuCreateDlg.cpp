/*
 * Builds the dialogs that edit a link menu and its items. The menu editor keeps no copy of the
 * content: each handler reads the live menu, writes the change back to it and then updates its own
 * widgets, calling FillList whenever the items have changed. The item dialog works the other way
 * round and writes to the caller's item only when OK passes its checks. RunLinkMenuEditor ties
 * this together: it saves the content, picks the editor for the menu's type and puts the saved
 * content back when an existing menu's edit is cancelled.
 */
#include "furniture/ui/CLinkmenuCreateDlg.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>
#include <optional>

#include "common/Messages.h"
#include "common/PathUtil.h"
#include "draw/controls/ui/ColorButton.h"
#include "draw/controls/ui/DialogParts.h"
#include "furniture/ui/CLinkMenuDlg.h"
#include "platform/UiServices.h"

namespace {

constexpr const char* kTooManyItemsText = "１つのリンクメニューに30項目以上は作成できません。";
constexpr const char* kNoItemsText = "リンクを入力して下さい。";
constexpr const char* kNoNameText = "項目名を入力して下さい。";
constexpr const char* kNoLinkText = "リンク名を入力して下さい。";
constexpr const char* kBrowseFilter = "すべてのﾌｧｲﾙ (*.*)|*.*||";
constexpr const char* kBrowseTitle = "リンクの選択";

std::string Utf8(const QString& text) { return text.toUtf8().toStdString(); }

}  // namespace

// --- CLinkmenuCreateDlg --------------------------------------------------------------------

LinkMenuItem& CLinkmenuCreateDlg::LastEntered(LinkMenuType type) {
  // One static item per type, so text menus and button menus do not offer each other's entries.
  // The caller gets a reference and stores a new value by assigning through it.
  static LinkMenuItem text;
  static LinkMenuItem button;
  return type == LinkMenuType::kText ? text : button;
}

CLinkmenuCreateDlg::CLinkmenuCreateDlg(CLinkMenuDlg* menu, QWidget* parent)
    : CLinkmenuCreateDlg(menu, parent, LinkMenuType::kText) {}

// Builds the editor for both types. A text menu gets colour buttons for the items and their
// background, a button menu gets the alignment box. The widgets that are not made stay null, and
// the code below and TakeColours test for that.
CLinkmenuCreateDlg::CLinkmenuCreateDlg(CLinkMenuDlg* menu, QWidget* parent, LinkMenuType type)
    : QDialog(parent), menu_(menu), type_(type) {
  const bool text = type == LinkMenuType::kText;
  setObjectName(Number(text ? kTemplateId : CLinkmenu2CreateDlg::kTemplateId));
  setWindowTitle(text ? QStringLiteral("リンクメニューの作成（テキストタイプ）")
                      : QStringLiteral("リンクメニューの作成（ボタンタイプ）"));
  setFont(PointFont(kFaceShellDlg, 9));
  const LinkMenuContent& content = menu_->Content();

  auto* titleGroup = new QGroupBox(QStringLiteral("タイトル"), this);
  title_ = new QLineEdit(FromUtf8(content.title), titleGroup);
  title_->setObjectName(Number(kTitleEdit));
  titleFont_ = NumberedButton(FromUtf8(content.titleStyle.font.faceName), kTitleFont, titleGroup);
  titleColour_ = new ColorButton(titleGroup);
  titleColour_->setObjectName(Number(kTitleColour));
  titleColour_->SetColour(content.titleStyle.textColor);
  auto* titleRow = new QHBoxLayout(titleGroup);
  titleRow->addWidget(title_, 1);
  titleRow->addWidget(new QLabel(QStringLiteral("フォント"), titleGroup));
  titleRow->addWidget(titleFont_);
  titleRow->addWidget(titleColour_);

  list_ = new QListWidget(this);
  list_->setObjectName(Number(kList));
  const char* texts[] = {"追加", "削除", "変更", "上へ", "下へ"};
  auto* itemButtons = new QVBoxLayout;
  for (int i = 0; i < 5; ++i) {
    // The ids run on from kAdd in the order of the texts, so i = 4 gives 1075, which is kDown.
    // Reordering the texts would break the ids and the connections below.
    buttons_[i] = NumberedButton(QString::fromUtf8(texts[i]), kAdd + i, this);
    itemButtons->addWidget(buttons_[i]);
  }
  itemButtons->addStretch();
  auto* items = new QHBoxLayout;
  items->addWidget(list_, 1);
  items->addLayout(itemButtons);

  auto* styleRow = new QHBoxLayout;
  itemFont_ = NumberedButton(FromUtf8(content.itemStyle.font.faceName), kItemFont, this);
  styleRow->addWidget(new QLabel(QStringLiteral("項目のフォント"), this));
  styleRow->addWidget(itemFont_, 1);
  if (text) {
    itemColour_ = new ColorButton(this);
    itemColour_->setObjectName(Number(kItemColour));
    itemColour_->SetColour(content.itemStyle.textColor);
    backColour_ = new ColorButton(this);
    backColour_->setObjectName(Number(kBackColour));
    backColour_->SetColour(content.itemStyle.backColor);
    styleRow->addWidget(new QLabel(QStringLiteral("文字の色"), this));
    styleRow->addWidget(itemColour_);
    styleRow->addWidget(new QLabel(QStringLiteral("背景の色"), this));
    styleRow->addWidget(backColour_);
  } else {
    align_ = new QComboBox(this);
    align_->setObjectName(Number(CLinkmenu2CreateDlg::kAlign));
    align_->addItems({QStringLiteral("左詰め"), QStringLiteral("中央"), QStringLiteral("右詰め")});
    // A stored value outside the three choices is brought to the nearest one: -1 selects the first
    // and 5 the last. The menu itself is not changed by this.
    align_->setCurrentIndex(std::clamp(content.itemStyle.horzPlace, 0, 2));
    styleRow->addWidget(new QLabel(QStringLiteral("テキストの配置"), this));
    styleRow->addWidget(align_);
  }

  auto* ok = NumberedButton(QStringLiteral("OK"), 1, this);
  ok->setDefault(true);
  auto* cancel = NumberedButton(QStringLiteral("ｷｬﾝｾﾙ"), 2, this);
  auto* bottom = new QHBoxLayout;
  bottom->addStretch();
  bottom->addWidget(ok);
  bottom->addWidget(cancel);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(titleGroup);
  layout->addLayout(items, 1);
  layout->addLayout(styleRow);
  layout->addLayout(bottom);

  // The widgets get their values before any signal is connected, so opening the editor does not
  // write to the menu.
  FillList(-1);
  // The signal textEdited comes only from the user's typing, so each keystroke reaches the menu's
  // title at once.
  connect(title_, &QLineEdit::textEdited, this, [this](const QString& t) { menu_->SetTitle(Utf8(t)); });
  connect(titleFont_, &QPushButton::clicked, this, [this] { OnTitleFont(); });
  connect(itemFont_, &QPushButton::clicked, this, [this] { OnItemFont(); });
  connect(titleColour_, &ColorButton::ColourChanged, this, [this] { TakeColours(); });
  if (itemColour_ != nullptr) connect(itemColour_, &ColorButton::ColourChanged, this, [this] { TakeColours(); });
  if (backColour_ != nullptr) connect(backColour_, &ColorButton::ColourChanged, this, [this] { TakeColours(); });
  if (align_ != nullptr) {
    connect(align_, &QComboBox::currentIndexChanged, this, [this](int index) {
      // The style is copied, changed in one field and set as a whole, so the font and colours in
      // it are kept. The other style handlers do the same.
      FontInfo style = menu_->Content().itemStyle;
      style.horzPlace = index;
      menu_->SetItemStyle(style);
    });
  }
  connect(buttons_[0], &QPushButton::clicked, this, [this] { OnAdd(); });
  connect(buttons_[1], &QPushButton::clicked, this, [this] { OnDelete(); });
  connect(buttons_[2], &QPushButton::clicked, this, [this] { OnChange(); });
  connect(buttons_[3], &QPushButton::clicked, this, [this] { OnUp(); });
  connect(buttons_[4], &QPushButton::clicked, this, [this] { OnDown(); });
  connect(list_, &QListWidget::itemDoubleClicked, this, [this] { OnChange(); });
  // Adding needs no row, so button 0 stays enabled, while the other four follow the current row.
  connect(list_, &QListWidget::currentRowChanged, this, [this](int row) {
    for (int i = 1; i < 5; ++i) buttons_[i]->setEnabled(row >= 0);
  });
  connect(ok, &QPushButton::clicked, this, &CLinkmenuCreateDlg::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void CLinkmenuCreateDlg::FillList(int index) {
  // With the list's signals blocked, clearing and filling do not reach the currentRowChanged
  // handler, so the buttons are set by hand at the end. An index outside the new list counts as no
  // selection.
  const QSignalBlocker blocker(list_);
  list_->clear();
  for (const LinkMenuItem& item : menu_->Items()) list_->addItem(FromUtf8(item.name));
  if (index >= 0 && index < list_->count()) list_->setCurrentRow(index);
  const bool selected = index >= 0 && index < list_->count();
  for (int i = 1; i < 5; ++i) buttons_[i]->setEnabled(selected);
}

// Qt keeps the current row apart from the selected one, so a row can be current without being
// selected. Such a row gives -1 here, and the handlers test for that even though the buttons may
// be enabled.
int CLinkmenuCreateDlg::Selection() const {
  const int row = list_->currentRow();
  return row >= 0 && list_->item(row) != nullptr && list_->item(row)->isSelected() ? row : -1;
}

// Writes all colours to the menu whichever button changed, which is why one handler serves all
// three.
void CLinkmenuCreateDlg::TakeColours() {
  FontInfo title = menu_->Content().titleStyle;
  title.textColor = titleColour_->GetColour();
  menu_->SetTitleStyle(title);
  // The item and background colour buttons are made together, so this one test covers both.
  if (itemColour_ == nullptr) return;
  FontInfo items = menu_->Content().itemStyle;
  items.textColor = itemColour_->GetColour();
  items.backColor = backColour_->GetColour();
  menu_->SetItemStyle(items);
}

// Cancelling the font choice leaves menu and button as they were. The button's caption is the face
// name, so it must follow the new font.
void CLinkmenuCreateDlg::OnTitleFont() {
  FontInfo style = menu_->Content().titleStyle;
  const std::optional<platform::LogFont> chosen = platform::Ui().ChooseFont(style.font);
  if (!chosen) return;
  style.font = *chosen;
  menu_->SetTitleStyle(style);
  titleFont_->setText(FromUtf8(style.font.faceName));
}

void CLinkmenuCreateDlg::OnItemFont() {
  FontInfo style = menu_->Content().itemStyle;
  const std::optional<platform::LogFont> chosen = platform::Ui().ChooseFont(style.font);
  if (!chosen) return;
  style.font = *chosen;
  menu_->SetItemStyle(style);
  itemFont_->setText(FromUtf8(style.font.faceName));
}

// The limit is tested before the item dialog opens, so nobody fills in an item that would then be
// refused.
void CLinkmenuCreateDlg::OnAdd() {
  if (list_->count() >= kMaxLinkMenuItems) {
    ShowWarning("%s", kTooManyItemsText);
    return;
  }
  // The dialog edits a copy, so a cancelled entry does not alter the remembered one.
  LinkMenuItem item = LastEntered(type_);
  CLinkmenuItemDlg dialog(item, this);
  if (dialog.exec() != QDialog::Accepted) return;
  // The selection is read before FillList clears the list, and the same row is selected again
  // afterwards.
  const int selection = Selection();
  menu_->AddItem(item);
  FillList(selection);
  LastEntered(type_) = item;
}

// No row is selected after a removal, so pressing delete again does not remove the next item by
// accident.
void CLinkmenuCreateDlg::OnDelete() {
  const int selection = Selection();
  if (selection < 0) return;
  menu_->RemoveItem(selection);
  FillList(-1);
}

// Used by the change button and by a double click. When EditItem returns false, the list and the
// remembered entry stay as they are.
void CLinkmenuCreateDlg::OnChange() {
  const int selection = Selection();
  if (selection < 0) return;
  if (!menu_->EditItem(selection)) return;
  // An edited item also becomes the starting text for the next new item of this type. It is read
  // back from the menu, which holds the edited values.
  LastEntered(type_) = menu_->Items()[static_cast<std::size_t>(selection)];
  FillList(selection);
}

// The selection follows the moved item: row 2 becomes row 1 and stays selected, so repeated
// presses carry one item upwards. Row 0 and no selection do nothing.
void CLinkmenuCreateDlg::OnUp() {
  const int selection = Selection();
  if (selection <= 0) return;
  menu_->MoveItemUp(selection);
  FillList(selection - 1);
}

// The mirror of OnUp. In a list of 5, row 4 is refused because 4 + 1 reaches the count.
void CLinkmenuCreateDlg::OnDown() {
  const int selection = Selection();
  if (selection < 0 || selection + 1 >= list_->count()) return;
  menu_->MoveItemDown(selection);
  FillList(selection + 1);
}

// OK is refused while the menu has no items, and the editor stays open; Cancel is still possible
// then.
void CLinkmenuCreateDlg::accept() {
  if (menu_->Items().empty()) {
    ShowWarning("%s", kNoItemsText);
    return;
  }
  QDialog::accept();
}

// --- CLinkmenuItemDlg ----------------------------------------------------------------------

CLinkmenuItemDlg::CLinkmenuItemDlg(LinkMenuItem& item, QWidget* parent) : QDialog(parent), item_(item) {
  // The fields start from the caller's item, which is held by reference and must outlive the
  // dialog.
  setObjectName(Number(kTemplateId));
  setWindowTitle(QStringLiteral("リンクメニュー項目"));
  setFont(PointFont(kFaceShellDlg, 9));
  name_ = new QLineEdit(FromUtf8(item.name), this);
  name_->setObjectName(Number(kNameEdit));
  link_ = new QLineEdit(FromUtf8(item.link), this);
  link_->setObjectName(Number(kLinkEdit));
  link_->setMinimumWidth(320);
  auto* browse = NumberedButton(QStringLiteral("参照"), kBrowse, this);
  auto* ok = NumberedButton(QStringLiteral("OK"), 1, this);
  ok->setDefault(true);
  auto* cancel = NumberedButton(QStringLiteral("ｷｬﾝｾﾙ"), 2, this);
  auto* grid = new QGridLayout;
  grid->addWidget(new QLabel(QStringLiteral("項目名"), this), 0, 0);
  grid->addWidget(name_, 0, 1, 1, 2);
  grid->addWidget(new QLabel(QStringLiteral("リンク"), this), 1, 0);
  grid->addWidget(link_, 1, 1);
  grid->addWidget(browse, 1, 2);
  auto* bottom = new QHBoxLayout;
  bottom->addStretch();
  bottom->addWidget(ok);
  bottom->addWidget(cancel);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addLayout(bottom);
  connect(browse, &QPushButton::clicked, this, [this] { OnBrowse(); });
  connect(ok, &QPushButton::clicked, this, &CLinkmenuItemDlg::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void CLinkmenuItemDlg::OnBrowse() {
  platform::OpenFileRequest request;
  request.title = kBrowseTitle;
  request.filter = kBrowseFilter;
  // The file dialog starts in the folder part of the link typed so far, taken from the box and not
  // from the stored item.
  request.folder = GetFolderPart(Utf8(link_->text()));
  request.multiSelect = false;
  const std::optional<platform::OpenFileChoice> choice = platform::Ui().ChooseFileToOpen(request);
  // A cancelled choice or an empty path leaves the typed link alone.
  if (choice && !choice->path.empty()) link_->setText(FromUtf8(choice->path));
}

// The name is checked before the link, so with both empty only the name's warning appears. The
// item is written after both checks, so it never takes one new value without the other.
void CLinkmenuItemDlg::accept() {
  const std::string name = Utf8(name_->text());
  const std::string link = Utf8(link_->text());
  if (name.empty()) {
    ShowWarning("%s", kNoNameText);
    return;
  }
  if (link.empty()) {
    ShowWarning("%s", kNoLinkText);
    return;
  }
  item_.name = name;
  item_.link = link;
  QDialog::accept();
}

// --- Running an editor ---------------------------------------------------------------------

bool RunLinkMenuEditor(CLinkMenuDlg& menu, QWidget* parent, bool isNew) {
  // The copy must be taken before the editor runs, because the editor changes the menu itself.
  const LinkMenuContent snapshot = menu.Content();
  std::unique_ptr<CLinkmenuCreateDlg> editor;
  if (menu.Type() == LinkMenuType::kText) {
    editor = std::make_unique<CLinkmenuCreateDlg>(&menu, parent);
  } else {
    editor = std::make_unique<CLinkmenu2CreateDlg>(&menu, parent);
  }
  if (editor->exec() == QDialog::Accepted) {
    // Relayout runs only after OK; on Cancel an existing menu gets its old content through
    // SetContent instead, and a new one is left to the caller, who learns of the Cancel from the
    // false result.
    menu.Relayout(0);
    return true;
  }
  if (!isNew) menu.SetContent(snapshot);
  return false;
}
