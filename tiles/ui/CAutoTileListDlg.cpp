/*
 * Manages the user-defined tile layers of three kinds through a list dialog and an item dialog
 * that share a fixed set of layer slots. A slot whose shown is 0 is free; the others appear as
 * rows, and rows_ maps each row to its slot. Adding and changing open the item dialog, which
 * writes a slot only after its checks pass; loading fills free slots from a settings file, and
 * deleting clears shown. These actions record in marks_ what happened to the slot, then call Fill
 * to rebuild the rows. TextsOf supplies what depends on the kind.
 */
#include "tiles/ui/CAutoTileListDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <utility>

#include "common/FileUtil.h"
#include "common/Messages.h"
#include "common/PathUtil.h"
#include "draw/controls/ui/DialogParts.h"
#include "platform/TextCodec.h"
#include "platform/UiServices.h"
#include "raster/Ras.h"
#include "tiles/TileCache.h"
#include "tiles/TileHosts.h"
#include "tiles/TileLayers.h"
#include "tiles/TileSettingsFile.h"
#include "tiles/ui/CAutoKjmapDlg.h"
#include "tiles/ui/CAutoScaleDlg.h"

namespace {

constexpr int kOptionCount = 5;
constexpr const char* kNoFolderMessage = "保存先のフォルダーを指定してください。";
constexpr const char* kMissingFolderMessage = "保存先のフォルダーが存在しません。";
constexpr const char* kTileSettingsFilter = "タイル設定ファイル (*.txt)|*.txt||";
// Starts with a slash and ends with a dot, so the address before it and the extension after it are
// simply joined on.
constexpr const char* kUrlTail = "/{z}/{x}/{y}.";
constexpr int kSecondEditWidth = 300;

// The order is fixed: entry i belongs to check box kFirstOption + i and to values[i] in the item
// dialog. For a local folder only entries 2 and 3 are used.
const char* kOptionTexts[kOptionCount] = {
    "画像データを保存する",
    "オフラインで使用する （保存した画像データだけを表示します）",
    "ズームレベルを表示する",
    "画像がない箇所に「No Data」と表示する",
    "ワークファイル保存時、絶対パスを使用する",
};

std::string ToUtf8(const QString& s) { return s.toUtf8().toStdString(); }

const char* ExtensionText(int format) { return format == kImageFormatPng ? "png" : "jpg"; }

// The format must hold exactly one int conversion. snprintf cuts a result longer than 63 bytes
// instead of running over the buffer.
std::string Printf(const char* format, int value) {
  char buf[64];
  std::snprintf(buf, sizeof buf, format, value);
  return buf;
}

// Everything that differs between the three kinds, in one place.
struct KindTexts {
  const char* itemTitle;
  const char* listTitle;
  const char* secondHeading;
  int secondWidth;
  int nameWidth;
  int lowestZoom;
  int highestZoom;
  const char* zoomMessage;
  const char* pickerTitle;
  const char* settingsKey;      // null: no tile settings files
  const char* saveTitle;
  const char* loadTitle;
};

// The tables are static, so the reference returned stays valid after the call. A kind other than
// GSI or local gets the template texts.
const KindTexts& TextsOf(TileListKind kind) {
  static const KindTexts kTemplate{
      "「その他のタイル地図」の設定", "その他のタイル地図", "URL", 460, 160, 0, 19,
      "ズームレベルは、0～19で指定して下さい。",
      "「その他のタイル地図」を保存するフォルダーの選択", kTileSettingsKeyTemplate,
      "「その他のタイル地図」設定ファイルの保存", "「その他のタイル地図」設定ファイルの選択"};
  static const KindTexts kGsi{
      "「その他の地理院地図」の設定", "その他の地理院地図", "URL", 440, 170, 1, 18,
      "ズームレベルは、1～18で指定して下さい。", "地理院地図を保存するフォルダーの選択",
      kTileSettingsKeyGsi, "地理院タイル設定ファイルの保存", "地理院タイル設定ファイルの選択"};
  static const KindTexts kLocal{
      "ローカルのタイル地図", "ローカルのタイル地図", "フォルダ", 460, 160, 0, 19,
      "ズームレベルは、0～19で指定して下さい。",
      "タイル画像ファイル(*.jpg, *.png)があるフォルダーの選択", nullptr, "", ""};
  switch (kind) {
    case TileListKind::kGsi: return kGsi;
    case TileListKind::kLocal: return kLocal;
    default: return kTemplate;
  }
}

}  // namespace

// --- Item dialogs ---------------------------------------------------------------------------

CAutoTileItemDlg::CAutoTileItemDlg(TileListKind kind, const std::string& folderText,
                                   OptionTileLayer& slot, RasManager& manager, QWidget* parent)
    : QDialog(parent), kind_(kind), slot_(slot), manager_(manager) {
  setFont(PointFont(kFaceUiGothic, 9));
  setWindowTitle(FromUtf8(TextsOf(kind).itemTitle));
  auto* layout = new QVBoxLayout(this);
  auto* grid = new QGridLayout;
  grid->addWidget(new QLabel(FromUtf8("レイヤ名"), this), 0, 0);
  name_ = new QLineEdit(FromUtf8(manager.name), this);
  name_->setObjectName(Number(kNameEdit));
  grid->addWidget(name_, 0, 1, 1, 3);

  // The second text field sits where the tile's address or folder is built.
  auto* second = new QHBoxLayout;
  // The source depends on the kind: the layer id, the address base, or the folder passed in. For
  // GSI the host and "/xyz/" are only a label, so the user edits nothing but the layer id.
  std::string secondText;
  if (kind == TileListKind::kGsi) {
    grid->addWidget(new QLabel(QStringLiteral("URL"), this), 1, 0);
    second->addWidget(new QLabel(FromUtf8(TileHostBase(TileHost::kGsi) + "/xyz/"), this));
    // The cast holds because CAutoGsiItemDlg passes a GsimapLayer with this kind; the dialogs of
    // the other two kinds pass an OsmLayer.
    secondText = static_cast<GsimapLayer&>(slot).Gsi().layerId;
  } else if (kind == TileListKind::kTemplate) {
    grid->addWidget(new QLabel(QStringLiteral("URL"), this), 1, 0);
    secondText = static_cast<OsmLayer&>(slot).Osm().urlBase;
  } else {
    grid->addWidget(new QLabel(FromUtf8("画像フォルダ"), this), 1, 0);
    secondText = folderText;
  }
  second_ = new QLineEdit(FromUtf8(secondText), this);
  second_->setObjectName(Number(kSecondEdit));
  // Addresses and folders are long: room for one without scrolling.
  second_->setMinimumWidth(kSecondEditWidth);
  second->addWidget(second_, 1);
  second->addWidget(new QLabel(QString::fromLatin1(kUrlTail), this));
  format_ = new QComboBox(this);
  format_->setObjectName(Number(kFormatCombo));
  format_->addItem(QStringLiteral("png"));
  format_->addItem(QStringLiteral("jpg"));
  // When the manager's format is neither of the two, -1 leaves the box without a choice, and
  // accept refuses until one is made.
  format_->setCurrentIndex(manager.imageFormat == kImageFormatPng   ? 0
                           : manager.imageFormat == kImageFormatJpeg ? 1
                                                                     : -1);
  second->addWidget(format_);
  grid->addLayout(second, 1, 1, 1, 3);

  auto* zooms = new QHBoxLayout;
  low_ = new QComboBox(this);
  low_->setObjectName(Number(kLowZoomCombo));
  high_ = new QComboBox(this);
  high_->setObjectName(Number(kHighZoomCombo));
  for (int z = LowestOffered(); z <= HighestOffered(); ++z) {
    low_->addItem(QString::number(z));
    high_->addItem(QString::number(z));
  }
  // Turns a zoom into a list position counted from the kind's lowest: for GSI, zoom 5 is position
  // 4. A zoom outside the range, such as 0 there, gives -1, which clears the choice Qt makes when
  // the first item is added.
  auto indexOf = [this](int z) { return z >= LowestOffered() && z <= HighestOffered() ? z - LowestOffered() : -1; };
  low_->setCurrentIndex(indexOf(manager.minZoom));
  high_->setCurrentIndex(indexOf(manager.maxZoom));
  zooms->addWidget(low_);
  zooms->addWidget(new QLabel(FromUtf8("～"), this));
  zooms->addWidget(high_);
  zooms->addStretch(1);
  grid->addWidget(new QLabel(FromUtf8("ズームレベル"), this), 2, 0);
  grid->addLayout(zooms, 2, 1, 1, 3);
  layout->addLayout(grid);

  if (kind == TileListKind::kGsi) {
    QPushButton* list = NumberedButton(FromUtf8("地理院タイル一覧"), CAutoGsiItemDlg::kTileListButton, this);
    list->setAutoDefault(false);
    connect(list, &QPushButton::clicked, this, [] { OpenLink(kGsiTileListPage); });
    layout->addWidget(list, 0, Qt::AlignLeft);
  }

  auto* group = new QGroupBox(FromUtf8("オプション"), this);
  auto* checks = new QVBoxLayout(group);
  auto addCheck = [&](int id, const char* text, int value) {
    auto* box = new QCheckBox(FromUtf8(text), group);
    box->setObjectName(Number(id));
    box->setChecked(value != 0);
    checks->addWidget(box);
    checks_[static_cast<std::size_t>(id - kFirstOption)] = box;
    return box;
  };
  if (kind == TileListKind::kLocal) {
    // A local folder is always offline: only the zoom level and No Data are its to choose.
    addCheck(kFirstOption, kOptionTexts[2], slot.showZoomLevel);
    addCheck(kFirstOption + 1, kOptionTexts[3], slot.showNoData);
  } else {
    const int values[kOptionCount] = {slot.saveTiles, slot.offline, slot.showZoomLevel,
                                      slot.showNoData, slot.absolutePaths};
    for (int i = 0; i < kOptionCount; ++i) {
      QCheckBox* box = addCheck(kFirstOption + i, kOptionTexts[i], values[i]);
      // Only saving and offline use decide what else is enabled. clicked is not emitted by the
      // setChecked in UpdateEnabling, so that method does not call itself.
      if (i < 2) connect(box, &QCheckBox::clicked, this, [this] { UpdateEnabling(); });
    }
  }
  layout->addWidget(group);

  const int browseId = kind == TileListKind::kGsi ? 1072 : 1071;
  browse_ = NumberedButton(FromUtf8("参照"), browseId, this);
  browse_->setAutoDefault(false);
  connect(browse_, &QPushButton::clicked, this, [this] { OnBrowse(); });
  if (kind == TileListKind::kLocal) {
    // Placed straight after the folder field it fills, ahead of the fixed address tail.
    second->insertWidget(second->indexOf(second_) + 1, browse_);
  } else {
    folderLabel_ = new QLabel(FromUtf8("保存先のフォルダ"), this);
    folderLabel_->setObjectName(Number(kFolderLabel));
    layout->addWidget(folderLabel_);
    auto* row = new QHBoxLayout;
    folder_ = new QLineEdit(FromUtf8(folderText), this);
    folder_->setObjectName(Number(kFolderEdit));
    row->addWidget(folder_, 1);
    row->addWidget(browse_);
    layout->addLayout(row);
  }

  auto* buttons = new QDialogButtonBox(this);
  QPushButton* ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
  ok->setObjectName(Number(1));
  ok->setDefault(true);
  QPushButton* cancel = buttons->addButton(FromUtf8("キャンセル"), QDialogButtonBox::RejectRole);
  cancel->setObjectName(Number(2));
  connect(buttons, &QDialogButtonBox::accepted, this, &CAutoTileItemDlg::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
  // Comes last because it uses the folder label, field and button built above.
  UpdateEnabling();
}

int CAutoTileItemDlg::LowestOffered() const { return TextsOf(kind_).lowestZoom; }
int CAutoTileItemDlg::HighestOffered() const { return TextsOf(kind_).highestZoom; }

QCheckBox* CAutoTileItemDlg::Check(int id) const {
  const int i = id - kFirstOption;
  return (i < 0 || i >= kOptionCount) ? nullptr : checks_[static_cast<std::size_t>(i)];
}

QLineEdit* CAutoTileItemDlg::Edit(int id) const {
  switch (id) {
    case kNameEdit: return name_;
    case kSecondEdit: return second_;
    case kFolderEdit: return folder_;
    default: return nullptr;
  }
}

QComboBox* CAutoTileItemDlg::Combo(int id) const {
  switch (id) {
    case kFormatCombo: return format_;
    case kLowZoomCombo: return low_;
    case kHighZoomCombo: return high_;
    default: return nullptr;
  }
}

// Offline use unticks and locks saving, and the folder row and the absolute path box are enabled
// while either is on. Ticking offline while saving is on leaves only offline ticked; unticking it
// again unlocks saving but does not tick it. The local kind returns first, as it has no folder
// row.
void CAutoTileItemDlg::UpdateEnabling() {
  if (kind_ == TileListKind::kLocal) return;
  QCheckBox* save = Check(kFirstOption);
  const bool off = Check(kFirstOption + 1)->isChecked();
  if (off) save->setChecked(false);
  save->setEnabled(!off);
  const bool folder = off || save->isChecked();
  folderLabel_->setEnabled(folder);
  folder_->setEnabled(folder);
  browse_->setEnabled(folder);
  Check(kFirstOption + 4)->setEnabled(folder);
}

// For a local layer the folder of images is the second field; for the others the picker fills the
// cache folder. A cancelled picker changes nothing.
void CAutoTileItemDlg::OnBrowse() {
  QLineEdit* target = kind_ == TileListKind::kLocal ? second_ : folder_;
  const std::optional<std::string> chosen =
      platform::Ui().ChooseFolder(TextsOf(kind_).pickerTitle, ToUtf8(target->text()));
  if (!chosen) return;
  target->setText(FromUtf8(AddBackslash(*chosen)));
  UpdateEnabling();
}

void CAutoTileItemDlg::Warn(const char* text) const { ShowWarning("%s", text); }

// Each failed check returns with the dialog still open. The slot and its manager are written only
// after the last check, so a refused or cancelled entry leaves the layer as it was.
void CAutoTileItemDlg::accept() {
  const std::string name = ToUtf8(name_->text().trimmed());
  const std::string second = ToUtf8(second_->text().trimmed());
  if (name.empty()) return Warn("レイヤ名を入力して下さい。");
  // The length is counted in CP932 bytes, where a kanji takes two: 20 kanji are as long as 40
  // half-width letters.
  if (platform::Cp932Length(name) > kMaxNameBytes) return Warn("レイヤ名は半角40文字以下で指定して下さい。");
  if (kind_ == TileListKind::kLocal) {
    if (second.empty()) return Warn("画像フォルダを指定してください");
  } else if (second.empty()) {
    return Warn("URLを入力して下さい。");
  } else if (kind_ == TileListKind::kGsi && !IsSafeCachePart(second)) {
    // The layer id names a folder of the cache and a part of the address; the layer line
    // refuses one that could step out of either, so the dialog does not take it either.
    return Warn("URLを入力して下さい。");
  }
  if (format_->currentIndex() < 0) return Warn("ファイル拡張子を選択して下さい。");
  if (low_->currentIndex() < 0 || high_->currentIndex() < 0) return Warn(TextsOf(kind_).zoomMessage);
  // Positions count from the kind's lowest zoom, so position 0 is zoom 1 for GSI and zoom 0 for
  // the others. Equal ends are accepted.
  const int low = LowestOffered() + low_->currentIndex();
  const int high = LowestOffered() + high_->currentIndex();
  if (high < low) return Warn("ズームレベルの大小が逆です。");
  const int format = format_->currentIndex() == 0 ? kImageFormatPng : kImageFormatJpeg;
  std::string folder;
  if (kind_ == TileListKind::kLocal) {
    folder = second;
  } else {
    // A folder is required only when images are saved or read offline. For offline use it must
    // exist already; for saving EnsureFolder is asked, and if that fails the dialog stays open.
    folder = ToUtf8(folder_->text().trimmed());
    const bool save = Check(kFirstOption)->isChecked();
    const bool offline = Check(kFirstOption + 1)->isChecked();
    if ((save || offline) && folder.empty()) return Warn(kNoFolderMessage);
    if (save && !EnsureFolder(folder)) return;
    std::error_code ec;
    if (offline && !std::filesystem::is_directory(folder, ec)) return Warn(kMissingFolderMessage);
  }
  WriteSlot(name, second, folder, format, low, high);
  QDialog::accept();
}

// Called only from accept, with values already checked. The options and the folder go to the slot,
// the name, zooms and format to its manager. Setting shown to 1 is what takes the slot: Fill then
// lists it and FirstFreeSlot passes over it.
void CAutoTileItemDlg::WriteSlot(const std::string& name, const std::string& second,
                                 const std::string& folder, int format, int low, int high) {
  auto checked = [this](int id) { return Check(id) != nullptr && Check(id)->isChecked() ? 1 : 0; };
  slot_.shown = 1;
  if (kind_ == TileListKind::kLocal) {
    slot_.showZoomLevel = checked(kFirstOption);
    slot_.showNoData = checked(kFirstOption + 1);
    // saveTiles and absolutePaths have no box in the local dialog, so they keep what the slot
    // held.
    slot_.offline = 1;
  } else {
    slot_.saveTiles = checked(kFirstOption);
    slot_.offline = checked(kFirstOption + 1);
    slot_.showZoomLevel = checked(kFirstOption + 2);
    slot_.showNoData = checked(kFirstOption + 3);
    slot_.absolutePaths = checked(kFirstOption + 4);
  }
  // A folder typed by hand has not been through OnBrowse, so the ending separator is seen to here
  // as well.
  slot_.cacheFolder = AddBackslash(folder);
  manager_.name = name;
  if (kind_ == TileListKind::kGsi) {
    static_cast<GsimapLayer&>(slot_).Gsi().layerId = second;
  } else if (kind_ == TileListKind::kTemplate) {
    static_cast<OsmLayer&>(slot_).Osm().urlBase = second;
  }
  manager_.minZoom = low;
  manager_.maxZoom = high;
  manager_.imageFormat = format;
}

CAutoEtcItemDlg::CAutoEtcItemDlg(const std::string& folderText, OsmLayer& slot, QWidget* parent)
    : CAutoTileItemDlg(TileListKind::kTemplate, folderText, slot, slot.Manager(), parent) {
  setObjectName(Number(kTemplateId));
}

CAutoGsiItemDlg::CAutoGsiItemDlg(const std::string& folderText, GsimapLayer& slot, QWidget* parent)
    : CAutoTileItemDlg(TileListKind::kGsi, folderText, slot, slot.Manager(), parent) {
  setObjectName(Number(kTemplateId));
}

CAutoIntraItemDlg::CAutoIntraItemDlg(const std::string& folderText, OsmLayer& slot, QWidget* parent)
    : CAutoTileItemDlg(TileListKind::kLocal, folderText, slot, slot.Manager(), parent) {
  setObjectName(Number(kTemplateId));
}

// --- Lists ----------------------------------------------------------------------------------

CAutoTileListDlg::CAutoTileListDlg(TileListKind kind, const std::string& lastFolder,
                                   std::vector<OptionTileLayer*> slotList, int mode, QWidget* parent)
    : QDialog(parent),
      kind_(kind),
      lastFolder_(lastFolder),
      slots_(std::move(slotList)),
      mode_(mode),
      marks_(slots_.size(), kTileSlotUnchanged) {
  // marks_ starts with one unchanged entry per slot and is indexed by slot, not by row.
  setObjectName(Number(kTemplateId));
  setFont(PointFont(kFaceUiGothic, 9));
  const KindTexts& texts = TextsOf(kind);
  setWindowTitle(FromUtf8(texts.listTitle));
  // Runs the item dialog modally and tells whether it was accepted. RunItem goes through this
  // member for all three kinds, so replacing it changes how every item is run.
  runItem = [](CAutoTileItemDlg& item) { return item.exec() == QDialog::Accepted; };

  auto* layout = new QHBoxLayout(this);
  list_ = new QTableWidget(0, 3, this);
  list_->setObjectName(Number(kListView));
  list_->setSelectionBehavior(QAbstractItemView::SelectRows);
  list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list_->setShowGrid(true);
  list_->verticalHeader()->hide();
  list_->setHorizontalHeaderLabels({FromUtf8("レイヤ名"), FromUtf8(texts.secondHeading),
                                    FromUtf8("ズームレベル")});
  list_->setColumnWidth(0, texts.nameWidth);
  list_->setColumnWidth(1, texts.secondWidth);
  list_->setColumnWidth(2, 75);
  list_->setMinimumWidth(texts.nameWidth + texts.secondWidth + 75 + 24);
  layout->addWidget(list_, 1);

  static const char* const kButtonTexts[] = {"追加", "削除", "変更", "タイル設定の読込", "タイル設定の保存"};
  auto* column = new QVBoxLayout;
  for (int i = 0; i < 5; ++i) {
    QPushButton* b = NumberedButton(FromUtf8(kButtonTexts[i]), kAddButton + i, this);
    b->setAutoDefault(false);
    buttons_[static_cast<std::size_t>(i)] = b;
    column->addWidget(b);
  }
  column->addStretch(1);
  layout->addLayout(column);
  // Close mode turns the add button into the close button, and OnAdd passes its click to OnDelete.
  // The loop needs the ids from kDeleteButton to kSaveButton to be consecutive.
  if (mode_ == kCloseMode) {
    Button(kAddButton)->setText(FromUtf8("閉じる"));
    for (int id = kDeleteButton; id <= kSaveButton; ++id) Button(id)->hide();
  }
  if (texts.settingsKey == nullptr) {
    Button(kLoadButton)->hide();
    Button(kSaveButton)->hide();
  }
  connect(Button(kAddButton), &QPushButton::clicked, this, [this] { OnAdd(); });
  connect(Button(kDeleteButton), &QPushButton::clicked, this, [this] { OnDelete(); });
  connect(Button(kChangeButton), &QPushButton::clicked, this, [this] { OnChange(); });
  connect(Button(kLoadButton), &QPushButton::clicked, this, [this] { OnLoad(); });
  connect(Button(kSaveButton), &QPushButton::clicked, this, [this] { OnSave(); });
  connect(list_, &QTableWidget::itemSelectionChanged, this, [this] { OnSelectionChanged(); });
  connect(list_, &QTableWidget::cellDoubleClicked, this, [this](int row, int) { OnDoubleClick(row); });
  Fill(-1);
}

QPushButton* CAutoTileListDlg::Button(int id) const {
  const int i = id - kAddButton;
  return (i < 0 || i >= 5) ? nullptr : buttons_[static_cast<std::size_t>(i)];
}

// Joins the text from the layer's current values: for GSI, a layer id "std" with PNG ends in
// "/xyz/std/{z}/{x}/{y}.png". A local layer shows its folder instead.
std::string CAutoTileListDlg::SecondColumn(int slot) const {
  OptionTileLayer* layer = slots_[static_cast<std::size_t>(slot)];
  const char* extension = ExtensionText(layer->Manager().imageFormat);
  switch (kind_) {
    case TileListKind::kTemplate:
      return static_cast<OsmLayer*>(layer)->Osm().urlBase + kUrlTail + extension;
    case TileListKind::kGsi:
      return TileHostBase(TileHost::kGsi) + "/xyz/" + static_cast<GsimapLayer*>(layer)->Gsi().layerId +
             kUrlTail + extension;
    default:
      return layer->cacheFolder;
  }
}

// Rebuilds the rows from the slots and selects selectRow if that row exists; -1 selects nothing.
// With only slots 0 and 2 in use rows_ becomes {0, 2}, so row 1 means slot 2 until the next call.
void CAutoTileListDlg::Fill(int selectRow) {
  // Taken before the rows are removed, so that the list can be scrolled back near the same place.
  const int top = list_->rowCount() > 0 ? list_->rowAt(0) : 0;
  // Keeps OnSelectionChanged from running while the table and rows_ are out of step. The button
  // states are therefore set by hand at the end.
  QSignalBlocker block(list_);
  list_->setRowCount(0);
  rows_.clear();
  for (std::size_t s = 0; s < slots_.size(); ++s) {
    const OptionTileLayer& layer = *slots_[s];
    if (layer.shown == 0) continue;
    const int row = list_->rowCount();
    list_->insertRow(row);
    const RasManager& m = layer.Manager();
    const std::string zooms = Printf("%d ～ ", m.minZoom) + Printf("%d", m.maxZoom);
    list_->setItem(row, 0, new QTableWidgetItem(FromUtf8(m.name)));
    list_->setItem(row, 1, new QTableWidgetItem(FromUtf8(SecondColumn(static_cast<int>(s)))));
    list_->setItem(row, 2, new QTableWidgetItem(FromUtf8(zooms)));
    rows_.push_back(static_cast<int>(s));
  }
  const bool selected = selectRow >= 0 && selectRow < list_->rowCount();
  if (selected) {
    list_->selectRow(selectRow);
    list_->setCurrentCell(selectRow, 0);
  }
  if (top > 0 && list_->rowCount() > 0) {
    // The list may have become shorter: if row 7 was at the top and five rows remain, row 4 is
    // brought into view.
    list_->scrollToItem(list_->item(std::min(top, list_->rowCount() - 1), 0));
  }
  if (mode_ == kOpenMode) {
    const bool room = rows_.size() < slots_.size();
    Button(kAddButton)->setEnabled(room);
    Button(kLoadButton)->setEnabled(room);
    Button(kDeleteButton)->setEnabled(selected);
    Button(kChangeButton)->setEnabled(selected);
    Button(kSaveButton)->setEnabled(selected);
  } else {
    // The GSI list keeps its close button enabled with nothing selected, and OnSelectionChanged
    // leaves it so; OnDelete returns at once when no row is selected.
    Button(kAddButton)->setEnabled(selected || kind_ == TileListKind::kGsi);
  }
}

std::vector<int> CAutoTileListDlg::SelectedRows() const {
  std::vector<int> rows;
  for (const QModelIndex& index : list_->selectionModel()->selectedRows()) rows.push_back(index.row());
  // Sorted so that saved settings follow the list from top to bottom, not the order in which the
  // rows were selected.
  std::sort(rows.begin(), rows.end());
  return rows;
}

// Each row is added with Select, which keeps the earlier ones; the table's own selectRow would
// replace the selection each time in this mode.
void CAutoTileListDlg::SelectRows(const std::vector<int>& rows) {
  list_->clearSelection();
  for (const int r : rows) {
    list_->selectionModel()->select(list_->model()->index(r, 0),
                                    QItemSelectionModel::Select | QItemSelectionModel::Rows);
  }
}

// Deleting and saving work on several rows at once, but changing needs exactly one, since the item
// dialog edits a single slot.
void CAutoTileListDlg::OnSelectionChanged() {
  const std::size_t n = SelectedRows().size();
  if (mode_ == kOpenMode) {
    Button(kDeleteButton)->setEnabled(n > 0);
    Button(kSaveButton)->setEnabled(n > 0);
    Button(kChangeButton)->setEnabled(n == 1);
  } else if (kind_ != TileListKind::kGsi) {
    Button(kAddButton)->setEnabled(n > 0);
  }
}

// Gives the lowest free slot, so a deleted one is used again first: with 0, 1 and 3 in use the
// result is 2. -1 means all are taken.
int CAutoTileListDlg::FirstFreeSlot() const {
  for (std::size_t s = 0; s < slots_.size(); ++s) {
    if (slots_[s]->shown == 0) return static_cast<int>(s);
  }
  return -1;
}

// The item dialog lives only for this call and writes into the slot itself, so the result just
// tells whether it was accepted. The casts rely on the derived list dialogs passing layers of the
// type that belongs to kind_.
bool CAutoTileListDlg::RunItem(int slot, const std::string& folderText) {
  OptionTileLayer* layer = slots_[static_cast<std::size_t>(slot)];
  switch (kind_) {
    case TileListKind::kGsi: {
      CAutoGsiItemDlg item(folderText, static_cast<GsimapLayer&>(*layer), this);
      return runItem(item);
    }
    case TileListKind::kLocal: {
      CAutoIntraItemDlg item(folderText, static_cast<OsmLayer&>(*layer), this);
      return runItem(item);
    }
    default: {
      CAutoEtcItemDlg item(folderText, static_cast<OsmLayer&>(*layer), this);
      return runItem(item);
    }
  }
}

void CAutoTileListDlg::OnAdd() {
  if (mode_ == kCloseMode) return OnDelete();
  const int slot = FirstFreeSlot();
  if (slot < 0) return;
  if (!RunItem(slot, lastFolder_)) return;
  // Replaces a closed mark as well: a slot deleted and then taken again while the dialog is open
  // ends as opened.
  marks_[static_cast<std::size_t>(slot)] = kTileSlotOpened;
  Fill(-1);
}

void CAutoTileListDlg::OnDelete() {
  const std::vector<int> rows = SelectedRows();
  if (rows.empty()) return;
  for (const int r : rows) {
    // Rows are turned into slots through rows_, which stays as it is until Fill, so removing
    // several rows does not shift the later ones. The rest of the layer's settings stay in the
    // slot.
    const auto slot = static_cast<std::size_t>(rows_[static_cast<std::size_t>(r)]);
    marks_[slot] = kTileSlotClosed;
    slots_[slot]->shown = 0;
  }
  Fill(-1);
}

void CAutoTileListDlg::OnChange() {
  const std::vector<int> rows = SelectedRows();
  if (rows.size() != 1) return;
  OnDoubleClick(rows.front());
}

void CAutoTileListDlg::OnDoubleClick(int row) {
  // The close mode only removes: a change made there would not be applied by the command.
  if (mode_ == kCloseMode) return;
  if (row < 0 || row >= static_cast<int>(rows_.size())) return;
  const int slot = rows_[static_cast<std::size_t>(row)];
  // The folder of a local layer is the very thing it shows, so its own folder is put up for
  // editing, not the one last used.
  const std::string folder =
      kind_ == TileListKind::kLocal ? slots_[static_cast<std::size_t>(slot)]->cacheFolder : lastFolder_;
  if (!RunItem(slot, folder)) return;
  int& mark = marks_[static_cast<std::size_t>(slot)];
  // A slot filled while this dialog is open stays marked as opened when it is edited again, so the
  // edit does not hide that the layer is new.
  if (mark != kTileSlotOpened) mark = kTileSlotChanged;
  Fill(row);
}

// Must write the form that ReadLineInto reads for the same kind, or a saved file could not be
// loaded again. The local kind does not get here, as OnSave and OnLoad return when there is no
// settings key.
std::string CAutoTileListDlg::LineOf(int slot) const {
  OptionTileLayer* layer = slots_[static_cast<std::size_t>(slot)];
  if (kind_ == TileListKind::kGsi) {
    return static_cast<GsimapLayer*>(layer)->WriteLine(kTileSettingsKeyGsi, "");
  }
  return static_cast<OsmLayer*>(layer)->WriteTemplateLine(kTileSettingsKeyTemplate, "");
}

bool CAutoTileListDlg::ReadLineInto(int slot, const std::string& value) {
  OptionTileLayer* layer = slots_[static_cast<std::size_t>(slot)];
  if (kind_ == TileListKind::kGsi) return static_cast<GsimapLayer*>(layer)->ReadLine(value, "");
  return static_cast<OsmLayer*>(layer)->ReadTemplateLine(value, "");
}

void CAutoTileListDlg::OnSave() {
  const KindTexts& texts = TextsOf(kind_);
  if (texts.settingsKey == nullptr) return;
  const std::vector<int> rows = SelectedRows();
  if (rows.empty()) return;
  platform::SaveFileRequest request;
  request.title = texts.saveTitle;
  request.filter = kTileSettingsFilter;
  request.defaultExtension = "txt";
  const std::optional<platform::SaveFileChoice> choice = platform::Ui().ChooseFileToSave(request);
  if (!choice) return;
  std::vector<std::string> lines;
  for (const int r : rows) lines.push_back(LineOf(rows_[static_cast<std::size_t>(r)]));
  const ResultCode result = WriteTileSettingsFile(choice->path, lines);
  if (result != kResultSuccess) {
    ShowFileError(result, choice->path);
    return;
  }
  ShowWarning("%d 個のタイル設定を保存しました。", static_cast<int>(lines.size()));
}

void CAutoTileListDlg::OnLoad() {
  const KindTexts& texts = TextsOf(kind_);
  if (texts.settingsKey == nullptr || mode_ == kCloseMode) return;
  platform::OpenFileRequest request;
  request.title = texts.loadTitle;
  request.filter = kTileSettingsFilter;
  request.multiSelect = false;
  const std::optional<platform::OpenFileChoice> choice = platform::Ui().ChooseFileToOpen(request);
  if (!choice) return;
  std::vector<std::string> values;
  const ResultCode result = ReadTileSettingsFile(choice->path, texts.settingsKey, values);
  if (result != kResultSuccess) {
    ShowFileError(result, choice->path);
    return;
  }
  int added = 0;
  for (const std::string& value : values) {
    // A free slot is looked for before each value is read. With three free slots and five readable
    // values, three are added and the fourth brings up the message, which reports 3.
    const int slot = FirstFreeSlot();
    if (slot < 0) {
      if (kind_ == TileListKind::kGsi) {
        ShowWarning("「その他の地理院地図」に設定できる数は最大28です。\n %d個の設定を追加しました。", added);
      } else {
        ShowWarning("「その他のタイル地図」に設定できる数は最大20です。\n %d個の設定を追加しました。", added);
      }
      break;
    }
    // A value the layer does not take is passed over without a message; it is neither marked nor
    // counted.
    if (!ReadLineInto(slot, value)) continue;
    // A line saved from a closed layer would leave its slot looking free, and the next line
    // would be read over it: a layer read from a file is open.
    slots_[static_cast<std::size_t>(slot)]->shown = 1;
    marks_[static_cast<std::size_t>(slot)] = kTileSlotOpened;
    ++added;
  }
  // Also reached after the slots have run out, so the layers added before that are listed.
  Fill(-1);
}

// A vector of derived pointers does not convert to one of base pointers, so the pointers are
// copied one by one. The layers remain the caller's and must outlive the dialog.
CAutoEtcDlg::CAutoEtcDlg(const std::string& lastFolder, const std::vector<OsmLayer*>& slotList,
                         int mode, QWidget* parent)
    : CAutoTileListDlg(TileListKind::kTemplate, lastFolder,
                       std::vector<OptionTileLayer*>(slotList.begin(), slotList.end()), mode, parent) {}

CAutoGsiEtcDlg::CAutoGsiEtcDlg(const std::string& lastFolder, const std::vector<GsimapLayer*>& slotList,
                               int mode, QWidget* parent)
    : CAutoTileListDlg(TileListKind::kGsi, lastFolder,
                       std::vector<OptionTileLayer*>(slotList.begin(), slotList.end()), mode, parent) {}

CAutoIntraDlg::CAutoIntraDlg(const std::string& lastFolder, const std::vector<OsmLayer*>& slotList,
                             int mode, QWidget* parent)
    : CAutoTileListDlg(TileListKind::kLocal, lastFolder,
                       std::vector<OptionTileLayer*>(slotList.begin(), slotList.end()), mode, parent) {}
