// GenRecordCodec: the byte forms of a user layer's records (GenRecords.h) and attribute
// records (GENATR), little-endian without padding. One codec writes and reads two forms,
// so that every field of a record is met in one place:
//   - the file form: the records of the binary layer file and of the clipboard's object
//     image (formats/binary/LayerImage.h). It keeps what the file keeps: no state, no
//     class colours, no measures, no extents (a line's extent is computed on reading).
//     Version 5 is written; versions 3 to 6 are read.
//   - the snapshot form: the undo stacks' copy of a record. It keeps every field, texts
//     as UTF-8 with a 32-bit length, so that undo restores exactly what was there.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "layers/GENATR.h"
#include "layers/GenRecords.h"

class ByteReader;

class GenRecordCodec {
 public:
  // The snapshot form.
  static GenRecordCodec Snapshot() { return GenRecordCodec(false, 0); }
  // The file form of an image of version (3 to 6) for reading; writing always gives the
  // records of the version written (5).
  static GenRecordCodec File(int version);

  void Write(std::string& out, const GenPoint& point) const;
  void Write(std::string& out, const GenLine& line) const;
  // In the file form a polygon's line indexes are written through lineNumbers (lineNumbers[i]
  // for line i; 0 for an index outside it); without lineNumbers as they are stored.
  void Write(std::string& out, const GenPolygon& polygon,
             std::span<const std::int32_t> lineNumbers = {}) const;
  void Write(std::string& out, const GenText& text) const;
  // In the file form the image and link paths are stored relative to basePath's folder
  // where one is given (GENATR::Serialize).
  void Write(std::string& out, const GENATR& record, const std::string* basePath = nullptr) const;

  // Each Read fills the record from the reader's position and answers false when the
  // bytes end early, a count exceeds what remains or, in the file form, a coordinate is
  // not finite; the record is then partly filled. The file form reads a polygon's line
  // references and ring counts as they stand (0 marks a line left out of the image): the
  // image reader checks them against the image. Versions 3 and 4 stored no boundary of a
  // polygon: it is derived from the fill.
  bool Read(ByteReader& in, GenPoint& point) const;
  bool Read(ByteReader& in, GenLine& line) const;
  bool Read(ByteReader& in, GenPolygon& polygon) const;
  bool Read(ByteReader& in, GenText& text) const;
  bool Read(ByteReader& in, GENATR& record) const;

 private:
  GenRecordCodec(bool file, int version) : file_(file), version_(version) {}

  bool ReadCoordinate(ByteReader& in, double& x, double& y) const;
  // A vertex count, then the vertices.
  bool ReadVertices(ByteReader& in, std::vector<FPOINT>& points) const;

  bool file_;
  int version_;
};
