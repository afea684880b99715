/*
 * Builds three windows around web services. The first lets the user pick a map service and writes
 * its index into the caller's variable; the second groups download links under headings and starts
 * the tile download through a callback; the third shows a notice with links to the terms of the
 * data sources. Links in the last two are made by AddLink, which gets the address from a WebPage
 * value and stores the control number as the object name, so that Link can find the control again.
 */
#include "tiles/ui/CWebDlgs.h"

#include <QButtonGroup>
#include <QCursor>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <vector>

#include "draw/controls/ui/CHrefStatic.h"
#include "draw/controls/ui/DialogParts.h"
#include "tiles/WebSites.h"

namespace {

// One link to be made: id becomes the object name, and text is a UTF-8 string that the row points
// to without owning it.
struct LinkRow {
  int id;
  const char* text;
  WebPage page;
};

// The tooltip shows the same address the link is given, so the user can see the target before
// clicking.
void SetUpLink(CHrefStatic* link, WebPage page) {
  const std::string address = WebPageAddress(page);
  link->SetLink(address);
  link->SetColours(kWebLinkColour, kWebLinkHoverColour);
  link->SetToolTipText(address);
}

// The link belongs to parent, which deletes it; the returned pointer is only for access.
CHrefStatic* AddLink(QWidget* parent, QVBoxLayout* layout, const LinkRow& row) {
  auto* link = new CHrefStatic(parent);
  link->setObjectName(Number(row.id));
  link->setText(FromUtf8(row.text));
  SetUpLink(link, row.page);
  layout->addWidget(link);
  return link;
}

// Groups and headings take their own colour, which the style must not override.
QLabel* AddHeading(QWidget* parent, QVBoxLayout* layout, int id, const char* text) {
  auto* label = new QLabel(FromUtf8(text), parent);
  label->setObjectName(Number(id));
  // Changing a copy of the label's own palette leaves its other colour roles as they were.
  QPalette p = label->palette();
  p.setColor(QPalette::WindowText, ToQColor(kWebHeadingColour));
  label->setPalette(p);
  layout->addWidget(label);
  return label;
}

QGroupBox* AddGroup(QWidget* parent, QVBoxLayout* layout, int id, const char* title) {
  auto* group = new QGroupBox(FromUtf8(title), parent);
  group->setObjectName(Number(id));
  QPalette p = group->palette();
  p.setColor(QPalette::WindowText, ToQColor(kWebHeadingColour));
  group->setPalette(p);
  layout->addWidget(group);
  return group;
}

}  // namespace

// --- CWebMapDlg --------------------------------------------------------------------------

CWebMapDlg::CWebMapDlg(int* selection, QWidget* parent) : QDialog(parent), selection_(selection) {
  // selection_ is read below and written in accept, so it must not be null and must outlive the
  // dialog.
  setObjectName(Number(kTemplateId));
  setWindowTitle(QStringLiteral("Web地図サービス"));
  auto* layout = new QVBoxLayout(this);
  auto* box = new QGroupBox(QStringLiteral("Webサイト"), this);
  auto* column = new QVBoxLayout(box);
  services_ = new QButtonGroup(this);
  for (int i = 0; i < kWebMapServices; ++i) {
    auto* radio = new QRadioButton(FromUtf8(WebMapServiceOf(i).radioText), box);
    radio->setObjectName(Number(kFirstRadio + i));
    // The button id is the service index itself, so checkedId can be stored without conversion;
    // only the object name is offset by kFirstRadio.
    services_->addButton(radio, i);
    column->addWidget(radio);
  }
  layout->addWidget(box);
  CheckButtonAt(services_, *selection_);
  auto* buttons = new QDialogButtonBox(this);
  QPushButton* ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
  ok->setObjectName(Number(1));
  ok->setDefault(true);
  QPushButton* cancel = buttons->addButton(QStringLiteral("ｷｬﾝｾﾙ"), QDialogButtonBox::RejectRole);
  cancel->setObjectName(Number(2));
  connect(buttons, &QDialogButtonBox::accepted, this, &CWebMapDlg::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &CWebMapDlg::reject);
  layout->addWidget(buttons);
}

void CWebMapDlg::accept() {
  // With no service checked, the id is -1 and the caller's value stays, though the dialog still
  // closes as accepted. Cancel does not come through here, so it leaves the value alone too.
  if (services_->checkedId() >= 0) *selection_ = services_->checkedId();
  QDialog::accept();
}

// --- CWebDownLoadDlg ---------------------------------------------------------------------

CWebDownLoadDlg::CWebDownLoadDlg(std::function<void()> gsiDownload, QWidget* parent)
    : QWidget(parent, Qt::Tool), gsiDownload_(std::move(gsiDownload)) {
  setObjectName(Number(kTemplateId));
  setWindowTitle(QStringLiteral("背景地図や各種データのダウンロード"));
  auto* layout = new QVBoxLayout(this);

  QGroupBox* maps = AddGroup(this, layout, 1171, "背景地図");
  auto* mapColumn = new QVBoxLayout(maps);
  AddHeading(maps, mapColumn, 1173, "ベクタ");
  // The rows that follow appear in the order of these calls, each in the column of the group
  // passed as its parent.
  AddLink(maps, mapColumn, {1181, "国土地理院　基盤地図情報　基本項目", WebPage::kFgdTop});
  AddHeading(maps, mapColumn, 1174, "ラスタ（地図画像）");
  QPushButton* gsi = NumberedButton(QStringLiteral(" 国土地理院　地理院地図"), kGsiDownloadButton, maps);
  connect(gsi, &QPushButton::clicked, this, [this] { OnGsiDownload(); });
  mapColumn->addWidget(gsi);
  AddHeading(maps, mapColumn, 1175, "標高メッシュ");
  AddLink(maps, mapColumn, {1182, "国土地理院　基盤地図情報　数値標高モデル", WebPage::kFgdTop});
  AddLink(maps, mapColumn, {1183, "ASTER全球3次元地形データ（ASTER GDEM）", WebPage::kAsterGdemTop});

  QGroupBox* data = AddGroup(this, layout, 1172, "各種データ");
  auto* dataColumn = new QVBoxLayout(data);
  AddHeading(data, dataColumn, 1176, "シェープファイル（経緯度座標系）");
  AddLink(data, dataColumn, {1184, "環境省　生物多様性センター　自然環境調査Web-GIS", WebPage::kBiodiversityGis});
  AddLink(data, dataColumn, {1185, "国土交通省　国土政策局　国土数値情報", WebPage::kLandInfoTop});
  AddLink(data, dataColumn, {1186, "国土交通省　国土政策局　国土調査（土地分類調査・水調査）", WebPage::kLandSurvey});
  AddHeading(data, dataColumn, 1177, "CSVファイル");
  AddLink(data, dataColumn, {1187, "東京大学　CSVアドレスマッチングサービス", WebPage::kCsvGeocoding});
  AddHeading(data, dataColumn, 1178, "国勢調査、事業所・企業統計調査データ");
  AddLink(data, dataColumn, {1188, "総務省　統計局　地図で見る統計（統計ＧＩＳ）", WebPage::kStatisticsGis});

  adjustSize();
  // The window's top left corner goes kLeftOfCursor to the left of the cursor and kAboveCursor
  // above it. With a cursor at x = 500, the left edge is at 500 - kLeftOfCursor.
  move(QCursor::pos() - QPoint(kLeftOfCursor, kAboveCursor));
  maps->setFocus();
}

// The search goes through nested children, which it must, as the links sit inside the group boxes.
// It also matches the type, so the number of a heading or group, such as 1171, gives null here.
CHrefStatic* CWebDownLoadDlg::Link(int id) const { return findChild<CHrefStatic*>(Number(id)); }

void CWebDownLoadDlg::OnGsiDownload() {
  // The window is hidden before the callback runs, so it is out of the way of whatever that opens.
  // It is not destroyed and can be shown again.
  hide();
  // An empty callback is allowed; the button then only hides the window.
  if (gsiDownload_) gsiDownload_();
}

// --- CWebNoteDlg -------------------------------------------------------------------------

CWebNoteDlg::CWebNoteDlg(QWidget* parent) : QDialog(parent) {
  setObjectName(Number(kTemplateId));
  setWindowTitle(QStringLiteral("ダウンロードデータの使用上の注意"));
  auto* layout = new QVBoxLayout(this);
  auto* note = new QLabel(
      QStringLiteral("ダウンロードしたデータを使用する前に、下記の各サイトで、それぞれのデータの権利と"
                     "利用条件を必ず確認して下さい。\nダウンロードしたデータの使用によって生じた結果について、"
                     "作者は一切の責任を負いません。"),
      this);
  note->setWordWrap(true);
  layout->addWidget(note);
  // These numbers count only within this dialog: 1171 is a link here but a group box in
  // CWebDownLoadDlg. Rows 1173 and 1174 share one page of terms.
  const std::vector<LinkRow> rows = {
      {1171, "国土地理院　基盤地図情報", WebPage::kFgdFaq},
      {1172, "国土地理院　地理院地図", WebPage::kGsiMapUse},
      {1173, "国土交通省　国土政策局　国土数値情報", WebPage::kLandInfoTerms},
      {1174, "国土交通省　国土政策局　国土調査（土地分類調査・水調査）", WebPage::kLandInfoTerms},
      {1175, "環境省　生物多様性センター　自然環境調査Web-GIS", WebPage::kBiodiversityUse},
      {1176, "東京大学　CSVアドレスマッチングサービス", WebPage::kCsvGeocodingTop},
      {1177, "総務省統計局　地図で見る統計（統計ＧＩＳ）", WebPage::kStatisticsTerms},
      {1178, "ASTER全球3次元地形データ（ASTER GDEM）", WebPage::kAsterGdemPage},
  };
  for (const LinkRow& row : rows) AddLink(this, layout, row);
  auto* buttons = new QDialogButtonBox(this);
  QPushButton* ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
  ok->setObjectName(Number(1));
  ok->setDefault(true);
  // OK is the only button, but Escape still closes the dialog through QDialog::reject.
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  layout->addWidget(buttons);
}

// Gives null for a number that no link in this dialog has, so callers must stay within 1171-1178
// or test the result.
CHrefStatic* CWebNoteDlg::Link(int id) const { return findChild<CHrefStatic*>(Number(id)); }
