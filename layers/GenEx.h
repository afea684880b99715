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
#include <vector>

#include "formats/dbase/Dbase.h"
#include "layers/Gen.h"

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
  double GetColumnNumber(bool joined, int column, const AttrListRow& row) const;
  std::optional<std::string> GetColumnText(bool joined, int column, const AttrListRow& row) const;

  // Makes sure fields exist (the source layer's, else the default "id") while the table is
  // empty, appends one blank record, and answers the record count.
  int PrepareDbf(const GenEx* source);
  // The flag and buffer of a record (of this table, or of the source layer's with the same
  // layout) replace those of the target record. False for a number outside a table or
  // tables of different record lengths.
  bool CopyRecordBlock(int target, int source);
  bool CopyRecordBlockFrom(int target, const GenEx& source, int sourceRecord);

  // The user-layer image followed by a record block of the records of the objects in it
  // (live, or selected); its whole size, 0 when the image is empty.
  int BuildBinary(std::string& out, const std::string* basePath, bool selectedOnly) const override;
  // The image, then its record block appended to the table (an empty table takes the
  // block's fields; a table of other fields gets blank records). Objects whose records
  // the block did not bring (a damaged or missing block) get blank records, so that every
  // object keeps one. -1 when the buffer is shorter than the image says.
  int ParseBinary(std::span<const std::uint8_t> image, std::vector<FRECT>* rects) override;

 private:
  // Blank records until there is one per object record.
  void FillMissingRecords();

  Dbase table_;
};
