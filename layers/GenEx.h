// GenEx: the shapefile-backed user layer. A user layer (Gen) whose objects came from a
// shapefile and whose table of values is that shapefile's dBase table: object n of the
// layer's kind owns record n of the table. Records are never removed while the layer is
// open (a deleted object keeps its record); every object added gets a record (PrepareDbf),
// and an object made from another gets a copy of its record (CopyRecordBlock...). Saving
// writes the attribute CSV, ".shp", ".shx", ".dbf" and ".prj" of the live objects only, so
// record numbers are compact again once the layer is read back.
//
// The table's fields take the place of a joined CSV table: GetJoinedRowCount answers the
// number of fields, and joined columns of lists and searches read the table.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "formats/dbase/Dbase.h"
#include "layers/Gen.h"

struct SearchConditionSet;

class GenEx : public Gen {
 public:
  GenEx();

  bool HasDbf() const override { return true; }
  Dbase& Table() { return table_; }
  const Dbase& Table() const { return table_; }

  // Reads the shapefile at path as this (empty) layer: objects with default styles, the
  // attribute CSV of the same name (empty records without one), the table in object order,
  // extent and coordinate description (datum JGD2011 when the ".prj" named none). The
  // conversion to degrees is the caller's. Results of the readers returned; 18 after a
  // message or a cancelled label pass.
  ResultCode Load(const std::string& path) override;
  // Writes the attribute CSV and the shapefile set of the live objects to path (the
  // layer's own when empty), in the plane or UTM zone the layer came from. 1; 18 when the
  // CSV or the projection failed (after the message); the shapefile writer's result.
  ResultCode Save(const std::string& path) override;

  // The number of fields: a value above 0 tells callers that joined columns are there.
  int GetFieldCount() const { return table_.FieldCount(); }
  int GetJoinedRowCount() const override { return GetFieldCount(); }
  // Joined: the table's field name; otherwise the attribute field's.
  std::string GetFieldName(bool joined, int index) const override;
  // "GENEX_PNT", "GENEX_ARC", "GENEX_POL", with "_MER" in Web Mercator.
  std::string ClipboardFormat() const override;

  // Column values by the list numbering; joined columns come from the table (the row's
  // object index is its record), 1e-12 or none where there is no value.
  double GetColumnNumber(bool joined, int column, const AttrListRow& row) const override;
  std::optional<std::string> GetColumnText(bool joined, int column,
                                           const AttrListRow& row) const override;

  // Makes sure fields exist (the source layer's, else the default "id") while the table is
  // empty, appends one blank record, and answers the record count.
  int PrepareDbf(const Gen* source) override;
  // The flag and buffer of a record (of this table, or of the source layer's with the same
  // field descriptors) replace those of the target record. False for a number outside a
  // table or tables of other fields (the target record stays blank).
  bool CopyRecordBlock(int target, int source) override;
  bool CopyRecordBlockFrom(int target, const Gen& source, int sourceRecord) override;
  bool TakesRecordsOf(const Gen& source) const override;

  // The user-layer image followed by a record block of the records of the objects in it
  // (live, or selected); its whole size, 0 when the image is empty.
  int BuildBinary(std::string& out, const std::string* basePath, bool selectedOnly) const override;
  // The image, then its record block appended to the table (an empty table takes the
  // block's fields; a table of other fields gets blank records). Objects whose records
  // the block did not bring (a damaged or missing block) get blank records, so that every
  // object keeps one. -1 when the buffer is shorter than the image says.
  int ParseBinary(std::span<const std::uint8_t> image, std::vector<FRECT>* rects) override;
  // The length the image at the head of payload states (the size word of its header); 0
  // when payload is shorter than that or the word is no length.
  std::size_t ImageLengthOf(std::span<const std::uint8_t> payload) const override;
  // The record block behind the image, appended when it brings exactly one record per
  // object still without one (an empty table takes its fields; a table of other fields
  // gets blank records); blank records for the objects it leaves without one (a damaged,
  // missing or miscounted block), so that object n always owns record n.
  void AppendPayloadRecords(std::span<const std::uint8_t> rest) override;

  // --- The table's edits, searches and transfers (GenExDbf.cpp) ------------------------
  // Edits of records run under one undo group each (a snapshot of every record before it
  // changes, then its marker), count one modification of the layer and leave the redraw
  // to the caller; a group in which nothing changed is dropped again.

  // One row per live (or selected) object in object order, numbered from 1; the row's
  // object index is its record. The number of rows.
  int ListDbfRows(std::vector<AttrListRow>& rows, bool selectedOnly) const;
  // The first record of the clipboard's "SHP_DBF" block written over each listed record
  // (negative numbers and numbers outside the table skipped), under "DBFの変更". False,
  // after the warning, without a block, with an empty block or one of other fields; false
  // when no record changed.
  bool PasteDbfRecords(const std::vector<int>& records) override;
  // The record block of one record on the clipboard as "SHP_DBF"; false after the message
  // when the clipboard would not take it, false without a message for no such record.
  bool CopyDbfRecordToClipboard(int record) const;
  // The clipboard's text written into field of each listed record, under "DBFの変更".
  bool PasteDbfFields(const std::vector<int>& records, int field) override;
  // One value of the card's in-place edit: field of record set to text under "DBFの変更"
  // (snapshot, value, marker, the object's class), the edit count left to the caller. False,
  // recording nothing, for a read-only layer, a missing record or field, or a text equal to
  // the stored value.
  bool SetDbfValue(int record, int field, std::string_view text);
  // The text written into field of every selected live object, under "DBFの一括変更"; the
  // number of records changed (0 for a field outside the table).
  int SetDbfFieldOfSelection(int field, std::string_view text);

  // Whether record meets the rows of set: string rows over the field texts, numeric rows
  // over the numbers of integer and real fields and over the texts of text fields as the
  // joined CSV search reads them (a text that is no number, or a field without a number,
  // meets only "≠"). Rows naming a field outside the table, or a match kind outside their
  // search, are not used.
  bool MatchesDbfCondition(const SearchConditionSet& set, int record) const;
  // Clears the selection and selects every live object whose record meets set, passing
  // over objects hidden by their colour class; polygons with their boundary lines. Unless
  // the set is quiet: "%s レイヤは非表示です。" for a layer that cannot be selected now,
  // "該当するデータが見つかりませんでした。" when nothing matched, else the selection's
  // redraw and window. The count selected.
  int SelectByDbfCondition(const SearchConditionSet& set);

  // Source code of each field (in field order; a missing entry, -1 and codes above 10
  // leave the field): 0-8 the attribute text of that number, 9 a line's length or a
  // polygon's area, 10 a polygon's perimeter (0 where the object has no such measure).
  // Every live object; no undo.
  void CopyAttributesToDbf(std::span<const int> sourceCodes);
  // The mapped fields' texts into the attribute records and the mapped styles read as
  // integers, for every live object; entries outside the table are left. No undo.
  void CopyDbfToAttributes(const AttributeMapping& mapping);
  // The records of the selected objects as CSV (Dbase::WriteCsv). 10 without a path; 18
  // after "選択されているデータがありません。" when nothing is selected.
  ResultCode WriteSelectedDbfAsCsv(const std::string& path) const;
  // The members "name":"text" of the listed fields of record, joined by ",", appended to
  // out (no braces).
  void WriteGeoJsonProperties(std::string& out, std::span<const int> fields, int record) const;
  // The GeoJSON export's columns are dBase field numbers; the object index is the record.
  void WriteGeoJsonProperties(std::string& out, std::span<const int> fields, int index,
                              std::int32_t id) const override;

  // --- Formulas over the table ----------------------------------------------------------
  // Compiles a label formula in string mode against the names of the label context the
  // display settings choose: "UserID" and the attribute names, or the table's field
  // names. The references go to FormulaFields(). False after the compiler's message.
  bool CompileLabelFormula(std::string_view formula);
  // The evaluator input of a formula compiled against the field names (FormulaFields())
  // for one record. Numeric mode: each reference as the ESC form of the field's number
  // (1e-12 where there is none). String mode: each reference as a value slot, its text
  // (integers "%d", reals with the field's decimals, empty where there is none) appended
  // to values, so that no value is ever read as part of the formula.
  std::string ExpandDbfFormula(int record, std::string_view formula, bool stringMode,
                               std::vector<std::string>* values) const;
  // Evaluates formula for every live (or selected) object's record and writes the result
  // to outputField, under the undo group "DBFのフィールド演算". True when the calculation
  // ran, also when it stopped at a failing record (its message shown; the records before
  // it keep their values); false for no record ("演算するデータがありません。"), an output
  // field outside the table or a formula that does not compile.
  bool CalculateDbfField(std::string_view formula, int outputField, bool selectedOnly,
                         bool stringMode);

  // The undo form of a record: its deletion flag and buffer.
  bool EncodeDbfRecord(int record, std::string& out) const override;
  bool RestoreDbfRecord(int record, std::span<const std::uint8_t> bytes) override;

 private:
  // Opens group on the undo stack after making room for a snapshot and a marker of every
  // record; false (after the memory message) when that room cannot be had.
  bool BeginRecordEdits(const char* group, std::span<const int> records);
  // Snapshot of record (kind 7) before it changes; false when nothing could be recorded.
  bool SnapshotRecord(int record);
  // The object of a changed dBase record takes its class again, in the open undo group,
  // while the classes are shown.
  void ReclassifyRecord(int record);
  // The end of an edit of records: one modification and the data windows refreshed when
  // changed is above 0, else the empty group dropped.
  void EndRecordEdits(int changed);
  // An object that the shown colour classes leave out.
  bool HiddenByClass(int index) const;

  // Blank records until there is one per object record.
  void FillMissingRecords();

  Dbase table_;
};
