// The converted fundamental-data files (.vlk) of the document: opening them into the
// backgrounds their heads name (the vector open menu's ".vlk" button and its file dialog),
// saving a background as one through the save dialog (the background save menu), and the
// offer to convert the backgrounds before a work file is written. They work through the
// document's fundamental-data backgrounds and last folders only.
#pragma once

#include <string>
#include <vector>

class CKivDoc;

// Converted files, each into the background its head names (a refused head is reported,
// another kind skipped); the number opened.
int OpenVlkFiles(CKivDoc& doc, const std::vector<std::string>& paths);
// The file dialog of kind 4 in the last .vlk folder, then OpenVlkFiles.
void OpenVlkFilesByDialog(CKivDoc& doc);
// The save dialog of a converted file, then the save of the kind's background (25-27); a
// failure is reported with the path.
void SaveVlkAs(CKivDoc& doc, int dataKind);
// Before a work file is written: the offer to convert each fundamental-data background whose
// sheets do not all come from one converted file, and the save dialog after a Yes.
void OfferVlkConversion(CKivDoc& doc);
