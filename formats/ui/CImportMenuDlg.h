// The import menu (dialog 331, "インポート") and the export menu (dialog 321, "エクスポート"):
// one push button per exchange format, each ending the dialog with the data kind of its
// format; the close box and Esc end it with the cancel result 2, which is never a kind.
// Captions begin with an ideographic space and are left-aligned.
//
// The export menu is built for the geometry kind of the edit layer: polygons offer no GPX,
// only points offer the CSV tables. Beyond that the caller may switch off, in either menu,
// the formats the program cannot read or write yet, so that no button leads nowhere.
#pragma once

#include <QDialog>

#include <functional>

class CImportMenuDlg : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kTemplateId = 331;
  static constexpr int kCancelResult = 2;
  struct Button {
    int id;
    const char* caption;
    int dataKind;
  };
  static const Button kButtons[11];

  // available(kind) false disables the button of a format the program cannot read yet;
  // none offers every format.
  explicit CImportMenuDlg(const std::function<bool(int)>& available = {}, QWidget* parent = nullptr);

  // Ends the dialog with the data kind of the button id.
  void OnKindButton(int id);

 protected:
  void reject() override { done(kCancelResult); }
};

class CExportMenuDlg : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kTemplateId = 321;
  static constexpr int kCancelResult = 2;
  static const CImportMenuDlg::Button kButtons[8];

  // available(kind) false disables the button of a format that cannot be written; none
  // offers every format the geometry kind allows.
  explicit CExportMenuDlg(int geometryKind, const std::function<bool(int)>& available = {},
                          QWidget* parent = nullptr);

  void OnKindButton(int id);

  // Whether the menu offers the format of kind for a layer of geometryKind.
  static bool Offers(int geometryKind, int dataKind);

 protected:
  void reject() override { done(kCancelResult); }
};
