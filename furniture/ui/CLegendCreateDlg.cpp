/*
 * Lets the user compose a legend, edit one of its samples, or pick the two text styles of another
 * legend. The main editor keeps no legend content of its own: its slots call the CLegendDlg it was
 * given and rebuild the list from it, so list rows and legend indices stay equal. The item and
 * font dialogs work on private copies instead; the first writes to its Legend in accept, the
 * second is read by its caller. LegendItemMemory carries the last accepted item and the last
 * values of each kind from one dialog to the next.
 */
#include "furniture/ui/CLegendCreateDlg.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <filesystem>

#include "common/Messages.h"
#include "draw/MarkTables.h"
#include "draw/controls/ui/ColorButton.h"
#include "draw/controls/ui/ComboBoxImageList.h"
#include "draw/controls/ui/DialogParts.h"
#include "draw/controls/ui/LegendListBox.h"
#include "draw/controls/ui/MarkButton.h"
#include "furniture/MapLegend.h"
#include "furniture/ui/CLegendDlg.h"
#include "platform/UiServices.h"

namespace {

// OnAdd shows this when the legend already holds kMaxEditorLegendItems entries; the number is
// written out in the text, so it has to change together with that constant.
constexpr const char* kTooManyItemsText = "１つの凡例に65項目以上は作成できません。";
constexpr const char* kNoItemsText = "凡例項目を入力して下さい。";
constexpr const char* kNoNameText = "項目名を入力して下さい。";
constexpr const char* kLegendFileFilter = "凡例ファイル (*.txt)|*.txt||";
constexpr const char* kSaveTitle = "凡例ファイルの保存";
constexpr const char* kOpenTitle = "凡例ファイルの選択";
constexpr const char* kLegendFileExtension = "txt";
constexpr int kListWidth = 260;
constexpr int kListHeight = 220;

// Built on the first call and kept for the rest of the run. Arrange uses the same table for Fill
// and FindCode, so a code is looked up in the list that filled the combo box.
const ComboLine& LineStyles() {
  static const ComboLine styles;
  return styles;
}
const ComboBrush& Brushes() {
  static const ComboBrush brushes;
  return brushes;
}
const ComboLinePol& Borders() {
  static const ComboLinePol borders;
  return borders;
}

// The position comes from a legend item, so it is checked against the filled list: with 6 entries,
// 5 selects the last one, while 6 or a negative number leaves the combo box without a choice.
void SelectPosition(QComboBox* combo, int position) {
  combo->setCurrentIndex(position >= 0 && position < combo->count() ? position : -1);
}

// The font chooser over a copy of style's font; the chosen font in the copy, or nothing.
std::optional<FontInfo> ChooseStyleFont(const FontInfo& style) {
  // Only the font member of the copy is replaced, so the style's text and background colours
  // survive the chooser.
  const std::optional<platform::LogFont> chosen = platform::Ui().ChooseFont(style.font);
  if (!chosen) return std::nullopt;
  FontInfo copy = style;
  copy.font = *chosen;
  return copy;
}

}  // namespace

// --- CLegendCreateDlg ----------------------------------------------------------------------

CLegendCreateDlg::CLegendCreateDlg(CLegendDlg* legend, QWidget* parent) : QDialog(parent), legend_(legend) {
  // The order of the steps matters: the controls are built, then filled from the legend, and only
  // then connected, so the first fill cannot write back into the legend.
  setObjectName(Number(kTemplateId));
  setWindowTitle(QStringLiteral("凡例"));
  setFont(PointFont(kFaceShellDlg, 9));

  auto* titleGroup = new QGroupBox(QStringLiteral("タイトル"), this);
  title_ = new QLineEdit(titleGroup);
  title_->setObjectName(Number(kTitleEdit));
  titleFont_ = NumberedButton(QString(), kTitleFont, titleGroup);
  titleColour_ = new ColorButton(titleGroup);
  titleColour_->setObjectName(Number(kTitleColour));
  auto* titleLayout = new QGridLayout(titleGroup);
  titleLayout->addWidget(title_, 0, 0, 1, 3);
  titleLayout->addWidget(new QLabel(QStringLiteral("フォント"), titleGroup), 1, 0);
  titleLayout->addWidget(titleFont_, 1, 1);
  titleLayout->addWidget(titleColour_, 1, 2);

  auto* itemGroup = new QGroupBox(QStringLiteral("凡例項目"), this);
  list_ = new LegendListBox(itemGroup);
  list_->setObjectName(Number(kItemList));
  list_->setMinimumSize(kListWidth, kListHeight);
  auto* addButton = NumberedButton(QStringLiteral("追加"), kAdd, itemGroup);
  // Texts and ids run in step with itemButtons_, and the connections further down use the same
  // indices. The add button stays out of the array because UpdateItemButtons disables everything
  // in it while no row is selected.
  const char* itemTexts[] = {"削除", "変更", "上へ", "下へ"};
  const int itemIds[] = {kDelete, kChange, kUp, kDown};
  auto* itemColumn = new QVBoxLayout;
  itemColumn->addWidget(addButton);
  for (int i = 0; i < 4; ++i) {
    itemButtons_[i] = NumberedButton(QString::fromUtf8(itemTexts[i]), itemIds[i], itemGroup);
    itemColumn->addWidget(itemButtons_[i]);
  }
  itemColumn->addStretch();
  itemFont_ = NumberedButton(QString(), kItemFont, itemGroup);
  itemColour_ = new ColorButton(itemGroup);
  itemColour_->setObjectName(Number(kItemColour));
  backColour_ = new ColorButton(itemGroup);
  backColour_->setObjectName(Number(kBackColour));
  auto* itemStyleRow = new QHBoxLayout;
  itemStyleRow->addWidget(new QLabel(QStringLiteral("フォント"), itemGroup));
  itemStyleRow->addWidget(itemFont_, 1);
  itemStyleRow->addWidget(itemColour_);
  itemStyleRow->addWidget(new QLabel(QStringLiteral("背景の色"), itemGroup));
  itemStyleRow->addWidget(backColour_);
  auto* itemLayout = new QGridLayout(itemGroup);
  itemLayout->addWidget(list_, 0, 0);
  itemLayout->addLayout(itemColumn, 0, 1);
  itemLayout->addLayout(itemStyleRow, 1, 0, 1, 2);

  auto* load = NumberedButton(QStringLiteral("凡例の読込"), kLoad, this);
  auto* save = NumberedButton(QStringLiteral("凡例の保存"), kSave, this);
  auto* ok = NumberedButton(QStringLiteral("OK"), 1, this);
  ok->setDefault(true);
  auto* cancel = NumberedButton(QStringLiteral("ｷｬﾝｾﾙ"), 2, this);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(load);
  buttons->addWidget(save);
  buttons->addStretch();
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(titleGroup);
  layout->addWidget(itemGroup, 1);
  layout->addLayout(buttons);

  FillControls();

  // textChanged also fires for setText, so without the flag a refill would send the title back to
  // the legend it is being read from.
  connect(title_, &QLineEdit::textChanged, this, [this](const QString& text) {
    if (!filling_) legend_->SetTitle(text.toStdString());
  });
  connect(titleFont_, &QPushButton::clicked, this, [this] { OnTitleFont(); });
  connect(itemFont_, &QPushButton::clicked, this, [this] { OnItemFont(); });
  // One handler serves the three buttons, since TakeColours reads all of them.
  for (ColorButton* button : {titleColour_, itemColour_, backColour_}) {
    connect(button, &ColorButton::ColourChanged, this, [this] { TakeColours(); });
  }
  connect(list_, &QListWidget::itemSelectionChanged, this, [this] { UpdateItemButtons(); });
  connect(list_, &QListWidget::itemDoubleClicked, this, [this] { OnChange(); });
  connect(addButton, &QPushButton::clicked, this, [this] { OnAdd(); });
  connect(itemButtons_[0], &QPushButton::clicked, this, [this] { OnDelete(); });
  connect(itemButtons_[1], &QPushButton::clicked, this, [this] { OnChange(); });
  connect(itemButtons_[2], &QPushButton::clicked, this, [this] { OnUp(); });
  connect(itemButtons_[3], &QPushButton::clicked, this, [this] { OnDown(); });
  connect(load, &QPushButton::clicked, this, [this] { OnLoad(); });
  connect(save, &QPushButton::clicked, this, [this] { OnSave(); });
  connect(ok, &QPushButton::clicked, this, &CLegendCreateDlg::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Runs at construction and again after a legend file is loaded. The legend is the source and the
// controls only mirror it, so the legend has to be up to date before this call.
void CLegendCreateDlg::FillControls() {
  filling_ = true;
  const LegendContent& content = legend_->Content();
  title_->setText(FromUtf8(content.title));
  titleFont_->setText(FromUtf8(content.titleStyle.font.faceName));
  itemFont_->setText(FromUtf8(content.itemStyle.font.faceName));
  titleColour_->SetColour(content.titleStyle.textColor);
  itemColour_->SetColour(content.itemStyle.textColor);
  backColour_->SetColour(content.itemStyle.backColor);
  filling_ = false;
  // A selection change only updates the item buttons, so the list can be filled after the flag is
  // cleared.
  FillList(-1);
}

// Rebuilding the whole list after an edit keeps row i showing item i, which the index-based calls
// on the legend rely on. The addresses passed to AddLegend point into the legend's vector, whose
// elements can move when an item is appended or removed. A selection outside the list counts as
// none.
void CLegendCreateDlg::FillList(int selection) {
  list_->clear();
  for (const Legend& item : legend_->Items()) list_->AddLegend(&item);
  if (selection >= 0 && selection < list_->count()) {
    list_->setCurrentRow(selection);
  } else {
    // Current row and selection are separate states in a Qt list, so both are cleared.
    list_->setCurrentRow(-1);
    list_->clearSelection();
  }
  // Called directly as well, because a rebuild that ends with the same empty selection need not
  // emit a selection change.
  UpdateItemButtons();
}

// Goes by the selected entry and not by the current row, which can stay set while nothing is
// selected.
int CLegendCreateDlg::Selection() const {
  const QList<QListWidgetItem*> selected = list_->selectedItems();
  return selected.isEmpty() ? -1 : list_->row(selected.front());
}

void CLegendCreateDlg::UpdateItemButtons() {
  const bool selected = Selection() >= 0;
  for (QPushButton* button : itemButtons_) button->setEnabled(selected);
}

// Both styles start as copies of the legend's present ones, so fonts and other settings are kept.
// The legend ignores a style equal to its own, so changing the title colour does not also lay the
// legend out for the item style.
void CLegendCreateDlg::TakeColours() {
  FontInfo titleStyle = legend_->Content().titleStyle;
  titleStyle.textColor = titleColour_->GetColour();
  FontInfo itemStyle = legend_->Content().itemStyle;
  itemStyle.textColor = itemColour_->GetColour();
  itemStyle.backColor = backColour_->GetColour();
  legend_->SetTitleStyle(titleStyle);
  legend_->SetItemStyle(itemStyle);
}

// The chooser opens on the font in use; after a choice the legend takes the style first and the
// button then shows the new face name as its caption.
void CLegendCreateDlg::OnTitleFont() {
  if (std::optional<FontInfo> style = ChooseStyleFont(legend_->Content().titleStyle)) {
    legend_->SetTitleStyle(*style);
    titleFont_->setText(FromUtf8(style->font.faceName));
  }
}

void CLegendCreateDlg::OnItemFont() {
  if (std::optional<FontInfo> style = ChooseStyleFont(legend_->Content().itemStyle)) {
    legend_->SetItemStyle(*style);
    itemFont_->setText(FromUtf8(style->font.faceName));
  }
}

// The new entry starts as a copy of the last accepted item, name included, so a run of similar
// samples needs few changes. The dialog works on this local copy; it reaches the legend and the
// memory only after OK.
void CLegendCreateDlg::OnAdd() {
  if (static_cast<int>(legend_->Items().size()) >= kMaxEditorLegendItems) {
    ShowWarning("%s", kTooManyItemsText);
    return;
  }
  // The new item goes to the end, so the indices before it hold and the old selection can be
  // restored unchanged.
  const int selection = Selection();
  Legend item = LegendItemMemory::Get().lastItem;
  CLegendItemDlg editor(&item, this);
  if (editor.exec() != QDialog::Accepted) return;
  legend_->AppendItem(item);
  FillList(selection);
  LegendItemMemory::Get().lastItem = item;
}

void CLegendCreateDlg::OnChange() {
  const int selection = Selection();
  if (selection < 0) return;
  // Edits the legend's own entry, which is put back on Cancel. The order does not change, so the
  // same row is selected again either way.
  legend_->EditItem(selection);
  FillList(selection);
}

void CLegendCreateDlg::OnDelete() {
  const int selection = Selection();
  if (selection < 0) return;
  legend_->RemoveItem(selection);
  // Nothing stays selected after a removal, so a second press cannot delete the neighbour that
  // moved into the gap.
  FillList(-1);
}

void CLegendCreateDlg::OnUp() {
  const int selection = Selection();
  // Stops both for no selection (-1) and for the top row (0). Otherwise the selection follows the
  // item: from row 3 it goes to row 2, so repeated presses carry the same item upwards.
  if (selection <= 0) return;
  legend_->MoveItemUp(selection);
  FillList(selection - 1);
}

void CLegendCreateDlg::OnDown() {
  const int selection = Selection();
  // The last row cannot go further: with 5 items, row 4 gives 4 + 1 >= 5 and returns.
  if (selection < 0 || selection + 1 >= static_cast<int>(legend_->Items().size())) return;
  legend_->MoveItemDown(selection);
  FillList(selection + 1);
}

void CLegendCreateDlg::OnSave() {
  platform::SaveFileRequest request;
  request.title = kSaveTitle;
  request.filter = kLegendFileFilter;
  request.defaultExtension = kLegendFileExtension;
  const std::optional<platform::SaveFileChoice> choice = platform::Ui().ChooseFileToSave(request);
  if (!choice) return;
  // Besides the content, the file receives the window's frame relative to the legend's parent and
  // whether the window is visible.
  const ResultCode result = WriteLegendFile(std::filesystem::u8path(choice->path), legend_->Content(),
                                            legend_->WindowRectIn(legend_->parentWidget()), legend_->isVisible());
  // Any failed write is reported as a file that cannot be opened, whatever code came back.
  if (result != kResultSuccess) ShowFileError(kResultCannotOpen, choice->path);
}

void CLegendCreateDlg::OnLoad() {
  platform::OpenFileRequest request;
  request.title = kOpenTitle;
  request.filter = kLegendFileFilter;
  request.multiSelect = false;
  const std::vector<std::string> chosen = platform::Ui().ChooseFilesToOpen(request);
  if (chosen.empty()) return;
  // Reading into a local first means a failed read leaves the legend and the controls as they
  // were.
  LegendContent content;
  const ResultCode result = ReadLegendFile(std::filesystem::u8path(chosen.front()), content);
  if (result == kResultCannotOpen) {
    ShowFileError(kResultCannotOpen, chosen.front());
    return;
  }
  // Only a file that cannot be opened gets a message from this method; other failures end here
  // without a change.
  if (result != kResultSuccess) return;
  legend_->SetContent(content);
  FillControls();
}

// A legend without items keeps the editor open after the warning.
void CLegendCreateDlg::accept() {
  if (legend_->Items().empty()) {
    ShowWarning("%s", kNoItemsText);
    return;
  }
  QDialog::accept();
}

// --- CLegendItemDlg ------------------------------------------------------------------------

CLegendItemDlg::CLegendItemDlg(Legend* item, QWidget* parent)
    : QDialog(parent),
      item_(item),
      kind_(item->kind),
      colour_(item->colour),
      style_(item->style),
      borderColour_(item->borderColour),
      borderStyle_(item->borderStyle) {
  // The members start as copies of the item's values and the controls work on those, so Cancel has
  // nothing to undo. The item has to outlive the dialog, since accept writes through the pointer.
  setObjectName(Number(kTemplateId));
  setWindowTitle(QStringLiteral("凡例項目"));
  setFont(PointFont(kFaceShellDlg, 9));

  auto* kindGroup = new QGroupBox(QStringLiteral("データの種類"), this);
  auto* kindLayout = new QHBoxLayout(kindGroup);
  kinds_ = new QButtonGroup(this);
  const char* kindTexts[] = {"点", "線", "面"};
  // The group ids 0, 1 and 2 are used directly as kind values by ChangeKind and kinds_->button, so
  // the radio order has to match the order of the kLegend constants.
  for (int k = 0; k < 3; ++k) {
    auto* radio = new QRadioButton(QString::fromUtf8(kindTexts[k]), kindGroup);
    radio->setObjectName(Number(kFirstKind + k));
    kinds_->addButton(radio, k);
    kindLayout->addWidget(radio);
  }
  styleLabel_ = new QLabel(this);
  styleLabel_->setObjectName(Number(kStyleLabel));
  colourButton_ = new ColorButton(this);
  colourButton_->setObjectName(Number(kColour));
  markButton_ = new MarkButton(this);
  markButton_->setObjectName(Number(kMark));
  styleCombo_ = new QComboBox(this);
  styleCombo_->setObjectName(Number(kStyleCombo));
  borderLabel_ = new QLabel(QStringLiteral("境界線"), this);
  borderLabel_->setObjectName(Number(kBorderLabel));
  borderColourButton_ = new ColorButton(this);
  borderColourButton_->setObjectName(Number(kBorderColour));
  borderCombo_ = new QComboBox(this);
  borderCombo_->setObjectName(Number(kBorderCombo));
  name_ = new QLineEdit(this);
  name_->setObjectName(Number(kNameEdit));
  auto* ok = NumberedButton(QStringLiteral("OK"), 1, this);
  ok->setDefault(true);
  auto* cancel = NumberedButton(QStringLiteral("ｷｬﾝｾﾙ"), 2, this);

  auto* grid = new QGridLayout;
  grid->addWidget(styleLabel_, 0, 0);
  grid->addWidget(colourButton_, 0, 1);
  grid->addWidget(markButton_, 0, 2);
  grid->addWidget(styleCombo_, 0, 3);
  grid->addWidget(borderLabel_, 1, 0);
  grid->addWidget(borderColourButton_, 1, 1);
  grid->addWidget(borderCombo_, 1, 3);
  grid->addWidget(new QLabel(QStringLiteral("項目名"), this), 2, 0);
  grid->addWidget(name_, 2, 1, 1, 3);
  grid->setColumnStretch(4, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(kindGroup);
  layout->addLayout(grid);
  layout->addLayout(buttons);

  name_->setText(FromUtf8(item->text));
  // An item with an unknown kind is edited as a point; button() returns null for an id outside the
  // group, so this has to come before the next line.
  if (kind_ < kLegendMark || kind_ > kLegendFill) kind_ = kLegendMark;
  kinds_->button(kind_)->setChecked(true);
  Arrange();

  // idClicked follows a click and not setChecked, so ChangeKind can check a radio itself without
  // being called again.
  connect(kinds_, &QButtonGroup::idClicked, this, [this](int kind) { ChangeKind(kind); });
  // The mark and the main colour are tracked as they change; the combo boxes and the border colour
  // are read only in accept.
  connect(markButton_, &MarkButton::MarkChanged, this, [this](int code) {
    style_ = code;
    ApplyMarkColourRule();
  });
  connect(colourButton_, &ColorButton::ColourChanged, this, [this](platform::Colour c) { colour_ = c; });
  connect(ok, &QPushButton::clicked, this, &CLegendItemDlg::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// The meaning of style_ depends on kind_: a code that FindCode turns into a position for lines,
// the position itself for brushes, a mark code for points. The two therefore have to change
// together before this runs, as ChangeKind does.
void CLegendItemDlg::Arrange() {
  const bool point = kind_ == kLegendMark;
  const bool polygon = kind_ == kLegendFill;
  styleCombo_->setVisible(!point);
  markButton_->setVisible(point);
  borderLabel_->setVisible(polygon);
  borderColourButton_->setVisible(polygon);
  borderCombo_->setVisible(polygon);
  colourButton_->SetColour(colour_);
  // An earlier mark may have locked the button, so it is unlocked for every kind; the point branch
  // applies the mark's rule again.
  colourButton_->setEnabled(true);
  if (kind_ == kLegendLine) {
    styleLabel_->setText(QStringLiteral("線種"));
    styleCombo_->setFixedWidth(kLineComboWidth);
    LineStyles().Fill(styleCombo_);
    styleCombo_->setCurrentIndex(LineStyles().FindCode(style_));
  } else if (polygon) {
    styleLabel_->setText(QStringLiteral("塗り"));
    styleCombo_->setFixedWidth(kBrushComboWidth);
    Brushes().Fill(styleCombo_);
    SelectPosition(styleCombo_, style_);
    Borders().Fill(borderCombo_);
    SelectPosition(borderCombo_, borderStyle_);
    borderColourButton_->SetColour(borderColour_);
  } else {
    styleLabel_->setText(QStringLiteral("記号"));
    markButton_->SetCode(style_);
    ApplyMarkColourRule();
  }
}

void CLegendItemDlg::ApplyMarkColourRule() {
  colourButton_->FollowMark(style_);
  // FollowMark can change the button's colour, so it is read back to keep colour_ equal to what is
  // shown.
  colour_ = colourButton_->GetColour();
}

void CLegendItemDlg::ChangeKind(int kind) {
  if (kind < kLegendMark || kind > kLegendFill) return;
  // Needed for calls that do not come from a click on the radio, where the checked button still
  // shows the old kind.
  if (kinds_->checkedId() != kind) kinds_->button(kind)->setChecked(true);
  // Choosing the present kind again ends here, so values not yet accepted are not replaced by
  // remembered ones.
  if (kind == kind_) return;
  kind_ = kind;
  // A style number of the old kind means something else in the new one, so the values last
  // accepted for the new kind are loaded. Going from line to polygon and back thus brings the
  // remembered line style, not the one picked just before the switch.
  const LegendKindValues& last = LegendItemMemory::Get().kinds[kind];
  colour_ = last.colour;
  style_ = last.style;
  if (kind == kLegendFill) {
    borderColour_ = last.borderColour;
    borderStyle_ = last.borderStyle;
  }
  Arrange();
}

// The name is checked before anything is written, so a refused OK leaves the item untouched. Item
// and memory are then filled together, which makes these values the start for the next switch to
// this kind.
void CLegendItemDlg::accept() {
  const std::string name = name_->text().toStdString();
  if (name.empty()) {
    ShowWarning("%s", kNoNameText);
    return;
  }
  item_->text = name;
  item_->kind = kind_;
  item_->colour = colourButton_->GetColour();
  LegendKindValues& last = LegendItemMemory::Get().kinds[kind_];
  if (kind_ == kLegendMark) {
    item_->style = markButton_->GetCode();
  } else if (kind_ == kLegendLine) {
    const int position = styleCombo_->currentIndex();
    // Lines store the code kept in the entry's data, not its position; without a selected entry
    // the code becomes 1.
    item_->style = position >= 0 ? styleCombo_->itemData(position).toInt() : 1;
  } else {
    // Brush and border are stored as positions, the form Arrange reads back. Border values are
    // written for polygons only, so an item turned into a point or line keeps its old ones.
    item_->style = styleCombo_->currentIndex();
    item_->borderStyle = borderCombo_->currentIndex();
    item_->borderColour = borderColourButton_->GetColour();
    last.borderColour = item_->borderColour;
    last.borderStyle = item_->borderStyle;
  }
  last.colour = item_->colour;
  last.style = item_->style;
  QDialog::accept();
}

// --- CLegendFont ---------------------------------------------------------------------------

CLegendFont::CLegendFont(const FontInfo& titleStyle, const FontInfo& itemStyle, QWidget* parent)
    : QDialog(parent), titleStyle_(titleStyle), itemStyle_(itemStyle) {
  setObjectName(Number(kTemplateId));
  setWindowTitle(QStringLiteral("凡例のフォント設定"));
  setFont(PointFont(kFaceShellDlg, 9));
  // The button parameters are references to the member pointers, so one lambda builds both rows
  // and sets the members that the connections and OnFont use.
  auto group = [this](const char* caption, QPushButton*& font, ColorButton*& colour, int fontId, int colourId,
                      const FontInfo& style) {
    auto* box = new QGroupBox(QString::fromUtf8(caption), this);
    font = NumberedButton(FromUtf8(style.font.faceName), fontId, box);
    colour = new ColorButton(box);
    colour->setObjectName(Number(colourId));
    colour->SetColour(style.textColor);
    auto* row = new QHBoxLayout(box);
    row->addWidget(new QLabel(QStringLiteral("フォント"), box));
    row->addWidget(font, 1);
    row->addWidget(colour);
    return box;
  };
  QGroupBox* titleBox = group("タイトル", titleFont_, titleColour_, kTitleFont, kTitleColour, titleStyle_);
  QGroupBox* itemBox = group("項目名", itemFont_, itemColour_, kItemFont, kItemColour, itemStyle_);
  auto* ok = NumberedButton(QStringLiteral("OK"), 1, this);
  ok->setDefault(true);
  auto* cancel = NumberedButton(QStringLiteral("キャンセル"), 2, this);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(titleBox);
  layout->addWidget(itemBox);
  layout->addLayout(buttons);

  // Reads both buttons whichever one changed; the connections follow the initial SetColour calls,
  // so filling the buttons does not run it.
  auto takeColours = [this] {
    titleStyle_.textColor = titleColour_->GetColour();
    itemStyle_.textColor = itemColour_->GetColour();
  };
  connect(titleColour_, &ColorButton::ColourChanged, this, takeColours);
  connect(itemColour_, &ColorButton::ColourChanged, this, takeColours);
  connect(titleFont_, &QPushButton::clicked, this, [this] { OnFont(true); });
  connect(itemFont_, &QPushButton::clicked, this, [this] { OnFont(false); });
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void CLegendFont::OnFont(bool title) {
  // Refers to the member itself, so a chosen font is stored before OK is pressed. After Cancel the
  // copies may differ from what was passed in, and the caller has to go by the dialog's result
  // before reading them.
  FontInfo& style = title ? titleStyle_ : itemStyle_;
  if (std::optional<FontInfo> chosen = ChooseStyleFont(style)) {
    style = *chosen;
    (title ? titleFont_ : itemFont_)->setText(FromUtf8(style.font.faceName));
  }
}
