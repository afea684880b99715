/*
 * Shows the GPS settings as a port list, six check boxes and four name fields, and writes them
 * back when OK is accepted. checks_ and names_ are parallel arrays shifted by two: the first two
 * checks have no name, and names_[i] belongs to checks_[i + 2]. UpdateEnabling keeps fields and
 * browse buttons in step with the checks. Browsing changes only the text of a field; settings_ is
 * written in Apply alone, after its questions have been answered.
 */
#include "fielddata/ui/CGpsNmeaDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <filesystem>

#include "common/Messages.h"
#include "common/PathUtil.h"
#include "common/TextFormat.h"
#include "draw/controls/ui/DialogParts.h"
#include "fielddata/ComPort.h"
#include "platform/UiServices.h"

namespace {

constexpr const char* kTitle = "GPSナビゲーション";
constexpr const char* kNeedPointName = "点データのレイヤ名を入力して下さい。";
constexpr const char* kNeedLineName = "線データのレイヤ名を入力して下さい。";
constexpr const char* kNeedGpxName = "GPXファイル名を入力して下さい。";
constexpr const char* kNeedLogName = "NMEAログファイル名を入力して下さい。";
constexpr const char* kGpxFilter = "GPXファイル (*.gpx)|*.gpx||";
constexpr const char* kLogFilter =
    "NMEAログﾌｧｲﾙ (*.log, *.txt, *.nme, *.nmea)|*.log;*.txt;*.nme;*.nmea|すべてのﾌｧｲﾙ (*.*)|*.*||";
constexpr const char* kNoDevice = "（なし）";
constexpr const char* kAskOverwrite = "%s は既に存在します。\n上書きしますか？";

// Apply uses this both to look for existing files and to store the names, so the path asked about
// is the path stored.
std::string Text(const QLineEdit* edit) { return BoundSettingsText(edit->text().toStdString()); }

// Starts from the folder and file name of the current path. An empty result means that the user
// cancelled, and the callers then leave their field as it is.
std::optional<std::string> ChooseSavePath(const char* title, const char* extension, const char* filter,
                                          const std::string& current) {
  platform::SaveFileRequest request;
  request.title = title;
  request.filter = filter;
  request.defaultExtension = extension;
  request.folder = GetFolderPart(current);
  request.defaultName = GetFileNamePart(current);
  request.confirmOverwrite = true;
  const auto choice = platform::Ui().ChooseFileToSave(request);
  if (!choice) return std::nullopt;
  return choice->path;
}

}  // namespace

CGpsNmeaDlg::CGpsNmeaDlg(GpsSettings& settings, QWidget* parent) : QDialog(parent), settings_(settings) {
  setObjectName(Number(kTemplateId));
  setFont(PointFont(kFaceUiGothic, 9));
  setWindowTitle(FromUtf8(kTitle));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(FromUtf8("データ形式：\tNMEA-0183    対応センテンス（GGA, RMC）"), this));
  layout->addWidget(new QLabel(FromUtf8("測地系：\tWGS-84"), this));

  auto* portRow = new QHBoxLayout;
  portRow->addWidget(new QLabel(FromUtf8("通信ポート："), this));
  port_ = new QComboBox(this);
  port_->setObjectName(Number(kPortList));
  for (int i = 1; i <= kPortCount; ++i) port_->addItem(QString("COM%1").arg(i));
  // A stored number outside the list selects nothing; OK then stores port 0.
  port_->setCurrentIndex(settings_.port >= 1 && settings_.port <= kPortCount ? settings_.port - 1 : -1);
  portRow->addWidget(port_);
  QPushButton* devices = NumberedButton(FromUtf8("デバイス マネージャ"), kDeviceList, this);
  // In a QDialog a push button is an auto-default button unless told otherwise, and Enter could
  // press it instead of OK.
  devices->setAutoDefault(false);
  portRow->addWidget(devices);
  portRow->addStretch();
  layout->addLayout(portRow);

  const char* checkTexts[] = {"現在位置を画面の中心にする", "軌跡を表示する",  "点データを作成する",
                              "線データを作成する",         "GPXファイルを作成する", "NMEAログファイルを作成する"};
  // The order must match checkTexts, the run of ids from kCentreCheck and the pointer array in
  // Apply. texts starts at the third check: for i = 4 (GPX) the field is texts[2], its id is 1121
  // + 2 = 1123 (kGpxName), and it is kept in names_[2].
  const int values[] = {settings_.centre, settings_.showTrack, settings_.pointLayer,
                        settings_.lineLayer, settings_.gpx, settings_.nmeaLog};
  const std::string* texts[] = {&settings_.pointLayerName, &settings_.lineLayerName, &settings_.gpxPath,
                                &settings_.nmeaLogPath};
  auto* grid = new QGridLayout;
  for (int i = 0; i < 6; ++i) {
    auto* check = new QCheckBox(FromUtf8(checkTexts[i]), this);
    check->setObjectName(Number(kCentreCheck + i));
    check->setChecked(values[i] != 0);
    checks_[static_cast<std::size_t>(i)] = check;
    grid->addWidget(check, i, 0);
    // clicked comes from the user's clicks and not from setChecked, so filling the boxes does not
    // run UpdateEnabling while names_ still has null entries. The constructor therefore calls it
    // once itself at the end.
    connect(check, &QCheckBox::clicked, this, &CGpsNmeaDlg::UpdateEnabling);
    if (i < 2) continue;
    auto* edit = new QLineEdit(FromUtf8(*texts[i - 2]), this);
    edit->setObjectName(Number(kPointName + i - 2));
    names_[static_cast<std::size_t>(i - 2)] = edit;
    grid->addWidget(edit, i, 1);
  }
  gpxBrowse_ = NumberedButton(FromUtf8("参照"), kGpxBrowse, this);
  logBrowse_ = NumberedButton(FromUtf8("参照"), kLogBrowse, this);
  for (QPushButton* b : {gpxBrowse_, logBrowse_}) b->setAutoDefault(false);
  grid->addWidget(gpxBrowse_, 4, 2);
  grid->addWidget(logBrowse_, 5, 2);
  grid->setColumnMinimumWidth(1, 260);
  layout->addLayout(grid);

  QDialogButtonBox* box = OkCancelButtons(this);
  // OK checks first; the box's own accept is replaced.
  QPushButton* ok = box->findChild<QPushButton*>("1");
  if (ok != nullptr) {
    // Left connected, this would close the dialog even when Apply returns false.
    disconnect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(box, &QDialogButtonBox::accepted, this, [this] {
      if (Apply()) accept();
    });
  }
  layout->addWidget(box);

  connect(gpxBrowse_, &QPushButton::clicked, this, &CGpsNmeaDlg::OnBrowseGpx);
  connect(logBrowse_, &QPushButton::clicked, this, &CGpsNmeaDlg::OnBrowseLog);
  connect(devices, &QPushButton::clicked, this, &CGpsNmeaDlg::OnDevices);
  UpdateEnabling();
}

// Needs all checks, fields and browse buttons to exist. A disabled field keeps its text, which
// Apply still stores.
void CGpsNmeaDlg::UpdateEnabling() {
  for (std::size_t i = 0; i < names_.size(); ++i) names_[i]->setEnabled(checks_[i + 2]->isChecked());
  gpxBrowse_->setEnabled(checks_[4]->isChecked());
  logBrowse_->setEnabled(checks_[5]->isChecked());
}

// Works in three passes: required names, questions about existing files, then storing. A refusal
// in the first two returns before settings_ is touched, so the dialog stays open with the old
// settings intact.
bool CGpsNmeaDlg::Apply() {
  const char* needs[] = {kNeedPointName, kNeedLineName, kNeedGpxName, kNeedLogName};
  for (std::size_t i = 0; i < names_.size(); ++i) {
    // Only a checked output needs a name; the field of an unchecked one may be empty.
    if (checks_[i + 2]->isChecked() && names_[i]->text().isEmpty()) {
      ShowWarning("%s", needs[i]);
      return false;
    }
  }
  // Starting truncates the log and ends by replacing the GPX: a walk recorded before is
  // not lost without a word.
  for (std::size_t i : {std::size_t{2}, std::size_t{3}}) {
    if (!checks_[i + 2]->isChecked()) continue;
    const std::string path = Text(names_[i]);
    // With an error code exists() does not throw for a failed lookup; it returns false, and no
    // question is asked. The text is UTF-8, hence u8path.
    std::error_code error;
    if (!std::filesystem::exists(std::filesystem::u8path(path), error)) continue;
    if (platform::Ui().AskYesNo(FormatText(kAskOverwrite, path.c_str())) != platform::Answer::Yes) return false;
  }
  // Index 2 is COM3 and is stored as 3; no selection is index -1 and is stored as 0.
  settings_.port = port_->currentIndex() + 1;
  int* values[] = {&settings_.centre, &settings_.showTrack, &settings_.pointLayer,
                   &settings_.lineLayer, &settings_.gpx, &settings_.nmeaLog};
  for (std::size_t i = 0; i < checks_.size(); ++i) *values[i] = checks_[i]->isChecked() ? 1 : 0;
  // Names are stored for unchecked outputs too, so they reappear when the dialog is next opened on
  // these settings.
  settings_.pointLayerName = Text(names_[0]);
  settings_.lineLayerName = Text(names_[1]);
  settings_.gpxPath = Text(names_[2]);
  settings_.nmeaLogPath = Text(names_[3]);
  return true;
}

void CGpsNmeaDlg::OnBrowseGpx() {
  if (auto path = ChooseSavePath("GPXファイルの選択", "gpx", kGpxFilter, Text(names_[2]))) {
    names_[2]->setText(FromUtf8(*path));
  }
}

void CGpsNmeaDlg::OnBrowseLog() {
  if (auto path = ChooseSavePath("NMEAログファイルの選択", "", kLogFilter, Text(names_[3]))) {
    names_[3]->setText(FromUtf8(*path));
  }
}

// Only ports whose device exists are listed, one per line with a tab between port and device. A
// failed lookup counts as absent, and kNoDevice is shown when no port remains.
void CGpsNmeaDlg::OnDevices() {
  // No program is started: the ports and the devices they stand for are listed instead,
  // with the devices present marked.
  std::string text;
  for (int port = 1; port <= kPortCount; ++port) {
    const std::string device = ComPortDevice(port);
    std::error_code error;
    const bool present = !device.empty() && std::filesystem::exists(device, error);
    if (!present) continue;
    text += "COM" + std::to_string(port) + "\t" + device + "\n";
  }
  if (text.empty()) text = kNoDevice;
  // The list is passed as an argument, so a percent sign in it is not read as a format.
  ShowWarning("%s", text.c_str());
}
