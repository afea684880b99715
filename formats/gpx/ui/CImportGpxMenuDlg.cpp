/*
 * Builds one row per import product, a check box beside a name field, and turns the user's ticks
 * into switches and layer names. SetSource must run before the dialog shows: it stores the counts
 * that HasGroup tests and keeps a pointer to the options, then resets the rows. OnOk checks the
 * rows first and writes to the options only when they pass, so a refused OK or a cancel leaves the
 * options untouched.
 */
#include "formats/gpx/ui/CImportGpxMenuDlg.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cstdio>

#include "common/Messages.h"
#include "common/PathUtil.h"
#include "draw/controls/ui/DialogParts.h"

using formats::gpx::GpxLayerOptions;
using formats::gpx::kGpxProductCount;

namespace {

// The caption and the name formats go through Format, so each must hold exactly one %s.
constexpr const char* kCaption = "GPXファイル %s の読み込み";
constexpr const char* kNothingTicked = "読み込むデータ形式にチェックを入れて下さい。";
constexpr const char* kNoName = "レイヤの名称を入力して下さい。";
// The default layer names of products 1 to 7, filled with the file's title.
constexpr const char* kNameFormats[kGpxProductCount] = {
    "%s_wpt.gen", "%s_rte_p.gen", "%s_rte.gen", "%s_rte_a.gen",
    "%s_trk_p.gen", "%s_trk.gen", "%s_trk_a.gen"};

// The first call only measures and the second writes; the extra byte is the string's own
// terminator. "%s_wpt.gen" with "tour" measures 12 characters. A failed measure gives an empty
// string.
std::string Format(const char* format, const std::string& text) {
  const int n = std::snprintf(nullptr, 0, format, text.c_str());
  std::string out(static_cast<std::size_t>(n > 0 ? n : 0), '\0');
  std::snprintf(out.data(), out.size() + 1, format, text.c_str());
  return out;
}

}  // namespace

CImportGpxMenuDlg::CImportGpxMenuDlg(QWidget* parent) : QDialog(parent) {
  setObjectName(Number(kTemplateId));
  setFont(PointFont(kFaceUiGothic, 9));
  auto* layout = new QVBoxLayout(this);
  auto* grid = new QGridLayout;
  grid->addWidget(new QLabel(FromUtf8("レイヤの名称"), this), 0, 1);
  // A scratch object: KindLabel depends on kind, so the loop sets kind to each product number in
  // turn to get the seven labels.
  GpxLayerOptions labels;
  for (int i = 0; i < kGpxProductCount; ++i) {
    labels.kind = i + 1;
    auto* check = new QCheckBox(FromUtf8(labels.KindLabel()), this);
    check->setObjectName(Number(kFirstCheck + i));
    auto* name = new QLineEdit(this);
    name->setObjectName(Number(kFirstName + i));
    name->setMinimumWidth(220);
    grid->addWidget(check, i + 1, 0);
    grid->addWidget(name, i + 1, 1);
    checks_[static_cast<std::size_t>(i)] = check;
    names_[static_cast<std::size_t>(i)] = name;
  }
  layout->addLayout(grid);
  auto* buttons = new QDialogButtonBox(this);
  QPushButton* ok = buttons->addButton(FromUtf8("OK"), QDialogButtonBox::AcceptRole);
  ok->setObjectName("1");
  QPushButton* cancel = buttons->addButton(FromUtf8("ｷｬﾝｾﾙ"), QDialogButtonBox::RejectRole);
  cancel->setObjectName("2");
  // OK goes to OnOk rather than straight to accept, so the dialog stays open when the input is
  // refused.
  connect(ok, &QPushButton::clicked, this, &CImportGpxMenuDlg::OnOk);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  layout->addWidget(buttons);
}

// The tests depend on their order: the waypoint product is taken out first, so the comparison
// after it covers just the route products, and what remains comes from tracks.
bool CImportGpxMenuDlg::HasGroup(int product) const {
  if (product == formats::gpx::kGpxWaypointsToPoints) return waypoints_ > 0;
  if (product <= formats::gpx::kGpxRoutesToPolygons) return routes_ > 0;
  return tracks_ > 0;
}

void CImportGpxMenuDlg::SetSource(GpxLayerOptions& options, const std::string& path,
                                  int waypoints, int routes, int tracks) {
  options_ = &options;
  waypoints_ = waypoints;
  routes_ = routes;
  tracks_ = tracks;
  setWindowTitle(FromUtf8(Format(kCaption, GetFileNamePart(path))));
  const std::string title = GetFileTitlePart(path);
  for (int product = 1; product <= kGpxProductCount; ++product) {
    const bool has = HasGroup(product);
    // Disabling a box does not untick it, so a tick left from an earlier source is removed here.
    Check(product)->setChecked(false);
    Check(product)->setEnabled(has);
    NameEdit(product)->setEnabled(has);
    NameEdit(product)->setText(has ? FromUtf8(Format(kNameFormats[product - 1], title)) : QString());
  }
}

void CImportGpxMenuDlg::OnOk() {
  bool any = false;
  for (int product = 1; product <= kGpxProductCount; ++product) {
    if (!Check(product)->isChecked()) continue;
    // Set before the name is tested, so a ticked row without a name brings the name message and
    // not the one about ticks.
    any = true;
    // A name of blanks is a name.
    if (NameEdit(product)->text().isEmpty()) {
      ShowWarning("%s", kNoName);
      return;
    }
  }
  if (!any) {
    ShowWarning("%s", kNothingTicked);
    return;
  }
  if (options_ != nullptr) {
    for (int product = 1; product <= kGpxProductCount; ++product) {
      // Products of a group the file lacks are skipped, so their entries in the options keep the
      // values they had.
      if (!HasGroup(product)) continue;
      const auto i = static_cast<std::size_t>(product - 1);
      options_->products[i] = Check(product)->isChecked() ? 1 : 0;
      // The name is stored for unticked products too, and there it may be empty.
      options_->layerNames[i] = NameEdit(product)->text().toStdString();
    }
  }
  accept();
}
