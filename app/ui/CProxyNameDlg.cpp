/*
 * Shows a proxy switch and four text fields, and turns them back into a ProxySettings record. The
 * constructor fills the controls from settings_ and finishes with EnableFields, which greys the
 * fields to match the switch. OK runs accept(), which checks the fields and then overwrites
 * settings_, while Cancel goes to reject() and leaves settings_ alone. The edits, the texts they
 * start with and the empty-field messages share one index order: HTTP address, HTTP port, secure
 * address, secure port.
 */
#include "app/ui/CProxyNameDlg.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/Messages.h"
#include "draw/controls/ui/DialogParts.h"

namespace {

// The message of each field left empty, in the order the fields are checked.
constexpr std::array<const char*, 4> kEmptyFieldMessages = {
    "HTTPサーバーのアドレスを入力して下さい。", "HTTPサーバーのポートを入力して下さい。",
    "Secureサーバーのアドレスを入力して下さい。", "Secureサーバーのポートを入力して下さい。"};

// Labels 1171 to 1177.
constexpr std::array<const char*, 7> kLabels = {"種類", "使用するプロキシのアドレス", "ポート",
                                                "HTTP", "：", "Secure", "："};
// Label i is named kFirstLabel + i, so the last one, index 6, becomes 1177.
constexpr int kFirstLabel = 1171;

}  // namespace

CProxyNameDlg::CProxyNameDlg(const ProxySettings& settings, QWidget* parent)
    : QDialog(parent), settings_(settings) {
  setObjectName(Number(kTemplateId));
  setWindowTitle(QStringLiteral("プロキシサーバーの設定"));
  setFont(PointFont(kFaceShellDlg, 9));

  use_ = new QCheckBox(QStringLiteral("以下のプロキシサーバーを使用する"), this);
  use_->setObjectName(Number(kUseProxy));
  use_->setChecked(settings_.proxyServer != 0);
  // clicked is emitted for the user's clicks and not by setChecked above, so the constructor has
  // to call EnableFields itself at its end.
  connect(use_, &QCheckBox::clicked, this, [this] { EnableFields(); });
  for (std::size_t i = 0; i < labels_.size(); ++i) {
    labels_[i] = new QLabel(QString::fromUtf8(kLabels[i]), this);
    labels_[i]->setObjectName(Number(kFirstLabel + static_cast<int>(i)));
  }
  // The order must match the consecutive ids from kHttpAddress: index 2 gets 1121 + 2 = 1123,
  // which is kHttpsAddress.
  const std::array<const std::string*, 4> texts = {&settings_.httpAddress, &settings_.httpPort,
                                                   &settings_.httpsAddress, &settings_.httpsPort};
  for (std::size_t i = 0; i < edits_.size(); ++i) {
    edits_[i] = new QLineEdit(QString::fromStdString(*texts[i]), this);
    edits_[i]->setObjectName(Number(kHttpAddress + static_cast<int>(i)));
  }

  auto* grid = new QGridLayout;
  grid->addWidget(labels_[0], 0, 0);  // 種類
  grid->addWidget(labels_[1], 0, 1);  // address
  grid->addWidget(labels_[2], 0, 3);  // port
  grid->addWidget(labels_[3], 1, 0);  // HTTP
  grid->addWidget(edits_[0], 1, 1);
  grid->addWidget(labels_[4], 1, 2);
  grid->addWidget(edits_[1], 1, 3);
  grid->addWidget(labels_[5], 2, 0);  // Secure
  grid->addWidget(edits_[2], 2, 1);
  grid->addWidget(labels_[6], 2, 2);
  grid->addWidget(edits_[3], 2, 3);

  auto* ok = NumberedButton(QStringLiteral("OK"), 1, this);
  ok->setDefault(true);
  auto* cancel = NumberedButton(QStringLiteral("ｷｬﾝｾﾙ"), 2, this);
  connect(ok, &QPushButton::clicked, this, &CProxyNameDlg::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ok);
  buttons->addWidget(cancel);

  auto* main = new QVBoxLayout(this);
  main->addWidget(use_);
  main->addLayout(grid);
  main->addLayout(buttons);
  EnableFields();
}

void CProxyNameDlg::EnableFields() {
  const bool on = use_->isChecked();
  for (QLabel* label : labels_) label->setEnabled(on);
  for (QLineEdit* edit : edits_) edit->setEnabled(on);
}

// Stops at the first empty field before anything is written, so a refused OK leaves settings_
// unchanged and the dialog open. With the switch off the check is skipped and empty texts are
// accepted.
void CProxyNameDlg::accept() {
  const bool on = use_->isChecked();
  if (on) {
    for (std::size_t i = 0; i < edits_.size(); ++i) {
      if (!edits_[i]->text().isEmpty()) continue;
      ShowWarning("%s", kEmptyFieldMessages[i]);
      return;
    }
  }
  // The texts are stored with the switch off too, so turning the proxy off does not lose the
  // addresses.
  settings_.proxyServer = on ? 1 : 0;
  settings_.httpAddress = edits_[0]->text().toStdString();
  settings_.httpPort = edits_[1]->text().toStdString();
  settings_.httpsAddress = edits_[2]->text().toStdString();
  settings_.httpsPort = edits_[3]->text().toStdString();
  QDialog::accept();
}
