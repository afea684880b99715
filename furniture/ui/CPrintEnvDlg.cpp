/*
 * Lets the user choose how the map is printed, shows the pages as a picture, and saves an index
 * picture of them. Input is held in working members: Validate turns the typed scale and margins
 * into them, and Refresh takes the mode, adjusts the controls, raises the margins to the printer's
 * own and copies everything to setting_. PaperOfPages turns the same members into a paper size and
 * page grid, which both the on-screen picture and the index picture draw from. Printing and
 * previewing go through EndWith, which needs a successful Validate, then Refresh, before it closes
 * the dialog and sends the command.
 */
#include "furniture/ui/CPrintEnvDlg.h"

#include <QApplication>
#include <QButtonGroup>
#include <QKeyEvent>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "common/Messages.h"
#include "common/Numbers.h"
#include "draw/controls/ui/DialogParts.h"
#include "platform/UiServices.h"
#include "raster/Ras.h"

namespace {

constexpr double kMillimetresPerInch = 25.4;
// The grid and the page numbers of the pictures.
const QColor kGridRed(255, 0, 0);
const QColor kPageNumberColour(0xC0, 0, 0);
constexpr const char* kPageNumberFace = "ＭＳ Ｐゴシック";
// The picture of the pages numbers its pages below this many pages.
constexpr double kMaxNumberedPages = 200.0;
// The index picture: the pages at most this wide and high, in a white border.
constexpr int kIndexWidth = 2368;
constexpr int kIndexHeight = 1696;
// The border is added outside the limits above, so the largest image is 2368 + 32 by 1696 + 32,
// that is 2400 by 1728 pixels.
constexpr int kIndexBorder = 16;
constexpr const char* kIndexImageFilter =
    "BMPファイル(*.bmp)|*.bmp|JPEGファイル(*.jpg)|*.jpg|PNGファイル(*.png)|*.png||";
// In the order of the entries in kIndexImageFilter, because the index of the chosen filter entry
// also selects the extension here. A new format has to go into both at the same position.
constexpr std::array<const char*, 3> kIndexImageExtensions = {"bmp", "jpg", "png"};
// The filter entry of the last index picture saved while the program runs (PNG at first).
int lastIndexFilter = 2;

// Validate reads the margins back from the boxes, so one decimal is all that survives being shown:
// a margin of 4.23 is read again as 4.2.
QString MarginText(double mm) {
  char text[40];
  std::snprintf(text, sizeof text, "%.1f", mm);
  return QString::fromLatin1(text);
}

// The picture scaled into place keeping its proportions: the full width, or the full height
// when the width would make it too high; at the top-left or centred.
void DrawFitted(QPainter& painter, const QImage& picture, const QRectF& place, bool centred) {
  // A null picture has width 0, which the proportion below would divide by.
  if (picture.isNull() || place.width() <= 0 || place.height() <= 0) return;
  double w = place.width();
  double h = w * picture.height() / picture.width();
  // A 400 by 300 picture in a 200 by 100 place would be 150 high at full width, so the height
  // becomes 100 and the width 133.3.
  if (h > place.height()) {
    h = place.height();
    w = h * picture.width() / picture.height();
  }
  double x = place.left();
  double y = place.top();
  if (centred) {
    x += (place.width() - w) / 2;
    y += (place.height() - h) / 2;
  }
  painter.save();
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawImage(QRectF(x, y, w, h), picture);
  painter.restore();
}

// Numbers run along each row before going down: with 3 columns the second row starts at 4. The
// cells are u by v from the top-left of box, so the caller must pass the same spacing it used for
// its grid lines.
void DrawPageNumbers(QPainter& painter, const QRectF& box, int columns, int rows, double u,
                     double v, int pixelHeight) {
  painter.save();
  painter.setFont(PixelFont(kPageNumberFace, pixelHeight, true));
  painter.setPen(kPageNumberColour);
  int page = 1;
  for (int row = 0; row < rows; ++row) {
    for (int column = 0; column < columns; ++column, ++page) {
      const QRectF cell(box.left() + column * u, box.top() + row * v, u, v);
      painter.drawText(cell, Qt::AlignCenter | Qt::TextSingleLine, QString::number(page));
    }
  }
  painter.restore();
}

}  // namespace

CPrintEnvDlg::CPrintEnvDlg(PrintSetting& setting, const PrinterDevice& printer,
                           const FRECT& extent, QImage rangePicture, QImage hardCopy,
                           QWidget* parent)
    : QDialog(parent),
      setting_(setting),
      printer_(printer),
      extent_(extent),
      rangePicture_(std::move(rangePicture)),
      hardCopy_(std::move(hardCopy)),
      mode_(setting.mode),
      scale_(setting.scale),
      pageNumbers_(setting.pageNumbers),
      margins_(setting.margins) {
  setObjectName(Number(kTemplateId));
  setWindowTitle(QStringLiteral("印刷設定"));
  setFont(PointFont(kFaceShellDlg, 9));

  modes_ = new QButtonGroup(this);
  auto* modeBox = new QVBoxLayout;
  const char* modeTexts[] = {"１ページに印刷", "縮尺を指定して印刷", "画面のハードコピーと同品質の印刷"};
  // The button ids are the mode values themselves: 0 for one page, 1 for a given scale, 2 for
  // screen hard copy. Refresh stores the checked id as mode_, so the order of the texts matters.
  for (int i = 0; i < 3; ++i) {
    auto* radio = new QRadioButton(QString::fromUtf8(modeTexts[i]), this);
    radio->setObjectName(Number(kFirstMode + i));
    modes_->addButton(radio, i);
    modeBox->addWidget(radio);
  }
  scaleCombo_ = new QComboBox(this);
  scaleCombo_->setObjectName(Number(kScaleCombo));
  scaleCombo_->setEditable(true);
  // Keeps typed scales out of the list, so its entries remain those added below, each with its
  // number as item data.
  scaleCombo_->setInsertPolicy(QComboBox::NoInsert);
  // The shown text has thousands separators, so the plain number goes along as item data and the
  // activated handler needs no parsing.
  for (const int scale : kPrintScaleList) {
    scaleCombo_->addItem(QString::fromStdString(FormatThousands(std::to_string(scale))), scale);
  }
  pageCount_ = new QLabel(QStringLiteral("印刷ページ数：　"), this);
  pageCount_->setObjectName(Number(kPageCount));
  pageNumbersBox_ = new QCheckBox(QStringLiteral("ページ番号の印刷"), this);
  pageNumbersBox_->setObjectName(Number(kPageNumbers));
  indexMap_ = NumberedButton(QStringLiteral("インデックス図の作成"), kIndexMap, this);
  indexMap_->setAutoDefault(false);

  // The picture frame paints through the dialog.
  class PictureFrame : public QFrame {
   public:
    explicit PictureFrame(CPrintEnvDlg* dialog) : QFrame(dialog), dialog_(dialog) {
      setFrameStyle(QFrame::Panel | QFrame::Sunken);
      setMinimumSize(260, 220);
    }

   protected:
    void paintEvent(QPaintEvent* event) override {
      QFrame::paintEvent(event);
      QPainter painter(this);
      // Drawn after the frame and 2 pixels inside it, so that the page picture does not cover the
      // border.
      dialog_->PaintPagePicture(painter, rect().adjusted(2, 2, -2, -2));
    }

   private:
    CPrintEnvDlg* dialog_;
  };
  picture_ = new PictureFrame(this);
  picture_->setObjectName(Number(kPicture));

  auto* marginGroup = new QGroupBox(QStringLiteral("余白（mm単位）"), this);
  auto* marginGrid = new QGridLayout(marginGroup);
  const char* sideTexts[] = {"上", "下", "左", "右"};
  // The box order is the index order of margins_: top, bottom, left, right. Two pairs go in each
  // grid row, so i = 3 puts its label in row 1, column 2 and its box in column 3.
  for (int i = 0; i < 4; ++i) {
    marginEdits_[static_cast<std::size_t>(i)] = new QLineEdit(this);
    marginEdits_[static_cast<std::size_t>(i)]->setObjectName(Number(kFirstMargin + i));
    marginGrid->addWidget(new QLabel(QString::fromUtf8(sideTexts[i]), this), i / 2, (i % 2) * 2);
    marginGrid->addWidget(marginEdits_[static_cast<std::size_t>(i)], i / 2, (i % 2) * 2 + 1);
  }

  auto* print = NumberedButton(QStringLiteral("印刷"), kPrint, this);
  print->setDefault(true);
  auto* cancel = NumberedButton(QStringLiteral("ｷｬﾝｾﾙ"), 2, this);
  auto* setup = NumberedButton(QStringLiteral("プリンタの設定"), kPrinterSetup, this);
  auto* preview = NumberedButton(QStringLiteral("印刷プレビュー"), kPreview, this);
  // An auto-default button becomes the dialog's default when it gets the focus; without this,
  // Enter could press one of these instead of the print button.
  for (QPushButton* b : {cancel, setup, preview}) b->setAutoDefault(false);

  auto* scaleRow = new QHBoxLayout;
  scaleRow->addWidget(new QLabel(QStringLiteral("縮尺  1 ："), this));
  scaleRow->addWidget(scaleCombo_, 1);
  auto* left = new QVBoxLayout;
  left->addLayout(modeBox);
  left->addLayout(scaleRow);
  left->addWidget(new QLabel(QStringLiteral("印刷範囲中央部東西方向の縮尺となります。"), this));
  left->addWidget(new QLabel(QStringLiteral("その他の部分では縮尺に誤差があります。"), this));
  left->addWidget(pageCount_);
  left->addWidget(pageNumbersBox_);
  left->addWidget(indexMap_);
  left->addWidget(marginGroup);
  left->addStretch();
  auto* right = new QVBoxLayout;
  right->addWidget(picture_, 1);
  right->addWidget(new QLabel(QStringLiteral("実際の印刷イメージは、印刷プレビューで確認してください。"), this));
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(setup);
  buttons->addWidget(preview);
  buttons->addStretch();
  buttons->addWidget(print);
  buttons->addWidget(cancel);
  auto* body = new QHBoxLayout;
  body->addLayout(left);
  body->addLayout(right, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(body);
  layout->addLayout(buttons);

  // idClicked, activated and clicked come from user actions and not from setChecked or
  // setCurrentIndex. Refresh and ShowScale can therefore set the controls without calling
  // themselves again through these connections.
  connect(modes_, &QButtonGroup::idClicked, this, [this] { Refresh(); });
  connect(scaleCombo_, &QComboBox::activated, this, [this](int index) {
    scale_ = scaleCombo_->itemData(index).toInt();
    Refresh();
  });
  connect(scaleCombo_->lineEdit(), &QLineEdit::editingFinished, this, [this] { ValidateAndRefresh(); });
  for (QLineEdit* edit : marginEdits_) {
    connect(edit, &QLineEdit::editingFinished, this, [this] { ValidateAndRefresh(); });
  }
  connect(pageNumbersBox_, &QCheckBox::clicked, this, [this] { Refresh(); });
  connect(print, &QPushButton::clicked, this, [this] { OnPrint(); });
  connect(preview, &QPushButton::clicked, this, [this] { OnPreview(); });
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(setup, &QPushButton::clicked, this, [this] { OnPrinterSetup(); });
  connect(indexMap_, &QPushButton::clicked, this, [this] { OnIndexMap(); });

  // Opening: a scale that would print too many pages is replaced at once.
  modes_->button(std::clamp(mode_, 0, 2))->setChecked(true);
  pageNumbersBox_->setChecked(pageNumbers_ != 0);
  const int opening = ChooseOpeningPrintScale(printer_, margins_, scale_, extent_);
  if (opening != scale_) {
    scale_ = opening;
    setting_.scale = opening;
  }
  ShowScale();
  // Needed although Refresh also shows the margins: it does so only when a printer with a known
  // resolution is available.
  ShowMargins();
  Refresh();
}

// Only the mode with a given scale spreads the map over several pages; the other two count as
// exactly one.
double CPrintEnvDlg::PageCount() const {
  return mode_ == 1 ? CountPrintPages(printer_, margins_, scale_, extent_) : 1.0;
}

void CPrintEnvDlg::ShowScale() {
  // Clearing the selection also empties the edit text, so it has to come before the text is set.
  // The scale in force need not be one of the list entries.
  scaleCombo_->setCurrentIndex(-1);
  scaleCombo_->setEditText(QString::fromStdString(FormatThousands(std::to_string(scale_))));
}

void CPrintEnvDlg::ShowMargins() {
  for (std::size_t i = 0; i < 4; ++i) marginEdits_[i]->setText(MarginText(margins_[i]));
}

// Checks the typed scale and margins together and takes them over only if all pass; after a
// refusal scale_ and margins_ keep their last accepted values.
bool CPrintEnvDlg::Validate() {
  std::array<std::string, 4> marginTexts;
  for (std::size_t i = 0; i < 4; ++i) marginTexts[i] = marginEdits_[i]->text().toStdString();
  // Stays empty without a printer or a usable resolution, so the check gets no paper size.
  // Otherwise dots become millimetres: 4800 dots at 600 dpi are 4800 * 25.4 / 600 = 203.2 mm.
  std::optional<std::pair<double, double>> printable;
  if (printer_.Available()) {
    const PrinterMetrics m = printer_.Metrics();
    if (m.dpi > 0) {
      printable = std::pair{m.printableWidth * kMillimetresPerInch / m.dpi,
                            m.printableHeight * kMillimetresPerInch / m.dpi};
    }
  }
  // Must stay set while the warning is open and be cleared on both ways out; left set, it would
  // make ValidateAndRefresh ignore all later edits.
  validating_ = true;
  const PrintCheck check =
      CheckPrintSettings(scaleCombo_->currentText().toStdString(), marginTexts, printable);
  if (!check.ok) {
    ShowWarning("%s", check.message.c_str());
    // A refused scale is replaced by the one in force.
    if (check.scaleRefused) ShowScale();
    validating_ = false;
    return false;
  }
  validating_ = false;
  scale_ = check.scale;
  margins_ = check.margins;
  return true;
}

void CPrintEnvDlg::ValidateAndRefresh() {
  // A warning box takes the focus from the box being checked: no second check for that.
  if (validating_) return;
  // A passed scale is shown again in its formatted form. Refresh runs after a refusal too, working
  // from the last accepted values.
  if (Validate()) ShowScale();
  Refresh();
}

// Brings controls, working members and setting_ into line. The mode is read first because
// PageCount depends on it. Since setting_ is written on each pass and not on acceptance,
// cancelling the dialog does not take back what was already stored.
void CPrintEnvDlg::Refresh() {
  // checkedId is -1 when no button is checked; that counts as mode 0.
  mode_ = std::max(0, modes_->checkedId());
  const double pages = PageCount();
  const bool byScale = mode_ == 1;
  scaleCombo_->setEnabled(byScale);
  indexMap_->setEnabled(byScale);
  const bool numbered = byScale && pages != 1.0;
  pageNumbersBox_->setEnabled(numbered);
  // The tick is dropped, not just greyed, so going to another mode and back leaves page numbers
  // off until the user ticks the box again.
  if (!numbered) pageNumbersBox_->setChecked(false);
  pageNumbers_ = pageNumbersBox_->isChecked() ? 1 : 0;
  char text[64];
  std::snprintf(text, sizeof text, "印刷ページ数： %.0f", pages);
  pageCount_->setText(QString::fromUtf8(text));
  if (printer_.Available()) {
    const PrinterMetrics m = printer_.Metrics();
    if (m.dpi > 0) {
      printerDpi_ = m.dpi;
      const Margins own = UnprintableMargins(m);
      // Margins are only ever raised here: with an unprintable edge of 4.2 mm, 0 becomes 4.2 and
      // 10 stays 10. A later printer with smaller edges does not bring the old value back.
      for (std::size_t i = 0; i < 4; ++i) margins_[i] = std::max(margins_[i], own[i]);
      ShowMargins();
    }
  }
  picture_->update();
  setting_.mode = mode_;
  setting_.scale = scale_;
  setting_.pageNumbers = pageNumbers_;
  setting_.margins = margins_;
}

void CPrintEnvDlg::keyPressEvent(QKeyEvent* event) {
  // Enter in the scale box or a margin box checks that box (its editing-finished) and does
  // not print.
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
      qobject_cast<QLineEdit*>(QApplication::focusWidget()) != nullptr) {
    // Not passing the key on keeps QDialog from clicking its default button, which is the print
    // button.
    return;
  }
  QDialog::keyPressEvent(event);
}

// A refused value leaves the dialog open. Refresh comes before the command so that setting_
// already holds the checked values when it runs, and the dialog is accepted first so that the
// command starts after it has ended.
void CPrintEnvDlg::EndWith(int command) {
  if (!Validate()) return;
  Refresh();
  accept();
  if (sendCommand) sendCommand(command);
}

void CPrintEnvDlg::OnPrint() { EndWith(kPrintCommand); }
void CPrintEnvDlg::OnPreview() { EndWith(kPreviewCommand); }

void CPrintEnvDlg::OnPrinterSetup() {
  if (sendCommand) sendCommand(kPrinterSetupCommand);
  // The command may have changed the printer, so resolution, smallest margins, page count and
  // picture are worked out again while the dialog stays open.
  Refresh();
}

// Gives the paper size in device dots together with the page grid; callers use only proportions of
// it, so the unit drops out.
CPrintEnvDlg::Paper CPrintEnvDlg::PaperOfPages() const {
  Paper p;
  if (printer_.Available() && printer_.Metrics().dpi > 0) {
    PrinterMetrics m = printer_.Metrics();
    p.grid = ComputePageGrid(m, margins_, scale_, extent_);
    if (mode_ == 1) {
      // The paper the pages' maps make up, at the resolution the dialog knows.
      m.dpi = printerDpi_;
      const std::array<int, 4> d = MarginsToDevice(m, margins_);
      // The margins come off each page before multiplying: 4800 printable dots less 100 left and
      // 100 right over 2 columns make 9200.
      p.width = static_cast<double>(p.grid.printableWidth - d[kMarginLeft] - d[kMarginRight]) * p.grid.columns;
      p.height = static_cast<double>(p.grid.printableHeight - d[kMarginTop] - d[kMarginBottom]) * p.grid.rows;
    } else {
      p.width = p.grid.printableWidth;
      p.height = p.grid.printableHeight;
    }
  }
  // Callers divide by both sizes, so neither may leave here as zero or less. Written with a
  // negation, the test also catches a NaN, besides margins that use up the whole page.
  if (!(p.width > 0.0) || !(p.height > 0.0)) {
    // No printer: a page of the map's own shape stands for the paper.
    const QImage& picture = mode_ == 2 ? hardCopy_ : rangePicture_;
    p.width = picture.isNull() ? 1.0 : picture.width();
    p.height = picture.isNull() ? 1.0 : picture.height();
    p.grid.mapWidth = p.width;
    p.grid.mapHeight = p.height;
  }
  return p;
}

void CPrintEnvDlg::PaintPagePicture(QPainter& painter, const QRect& area) const {
  if (scale_ == 0 || area.width() <= 0 || area.height() <= 0) return;
  const Paper paper = PaperOfPages();
  const double aw = area.width();
  const double ah = area.height();
  double bw = aw;
  // Full width first, then full height if that is too tall: square paper in a 200 by 100 area
  // gives a 100 by 100 box starting 50 pixels from the left.
  double bh = std::round(aw * paper.height / paper.width);
  if (bh > ah) {
    bh = ah;
    bw = std::round(ah * paper.width / paper.height);
  }
  const QRectF box(area.left() + std::trunc((aw - bw) / 2), area.top() + std::trunc((ah - bh) / 2), bw, bh);
  painter.fillRect(box, Qt::white);
  const bool byScale = mode_ == 1;
  const int columns = paper.grid.columns;
  const int rows = paper.grid.rows;
  QRectF place;
  if (byScale) {
    // The map takes the same share of the box as of the paper: 6900 dots on 9200 fill three
    // quarters of the width. It starts at the top-left, where page 1 begins, and is centred only
    // when there is a single page.
    place = QRectF(box.left(), box.top(), bw * paper.grid.mapWidth / paper.width,
                   bh * paper.grid.mapHeight / paper.height);
    if (paper.grid.pages == 1.0) place.moveCenter(box.center());
  } else {
    place = box.adjusted(2, 2, -2, -2);
  }
  DrawFitted(painter, mode_ == 2 ? hardCopy_ : rangePicture_, place, !byScale);
  if (!byScale) return;
  // One pixel less, so that the last line still falls inside the box: a width of 301 with 3
  // columns gives lines at 0, 100, 200 and 300.
  const double u = (bw - 1) / columns;
  const double v = (bh - 1) / rows;
  // Lines a pixel or less apart in either direction cover the whole box.
  if (u <= 1 || v <= 1) {
    painter.fillRect(box, kGridRed);
    return;
  }
  painter.save();
  painter.setPen(QPen(kGridRed, 1));
  for (int i = 0; i <= columns; ++i) {
    const int x = RoundToInt(box.left() + i * u);
    painter.drawLine(x, RoundToInt(box.top()), x, RoundToInt(box.top() + bh - 1));
  }
  for (int j = 0; j <= rows; ++j) {
    const int y = RoundToInt(box.top() + j * v);
    painter.drawLine(RoundToInt(box.left()), y, RoundToInt(box.left() + bw - 1), y);
  }
  painter.restore();
  if (paper.grid.pages < kMaxNumberedPages) {
    // The tighter direction decides the text height: cells of 90 by 60 pixels get 16, because 60
    // is below 80.
    const int height = (u < 30 || v < 30) ? 10 : (u < 80 || v < 80) ? 16 : 32;
    DrawPageNumbers(painter, box, columns, rows, u, v, height);
  }
}

// Repeats the layout of the page picture at a larger size, always with the range picture; the
// button for it is enabled only in the mode with a given scale. The result is null if the image
// could not be allocated, and the user has then been told.
QImage CPrintEnvDlg::IndexPicture() const {
  const Paper paper = PaperOfPages();
  int width = kIndexWidth;
  // For paper of 9200 by 6600 the full width gives a height of 1699, over the limit of 1696, so
  // the height becomes 1696 and the width 2364.
  int height = RoundToInt(kIndexWidth * paper.height / paper.width);
  if (height > kIndexHeight) {
    height = kIndexHeight;
    width = RoundToInt(kIndexHeight * paper.width / paper.height);
  }
  // Very long, narrow paper can round one side to 0, which would leave no area to draw the pages
  // in.
  width = std::max(width, 1);
  height = std::max(height, 1);
  QImage image(width + 2 * kIndexBorder, height + 2 * kIndexBorder, QImage::Format_RGB32);
  if (image.isNull()) {
    ShowWarning("メモリの確保に失敗しました。\n印刷イメージの作成を中止します。");
    return image;
  }
  image.fill(Qt::white);
  QPainter painter(&image);
  const QRectF pages(kIndexBorder, kIndexBorder, width, height);
  QRectF place(pages.left(), pages.top(), width * paper.grid.mapWidth / paper.width,
               height * paper.grid.mapHeight / paper.height);
  if (paper.grid.pages == 1.0) place.moveCenter(pages.center());
  DrawFitted(painter, rangePicture_, place, false);
  const int columns = paper.grid.columns;
  const int rows = paper.grid.rows;
  const double d = static_cast<double>(width) / columns;
  const double e = static_cast<double>(height) / rows;
  if (d <= 1 || e <= 1) {
    painter.fillRect(pages, kGridRed);
    return image;
  }
  painter.setPen(QPen(kGridRed, 2));
  painter.drawRect(pages);
  // Inner lines only, as the rectangle has already drawn the outer edges.
  for (int i = 1; i < columns; ++i) {
    const double x = pages.left() + i * d;
    painter.drawLine(QPointF(x, pages.top()), QPointF(x, pages.bottom()));
  }
  for (int j = 1; j < rows; ++j) {
    const double y = pages.top() + j * e;
    painter.drawLine(QPointF(pages.left(), y), QPointF(pages.right(), y));
  }
  // Pages of 20 pixels or less in either direction stay without numbers. The shorter side picks
  // the text size: 120 by 90 gives 24 pixels.
  if (d > 20 && e > 20) {
    const double m = std::min(d, e);
    const int pixels = m < 40 ? 16 : m < 100 ? 24 : m < 160 ? 32 : m < 240 ? 40 : m < 320 ? 48
                     : m < 400 ? 56 : 64;
    DrawPageNumbers(painter, pages, columns, rows, d, e, pixels);
  }
  return image;
}

// Saves the picture first and only then offers the Gen file. For that one, just the path is chosen
// and handed to setIndexMapPath; nothing is written to it here. Cancelling at that stage leaves
// the saved picture in place.
void CPrintEnvDlg::OnIndexMap() {
  platform::SaveFileRequest request;
  request.filter = kIndexImageFilter;
  request.defaultExtension = kIndexImageExtensions[static_cast<std::size_t>(lastIndexFilter)];
  request.filterIndex = lastIndexFilter;
  const auto choice = platform::Ui().ChooseFileToSave(request);
  if (!choice) return;
  // The index is used on the next call to look up the extension, so a value outside the table is
  // not remembered.
  if (choice->filterIndex >= 0 && choice->filterIndex < static_cast<int>(kIndexImageExtensions.size())) {
    lastIndexFilter = choice->filterIndex;
  }
  const QImage picture = IndexPicture();
  if (picture.isNull()) return;
  Ras image;
  // Preset so that a failed bitmap creation, which skips the write, is reported through the same
  // path as a write error.
  ResultCode result = kResultNoMemory;
  if (image.Bitmap().CreateFromBitmap(picture.convertToFormat(QImage::Format_RGB888))) {
    result = image.WriteImageFile(choice->path, 0, 0);
  }
  if (result != kResultSuccess) {
    ShowFileError(result, choice->path);
    return;
  }
  if (platform::Ui().AskYesNo("インデックス図のGenファイルも作成しますか？\n\nGenファイルは印刷実行後に作成されます。") !=
      platform::Answer::Yes) {
    return;
  }
  platform::SaveFileRequest gen;
  gen.filter = "Generate形式 (*.gen)|*.gen||";
  gen.defaultExtension = "gen";
  const auto genChoice = platform::Ui().ChooseFileToSave(gen);
  if (genChoice && setIndexMapPath) setIndexMapPath(genChoice->path);
}
