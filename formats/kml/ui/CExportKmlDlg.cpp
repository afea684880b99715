/*
 * Builds the settings dialog for a KML export and carries the choices between the controls and
 * options_. Two public constructors, with and without a table, delegate to one that creates the
 * controls and then fills them from options_; the controls for table fields exist only when a
 * table is given. While the dialog is open, the click and edit handlers touch the controls alone.
 * OnOk is the one place that writes to options_, so closing by the cancel button leaves the
 * settings as they were.
 */
#include "formats/kml/ui/CExportKmlDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "draw/controls/ui/ColorButton.h"
#include "draw/controls/ui/DialogParts.h"
#include "formats/dbase/Dbase.h"

namespace {

// The position in this array is the item's number everywhere: in descriptionItems, in the check
// box ids and, for the attribute source, in labelItem. Reordering it changes the meaning of
// settings already held.
constexpr const char* kItemNames[CExportKmlDlg::kItemCount] = {
    "タイトル", "登録日", "登録者", "キーワード", "内容", "備考", "更新日"};
constexpr int kImageSizes[] = {160, 240, 320, 640, 800, 1024, 1280, 1600};
// The entry chosen when the options hold a size the list does not offer (240).
constexpr int kDefaultImageSizeEntry = 1;
// Controls of the label and symbol groups that a layer without points leaves disabled.
constexpr int kFirstLabelControl = 1171;
// The numbers in this range are the object names of the two group boxes (1171, 1176) and their
// captions; a new caption must be numbered inside it to be greyed out with the rest.
constexpr int kLastLabelControl = 1177;

// Rounds to one decimal, and OnOk reads the text back, so a scale of 1.26 is shown as 1.3 and
// becomes 1.3 on OK even if nobody edits it.
QString ScaleText(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.1f", value);
  return QString::fromLatin1(text);
}

// The id becomes the object name, which is how the constructor finds the caption again through
// findChild.
QLabel* NumberedLabel(const char* text, int id, QWidget* parent) {
  auto* label = new QLabel(FromUtf8(text), parent);
  label->setObjectName(Number(id));
  return label;
}

}  // namespace

CExportKmlDlg::CExportKmlDlg(KmlExportOptions& options, bool pointLayer, QWidget* parent)
    : CExportKmlDlg(options, pointLayer, nullptr, parent) {}

// The table is held by pointer and read again whenever the name source is switched, so it must
// outlive the dialog.
CExportKmlDlg2::CExportKmlDlg2(KmlExportOptions& options, bool pointLayer, const Dbase& table, QWidget* parent)
    : CExportKmlDlg(options, pointLayer, &table, parent) {}

CExportKmlDlg::CExportKmlDlg(KmlExportOptions& options, bool pointLayer, const Dbase* table, QWidget* parent)
    : QDialog(parent), options_(options), table_(table), pointLayer_(pointLayer) {
  setObjectName(Number(table_ != nullptr ? CExportKmlDlg2::kTemplateId : kTemplateId));
  setWindowTitle(FromUtf8("Google Earth KML"));
  setFont(PointFont(kFaceUiGothic, 9));
  auto* layout = new QVBoxLayout(this);

  auto* nameGroup = new QGroupBox(FromUtf8("名前"), this);
  auto* nameLayout = new QVBoxLayout(nameGroup);
  if (table_ != nullptr) {
    auto* sources = new QHBoxLayout;
    dbfSource_ = new QRadioButton(FromUtf8("DBFデータ"), nameGroup);
    dbfSource_->setObjectName(Number(kDbfSource));
    attributeSource_ = new QRadioButton(FromUtf8("属性情報"), nameGroup);
    attributeSource_->setObjectName(Number(kAttributeSource));
    sources->addWidget(dbfSource_);
    sources->addWidget(attributeSource_);
    nameLayout->addLayout(sources);
    // The clicked signal comes from the user's action and not from setChecked, so choosing the
    // initial source further down does not fill the list; the constructor has to call
    // FillLabelList itself.
    connect(dbfSource_, &QRadioButton::clicked, this, &CExportKmlDlg::OnSourceClicked);
    connect(attributeSource_, &QRadioButton::clicked, this, &CExportKmlDlg::OnSourceClicked);
  }
  label_ = new QComboBox(nameGroup);
  label_->setObjectName(Number(kLabelCombo));
  nameLayout->addWidget(label_);
  layout->addWidget(nameGroup);

  auto* labelGroup = new QGroupBox(FromUtf8("ラベル"), this);
  labelGroup->setObjectName(Number(1171));
  auto* labelLayout = new QGridLayout(labelGroup);
  colour_ = new ColorButton(labelGroup);
  colour_->setObjectName(Number(kLabelColour));
  labelScale_ = new QLineEdit(labelGroup);
  labelScale_->setObjectName(Number(kLabelScale));
  labelLayout->addWidget(NumberedLabel("色", 1172, labelGroup), 0, 0);
  labelLayout->addWidget(colour_, 0, 1);
  labelLayout->addWidget(NumberedLabel("縮尺", 1173, labelGroup), 1, 0);
  labelLayout->addWidget(labelScale_, 1, 1);
  labelLayout->addWidget(NumberedLabel("非表示にするには", 1174, labelGroup), 2, 0, 1, 2);
  labelLayout->addWidget(NumberedLabel("縮尺を 0 にします", 1175, labelGroup), 3, 0, 1, 2);
  layout->addWidget(labelGroup);

  auto* imageGroup = new QGroupBox(FromUtf8("画像サイズ（pixels）"), this);
  auto* imageLayout = new QHBoxLayout(imageGroup);
  imageLayout->addWidget(new QLabel(FromUtf8("最大"), imageGroup));
  imageSize_ = new QComboBox(imageGroup);
  imageSize_->setObjectName(Number(kImageSizeCombo));
  imageLayout->addWidget(imageSize_);
  layout->addWidget(imageGroup);

  auto* descriptionGroup = new QGroupBox(FromUtf8("説明"), this);
  auto* descriptionLayout = new QGridLayout(descriptionGroup);
  descriptionLayout->addWidget(new QLabel(FromUtf8("太字"), descriptionGroup), 0, 1);
  // Row 0 holds the heading of the bold column, so item i sits in row i + 1 and the map link goes
  // in the row after the last item.
  for (int i = 0; i < kItemCount; ++i) {
    auto* shown = new QCheckBox(FromUtf8(kItemNames[i]), descriptionGroup);
    shown->setObjectName(Number(kFirstShown + i));
    auto* bold = new QCheckBox(descriptionGroup);
    bold->setObjectName(Number(kFirstBold + i));
    descriptionLayout->addWidget(shown, i + 1, 0);
    descriptionLayout->addWidget(bold, i + 1, 1);
    shown_[static_cast<std::size_t>(i)] = shown;
    bold_[static_cast<std::size_t>(i)] = bold;
    connect(shown, &QCheckBox::clicked, this, [this, i] { OnShownClicked(i); });
    connect(bold, &QCheckBox::clicked, this, [this, i] { OnBoldClicked(i); });
  }
  webMap_ = new QCheckBox(FromUtf8("「Googleマップ」のリンク"), descriptionGroup);
  webMap_->setObjectName(Number(kWebMapLink));
  descriptionLayout->addWidget(webMap_, kItemCount + 1, 0, 1, 2);
  layout->addWidget(descriptionGroup);

  if (table_ != nullptr) {
    auto* dbfGroup = new QVBoxLayout;
    dbfGroup->addWidget(new QLabel(FromUtf8("DBFデータ"), this));
    dbfList_ = new QListWidget(this);
    dbfList_->setObjectName(Number(kDbfList));
    dbfGroup->addWidget(dbfList_);
    auto* allButtons = new QHBoxLayout;
    QPushButton* allOn = NumberedButton(FromUtf8("全てON"), kAllOn, this);
    QPushButton* allOff = NumberedButton(FromUtf8("全てOFF"), kAllOff, this);
    // Push buttons in a dialog are auto-default, so without this a focused field button would take
    // over the default role from OK.
    allOn->setAutoDefault(false);
    allOff->setAutoDefault(false);
    allButtons->addWidget(allOn);
    allButtons->addWidget(allOff);
    dbfGroup->addLayout(allButtons);
    auto* widthRow = new QHBoxLayout;
    widthRow->addWidget(new QLabel(FromUtf8("DBFデータの表示幅"), this));
    tableWidth_ = new QLineEdit(this);
    tableWidth_->setObjectName(Number(kTableWidth));
    widthRow->addWidget(tableWidth_);
    dbfGroup->addLayout(widthRow);
    layout->addLayout(dbfGroup);
    connect(allOn, &QPushButton::clicked, this, [this] { SetAllFields(true); });
    connect(allOff, &QPushButton::clicked, this, [this] { SetAllFields(false); });
  }

  auto* symbolGroup = new QGroupBox(FromUtf8("記号サイズ"), this);
  symbolGroup->setObjectName(Number(1176));
  auto* symbolLayout = new QHBoxLayout(symbolGroup);
  symbolLayout->addWidget(NumberedLabel("縮尺", 1177, symbolGroup));
  symbolScale_ = new QLineEdit(symbolGroup);
  symbolScale_->setObjectName(Number(kSymbolScale));
  symbolLayout->addWidget(symbolScale_);
  layout->addWidget(symbolGroup);

  auto* buttons = new QHBoxLayout;
  // The ids 1 and 2 are also what keyPressEvent compares with to let Enter through; change them in
  // both places.
  QPushButton* ok = NumberedButton(FromUtf8("OK"), 1, this);
  QPushButton* cancel = NumberedButton(FromUtf8("ｷｬﾝｾﾙ"), 2, this);
  ok->setDefault(true);
  buttons->addStretch();
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  layout->addLayout(buttons);
  connect(ok, &QPushButton::clicked, this, &CExportKmlDlg::OnOk);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  // Uses textEdited, not textChanged: OnScaleEdited calls setText on the same field, and that must
  // not call the handler again.
  connect(labelScale_, &QLineEdit::textEdited, this, [this] { OnScaleEdited(labelScale_); });
  connect(symbolScale_, &QLineEdit::textEdited, this, [this] { OnScaleEdited(symbolScale_); });

  // Opening.
  if (pointLayer_) {
    colour_->SetColour(options_.labelColour);
    labelScale_->setText(ScaleText(options_.labelScale));
    symbolScale_->setText(ScaleText(options_.symbolScale));
  } else {
    // These fields stay empty for a layer without points, which is why OnOk skips them under the
    // same condition; otherwise the empty texts would overwrite the stored scales with 0.
    colour_->hide();
    labelScale_->hide();
    symbolScale_->hide();
    for (int id = kFirstLabelControl; id <= kLastLabelControl; ++id) {
      if (auto* control = findChild<QWidget*>(Number(id))) control->setEnabled(false);
    }
  }
  for (int i = 0; i < kItemCount; ++i) {
    // Bit 0 means shown and bit 1 bold: 1 is shown in plain type, 3 is shown in bold, 0 is left
    // out.
    const int bits = options_.descriptionItems[static_cast<std::size_t>(i)];
    Shown(i)->setChecked((bits & 1) != 0);
    Bold(i)->setChecked((bits & 2) != 0);
  }
  webMap_->setChecked(options_.webMapLink != 0);
  int sizeEntry = kDefaultImageSizeEntry;
  for (int i = 0; i < static_cast<int>(std::size(kImageSizes)); ++i) {
    // The size is stored as the entry's data as well as its text, and OnOk reads the data. A
    // stored 800 selects entry 4; a stored 500 matches nothing, so 240 is selected and is what OK
    // then saves.
    imageSize_->addItem(QString::number(kImageSizes[i]), kImageSizes[i]);
    if (kImageSizes[i] == options_.maxImageSize) sizeEntry = i;
  }
  imageSize_->setCurrentIndex(sizeEntry);
  if (table_ == nullptr) {
    for (const char* name : kItemNames) label_->addItem(FromUtf8(name));
    // An item beyond the seven (a table field chosen for another layer) leaves no selection.
    label_->setCurrentIndex(options_.labelItem >= 0 && options_.labelItem < kItemCount ? options_.labelItem : -1);
    // Everything below uses controls that were created only for a table.
    return;
  }
  char width[32];
  std::snprintf(width, sizeof width, "%d", options_.tableWidth);
  tableWidth_->setText(QString::fromLatin1(width));
  std::vector<std::string> names;
  table_->GetFieldNames(names);
  // Row f of the list is field f of the table, and dbfFields holds these zero-based numbers: {0,
  // 2} ticks the first and third fields. A number past the last field ticks nothing and is dropped
  // on OK.
  for (std::size_t f = 0; f < names.size(); ++f) {
    auto* item = new QListWidgetItem(FromUtf8(names[f].c_str()), dbfList_);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    const bool chosen = std::find(options_.dbfFields.begin(), options_.dbfFields.end(),
                                  static_cast<std::int32_t>(f)) != options_.dbfFields.end();
    item->setCheckState(chosen ? Qt::Checked : Qt::Unchecked);
  }
  (options_.labelSource == 0 ? dbfSource_ : attributeSource_)->setChecked(true);
  FillLabelList();
}

// Refills the name list for the checked source and selects from options_.labelItem, not from the
// entry selected before, so switching sources discards an unsaved choice. With labelItem 9 and a
// table of 12 fields, entry 9 is selected; switching to the seven attributes selects entry 0.
void CExportKmlDlg::FillLabelList() {
  label_->clear();
  int count = kItemCount;
  // Without a table there are no source buttons, hence the null test before asking which one is
  // checked.
  if (dbfSource_ != nullptr && dbfSource_->isChecked()) {
    std::vector<std::string> names;
    table_->GetFieldNames(names);
    for (const std::string& name : names) label_->addItem(FromUtf8(name.c_str()));
    count = static_cast<int>(names.size());
  } else {
    for (const char* name : kItemNames) label_->addItem(FromUtf8(name));
  }
  // An item the list does not have (chosen from the other source) falls back to the first.
  label_->setCurrentIndex(options_.labelItem >= 0 && options_.labelItem < count ? options_.labelItem : 0);
}

void CExportKmlDlg::OnSourceClicked() { FillLabelList(); }

void CExportKmlDlg::SetAllFields(bool on) {
  if (dbfList_ == nullptr) return;
  for (int i = 0; i < dbfList_->count(); ++i) dbfList_->item(i)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
}

// Runs on each edit and replaces the text only when its value is out of range, so that half-typed
// input such as "1." can be continued. Typing -2 gives 0.0 at once. Text that is no number counts
// as 0 and is left standing.
void CExportKmlDlg::OnScaleEdited(QLineEdit* edit) {
  const double value = std::atof(edit->text().toStdString().c_str());
  if (value < 0.0) {
    edit->setText(ScaleText(0.0));
  } else if (value > kMaxScale) {
    edit->setText(ScaleText(kMaxScale));
  }
}

// Together with OnBoldClicked this keeps bold from being set on an item that is not shown: hiding
// an item clears its bold box, and ticking bold shows the item. Since setChecked emits no clicked
// signal, the two handlers do not set each other off.
void CExportKmlDlg::OnShownClicked(int item) {
  if (!Shown(item)->isChecked()) Bold(item)->setChecked(false);
}

void CExportKmlDlg::OnBoldClicked(int item) {
  if (Bold(item)->isChecked()) Shown(item)->setChecked(true);
}

void CExportKmlDlg::OnOk() {
  // This is -1 when no entry is selected, as in the dialog without a table when the stored item
  // lay beyond the seven and the user picked none.
  options_.labelItem = label_->currentIndex();
  options_.maxImageSize = imageSize_->currentData().toInt();
  if (pointLayer_) {
    options_.labelColour = colour_->GetColour();
    options_.labelScale = std::atof(labelScale_->text().toStdString().c_str());
    options_.symbolScale = std::atof(symbolScale_->text().toStdString().c_str());
  }
  for (int i = 0; i < kItemCount; ++i) {
    // The reverse of the decoding on opening: shown adds 1 and bold adds 2, so both give 3.
    options_.descriptionItems[static_cast<std::size_t>(i)] =
        (Shown(i)->isChecked() ? 1 : 0) + (Bold(i)->isChecked() ? 2 : 0);
  }
  options_.webMapLink = webMap_->isChecked() ? 1 : 0;
  if (table_ != nullptr) {
    // On opening, any value other than 0 selects the attributes; it is saved back as 1.
    options_.labelSource = dbfSource_->isChecked() ? 0 : 1;
    // Rebuilt from the list rows, so the field numbers end up in ascending order whatever order
    // they had before.
    options_.dbfFields.clear();
    for (int i = 0; i < dbfList_->count(); ++i) {
      if (dbfList_->item(i)->checkState() == Qt::Checked) options_.dbfFields.push_back(i);
    }
    // No range check: a text that is no number gives 0.
    options_.tableWidth = std::atoi(tableWidth_->text().toStdString().c_str());
  }
  accept();
}

// Swallows Escape, which QDialog would treat as cancel, and swallows Enter unless the focus is on
// OK or the cancel button. Without the latter, pressing Enter in a text field would trigger the
// default button and close the dialog. With no focused widget the name is empty, so Enter is
// ignored then too.
void CExportKmlDlg::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) return;
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    const QWidget* focus = focusWidget();
    const QString name = focus != nullptr ? focus->objectName() : QString();
    if (name != "1" && name != "2") return;
  }
  QDialog::keyPressEvent(event);
}
