/*
 * Runs each conversion dialog modally on a local folder string and stores that string back however
 * the dialog ends.
 */
#include "app/commands/ConversionCommands.h"

#include <QApplication>

#include <string>

#include "app/document/CKivDoc.h"
#include "formats/ui/CCnvFileDlg.h"
#include "layers/shp/BatchConversion.h"

void RunDatumConversion(CKivDoc& doc) {
  std::string folder = doc.GetLastFolder(CKivDoc::kFolderSokuchi);
  CCnvSokuchiDlg menu(folder, QApplication::activeWindow());
  menu.exec();
  doc.SetLastFolder(CKivDoc::kFolderSokuchi, folder);
}

void RunCharacterCodeConversion(CKivDoc& doc) {
  // The same slot as the datum conversion: the tool used last decides where either starts next.
  std::string folder = doc.GetLastFolder(CKivDoc::kFolderSokuchi);
  CCnvFileDlg dialog(folder, kConvertCharacterCode, QApplication::activeWindow());
  dialog.exec();
  doc.SetLastFolder(CKivDoc::kFolderSokuchi, folder);
}
