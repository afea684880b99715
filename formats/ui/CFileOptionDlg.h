// The coordinate option dialogs: how the coordinates of a file about to be opened or
// imported are read (datum, plane rectangular zone, drawing unit, geometry of a CSV file).
// Six small modal dialogs of one family; each takes the current answers, shows them, and
// writes them back only on OK. Control numbers: datum 1301/1302, geometry 1303/1304, unit
// 1303-1305, zone list 1231, zone-from-the-file-name 1021, apply to the following files
// 1022 (1021 in the dialogs without a zone).
#pragma once

#include <QDialog>

#include <functional>
#include <string>

class QButtonGroup;
class QCheckBox;
class QComboBox;

// The answers exchanged with the dialogs.
struct FileOptions {
  int datum = 0;     // 0 JGD2011, 1 Tokyo datum
  int geometry = 0;  // 0 points, 1 lines
  int unit = 0;      // 0 metre, 1 centimetre, 2 millimetre
  int zone = 0;      // plane rectangular zone 1-19; 0 none chosen
  bool zoneFromFileName = false;
  bool applyToFollowing = false;
};

class CFileOptionDlg : public QDialog {
 public:
  // Which values a member of the family holds.
  enum Field : unsigned {
    kDatum = 1u,
    kGeometry = 2u,
    kUnit = 4u,
    kZone = 8u,  // the zone list with the zone-from-the-file-name check box
    kApply = 16u,
  };

  // OK: the answers back into the options given, then the dialog ends.
  void accept() override;

 protected:
  // caption: the window's title (a file name or the dialog's own title); hideApply hides
  // the apply check box (the last file of a batch), which reads applyText.
  CFileOptionDlg(int templateId, const std::string& caption, unsigned fields, FileOptions& options,
                 bool hideApply, QWidget* parent,
                 const char* applyText = "以降のファイルも同じ設定を使用する");

 private:
  FileOptions& options_;
  unsigned fields_;
  QButtonGroup* datum_ = nullptr;
  QButtonGroup* geometry_ = nullptr;
  QButtonGroup* unit_ = nullptr;
  QComboBox* zone_ = nullptr;
  QCheckBox* zoneFromFileName_ = nullptr;
  QCheckBox* apply_ = nullptr;
};

// Geographic shapefile backgrounds (dialog 311): the datum and the apply flag.
class CFileBlDlg : public CFileOptionDlg {
 public:
  CFileBlDlg(const std::string& fileName, FileOptions& options, bool hideApply, QWidget* parent = nullptr);
};
// Geographic CSV import (312): geometry, datum, apply.
class CFileBlCsvDlg : public CFileOptionDlg {
 public:
  CFileBlCsvDlg(const std::string& fileName, FileOptions& options, bool hideApply, QWidget* parent = nullptr);
};
// Plane rectangular CSV import (313): geometry, datum, zone, apply.
class CFileXyCsvDlg : public CFileOptionDlg {
 public:
  CFileXyCsvDlg(const std::string& fileName, FileOptions& options, bool hideApply, QWidget* parent = nullptr);
};
// DM backgrounds (314): datum and zone, once for all files.
class CFileXyDmDlg : public CFileOptionDlg {
 public:
  explicit CFileXyDmDlg(FileOptions& options, QWidget* parent = nullptr);
};
// DXF import and backgrounds (315): unit, datum and zone, once for all files.
class CFileXyDxfDlg : public CFileOptionDlg {
 public:
  explicit CFileXyDxfDlg(FileOptions& options, QWidget* parent = nullptr);
};
// Plane rectangular shapefile backgrounds (316): datum, zone, apply.
class CFileXyShpDlg : public CFileOptionDlg {
 public:
  CFileXyShpDlg(const std::string& fileName, FileOptions& options, bool hideApply, QWidget* parent = nullptr);
};

// The rule of every batch that asks per file: with the apply flag set the current answers
// are used without asking; otherwise show(answers, hideApply) asks, hiding the apply check
// box for the last file. False when the user cancelled: this file is skipped, the answers
// (and the apply flag) stay as they were.
bool AskFileOptions(FileOptions& answers, bool lastFile,
                    const std::function<bool(FileOptions& answers, bool hideApply)>& show);
