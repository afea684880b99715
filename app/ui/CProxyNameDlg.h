// CProxyNameDlg: the proxy settings dialog (template 536, "プロキシサーバーの設定"): the switch
// that sends HTTP through the named proxies and the four texts, address and port of the HTTP
// and of the secure proxy.
//
// It works on a copy of the settings; Result() gives the copy as OK took it, and the caller
// stores it. With the switch on, OK is refused while one of the four texts is empty (the
// first empty one, in the order of the fields, is named). The texts are kept as typed.
#pragma once

#include <QDialog>

#include <array>

#include "app/AppSettings.h"

class QCheckBox;
class QLabel;
class QLineEdit;

class CProxyNameDlg : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kTemplateId = 536;
  static constexpr int kUseProxy = 1021;
  static constexpr int kHttpAddress = 1121;
  static constexpr int kHttpPort = 1122;
  static constexpr int kHttpsAddress = 1123;
  static constexpr int kHttpsPort = 1124;

  explicit CProxyNameDlg(const ProxySettings& settings, QWidget* parent = nullptr);

  const ProxySettings& Result() const { return settings_; }

 public slots:
  void accept() override;

 private:
  // The labels and edits are offered only while the switch is on.
  void EnableFields();

  ProxySettings settings_;
  QCheckBox* use_ = nullptr;
  std::array<QLineEdit*, 4> edits_{};
  std::array<QLabel*, 7> labels_{};
};
