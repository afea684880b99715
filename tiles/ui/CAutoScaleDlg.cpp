/*
 * Edits the table of scale thresholds, one per zoom level, for a tile layer. The base dialog
 * builds the cells and works on its own copy of the manager's table; a derived constructor then
 * sets the layer flags and calls SetActiveRows, which writes the notes and fills the cells. Typing
 * in an upper cell updates the lower cell of the row beneath. On OK the cells are read back,
 * checked and handed to the manager, which is unchanged until then.
 */
#include "tiles/ui/CAutoScaleDlg.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "common/FileUtil.h"
#include "common/Messages.h"
#include "common/Numbers.h"
#include "draw/controls/ui/DialogParts.h"
#include "tiles/TileManagers.h"

namespace {

constexpr int kGsiTop = 18;
constexpr int kOsmTop = 19;
constexpr int kOsmNoteBase = 1190;  // the note of zoom z is 1190 - z
// The limits of zoom 6 to 19.
constexpr std::array<int, 14> kLimits = {20000000, 10000000, 5000000, 2500000, 1200000,
                                         640000,   320000,   160000,  80000,   40000,
                                         20000,    10000,    5000,    2500};
constexpr std::array<int, 14> kLocalLimits = {60000000, 30000000, 15000000, 7500000, 3600000,
                                              2000000,  1000000,  500000,   240000,  120000,
                                              60000,    30000,    15000,    7500};
// Below this denominator the 1:500,000 map images are not drawn.
constexpr const char* kOlk500kLowest = "25000";
constexpr int kOlk500kTop = 12;

std::string Thousands(long long v) { return FormatThousands(std::to_string(v)); }

// Text that does not parse to a finite number gives 0. The value is clamped while still a double,
// because casting one outside the integer range is undefined; a fraction is cut, so a parsed
// 2500.9 becomes 2500.
int ReadCell(const QLineEdit* e) {
  const double v = ParseNumber(e->text().toUtf8().toStdString());
  if (v == kNoNumber || !std::isfinite(v)) return 0;
  return ClampToInt(static_cast<long long>(std::clamp(v, -2147483648.0, 2147483647.0)));
}

struct GsiRows {
  int low;
  int high;
};
// The active rows of the fixed GSI layers 0-11.
constexpr std::array<GsiRows, kGsiFixedLayers> kGsiRows = {{
    {6, 18}, {6, 18}, {6, 18}, {6, 15}, {13, 18}, {15, 17},
    {15, 17}, {15, 17}, {15, 17}, {15, 18}, {15, 18}, {18, 18},
}};

}  // namespace

// A minimum below 7 becomes row 6, the lowest the dialog has; 9 stays 9.
int ScaleDlgLowZoom(int minZoom) { return minZoom < kScaleDlgLowestZoom + 1 ? kScaleDlgLowestZoom : minZoom; }

int ScaleDlgHighZoom(int maxZoom, int top) {
  return maxZoom < kScaleDlgLowestZoom + 1 ? top : std::min(maxZoom, top);
}

CAutoScaleDlg::CAutoScaleDlg(RasManager& manager, int top, int lowerBase, int topLowerId,
                             bool gsi, QWidget* parent)
    : QDialog(parent), manager_(manager), table_(manager.userScaleTable), top_(top), highActive_(top) {
  setFont(PointFont(kFaceUiGothic, 9));
  auto* layout = new QVBoxLayout(this);
  auto* grid = new QGridLayout;
  grid->addWidget(new QLabel(FromUtf8("ズームレベル"), this), 0, 0);
  grid->addWidget(new QLabel(FromUtf8("表示する縮尺（分母）"), this), 0, 1, 1, 3);
  for (int z = top; z >= kScaleDlgLowestZoom; --z) {
    const int r = top - z + 1;
    Cells& c = rows_[static_cast<std::size_t>(z)];
    grid->addWidget(new QLabel(QString::number(z), this), r, 0);
    c.lower = new QLineEdit(this);
    // The ids must not collide. Upper cells take 1120 + zoom, so in the GSI dialog they end at
    // 1138, the top lower cell is 1139, and the other lower cells run from 1140 to 1151.
    c.lower->setObjectName(Number(z == top ? topLowerId : lowerBase + z));
    c.lower->setReadOnly(true);
    c.lower->setEnabled(false);
    c.lower->setAlignment(Qt::AlignRight);
    grid->addWidget(c.lower, r, 1);
    grid->addWidget(new QLabel(FromUtf8("～"), this), r, 2);
    c.upper = new QLineEdit(this);
    c.upper->setObjectName(Number(kFirstUpperCell + z));
    c.upper->setAlignment(Qt::AlignRight);
    c.upper->installEventFilter(this);
    grid->addWidget(c.upper, r, 3);
    c.note = new QLabel(this);
    if (!gsi) c.note->setObjectName(Number(kOsmNoteBase - z));
    grid->addWidget(c.note, r, 4);
    // textEdited is emitted for the user's typing and not for setText, so filling the cells from
    // the table does not come back here.
    connect(c.upper, &QLineEdit::textEdited, this, [this, z] { OnUpperEdited(z); });
    connect(c.upper, &QLineEdit::editingFinished, this, [this, z] { OnUpperLeft(z); });
  }
  layout->addLayout(grid);
  auto* buttons = new QHBoxLayout;
  if (gsi) {
    QPushButton* list = NumberedButton(FromUtf8("地理院タイル一覧"), kGsiListButton, this);
    list->setAutoDefault(false);
    connect(list, &QPushButton::clicked, this, [] { OpenLink(kGsiTileListPage); });
    buttons->addWidget(list);
  }
  QPushButton* speed = NumberedButton(FromUtf8("スピード優先"), kSpeedButton, this);
  QPushButton* quality = NumberedButton(FromUtf8("画質優先"), kQualityButton, this);
  QPushButton* ok = NumberedButton(QStringLiteral("OK"), 1, this);
  QPushButton* cancel = NumberedButton(FromUtf8("キャンセル"), 2, this);
  for (QPushButton* b : {speed, quality, cancel}) b->setAutoDefault(false);
  ok->setDefault(true);
  connect(speed, &QPushButton::clicked, this, [this] { OnPreset(kScalePresetSpeed); });
  connect(quality, &QPushButton::clicked, this, [this] { OnPreset(kScalePresetQuality); });
  connect(ok, &QPushButton::clicked, this, &CAutoScaleDlg::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  for (QPushButton* b : {speed, quality, ok, cancel}) buttons->addWidget(b);
  layout->addLayout(buttons);
}

// Zoom 6 is index 0, so zoom 10 gives index 4: 1,200,000, or 3,600,000 with the local limits. The
// clamp keeps a zoom outside 6 to 19 within the arrays.
int CAutoScaleDlg::Limit(int zoom) const {
  const auto i = static_cast<std::size_t>(std::clamp(zoom, kScaleDlgLowestZoom, kOsmTop) - kScaleDlgLowestZoom);
  return localLimits_ ? kLocalLimits[i] : kLimits[i];
}

// Must run after localLimits_ and olk500k_ are set, since the notes and cells are made from them
// here. The high row is held at or above the low one, so a reversed range such as 15 and 12
// becomes the single row 15.
void CAutoScaleDlg::SetActiveRows(int low, int high, bool keepLowRows) {
  lowActive_ = std::clamp(low, kScaleDlgLowestZoom, top_);
  highActive_ = std::clamp(high, lowActive_, top_);
  keepLowRows_ = keepLowRows;
  for (int z = kScaleDlgLowestZoom; z <= top_; ++z) {
    char note[64];
    std::snprintf(note, sizeof note, "(%10s以下で指定)", Thousands(Limit(z)).c_str());
    Row(z).note->setText(FromUtf8(note));
  }
  FillCells();
}

// Decides both what FillCells empties and what accept skips, so the table value of a blank row is
// not overwritten by its empty cell.
bool CAutoScaleDlg::Blank(int zoom) const {
  if (zoom > highActive_) return true;
  return zoom < lowActive_ && !keepLowRows_;
}

void CAutoScaleDlg::FillCells() {
  filling_ = true;
  for (int z = kScaleDlgLowestZoom; z <= top_; ++z) {
    const Cells& c = Row(z);
    if (Blank(z)) {
      c.upper->clear();
      c.lower->clear();
      c.upper->setEnabled(false);
      continue;
    }
    c.upper->setEnabled(true);
    c.upper->setText(FromUtf8(Thousands(table_[static_cast<std::size_t>(z)])));
    // The range of zoom z ends where zoom z + 1 takes over, so the value of zoom 16 appears as the
    // lower end of zoom 15. The highest active row has no successor and goes down to 0.
    c.lower->setText(z == highActive_ ? QStringLiteral("0")
                                      : FromUtf8(Thousands(table_[static_cast<std::size_t>(z + 1)])));
  }
  // Written after the loop so that it replaces the 0 just put there.
  if (olk500k_ && highActive_ == kOlk500kTop) Row(kOlk500kTop).lower->setText(kOlk500kLowest);
  filling_ = false;
}

void CAutoScaleDlg::OnUpperEdited(int zoom) {
  if (filling_ || zoom <= kScaleDlgLowestZoom) return;
  const int v = ReadCell(Row(zoom).upper);
  // 5000 typed at zoom 17 appears as 5,000 in the lower cell of zoom 16. Values of 1 or less,
  // among them the 0 for unreadable text, leave the neighbour as it was.
  if (v > 1 && !Blank(zoom - 1)) Row(zoom - 1).lower->setText(FromUtf8(Thousands(v)));
}

// Runs when the cell loses focus or Enter is pressed. It only puts the thousands separators back
// into the text; table_ takes the value in accept.
void CAutoScaleDlg::OnUpperLeft(int zoom) {
  const int v = ReadCell(Row(zoom).upper);
  if (v > 1) Row(zoom).upper->setText(FromUtf8(Thousands(v)));
}

// Replaces the whole working copy, blank rows included, so typed values are lost; the manager
// still has its old table.
void CAutoScaleDlg::OnPreset(int preset) {
  table_ = MakeScaleTable(preset);
  FillCells();
}

void CAutoScaleDlg::accept() {
  // All rows are read before the first check, because the order check compares neighbours. After a
  // warning the dialog stays open with the typed text still in the cells.
  for (int z = kScaleDlgLowestZoom; z <= top_; ++z) {
    if (!Blank(z)) table_[static_cast<std::size_t>(z)] = ReadCell(Row(z).upper);
  }
  for (int z = kScaleDlgLowestZoom; z <= top_; ++z) {
    if (table_[static_cast<std::size_t>(z)] > Limit(z)) {
      ShowWarning("ズームレベル %d は、%s 以下で指定して下さい。", z, Thousands(Limit(z)).c_str());
      Row(z).upper->setFocus();
      return;
    }
  }
  // Thresholds must not grow with the zoom, though equal neighbours pass. With 30,000 at zoom 14
  // and 35,000 at zoom 15 the warning names zoom 14 and the focus goes to its cell.
  for (int z = kScaleDlgLowestZoom; z < highActive_; ++z) {
    if (Blank(z)) continue;
    const int here = table_[static_cast<std::size_t>(z)];
    const int above = table_[static_cast<std::size_t>(z + 1)];
    if (here < above) {
      ShowWarning("縮尺の値の大小が不正です。%d: %d < %d", z, here, above);
      Row(z).upper->setFocus();
      return;
    }
  }
  manager_.SetScaleTable(table_, true);
  QDialog::accept();
}

CAutoGsiScaleDlg::CAutoGsiScaleDlg(GsimapManager& manager, QWidget* parent)
    : CAutoScaleDlg(manager, kGsiTop, 1134, 1139, true, parent) {
  setObjectName(Number(kTemplateId));
  setWindowTitle(FromUtf8(manager.name.empty() ? std::string("地理院地図") : manager.name));
  const int index = manager.layerIndex;
  // The fixed layers have set rows and blank the others. Any other layer follows the manager's own
  // zoom range, with the rows below it left editable.
  if (index >= 0 && index < kGsiFixedLayers) {
    const GsiRows& r = kGsiRows[static_cast<std::size_t>(index)];
    SetActiveRows(r.low, r.high, false);
  } else {
    SetActiveRows(ScaleDlgLowZoom(manager.minZoom), ScaleDlgHighZoom(manager.maxZoom, kGsiTop), true);
  }
}

CAutoOsmScaleDlg::CAutoOsmScaleDlg(RasManager& manager, QWidget* parent)
    : CAutoScaleDlg(manager, kOsmTop, 1135, 1140, false, parent) {
  setObjectName(Number(kTemplateId));
  setWindowTitle(QStringLiteral("OpenStreetMap"));
  // Every case has to call SetActiveRows, as the base constructor leaves the cells empty and
  // without notes.
  switch (manager.service) {
    case kTileServiceOlk500k:
      setWindowTitle(FromUtf8("1/50万地図画像"));
      olk500k_ = true;
      SetActiveRows(kScaleDlgLowestZoom, kOlk500kTop, false);
      break;
    case kTileServiceLocal:
    case kTileServiceTemplate:
      setWindowTitle(FromUtf8(manager.service == kTileServiceLocal ? "ローカルのタイル地図" : "その他のタイル地図"));
      localLimits_ = manager.service == kTileServiceLocal;
      SetActiveRows(ScaleDlgLowZoom(manager.minZoom), ScaleDlgHighZoom(manager.maxZoom, kOsmTop), true);
      break;
    case kTileServiceKanto:
      setWindowTitle(FromUtf8("関東平野迅速測図（明治前期）"));
      SetActiveRows(kScaleDlgLowestZoom, 17, false);
      break;
    case kTileServiceTokyo5000:
      setWindowTitle(FromUtf8("東京 1:5000（明治前期）"));
      SetActiveRows(kScaleDlgLowestZoom, 18, false);
      break;
    default:
      SetActiveRows(kScaleDlgLowestZoom, kOsmTop, false);
      break;
  }
}
