/*
 * Builds a family of modal option dialogs from one constructor: a bit set says which groups of
 * controls are made, and the pointer of a group that was not made stays null. The constructor
 * loads the controls from the caller's FileOptions, and accept() copies back just the values whose
 * controls exist, so a cancelled dialog leaves the caller's answers alone. The derived classes
 * supply only a number, a title, a bit set and the texts. AskFileOptions wraps the showing of such
 * a dialog in the rule for a batch of files.
 */
#include "formats/ui/CFileOptionDlg.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPalette>
#include <QRadioButton>
#include <QVBoxLayout>

#include "draw/controls/ui/DialogParts.h"
#include "draw/ui/OverlayDialogParts.h"

namespace {

// Serves both as the length of the zone list and as the upper bound when a stored zone is checked
// against it.
constexpr int kZoneCount = 19;
constexpr platform::Colour kNoteColour = 0x4040C0;  // RGB(192,64,64) as COLORREF

// A group of radio buttons with their numbers and texts; the button ids are the indexes.
QButtonGroup* AddRadioGroup(QWidget* parent, QVBoxLayout* layout, const char* title,
                            std::initializer_list<std::pair<int, const char*>> buttons) {
  auto* box = new QGroupBox(FromUtf8(title), parent);
  auto* row = new QHBoxLayout(box);
  auto* group = new QButtonGroup(parent);
  // The ids count from 0 in the order of the entries passed in, and accept() stores them as the
  // answers. The order therefore carries meaning: "cm" stands second in the unit group, so
  // choosing it gives unit 1.
  int index = 0;
  for (const auto& [id, text] : buttons) {
    QRadioButton* radio = overlay_dialog::MakeRadio(box, id, FromUtf8(text));
    row->addWidget(radio);
    group->addButton(radio, index++);
  }
  layout->addWidget(box);
  return group;
}

// checkedId() is -1 while no button of the group is checked; the fallback then keeps the earlier
// answer instead of storing -1.
int CheckedIndex(const QButtonGroup* group, int fallback) {
  const int id = group->checkedId();
  return id < 0 ? fallback : id;
}

}  // namespace

// options is held by reference until accept() writes to it, so it must outlive the dialog.
CFileOptionDlg::CFileOptionDlg(int templateId, const std::string& caption, unsigned fields,
                               FileOptions& options, bool hideApply, QWidget* parent,
                               const char* applyText)
    : QDialog(parent), options_(options), fields_(fields) {
  setObjectName(Number(templateId));
  setFont(PointFont(kFaceUiGothic, 9));
  setWindowTitle(FromUtf8(caption));
  auto* layout = new QVBoxLayout(this);
  // The geometry and unit groups both use the numbers 1303 and 1304, so one dialog cannot hold
  // both without duplicate object names. None of the derived classes sets both bits.
  if (fields & kGeometry) {
    geometry_ = AddRadioGroup(this, layout, "データの種類", {{1303, "点データ"}, {1304, "線データ"}});
    CheckButtonAt(geometry_, options.geometry);
  }
  if (fields & kUnit) {
    unit_ = AddRadioGroup(this, layout, "作図単位", {{1303, "m"}, {1304, "cm"}, {1305, "mm"}});
    CheckButtonAt(unit_, options.unit);
  }
  if (fields & kDatum) {
    datum_ = AddRadioGroup(this, layout, "測地系", {{1301, "世界測地系"}, {1302, "日本測地系"}});
    CheckButtonAt(datum_, options.datum);
  }
  if (fields & kZone) {
    auto* box = new QGroupBox(FromUtf8("平面直角座標系の系番号"), this);
    auto* column = new QVBoxLayout(box);
    auto* note = new QLabel(FromUtf8("投影情報ファイル（.prj）があれば、設定は不要です。"), box);
    note->setObjectName("1171");
    QPalette palette = note->palette();
    palette.setColor(QPalette::WindowText, ToQColor(kNoteColour));
    note->setPalette(palette);
    column->addWidget(note);
    zone_ = new QComboBox(box);
    zone_->setObjectName("1231");
    for (int z = 1; z <= kZoneCount; ++z) zone_->addItem(QString::number(z));
    // Zone 9 selects row 8. Zone 0, or a stored value outside 1-19, gives row -1, which leaves the
    // list with nothing selected; accept() turns that back into 0.
    zone_->setCurrentIndex(options.zone >= 1 && options.zone <= kZoneCount ? options.zone - 1 : -1);
    column->addWidget(zone_);
    zoneFromFileName_ = overlay_dialog::MakeCheck(box, 1021, FromUtf8("ファイル名を優先する"));
    zoneFromFileName_->setChecked(options.zoneFromFileName);
    column->addWidget(zoneFromFileName_);
    column->addWidget(new QLabel(FromUtf8("（先頭の２文字を系番号とする）"), box));
    layout->addWidget(box);
  }
  if (fields & kApply) {
    // Without a zone list the apply check box takes the number 1021.
    const bool datumOnly = !(fields & kZone);
    apply_ = overlay_dialog::MakeCheck(this, datumOnly ? 1021 : 1022, FromUtf8(applyText));
    apply_->setChecked(options.applyToFollowing);
    // A hidden box still exists and accept() still reads it, so the flag then comes back as it was
    // loaded.
    apply_->setVisible(!hideApply);
    layout->addWidget(apply_);
  }
  // The buttons are made without a place of their own: they go in a row under the groups.
  layout->addLayout(overlay_dialog::OkCancelRow(this));
}

// The values are stored before QDialog::accept() ends the modal loop, so whoever reacts to the
// result finds the new answers in place.
void CFileOptionDlg::accept() {
  if (datum_ != nullptr) options_.datum = CheckedIndex(datum_, options_.datum);
  if (geometry_ != nullptr) options_.geometry = CheckedIndex(geometry_, options_.geometry);
  if (unit_ != nullptr) options_.unit = CheckedIndex(unit_, options_.unit);
  if (zone_ != nullptr) {
    options_.zone = zone_->currentIndex() + 1;  // 0 when no line is selected
    options_.zoneFromFileName = zoneFromFileName_->isChecked();
  }
  if (apply_ != nullptr) options_.applyToFollowing = apply_->isChecked();
  QDialog::accept();
}

CFileBlDlg::CFileBlDlg(const std::string& fileName, FileOptions& options, bool hideApply, QWidget* parent)
    : CFileOptionDlg(311, fileName, kDatum | kApply, options, hideApply, parent,
                     "以降のファイルも同じ測地系を使用する") {}

CFileBlCsvDlg::CFileBlCsvDlg(const std::string& fileName, FileOptions& options, bool hideApply, QWidget* parent)
    : CFileOptionDlg(312, fileName, kGeometry | kDatum | kApply, options, hideApply, parent) {}

CFileXyCsvDlg::CFileXyCsvDlg(const std::string& fileName, FileOptions& options, bool hideApply, QWidget* parent)
    : CFileOptionDlg(313, fileName, kGeometry | kDatum | kZone | kApply, options, hideApply, parent) {}

// Without kApply no apply box is made, so the true given for hideApply has no effect and
// applyToFollowing is left as it was.
CFileXyDmDlg::CFileXyDmDlg(FileOptions& options, QWidget* parent)
    : CFileOptionDlg(314, "DM（デジタルマッピング）", kDatum | kZone, options, true, parent) {}

CFileXyDxfDlg::CFileXyDxfDlg(FileOptions& options, QWidget* parent)
    : CFileOptionDlg(315, "DXFファイル", kUnit | kDatum | kZone, options, true, parent) {}

CFileXyShpDlg::CFileXyShpDlg(const std::string& fileName, FileOptions& options, bool hideApply, QWidget* parent)
    : CFileOptionDlg(316, fileName, kDatum | kZone | kApply, options, hideApply, parent) {}

// With three files and the flag ticked at the first, show runs once: the second and third calls
// return true at once and the first file's answers stay in use.
bool AskFileOptions(FileOptions& answers, bool lastFile,
                    const std::function<bool(FileOptions& answers, bool hideApply)>& show) {
  if (answers.applyToFollowing) return true;
  // show works on a copy, so whatever it changed before returning false is dropped.
  FileOptions asked = answers;
  if (!show(asked, lastFile)) return false;
  answers = asked;
  return true;
}
