// The batch conversions of the Tools menu: "測地系変換" (33062, the datum conversion menu)
// and "文字コード変換" (33063, the file list of dBase tables to recode), both starting in
// and remembering the document's folder of the conversion tools.
#pragma once

class CKivDoc;

void RunDatumConversion(CKivDoc& doc);
void RunCharacterCodeConversion(CKivDoc& doc);
