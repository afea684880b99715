/*
 * Lets the user set up the graphs drawn on a layer: type, size, colours, legend and up to a fixed
 * number of data fields. The working values live in members and controls, and Working() gathers
 * them into a GraphSetting. Two pictures follow them: chart_, painted by the small preview, and
 * the layer's drawer, which also supplies the colours of the item list. Edits reach the drawer
 * while the dialog is open, so the constructor keeps copies of the original settings and
 * cancelling puts them back.
 */
#include "thematic/ui/CGraphDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "common/Messages.h"
#include "common/Numbers.h"
#include "draw/GenDraw.h"
#include "draw/controls/ui/ColorButton.h"
#include "draw/controls/ui/DialogParts.h"
#include "furniture/ui/CLegendCreateDlg.h"
#include "layers/Gen.h"
#include "platform/TextCodec.h"
#include "platform/UiServices.h"

namespace {

constexpr const char* kCaption = "グラフ表示";
constexpr const char* kTypeNames[] = {"円グラフ", "正方形グラフ", "棒グラフ"};
// The colours of the first four items; later ones are random.
constexpr std::uint32_t kFirstColours[] = {platform::Rgb(240, 40, 40), platform::Rgb(255, 235, 80),
                                           platform::Rgb(140, 230, 50), platform::Rgb(40, 80, 255)};
// Random channels lie between 16 and 255: the floor plus a remainder of 0 to 239.
constexpr int kRandomFloor = 16;
constexpr int kRandomSpan = 240;
constexpr int kSizePage = 10;
constexpr int kSizeLine = 5;
constexpr int kTransparencyPage = 20;
constexpr int kTransparencyLine = 5;
// Bars must fit the preview less this margin.
constexpr int kPreviewMargin = 10;
const QColor kSeparator(160, 160, 160);

// Draws a line of the item list: the item's colour box, its field name, a separator.
class GraphItemDelegate : public QStyledItemDelegate {
 public:
  GraphItemDelegate(GenDraw& drawer, std::function<std::string(int)> name, QObject* parent)
      : QStyledItemDelegate(parent), drawer_(drawer), name_(std::move(name)) {}

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
    return {option.rect.width(), GraphListBox::kLineHeight};
  }

  // The colour comes from the drawer's settings and not from the dialog's arrays, so a new item or
  // colour shows here only after SetGraphSettings has been called.
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const QRect r = option.rect;
    const QPalette& palette = option.palette;
    painter->save();
    painter->fillRect(r, palette.color(QPalette::Base));
    const int field = index.data(Qt::UserRole).toInt();
    const GraphSetting& g = drawer_.GraphSettings();
    // The slot is looked up by field number, not by row. A line whose field is not in the drawer's
    // settings gets the background only.
    int found = -1;
    for (int i = 0; i < GraphSetting::kMaxItems; ++i) {
      if (g.item[static_cast<std::size_t>(i)] == field) {
        found = i;
        break;
      }
    }
    if (found >= 0) {
      const QRect box(r.left() + 4, r.top() + 2, 30, r.height() - 4);
      painter->fillRect(box, ToQColor(g.itemColor[static_cast<std::size_t>(found)]));
      // QRect::right() is the last pixel inside, hence the + 1: in a line starting at 0 the box
      // covers 4 to 33 and the text starts at 38.
      const QRect text(box.right() + 1 + 4, r.top(), r.right() - 4 - (box.right() + 1 + 4), r.height());
      painter->setFont(PixelFont(kFacePGothic, 12));
      painter->setPen(palette.color(QPalette::Text));
      const QString name = FromUtf8(name_(field));
      painter->drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
                        painter->fontMetrics().elidedText(name, Qt::ElideRight, text.width()));
      painter->setPen(kSeparator);
      painter->drawLine(r.left(), r.bottom(), r.right(), r.bottom());
      // Painted last so that the selection also covers the colour box and the separator.
      if ((option.state & QStyle::State_Selected) != 0) {
        PaintSelectionOverlay(*painter, r, palette.color(QPalette::Highlight));
      }
    }
    painter->restore();
  }

 private:
  // Not owned; the drawer must outlive the list.
  GenDraw& drawer_;
  std::function<std::string(int)> name_;
};

// An id of 0 means a plain caption, which gets no object name.
QLabel* Label(const char* text, int id, QWidget* parent) {
  auto* label = new QLabel(QString::fromUtf8(text), parent);
  if (id != 0) label->setObjectName(Number(id));
  return label;
}

QLineEdit* Edit(int id, QWidget* parent) {
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(Number(id));
  return edit;
}

std::string Text(const QLineEdit* edit) { return edit->text().toStdString(); }

}  // namespace

// --- The item list and the preview ------------------------------------------------------------

GraphListBox::GraphListBox(GenDraw& drawer, std::function<std::string(int)> fieldName, QWidget* parent)
    : QListWidget(parent) {
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  // The list is the delegate's parent and deletes it.
  setItemDelegate(new GraphItemDelegate(drawer, std::move(fieldName), this));
}

// Gives -1 when there is no such row; 0 cannot serve for that, as it is a valid field number.
int GraphListBox::FieldOf(int row) const {
  const QListWidgetItem* line = item(row);
  return line != nullptr ? line->data(Qt::UserRole).toInt() : -1;
}

// The chart is held by reference and belongs to the dialog, so the preview shows its changes
// without any copying.
CGraphWnd::CGraphWnd(const PieChart& chart, QWidget* parent) : QWidget(parent), chart_(chart) {}

// Draws the chart as it stands now, so whoever changes it has to call update() on the preview.
void CGraphWnd::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  platform::Dc dc(&painter);
  chart_.DrawPreview(dc, RECT{0, 0, width(), height()});
}

// --- The dialog ------------------------------------------------------------------------------

CGraphDlg::CGraphDlg(Gen& layer, const FontInfo& titleStyle, const FontInfo& itemStyle, std::function<void()> redraw,
                     QWidget* parent)
    : QDialog(parent),
      layer_(layer),
      drawer_(*dynamic_cast<GenDraw*>(layer.Drawer())),
      redraw_(std::move(redraw)),
      savedDraw_(layer.GetDrawSettings()),
      savedGraph_(drawer_.GraphSettings()),
      titleStyle_(titleStyle),
      itemStyle_(itemStyle),
      random_(static_cast<unsigned>(std::chrono::system_clock::now().time_since_epoch().count())) {
  setObjectName("451");
  setWindowTitle(QString::fromUtf8(kCaption));
  // Refers to the copy taken before any control exists; reject() gives the same copy back to the
  // drawer.
  const GraphSetting& g = savedGraph_;
  src_ = g.src;
  // The type is used as the index of the combo box, which has three entries.
  type_ = std::clamp(g.type, 0, 2);
  // Brought into the slider's range, so that size_ and the slider agree from the start.
  size_ = std::clamp(g.size, GraphSetting::kSmallestSize, GraphSetting::kLargestSize);
  width_ = g.width;
  // Keeps kOpaque - alpha_ within 0 to kTransparencyMax, the range of the transparency slider.
  alpha_ = std::clamp(g.alpha, GraphSetting::kOpaque - kTransparencyMax, GraphSetting::kOpaque);
  count_ = g.ItemCount();
  item_ = g.item;
  itemColor_ = g.itemColor;

  // Left: type, size, opacity, outline and the legend; right: source, fields and items.
  auto* left = new QVBoxLayout;
  auto* typeRow = new QHBoxLayout;
  typeRow->addWidget(Label("グラフタイプ", 0, this));
  typeCombo_ = new QComboBox(this);
  typeCombo_->setObjectName(Number(kTypeCombo));
  for (const char* name : kTypeNames) typeCombo_->addItem(QString::fromUtf8(name));
  typeRow->addWidget(typeCombo_);
  widthLabel_ = Label("幅", kWidthLabel, this);
  widthEdit_ = Edit(kWidthEdit, this);
  widthEdit_->setMaximumWidth(50);
  typeRow->addWidget(widthLabel_);
  typeRow->addWidget(widthEdit_);
  fixedBox_ = new QCheckBox(QString::fromUtf8("固定サイズ"), this);
  fixedBox_->setObjectName(Number(kFixedBox));
  typeRow->addWidget(fixedBox_);
  left->addLayout(typeRow);
  auto* sliders = new QGridLayout;
  sizeSlider_ = new QSlider(Qt::Horizontal, this);
  sizeSlider_->setObjectName(Number(kSizeSlider));
  sizeSlider_->setRange(GraphSetting::kSmallestSize, GraphSetting::kLargestSize);
  sizeSlider_->setPageStep(kSizePage);
  sizeSlider_->setSingleStep(kSizeLine);
  transparencySlider_ = new QSlider(Qt::Horizontal, this);
  transparencySlider_->setObjectName(Number(kTransparencySlider));
  transparencySlider_->setRange(0, kTransparencyMax);
  transparencySlider_->setPageStep(kTransparencyPage);
  transparencySlider_->setSingleStep(kTransparencyLine);
  lineColour_ = new ColorButton(this);
  lineColour_->setObjectName(Number(kLineColour));
  sliders->addWidget(Label("大きさ", 0, this), 0, 0);
  sliders->addWidget(sizeSlider_, 0, 1);
  sliders->addWidget(Label("透明度", 0, this), 1, 0);
  sliders->addWidget(transparencySlider_, 1, 1);
  sliders->addWidget(Label("線色", 0, this), 2, 0);
  sliders->addWidget(lineColour_, 2, 1);
  left->addLayout(sliders);
  auto* legend = new QGroupBox(QString::fromUtf8("凡例"), this);
  auto* legendGrid = new QGridLayout(legend);
  titleEdit_ = Edit(kTitleEdit, legend);
  maxLabel_ = Label("最大値", kMaxLabel, legend);
  maxEdit_ = Edit(kMaxEdit, legend);
  midLabel_ = Label("中間値", kMidLabel, legend);
  midEdit_ = Edit(kMidEdit, legend);
  unitLabel_ = Label("単位", kUnitLabel, legend);
  unitEdit_ = Edit(kUnitEdit, legend);
  legendGrid->addWidget(Label("タイトル", 0, legend), 0, 0);
  legendGrid->addWidget(titleEdit_, 0, 1, 1, 3);
  legendGrid->addWidget(maxLabel_, 1, 0);
  legendGrid->addWidget(maxEdit_, 1, 1);
  legendGrid->addWidget(midLabel_, 1, 2);
  legendGrid->addWidget(midEdit_, 1, 3);
  legendGrid->addWidget(unitLabel_, 2, 0);
  legendGrid->addWidget(unitEdit_, 2, 1);
  legendGrid->addWidget(NumberedButton(QString::fromUtf8("凡例のフォント設定"), kFontButton, legend), 2, 2, 1, 2);
  left->addWidget(legend);
  auto* frame = new QWidget(this);
  frame->setObjectName(Number(kPreviewFrame));
  frame->setFixedSize(kPreviewWidth, kPreviewHeight);
  preview_ = new CGraphWnd(chart_, frame);
  preview_->setGeometry(0, 0, kPreviewWidth, kPreviewHeight);
  left->addWidget(frame);

  auto* right = new QGridLayout;
  right->addWidget(Label("グラフ項目", 0, this), 0, 0);
  // The list asks for names through FieldName, so they follow the current src_.
  itemList_ = new GraphListBox(drawer_, [this](int n) { return FieldName(n); }, this);
  itemList_->setObjectName(Number(kItemList));
  right->addWidget(itemList_, 1, 0, 4, 1);
  addButton_ = NumberedButton(QString::fromUtf8("<<  追加"), kAddButton, this);
  deleteButton_ = NumberedButton(QString::fromUtf8("削除"), kDeleteButton, this);
  colourButton_ = NumberedButton(QString::fromUtf8("色変更"), kColourButton, this);
  right->addWidget(addButton_, 1, 1);
  right->addWidget(deleteButton_, 2, 1);
  right->addWidget(colourButton_, 3, 1);
  attributesRadio_ = new QRadioButton(QString::fromUtf8("属性情報"), this);
  attributesRadio_->setObjectName(Number(kAttributesRadio));
  joinedRadio_ = new QRadioButton(QString::fromUtf8(layer_.HasDbf() ? "DBFデータ" : "結合CSV"), this);
  joinedRadio_->setObjectName(Number(kJoinedRadio));
  auto* radios = new QHBoxLayout;
  radios->addWidget(attributesRadio_);
  radios->addWidget(joinedRadio_);
  right->addLayout(radios, 0, 2);
  fieldList_ = new QListWidget(this);
  fieldList_->setObjectName(Number(kFieldList));
  fieldList_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  right->addWidget(fieldList_, 1, 2, 4, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(NumberedButton(QString::fromUtf8("プレビュー"), kPreviewButton, this));
  buttons->addStretch();
  buttons->addWidget(OkCancelButtons(this));
  auto* top = new QHBoxLayout;
  top->addLayout(left);
  top->addLayout(right);
  auto* all = new QVBoxLayout(this);
  all->addLayout(top);
  all->addLayout(buttons);

  // Opening: the working values into the controls.
  widthEdit_->setText(QString::number(width_));
  // With neither a DBF nor joined rows there is nothing to choose from, so the source falls back
  // to the attributes and the other choice is disabled.
  if (!layer_.HasDbf() && layer_.GetJoinedRowCount() == 0) {
    src_ = GraphSetting::kFromAttributes;
    joinedRadio_->setEnabled(false);
  }
  (src_ == GraphSetting::kFromJoinedTable ? joinedRadio_ : attributesRadio_)->setChecked(true);
  fixedBox_->setChecked(g.fixed != 0);
  typeCombo_->setCurrentIndex(type_);
  sizeSlider_->setValue(size_);
  // The slider shows transparency while the setting holds opacity, hence the subtraction.
  transparencySlider_->setValue(GraphSetting::kOpaque - alpha_);
  lineColour_->SetColour(g.color);
  titleEdit_->setText(FromUtf8(g.title));
  maxEdit_->setText(FromUtf8(g.legendMax));
  midEdit_->setText(FromUtf8(g.legendMid));
  unitEdit_->setText(FromUtf8(g.unit));
  ShowTypeControls();
  chart_.SetType(type_);
  // The preview shows no real data: each item enters with the same value, 1.0.
  for (int i = 0; i < count_; ++i) chart_.AddItem(item_[static_cast<std::size_t>(i)], 1.0, itemColor_[static_cast<std::size_t>(i)]);
  chart_.SetLineColor(g.color);
  chart_.SetAlpha(alpha_);
  chart_.SetBarWidth(width_);
  // The chart needs its rectangle, items and bar width before Layout() is called.
  PlaceChart();
  chart_.Layout();
  // A fixed size has no legend values to enter, so their fields start hidden.
  if (g.fixed != 0) ShowLegendValueFields(false);
  FillFieldList();
  for (int i = 0; i < count_; ++i) {
    auto* line = new QListWidgetItem(FromUtf8(FieldName(item_[static_cast<std::size_t>(i)])), itemList_);
    // The field number travels with the line; the painting, deleting and recolouring all find the
    // item by it.
    line->setData(Qt::UserRole, item_[static_cast<std::size_t>(i)]);
  }
  // The items already present count as added, so the next one does not start again at the first
  // fixed colour.
  added_ = count_;
  UpdateButtons();

  // The signals are connected only after the controls are filled; otherwise setting the opening
  // values would run the handlers, and Refresh could overwrite the stored legend texts.
  connect(typeCombo_, &QComboBox::currentIndexChanged, this, [this](int t) { OnTypeChanged(t); });
  connect(attributesRadio_, &QRadioButton::clicked, this, [this] { OnSourceChanged(GraphSetting::kFromAttributes); });
  connect(joinedRadio_, &QRadioButton::clicked, this, [this] { OnSourceChanged(GraphSetting::kFromJoinedTable); });
  // toggled also fires when Refresh unticks the box in code, whereas clicked on the source buttons
  // comes from the user alone.
  connect(fixedBox_, &QCheckBox::toggled, this, [this](bool on) { OnFixedToggled(on); });
  connect(widthEdit_, &QLineEdit::editingFinished, this, [this] { OnWidthEdited(); });
  connect(sizeSlider_, &QSlider::valueChanged, this, [this](int v) { OnSizeChanged(v); });
  connect(transparencySlider_, &QSlider::valueChanged, this, [this](int v) { OnTransparencyChanged(v); });
  // Moving a slider changes the preview only; the map is redrawn once, on release.
  connect(sizeSlider_, &QSlider::sliderReleased, this, [this] { OnSliderReleased(); });
  connect(transparencySlider_, &QSlider::sliderReleased, this, [this] { OnSliderReleased(); });
  connect(lineColour_, &ColorButton::ColourChanged, this, [this](platform::Colour c, int) { OnLineColour(c); });
  connect(addButton_, &QPushButton::clicked, this, [this] { OnAdd(); });
  connect(deleteButton_, &QPushButton::clicked, this, [this] { OnDelete(); });
  connect(colourButton_, &QPushButton::clicked, this, [this] { OnChangeColour(); });
  connect(itemList_, &QListWidget::itemDoubleClicked, this, [this] { OnChangeColour(); });
  connect(itemList_, &QListWidget::itemSelectionChanged, this, [this] { UpdateButtons(); });
  connect(fieldList_, &QListWidget::itemSelectionChanged, this, [this] { UpdateButtons(); });
  // These two buttons are not kept as members and are found by their number, so the ids here must
  // match those they were created with.
  connect(findChild<QPushButton*>(Number(kFontButton)), &QPushButton::clicked, this, [this] { OnLegendFonts(); });
  connect(findChild<QPushButton*>(Number(kPreviewButton)), &QPushButton::clicked, this, [this] { OnPreview(); });
}

CGraphDlg::~CGraphDlg() = default;

// The same number means different columns in the two sources, so src_ must be right before this is
// called. For attributes 0 is "UserID" and n is the n-th attribute; a number outside gives an
// empty text.
std::string CGraphDlg::FieldName(int number) const {
  if (src_ == GraphSetting::kFromJoinedTable) return layer_.GetFieldName(true, number);
  if (number == 0) return "UserID";
  std::vector<std::string> names;
  layer_.GetAttributeFieldNames(names);
  return number >= 1 && number <= static_cast<int>(names.size()) ? names[static_cast<std::size_t>(number - 1)]
                                                                 : std::string();
}

// The row of a name in this list is used by OnAdd as its field number, so the order must agree
// with FieldName, and no name may be left out or sorted.
void CGraphDlg::FillFieldList() {
  fieldList_->clear();
  std::vector<std::string> names;
  if (src_ == GraphSetting::kFromAttributes) {
    names.push_back("UserID");
    layer_.GetAttributeFieldNames(names);
  } else if (layer_.HasDbf()) {
    // The DBF gives no count here, so the first empty name ends the list.
    for (int i = 0;; ++i) {
      std::string name = layer_.GetFieldName(true, i);
      if (name.empty()) break;
      names.push_back(std::move(name));
    }
  } else {
    const int columns = static_cast<int>(layer_.JoinedCsv().Header().size());
    // The last column of the joined header is left out: five columns give rows 0 to 3.
    for (int i = 0; i + 1 < columns; ++i) names.push_back(layer_.GetFieldName(true, i));
  }
  for (const std::string& name : names) fieldList_->addItem(FromUtf8(name));
}

int CGraphDlg::PreviewClientWidth() const { return preview_->width(); }

// Collects the members and the controls into one setting. It reads the legend edits as they are
// now, so text put into them takes effect only with the next call.
GraphSetting CGraphDlg::Working() const {
  GraphSetting g;
  g.src = src_;
  g.type = type_;
  // The box keeps its tick while another type hides it, so the type is tested too.
  g.fixed = fixedBox_->isChecked() && type_ == GraphSetting::kPie ? 1 : 0;
  g.size = size_;
  g.width = width_;
  g.alpha = alpha_;
  // Only the 24 colour bits are kept.
  g.color = lineColour_->GetColour() & 0xFFFFFF;
  g.count = count_;
  for (int i = 0; i < count_; ++i) {
    g.item[static_cast<std::size_t>(i)] = item_[static_cast<std::size_t>(i)];
    g.itemColor[static_cast<std::size_t>(i)] = itemColor_[static_cast<std::size_t>(i)];
  }
  g.SetTitle(Text(titleEdit_));
  g.SetUnit(Text(unitEdit_));
  g.SetLegendValues(Text(maxEdit_), Text(midEdit_));
  return g;
}

// size_ is the distance from the centre to each side: a size of 40 gives a square of 80.
void CGraphDlg::PlaceChart() {
  const int cx = kPreviewWidth / 2;
  const int cy = kPreviewHeight / 2;
  chart_.SetRect({cx - size_, cy - size_, cx + size_, cy + size_});
}

void CGraphDlg::ShowLegendValueFields(bool shown) {
  for (QWidget* w : std::initializer_list<QWidget*>{maxLabel_, maxEdit_, midLabel_, midEdit_, unitLabel_, unitEdit_}) {
    w->setVisible(shown);
  }
}

void CGraphDlg::ShowTypeControls() {
  fixedBox_->setVisible(type_ == GraphSetting::kPie);
  widthLabel_->setVisible(type_ == GraphSetting::kBar);
  widthEdit_->setVisible(type_ == GraphSetting::kBar);
}

// A colour change needs exactly one selected item, while deleting takes several. Adding is also
// blocked once all slots are used.
void CGraphDlg::UpdateButtons() {
  const int selectedItems = static_cast<int>(itemList_->selectedItems().size());
  deleteButton_->setEnabled(selectedItems > 0);
  colourButton_->setEnabled(selectedItems == 1);
  addButton_->setEnabled(!fieldList_->selectedItems().empty() && count_ < GraphSetting::kMaxItems);
}

// Goes by the number of items added so far, not by count_. Neither deleting items nor changing the
// source lowers added_, so the fixed colours are not handed out again.
std::uint32_t CGraphDlg::NextColour() {
  if (added_ < static_cast<int>(std::size(kFirstColours))) return kFirstColours[added_];
  // Red, green and blue are drawn in that order.
  const auto channel = [this] { return static_cast<std::uint32_t>(kRandomFloor + random_() % kRandomSpan); };
  // Separate statements keep the order of the draws, because C++ does not fix the order in which
  // the operands of "|" are evaluated.
  const std::uint32_t r = channel();
  const std::uint32_t g = channel();
  const std::uint32_t b = channel();
  return r | (g << 8) | (b << 16);
}

// Brings the drawer, the legend texts, the lists and the buttons in line with the working values.
// Called after a change of items, type or source.
void CGraphDlg::Refresh() {
  if (count_ > 0) {
    drawer_.SetGraphSettings(Working());
    drawer_.BuildGraphData();
    std::string maxText;
    std::string midText;
    // The legend values are worked out from the data just built and replace what the edits held.
    if (drawer_.GetGraphLegendValues(maxText, midText)) {
      maxEdit_->setText(FromUtf8(maxText));
      midEdit_->setText(FromUtf8(midText));
      // Sent a second time because Working() reads the edits, which have just changed.
      drawer_.SetGraphSettings(Working());
    }
  } else {
    maxEdit_->clear();
    midEdit_->clear();
  }
  preview_->update();
  itemList_->viewport()->update();
  UpdateButtons();
  if (type_ == GraphSetting::kPie) {
    // A fixed-size pie needs at least two items, so the box is unticked and disabled below that,
    // and the legend fields come back.
    if (count_ < 2 && fixedBox_->isChecked()) {
      fixedBox_->setChecked(false);
      ShowLegendValueFields(true);
    }
    fixedBox_->setEnabled(count_ >= 2);
  }
}

// Adds the selected fields one by one. A field that is refused does not undo those added before
// it, and the layout and refresh at the end run in either case.
void CGraphDlg::OnAdd() {
  std::vector<int> chosen;
  // Collected by row, so the items are added in list order and not in the order of the clicks.
  for (int row = 0; row < fieldList_->count(); ++row) {
    if (fieldList_->item(row)->isSelected()) chosen.push_back(row);
  }
  if (chosen.empty()) {
    ShowWarning("%s", "追加する項目を選択して下さい。");
    return;
  }
  random_.seed(static_cast<unsigned>(std::chrono::system_clock::now().time_since_epoch().count()));
  const bool joined = src_ == GraphSetting::kFromJoinedTable;
  for (std::size_t k = 0; k < chosen.size(); ++k) {
    const int field = chosen[k];
    const std::string name = fieldList_->item(field)->text().toStdString();
    // Field numbers must stay unique among the items, because the list, the chart and the deleting
    // find an item by its number.
    if (std::find(item_.begin(), item_.begin() + count_, field) != item_.begin() + count_) {
      ShowWarning("%s\nは設定されています。", name.c_str());
      continue;
    }
    double low = 0.0;
    double high = 0.0;
    layer_.GetColumnRange(joined, field, low, high);
    // A range of 0 to 0 is taken as having no numeric data to draw; the next field is still tried.
    if (low == 0.0 && high == 0.0) {
      ShowWarning("%s\nグラフ化する数値データがありません。", name.c_str());
      continue;
    }
    // Unlike the two cases above, a negative value ends the loop, so the fields after it are not
    // tried.
    if (low < 0.0) {
      ShowWarning("%s\n負の数がある項目はグラフ表示できません。", name.c_str());
      break;
    }
    // Taken only after all the checks, so that a refused field uses up no colour.
    const std::uint32_t colour = NextColour();
    auto* line = new QListWidgetItem(FromUtf8(name), itemList_);
    line->setData(Qt::UserRole, field);
    // The first item names the legend unless a title has been entered already.
    if (titleEdit_->text().isEmpty()) titleEdit_->setText(FromUtf8(name));
    // Needs count_ below kMaxItems: UpdateButtons disables the button at the limit, and the test
    // at the end of this loop stops a longer selection.
    item_[static_cast<std::size_t>(count_)] = field;
    itemColor_[static_cast<std::size_t>(count_)] = colour;
    chart_.AddItem(field, 1.0, colour);
    ++count_;
    ++added_;
    const int room = PreviewClientWidth() - kPreviewMargin;
    // All bars side by side must fit the preview. With a room of 190 and a width of 50, a fourth
    // item would need 200, so the width drops to 190 / 4 = 47.
    if (count_ * width_ > room) {
      width_ = room / count_;
      widthEdit_->setText(QString::number(width_));
      chart_.SetBarWidth(width_);
    }
    // Warns only if chosen fields remain; filling the last slot exactly passes silently.
    if (k + 1 < chosen.size() && count_ >= GraphSetting::kMaxItems) {
      ShowWarning("最大項目数は %d です。", GraphSetting::kMaxItems);
      addButton_->setEnabled(false);
      break;
    }
  }
  chart_.Layout();
  Refresh();
}

// Removes the items from the arrays and the chart first and from the list afterwards, because the
// field numbers are read from the list lines.
void CGraphDlg::OnDelete() {
  std::vector<int> rows;
  for (int row = 0; row < itemList_->count(); ++row) {
    if (itemList_->item(row)->isSelected()) rows.push_back(row);
  }
  if (rows.empty()) {
    ShowWarning("%s", "削除する項目を選択して下さい。");
    return;
  }
  for (const int row : rows) {
    const int field = itemList_->FieldOf(row);
    // Worked out anew for each row, since count_ shrinks with each removal.
    const auto end = item_.begin() + count_;
    const auto at = std::find(item_.begin(), end, field);
    if (at == end) continue;
    const auto i = static_cast<std::size_t>(at - item_.begin());
    // Colours and fields are parallel arrays and must be shifted alike: deleting 5 from 3, 5, 7
    // leaves 3, 7, and the freed last slot is set to 0.
    std::move(item_.begin() + static_cast<std::ptrdiff_t>(i) + 1, end, item_.begin() + static_cast<std::ptrdiff_t>(i));
    std::move(itemColor_.begin() + static_cast<std::ptrdiff_t>(i) + 1, itemColor_.begin() + count_,
              itemColor_.begin() + static_cast<std::ptrdiff_t>(i));
    --count_;
    item_[static_cast<std::size_t>(count_)] = 0;
    itemColor_[static_cast<std::size_t>(count_)] = 0;
    chart_.RemoveItem(field);
  }
  // From the last row upwards, so that the remaining row numbers stay valid. takeItem hands over
  // ownership, hence the delete.
  for (auto it = rows.rbegin(); it != rows.rend(); ++it) delete itemList_->takeItem(*it);
  chart_.Layout();
  // With no items left the title goes too, so that the next item added can supply a new one.
  if (count_ == 0) titleEdit_->clear();
  Refresh();
}

void CGraphDlg::OnChangeColour() {
  const QList<QListWidgetItem*> selected = itemList_->selectedItems();
  if (selected.empty()) {
    ShowWarning("%s", "色変更する項目を選択して下さい。");
    return;
  }
  // The button is disabled for several items, but a double-click also leads here.
  if (selected.size() != 1) return;
  const int field = selected.front()->data(Qt::UserRole).toInt();
  const auto end = item_.begin() + count_;
  const auto at = std::find(item_.begin(), end, field);
  if (at == end) return;
  const auto i = static_cast<std::size_t>(at - item_.begin());
  const std::optional<std::uint32_t> colour = platform::Ui().ChooseColour(itemColor_[i], true);
  if (!colour) return;
  itemColor_[i] = *colour & 0xFFFFFF;
  chart_.SetItemColor(field, itemColor_[i]);
  // The item list takes its colours from the drawer, so the drawer has to be updated before the
  // repaint.
  drawer_.SetGraphSettings(Working());
  preview_->update();
  itemList_->viewport()->update();
}

void CGraphDlg::OnTypeChanged(int type) {
  type_ = std::clamp(type, 0, 2);
  ShowTypeControls();
  // The legend values are hidden only for a fixed-size pie; the other types show them even if the
  // hidden box is still ticked.
  if (type_ == GraphSetting::kPie && fixedBox_->isChecked()) ShowLegendValueFields(false);
  if (type_ != GraphSetting::kPie) ShowLegendValueFields(true);
  chart_.SetType(type_);
  chart_.Layout();
  Refresh();
}

void CGraphDlg::OnSourceChanged(int src) {
  // Set first, because FillFieldList and FieldName read it.
  src_ = src;
  FillFieldList();
  // The item numbers would name other columns in the new source, so all items are dropped from the
  // list, the chart and the arrays together.
  itemList_->clear();
  chart_.Clear();
  count_ = 0;
  item_ = {};
  itemColor_ = {};
  Refresh();
}

void CGraphDlg::OnFixedToggled(bool on) { ShowLegendValueFields(!on); }

// Accepts a width only if it is positive and all bars still fit the preview; otherwise the width
// held by the drawer is shown again and width_ stays as it is.
void CGraphDlg::OnWidthEdited() {
  const long long typed = ReadLeadingInteger(Text(widthEdit_));
  const int room = PreviewClientWidth() - kPreviewMargin;
  // A single bar is tested first, so the product is formed only from a width that is already
  // within the room.
  if (typed <= 0 || typed > room || (count_ > 0 && count_ * typed > room)) {
    widthEdit_->setText(QString::number(drawer_.GraphSettings().width));
    return;
  }
  width_ = static_cast<int>(typed);
  chart_.SetBarWidth(width_);
  preview_->update();
}

void CGraphDlg::OnSizeChanged(int size) {
  size_ = size;
  PlaceChart();
  preview_->update();
}

void CGraphDlg::OnTransparencyChanged(int position) {
  alpha_ = GraphSetting::kOpaque - position;
  chart_.SetAlpha(alpha_);
  preview_->update();
}

void CGraphDlg::OnSliderReleased() {
  // The map is touched only if graphs are already shown on it, and only with settings that pass
  // the checks.
  if (!drawer_.GraphsShown() || !CheckAndApply()) return;
  // Counted like a preview, so that reject() knows the map must be redrawn.
  ++previews_;
  if (redraw_) redraw_();
}

void CGraphDlg::OnLineColour(platform::Colour colour) {
  chart_.SetLineColor(colour);
  preview_->update();
}

void CGraphDlg::OnLegendFonts() {
  CLegendFont fonts(titleStyle_, itemStyle_, this);
  // Both styles change together on OK; cancelling keeps the previous ones.
  if (fonts.exec() != QDialog::Accepted) return;
  titleStyle_ = fonts.TitleStyle();
  itemStyle_ = fonts.ItemStyle();
}

// Checks the input and, if it passes, hands the settings to the drawer. On failure it has shown a
// warning and the drawer is not changed by this call.
bool CGraphDlg::CheckAndApply() {
  if (count_ == 0) {
    ShowWarning("%s", "項目を選択して下さい。");
    return false;
  }
  // A fixed-size pie has no legend values, and their fields are hidden, so they are not checked.
  if (!(fixedBox_->isChecked() && type_ == GraphSetting::kPie)) {
    const double high = ReadDouble(Text(maxEdit_));
    const double middle = ReadDouble(Text(midEdit_));
    if (middle > high) {
      ShowWarning("%s", "凡例の最大値は中間値より大きくして下さい。");
      return false;
    }
    // As the middle value is known here not to exceed the highest, testing it alone ensures that
    // both are positive.
    if (middle <= 0.0) {
      ShowWarning("%s", "凡例の値は、正の数にして下さい。");
      return false;
    }
  }
  drawer_.SetGraphSettings(Working());
  return true;
}

// Switches the graphs on for the layer and redraws the map. CheckAndApply must have succeeded
// before, as the graph data is built from the settings it passed on.
void CGraphDlg::ApplyShown() {
  // The current settings are fetched and only the flag is added, so the other draw settings and
  // thematic flags are kept.
  DrawSetting settings = layer_.GetDrawSettings();
  settings.thematicFlags |= DrawSetting::kGraphsShown;
  layer_.SetDrawSettings(settings);
  drawer_.BuildGraphData();
  if (redraw_) redraw_();
}

void CGraphDlg::OnPreview() {
  if (!CheckAndApply()) return;
  ApplyShown();
  // A count other than 0 makes reject() undo what the map shows.
  ++previews_;
}

void CGraphDlg::accept() {
  // Input that fails the check keeps the dialog open for correction.
  if (!CheckAndApply()) return;
  ApplyShown();
  QDialog::accept();
}

void CGraphDlg::reject() {
  // Restored even without a preview, because Refresh and OnChangeColour already write the working
  // values to the drawer.
  drawer_.SetGraphSettings(savedGraph_);
  drawer_.BuildGraphData();
  // The layer's draw settings and the map itself change only through a preview or a slider
  // release, so without one no redraw is needed.
  if (previews_ != 0) {
    layer_.SetDrawSettings(savedDraw_);
    if (redraw_) redraw_();
  }
  QDialog::reject();
}
