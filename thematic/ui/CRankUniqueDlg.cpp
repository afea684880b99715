/*
 * Edits a classification by the distinct values of one or two fields. Choosing a key lists its
 * values, sorts them and builds rows_, where row 0 is a heading and each later row is one class;
 * the list box shows these same rows through pointers. Editing commands change rows_ and then
 * either repaint the list or, when rows are added, removed or moved, rebuild it with RefreshList.
 * A stored or loaded record is turned into rows by ApplySettingsRows, and ReadSettings turns the
 * rows back into a record, with class i of the record at row i + 1.
 */
#include "thematic/ui/CRankUniqueDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <ctime>
#include <map>
#include <utility>

#include "attributes/ui/FieldPickers.h"
#include "common/ColorRamp.h"
#include "draw/controls/ui/ColorButton.h"
#include "draw/controls/ui/DialogParts.h"
#include "draw/controls/ui/MarkButton.h"
#include "layers/Gen.h"
#include "platform/TextCodec.h"
#include "platform/UiServices.h"
#include "thematic/UniqueValueSort.h"
#include "thematic/ui/CRankUniqueItemDlg.h"
#include "thematic/ui/RankUniqueListBox.h"

namespace {

// The attribute column that holds each object's display colour.
constexpr int kDisplayColourColumn = 10;
// Random class colours keep every channel between 16 and 255.
constexpr int kRandomFloor = 16;
// The remainder runs from 0 to 239, so the largest channel is 16 + 239 = 255 and still fits in one
// byte.
constexpr int kRandomSpan = 240;

// The limit counts CP932 bytes, not characters, so a text of double-byte characters is cut after
// about half as many characters as an ASCII one.
std::string Cut(const std::string& text) { return platform::CutToCp932Bytes(text, RankSetting::kTextBytes); }

}  // namespace

CRankUniqueDlg::CRankUniqueDlg(Gen& layer, const FontInfo& titleStyle, const FontInfo& itemStyle,
                               RankDialogHooks hooks, QWidget* parent)
    : CRankUniqueDlg(layer, titleStyle, itemStyle, std::move(hooks), false, parent) {}

CRankUniquePolDlg::CRankUniquePolDlg(Gen& layer, const FontInfo& titleStyle, const FontInfo& itemStyle,
                                     RankDialogHooks hooks, QWidget* parent)
    : CRankUniqueDlg(layer, titleStyle, itemStyle, std::move(hooks), true, parent) {
  // The base constructor has already set its own template number as the object name; this replaces
  // it.
  setObjectName(Number(kTemplateId));
}

CRankUniqueDlg::~CRankUniqueDlg() = default;

CRankUniqueDlg::CRankUniqueDlg(Gen& layer, const FontInfo& titleStyle, const FontInfo& itemStyle,
                               RankDialogHooks hooks, bool polygonDialog, QWidget* parent)
    : RankDlgBase(layer, titleStyle, itemStyle, std::move(hooks), polygonDialog, kStyleButton, parent),
      random_(static_cast<unsigned>(std::time(nullptr))) {
  setObjectName(Number(kTemplateId));
  setWindowTitle(QStringLiteral("色分け表示（種別）"));
  // The controls must exist before the record is shown, because ShowStyle and ApplySettingsRows
  // write into them.
  Build();

  const std::unique_ptr<RankSetting> record = StartRecord(RankSetting::kByUniqueValues);
  src_ = record->src;
  unmatch_->setChecked(record->unmatch != 0);
  ShowStyle(*record);
  // The start record may hold a classification of another type. Its source and style are still
  // used, but its keys and classes are not, and the list then starts without rows.
  if (record->type == RankSetting::kByUniqueValues) ApplySettingsRows(*record);
  gradientStart_->SetColour(RankSetting::kRampFirst);
  gradientEnd_->SetColour(RankSetting::kRampLast);
  RefreshList(-1);
}

// Replaces the keys, the title and all rows by those of the record. The list box still points to
// the old rows afterwards, so the caller must run RefreshList, as the constructor and
// ApplySettings do.
void CRankUniqueDlg::ApplySettingsRows(const RankSetting& record) {
  item1_ = record.item1;
  item2_ = record.item2;
  std::string first = FieldName(src_, item1_);
  std::string second = FieldName(src_, item2_);
  // A key whose field has no name in this layer becomes -1, none. The classes are still shown, but
  // ReadSettings refuses them until a first key is chosen.
  if (first.empty()) item1_ = -1;
  if (second.empty()) item2_ = -1;
  firstName_->setText(FromUtf8(first));
  secondName_->setText(FromUtf8(second));
  title_->setText(FromUtf8(record.title));
  // The name edits are filled before this point because AddHeading copies its texts from them.
  rows_.clear();
  AddHeading();
  // The count is limited before it indexes the record's arrays; a negative count gives the heading
  // alone.
  const int count = std::clamp(record.count, 0, kMaxUniqueClasses);
  for (int i = 0; i < count; ++i) {
    const auto c = static_cast<std::size_t>(i);
    auto row = std::make_unique<Legend>();
    row->legendName = record.legends[c];
    row->text = record.values1[c];
    row->text2 = record.values2[c];
    row->twoValues = item2_ >= 0 ? 1 : 0;
    row->kind = Kind();
    row->colour = record.colors[c];
    row->style = record.styles[c];
    if (polygonDialog_) {
      row->borderColour = record.colors2[c];
      row->borderStyle = record.styles2[c];
    }
    // The record holds one opacity for the whole classification, so each row gets the same value.
    row->opacity = record.alpha;
    rows_.push_back(std::move(row));
  }
}

// Creates the key, list and command controls and lays them out with the style controls, which
// exist already when this runs. Which of those are present depends on the dialog: mark_ is null
// where a style combo is used, and the border controls are touched for polygons only.
void CRankUniqueDlg::Build() {
  auto* firstKey = NumberedButton(QStringLiteral("項目1"), kFirstKey, this);
  secondKey_ = NumberedButton(QStringLiteral("項目2"), kSecondKey, this);
  firstName_ = new QLineEdit(this);
  firstName_->setObjectName(Number(kFirstName));
  firstName_->setReadOnly(true);
  secondName_ = new QLineEdit(this);
  secondName_->setObjectName(Number(kSecondName));
  secondName_->setReadOnly(true);
  title_ = new QLineEdit(this);
  title_->setObjectName(Number(kTitle));
  list_ = new RankUniqueListBox(this);
  list_->setObjectName(Number(kList));
  list_->setMinimumSize(380, 300);

  // Taking a member pointer of this class lets the helper bind the base class commands as well,
  // since a pointer to a base member converts to one of the derived class.
  const auto button = [this](const char* text, int id, void (CRankUniqueDlg::*run)()) {
    QPushButton* b = NumberedButton(QString::fromUtf8(text), id, this);
    connect(b, &QPushButton::clicked, this, [this, run] { (this->*run)(); });
    return b;
  };
  resetNames_ = button("凡例名の初期化", kResetNames, &CRankUniqueDlg::OnResetNames);
  add_ = button("追加", kAdd, &CRankUniqueDlg::OnAdd);
  delete_ = button("削除", kDelete, &CRankUniqueDlg::OnDelete);
  change_ = button("変更", kChange, &CRankUniqueDlg::OnChange);
  up_ = button("上へ", kUp, &CRankUniqueDlg::OnUp);
  down_ = button("下へ", kDown, &CRankUniqueDlg::OnDown);
  gradient_ = button("グラデーション", kGradient, &CRankUniqueDlg::OnGradient);
  randomButton_ = button("ランダム色を設定", kRandom, &CRankUniqueDlg::OnRandomColours);
  QPushButton* load = button("色分け設定の読込", kLoad, &CRankUniqueDlg::OnLoad);
  QPushButton* save = button("色分け設定の保存", kSave, &RankDlgBase::OnSave);
  preview_ = button("プレビュー", kPreview, &RankDlgBase::OnPreview);
  QPushButton* fonts = button("凡例のフォント設定", kLegendFonts, &RankDlgBase::OnLegendFonts);
  gradientStart_ = new ColorButton(this);
  gradientStart_->setObjectName(Number(kGradientStart));
  gradientEnd_ = new ColorButton(this);
  gradientEnd_->setObjectName(Number(kGradientEnd));

  auto* keys = new QGridLayout;
  keys->addWidget(firstKey, 0, 0);
  keys->addWidget(firstName_, 0, 1);
  keys->addWidget(secondKey_, 1, 0);
  keys->addWidget(secondName_, 1, 1);
  keys->addWidget(new QLabel(QStringLiteral("凡例のタイトル"), this), 2, 0);
  keys->addWidget(title_, 2, 1);

  auto* side = new QVBoxLayout;
  for (QPushButton* b : {add_, delete_, change_, up_, down_, resetNames_}) side->addWidget(b);
  auto* ends = new QHBoxLayout;
  ends->addWidget(gradientStart_);
  ends->addWidget(gradientEnd_);
  side->addLayout(ends);
  side->addWidget(gradient_);
  side->addWidget(randomButton_);
  side->addStretch(1);

  auto* style = new QGridLayout;
  style->addWidget(styleLabel_, 0, 0);
  if (mark_ != nullptr) {
    style->addWidget(mark_, 0, 1, Qt::AlignLeft);
  } else {
    style->addWidget(styleCombo_, 0, 1);
  }
  if (polygonDialog_) {
    style->addWidget(new QLabel(QStringLiteral("境界線"), this), 1, 0);
    auto* border = new QHBoxLayout;
    border->addWidget(borderCombo_, 1);
    border->addWidget(borderColour_);
    style->addLayout(border, 1, 1);
  }
  style->addWidget(opacityGroup_, 0, 2, 2, 1);
  style->addWidget(unmatch_, 2, 0, 1, 3);

  auto* files = new QHBoxLayout;
  for (QPushButton* b : {load, save, preview_, fonts}) files->addWidget(b);

  QDialogButtonBox* okCancel = OkCancelButtons(this);

  auto* middle = new QHBoxLayout;
  middle->addWidget(list_, 1);
  middle->addLayout(side);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(keys);
  layout->addLayout(middle, 1);
  layout->addLayout(style);
  layout->addLayout(files);
  layout->addWidget(okCancel);

  connect(firstKey, &QPushButton::clicked, this, [this] { OnChooseFirstKey(); });
  connect(secondKey_, &QPushButton::clicked, this, [this] { OnChooseSecondKey(); });
  // Double-clicking any row calls OnChange, which checks the selection itself and so does not
  // depend on the state of the change button.
  connect(list_, &QListWidget::itemSelectionChanged, this, [this] { UpdateButtons(); });
  connect(list_, &QListWidget::itemDoubleClicked, this, [this] { OnChange(); });

  // The style controls restyle the selected rows.
  if (polygonDialog_) {
    // The activated signal comes only from a choice by the user, so filling the combos from a
    // record does not restyle rows. It also comes when the same entry is picked again, which lets
    // the shown style be given to newly selected rows.
    connect(styleCombo_, &QComboBox::activated, this, [this](int) {
      const int fill = styleCombo_->currentData().toInt();
      ChangeSelected(false, [fill](Legend& row) { row.style = fill; });
    });
    connect(borderCombo_, &QComboBox::activated, this, [this](int) {
      const int border = borderCombo_->currentData().toInt();
      ChangeSelected(false, [border](Legend& row) { row.borderStyle = border; });
    });
    connect(borderColour_, &ColorButton::ColourChanged, this, [this](platform::Colour colour, int control) {
      // Reports that carry another control number are ignored, so only the border button restyles
      // rows.
      if (control != kStyleButton) return;
      ChangeSelected(false, [colour](Legend& row) { row.borderColour = colour; });
    });
  } else if (mark_ != nullptr) {
    connect(mark_, &MarkButton::MarkChanged, this, [this](int code) {
      ChangeSelected(true, [code](Legend& row) { row.style = code; });
    });
  } else {
    connect(styleCombo_, &QComboBox::activated, this, [this](int) {
      const int code = styleCombo_->currentData().toInt();
      ChangeSelected(false, [code](Legend& row) { row.style = code; });
    });
  }
}

int CRankUniqueDlg::Kind() const {
  if (polygonDialog_) return kLegendFill;
  return IsPointLayer() ? kLegendMark : kLegendLine;
}

// Point and line dialogs add up to a list of 1,001 rows with its heading, polygon dialogs to
// one of 1,000: both keep the classes within the record's capacity.
bool CRankUniqueDlg::MayAdd() const {
  // The row count includes the heading. With 1,000 rows, a heading and 999 classes, point and line
  // dialogs accept one more class and polygon dialogs accept none. Without a first key nothing can
  // be added.
  const int rows = RowCount();
  return item1_ >= 0 && (polygonDialog_ ? rows < kMaxUniqueClasses : rows <= kMaxUniqueClasses);
}

// For polygons the heading alone is enough; the other dialogs need at least one class under it.
// ReadSettings makes its own, stricter test of the contents.
bool CRankUniqueDlg::HasEnoughRows() const { return polygonDialog_ ? RowCount() >= 1 : RowCount() > 1; }

// Makes a class row from the present state of the style controls and the opacity slider. Texts and
// colour keep their defaults and are left to the caller.
Legend CRankUniqueDlg::NewRow() const {
  Legend row;
  row.kind = Kind();
  row.twoValues = item2_ >= 0 ? 1 : 0;
  if (polygonDialog_) {
    row.style = styleCombo_->currentIndex() >= 0 ? styleCombo_->currentData().toInt() : 0;
    row.borderStyle = borderCombo_->currentIndex() >= 0 ? borderCombo_->currentData().toInt() : 0;
    row.borderColour = borderColour_->GetColour();
  } else if (mark_ != nullptr) {
    row.style = mark_->GetCode();
  } else {
    // A combo without a current entry would yield 0; for lines the fallback is 1, while fills and
    // borders use 0.
    row.style = styleCombo_->currentIndex() >= 0 ? styleCombo_->currentData().toInt() : 1;
  }
  row.opacity = Opacity();
  return row;
}

// Inserts at the front without looking for a heading that is already there, so callers run it only
// on an empty rows_. The texts come from the name edits, which must be up to date.
void CRankUniqueDlg::AddHeading() {
  auto heading = std::make_unique<Legend>();
  heading->legendName = kHeadingName;
  heading->text = firstName_->text().toStdString();
  heading->text2 = secondName_->text().toStdString();
  // This style value marks the row as no class; OnResetNames skips rows that carry it.
  heading->style = kLegendNoStyle;
  heading->twoValues = item2_ >= 0 ? 1 : 0;
  heading->kind = Kind();
  rows_.insert(rows_.begin(), std::move(heading));
}

std::uint32_t CRankUniqueDlg::RandomColour() {
  // Red, green and blue are drawn in that order.
  const auto channel = [this] { return static_cast<std::uint32_t>(kRandomFloor + random_() % kRandomSpan); };
  // Three separate statements fix the order of the draws, which a single expression would leave
  // open. Red lies in the low byte: red 255, green 16 and blue 16 give 0x1010FF.
  const std::uint32_t r = channel();
  const std::uint32_t g = channel();
  const std::uint32_t b = channel();
  return r | (g << 8) | (b << 16);
}

// Opens the picker that fits the table: the layer's own attributes, or the DBF or CSV rows joined
// to it. Returns false on Cancel or when no field was chosen, and column then keeps its value.
bool CRankUniqueDlg::PickField(int table, int& column) {
  int chosen = -1;
  if (table == RankSetting::kFromAttributes) {
    CAtrListDlg2 picker(layer_, chosen, this);
    if (picker.exec() != QDialog::Accepted) return false;
  } else if (layer_.HasDbf()) {
    CDbfListDlg2 picker(layer_, chosen, this);
    if (picker.exec() != QDialog::Accepted) return false;
  } else {
    CCsvListDlg2 picker(layer_, chosen, this);
    if (picker.exec() != QDialog::Accepted) return false;
  }
  if (chosen < 0) return false;
  column = chosen;
  return true;
}

bool CRankUniqueDlg::Collect(int table, int first, int second, std::vector<ColumnValueEntry>& values,
                             std::vector<std::uint32_t>& colours) const {
  layer_.ListColumnValues(table == RankSetting::kFromJoinedTable, first, second, values, colours);
  // Exactly the limit is accepted. Callers run this before they store the new keys, so a refusal
  // leaves the dialog as it was.
  if (values.size() > kMaxColumnValues) {
    platform::Ui().Warning("1000 種類を越える固有値はサポートしていません。", true);
    return false;
  }
  return true;
}

// Builds the heading and one row per value. The sort and the heading read src_, item1_, item2_ and
// the name edits, so the caller sets all of them first. With colourKey the classes take the
// colours found with the values, otherwise random ones.
void CRankUniqueDlg::MakeRows(std::vector<ColumnValueEntry> values, const std::vector<std::uint32_t>& colours,
                              bool colourKey) {
  // The listing gives each value the display colour of its first object; the sort below
  // reorders the values only.
  std::map<std::pair<std::string, std::string>, std::uint32_t> colourOf;
  // The colours match the values by position only until the sort, so they are first stored under
  // the value pair. Of two equal pairs the first colour stays, as emplace does not overwrite.
  for (std::size_t i = 0; i < values.size() && i < colours.size(); ++i) {
    colourOf.emplace(std::make_pair(values[i].first, values[i].second), colours[i]);
  }
  rows_.clear();
  SortUniqueValues(src_, item1_, item2_, values);
  AddHeading();
  for (const ColumnValueEntry& v : values) {
    auto row = std::make_unique<Legend>(NewRow());
    // Only the row's texts are cut; the colour lookup below uses the full values, which are the
    // keys of the map.
    row->text = Cut(v.first);
    row->text2 = Cut(v.second);
    rows_.push_back(std::move(row));
  }
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    if (colourKey) {
      if (i == 0) continue;
      // Row i belongs to value i - 1 because the heading takes row 0: the first value is row 1.
      const auto found = colourOf.find({values[i - 1].first, values[i - 1].second});
      if (found != colourOf.end()) rows_[i]->colour = found->second;
    } else {
      rows_[i]->colour = RandomColour();
    }
  }
  // The rows have no legend names yet; this derives them from the values just stored.
  OnResetNames();
}

void CRankUniqueDlg::OnChooseFirstKey() {
  // The new source and column stay in locals until the last way out is passed, so Cancel or too
  // many values changes nothing.
  int table = src_;
  if (layer_.GetJoinedRowCount() == 0) {
    table = RankSetting::kFromAttributes;
  } else if (item2_ < 0) {
    // The dialog works on a copy, and src_ is not changed by it.
    int choice = src_;
    CCsvSrcDlg source(choice, layer_.HasDbf(), this);
    if (source.exec() != QDialog::Accepted) return;
    table = choice;
  }
  // With a second key both keys come from one table: the source stays.
  int column = -1;
  if (!PickField(table, column)) return;
  std::vector<ColumnValueEntry> values;
  std::vector<std::uint32_t> colours;
  // A second key already chosen is kept, and the values are listed anew as pairs with the new
  // first key.
  if (!Collect(table, column, item2_, values, colours)) return;
  src_ = table;
  item1_ = column;
  const QString name = FromUtf8(FieldName(src_, item1_));
  // The edit must hold the new name before MakeRows runs, since the heading reads it from there.
  firstName_->setText(name);
  firstName_->setFocus();
  firstName_->selectAll();
  title_->setText(name);
  random_.seed(static_cast<unsigned>(std::time(nullptr)));
  MakeRows(std::move(values), colours, src_ == RankSetting::kFromAttributes && item1_ == kDisplayColourColumn);
  RefreshList(-1);
}

// Adds, changes or removes the second key, which needs a first one. In all three cases the rows
// are made anew, so edits to the old classes are lost.
void CRankUniqueDlg::OnChooseSecondKey() {
  if (item1_ < 0) return;
  int second = item2_;
  bool pick = true;
  if (item2_ >= 0) {
    CRankUniqueSelDlg choose(this);
    const int answer = choose.exec();
    if (answer == CRankUniqueSelDlg::kDelete) {
      // Removing the key skips the picker and goes on with -1, so the values are listed by the
      // first key alone.
      second = -1;
      pick = false;
    } else if (answer != CRankUniqueSelDlg::kChange) {
      return;
    }
  }
  // The picker uses src_ without asking, which keeps both keys in one table.
  if (pick && !PickField(src_, second)) return;
  std::vector<ColumnValueEntry> values;
  std::vector<std::uint32_t> colours;
  if (!Collect(src_, item1_, second, values, colours)) return;
  item2_ = second;
  const QString name = FromUtf8(FieldName(src_, item2_));
  secondName_->setText(name);
  if (item2_ >= 0) {
    secondName_->setFocus();
    secondName_->selectAll();
  }
  QString title = firstName_->text();
  // With fields A and B the title becomes "A, B"; once the second key is removed it is "A" again.
  if (!name.isEmpty()) title += QStringLiteral(", ") + name;
  title_->setText(title);
  random_.seed(static_cast<unsigned>(std::time(nullptr)));
  MakeRows(std::move(values), colours, src_ == RankSetting::kFromAttributes && item2_ == kDisplayColourColumn);
  RefreshList(-1);
}

// Rebuilds each class's legend name from its values, overwriting names typed by the user. Values A
// and B give "A B" for polygons and "A, B" otherwise; an empty second value leaves the first
// alone, without a separator.
void CRankUniqueDlg::OnResetNames() {
  const std::string separator = polygonDialog_ ? " " : ", ";
  for (auto& row : rows_) {
    if (row->style == kLegendNoStyle) continue;
    row->legendName = row->text2.empty() ? row->text : row->text + separator + row->text2;
  }
  list_->viewport()->update();
}

// Rebuilds the list box from rows_ and sets the buttons to match. The items are given bare
// pointers to the rows, so this must follow each change that adds, removes or reorders them.
// select is the row to mark afterwards, -1 for none.
void CRankUniqueDlg::RefreshList(int select) {
  // The scroll position is saved because the list is emptied and refilled; restoring it keeps the
  // user's place.
  const int top = list_->verticalScrollBar()->value();
  {
    // Blocking the signals keeps UpdateButtons from running on a half-built list; it is called
    // once at the end instead.
    const QSignalBlocker quiet(list_);
    list_->clear();
    for (const auto& row : rows_) list_->AddRow(row.get());
  }
  list_->verticalScrollBar()->setValue(top);
  if (select >= 0 && select < list_->count()) {
    list_->item(select)->setSelected(true);
    list_->setCurrentRow(select, QItemSelectionModel::Select);
  }
  secondKey_->setEnabled(item1_ >= 0);
  add_->setEnabled(MayAdd());
  const bool enough = HasEnoughRows();
  for (QPushButton* b : {resetNames_, gradient_, randomButton_, preview_}) b->setEnabled(enough);
  UpdateButtons();
}

// The indexes come out in ascending order. OnDelete relies on this to erase from the back, and
// OnGradient to spread its ramp from top to bottom.
std::vector<int> CRankUniqueDlg::SelectedRows() const {
  std::vector<int> out;
  for (int i = 0; i < list_->count(); ++i) {
    if (list_->item(i)->isSelected()) out.push_back(i);
  }
  return out;
}

// Gives the row index of the one selected class, or -1 when nothing, several rows or the heading
// alone is selected. A valid result is therefore at least 1.
int CRankUniqueDlg::SingleSelectedClass() const {
  const std::vector<int> selected = SelectedRows();
  if (selected.size() != 1 || selected.front() == 0) return -1;
  return selected.front();
}

void CRankUniqueDlg::UpdateButtons() {
  const std::vector<int> selected = SelectedRows();
  // The heading row alone counts as no selection.
  const std::size_t n = selected.size() == 1 && selected.front() == 0 ? 0 : selected.size();
  delete_->setEnabled(n > 0);
  for (QPushButton* b : {change_, up_, down_}) b->setEnabled(n == 1);
}

void CRankUniqueDlg::OnAdd() {
  if (!MayAdd()) return;
  // The new row stays outside rows_ while it is edited, so Cancel simply discards it.
  auto row = std::make_unique<Legend>(NewRow());
  bool accepted = false;
  if (polygonDialog_) {
    CRankUniqueItemPolDlg editor(*row, this);
    accepted = editor.exec() == QDialog::Accepted;
  } else {
    CRankUniqueItemDlg editor(*row, this);
    accepted = editor.exec() == QDialog::Accepted;
  }
  if (!accepted) return;
  // A class added to an empty list needs the heading first, because row 0 is treated as the
  // heading everywhere else.
  if (rows_.empty()) AddHeading();
  rows_.push_back(std::move(row));
  RefreshList(-1);
}

void CRankUniqueDlg::OnChange() {
  const int index = SingleSelectedClass();
  if (index < 0 || index >= RowCount()) return;
  Legend& row = MutableRow(index);
  // The editor works on the row itself, so the copy is what brings the old values back after
  // Cancel.
  const Legend copy = row;
  bool accepted = false;
  if (polygonDialog_) {
    CRankUniqueItemPolDlg editor(row, this);
    accepted = editor.exec() == QDialog::Accepted;
  } else {
    CRankUniqueItemDlg editor(row, this);
    accepted = editor.exec() == QDialog::Accepted;
  }
  if (!accepted) row = copy;
  list_->viewport()->update();
}

void CRankUniqueDlg::OnDelete() {
  std::vector<int> selected = SelectedRows();
  // Erasing from the back keeps the remaining indexes valid: with rows 2 and 5 selected, removing
  // 2 first would move 5 to 4. The heading stays even when it is selected.
  for (auto it = selected.rbegin(); it != selected.rend(); ++it) {
    if (*it == 0 || *it >= RowCount()) continue;
    rows_.erase(rows_.begin() + *it);
  }
  RefreshList(-1);
}

void CRankUniqueDlg::OnUp() {
  const int index = SingleSelectedClass();
  // Row 1 is the first class and cannot rise, as it would change places with the heading.
  if (index < 2) return;
  std::swap(rows_[static_cast<std::size_t>(index)], rows_[static_cast<std::size_t>(index - 1)]);
  // The moved class is selected again at its new place, so the button can be pressed repeatedly.
  RefreshList(index - 1);
}

void CRankUniqueDlg::OnDown() {
  const int index = SingleSelectedClass();
  // The -1 of an unsuitable selection and the last row both end here, so index + 1 is a valid row
  // below.
  if (index < 1 || index + 1 >= RowCount()) return;
  std::swap(rows_[static_cast<std::size_t>(index)], rows_[static_cast<std::size_t>(index + 1)]);
  RefreshList(index + 1);
}

void CRankUniqueDlg::OnGradient() {
  const std::vector<int> selected = SelectedRows();
  if (selected.empty()) {
    platform::Ui().Warning("グラデーションを設定する個別値を選択して下さい", true);
    return;
  }
  // The ramp has one colour per selected row and ignores gaps: rows 2, 5 and 9 take its entries 0,
  // 1 and 2.
  std::vector<std::uint32_t> ramp(selected.size());
  MakeColorRamp(gradientStart_->GetColour(), gradientEnd_->GetColour(), ramp);
  for (std::size_t i = 0; i < selected.size(); ++i) MutableRow(selected[i]).colour = ramp[i];
  list_->viewport()->update();
}

void CRankUniqueDlg::OnRandomColours() {
  const std::vector<int> selected = SelectedRows();
  if (selected.empty()) {
    platform::Ui().Warning("ランダム色を設定する個別値を選択して下さい", true);
    return;
  }
  random_.seed(static_cast<unsigned>(std::time(nullptr)));
  for (int index : selected) MutableRow(index).colour = RandomColour();
  list_->viewport()->update();
}

// Applies one change to each selected row and repaints. The rows stay where they are, so the
// list's pointers remain valid and no RefreshList is needed. With skipHeading row 0 is left
// untouched.
template <typename Change>
void CRankUniqueDlg::ChangeSelected(bool skipHeading, Change change) {
  for (int index : SelectedRows()) {
    if (skipHeading && index == 0) continue;
    change(MutableRow(index));
  }
  list_->viewport()->update();
}

void CRankUniqueDlg::ShowOpacity(int opacity) {
  // Opacity belongs to the classification as a whole, so all rows follow the slider, not just the
  // selected ones.
  for (auto& row : rows_) row->opacity = opacity;
  list_->viewport()->update();
}

void CRankUniqueDlg::OnLoad() { LoadFile(RankSetting::kByUniqueValues); }

// Writes the dialog's state into the record. The three checks come before the first assignment, so
// a false return leaves the record untouched.
bool CRankUniqueDlg::ReadSettings(RankSetting& record) {
  if (item1_ < 0) {
    platform::Ui().Warning("項目を選択して下さい。", true);
    return false;
  }
  // The heading is not a class: four rows give three classes. An empty list would give -1 and is
  // raised to 0.
  const int classes = std::min(std::max(RowCount() - 1, 0), kMaxUniqueClasses);
  bool anyValue = false;
  bool anyName = false;
  for (int i = 1; i <= classes; ++i) {
    // One filled value and one filled name among all classes are enough; single classes may leave
    // either empty.
    anyValue = anyValue || !Row(i).text.empty();
    anyName = anyName || !Row(i).legendName.empty();
  }
  if (!anyValue) {
    platform::Ui().Warning("色分けの値を入力して下さい。", true);
    return false;
  }
  if (!anyName) {
    platform::Ui().Warning("凡例名を入力して下さい。", true);
    return false;
  }
  record.type = RankSetting::kByUniqueValues;
  record.src = src_;
  record.item1 = item1_;
  record.item2 = item2_;
  record.count = classes;
  record.unmatch = unmatch_->isChecked() ? RankSetting::kShowUnmatched : RankSetting::kHideUnmatched;
  record.title = Cut(title_->text().toStdString());
  ReadStyle(record);
  for (int i = 0; i < classes; ++i) {
    const auto c = static_cast<std::size_t>(i);
    // Slot 0 of the record takes row 1, so the heading is never written.
    const Legend& row = Row(i + 1);
    record.colors[c] = row.colour;
    record.styles[c] = row.style;
    if (polygonDialog_) {
      record.colors2[c] = row.borderColour;
      record.styles2[c] = row.borderStyle;
    }
    // Names and values typed in the editors may be longer than the record's limit, so they are cut
    // here.
    record.legends[c] = Cut(row.legendName);
    record.values1[c] = Cut(row.text);
    // Without a second key the record's second values are not written.
    if (item2_ >= 0) record.values2[c] = Cut(row.text2);
  }
  return true;
}

void CRankUniqueDlg::ApplySettings(const RankSetting& record) {
  // A file made for another layer may name fields this layer lacks: it is then ignored.
  if (FieldName(record.src, record.item1).empty()) return;
  if (record.item2 >= 0 && FieldName(record.src, record.item2).empty()) return;
  src_ = record.src;
  unmatch_->setChecked(record.unmatch != 0);
  // The border colour button keeps its colour.
  const platform::Colour border = borderColour_ != nullptr ? borderColour_->GetColour() : 0;
  ShowStyle(record);
  if (borderColour_ != nullptr) borderColour_->SetColour(border);
  ApplySettingsRows(record);
  RefreshList(-1);
}
