// The document's layer windows and their View menu commands: the display-items panel
// ("表示項目の設定"), the snap-layer window ("スナップレイヤの設定") and the read-only layer
// window ("読み取り専用レイヤの設定"). Each is made by the first command and kept as long as
// the document; the command then shows a hidden window (refilled) or hides a shown one.
// The snap window is rebuilt whenever the list of user layers changes while it shows.
#pragma once

#include <memory>

#include "app/CommandTarget.h"

class CKivDoc;
class CLayerDispDlg;
class CLayerSetDlg;
class CLayerSnapDlg;

class DocLayerWindows : public CommandTarget {
 public:
  // doc: what the windows show and change; the windows take it as it is.
  explicit DocLayerWindows(CKivDoc& doc);
  ~DocLayerWindows();
  DocLayerWindows(const DocLayerWindows&) = delete;
  DocLayerWindows& operator=(const DocLayerWindows&) = delete;

  // The windows; none before their first command.
  CLayerDispDlg* LayerPanel() const { return layerPanel_.get(); }
  CLayerSnapDlg* SnapWindow() const { return snapWindow_.get(); }
  CLayerSetDlg* ReadOnlyWindow() const { return readOnlyWindow_.get(); }
  // The three commands.
  void OnShowLayerPanel();
  void OnSnapLayers();
  void OnReadOnlyLayers();
  // Rebuilds the snap window's rows when it shows.
  void RefreshSnapWindow();
  // Every window that exists is refilled (after a work file was read).
  void RefreshAll();

 private:
  CKivDoc& doc_;
  std::unique_ptr<CLayerDispDlg> layerPanel_;
  std::unique_ptr<CLayerSnapDlg> snapWindow_;
  std::unique_ptr<CLayerSetDlg> readOnlyWindow_;
};
