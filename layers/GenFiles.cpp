// The user layer's file entries: each hands the layer to its format's driver.
#include "layers/attrcsv/AttributeCsvFormat.h"
#include "layers/binary/BinaryLayerFormat.h"
#include "layers/generate/GenerateFormat.h"
#include "layers/Gen.h"

// Connects the layer to its format drivers: attribute CSV, the generate format for Save and Load,
// and the binary format for images in memory and for files. Each entry passes the layer itself, so
// a driver reads from or fills this object directly, and the driver's result is returned
// unchanged.
int Gen::WriteAttributeCsv(const std::string& path, int coordinateColumns, bool selectedOnly) {
  return formats::attrcsv::WriteFile(*this, path, coordinateColumns, selectedOnly);
}

ResultCode Gen::ReadAttributeCsv(const std::string& path) {
  return formats::attrcsv::ReadFile(path, *this);
}

// An empty path means the layer's own PathName(); Load has no such fallback and passes its path on
// as given.
ResultCode Gen::Save(const std::string& path) {
  return formats::generate::WriteFile(*this, path.empty() ? PathName() : path);
}

ResultCode Gen::Load(const std::string& path) { return formats::generate::ReadFile(path, *this); }

int Gen::BuildBinary(std::string& out, const std::string* basePath, bool selectedOnly) const {
  return formats::binary::Write(*this, out, basePath, selectedOnly);
}

int Gen::ParseBinary(std::span<const std::uint8_t> image, std::vector<FRECT>* rects) {
  return formats::binary::ReadInto(image, *this, rects);
}

ResultCode Gen::LoadBinaryFile(const std::string& path) {
  return formats::binary::ReadFile(path, *this);
}

ResultCode Gen::SaveBinary(const std::string& path) {
  return formats::binary::WriteFile(*this, path.empty() ? PathName() : path);
}
