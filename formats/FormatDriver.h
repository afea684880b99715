// One row per file format read or written on bytes: its name, the extensions its files
// carry, the data kind a file of it opens as, a cheap test of its first bytes, and its reader
// and writer. The file-kind dispatch asks the rows after the sniffer's own rules
// (SniffFileKindWithDrivers), so a format that gains a driver is recognised without a rule
// of its own there.
//
// Open and Write work on bytes only, so every driver can be fed damaged input in a test or a
// fuzz target without touching the disk. Open's content is the format's own reading
// (ShpContents, Dbase, PrjCoordinates, KmlHandler, GpxHandler), behind FormatContent. The
// user layer's own formats (binary layer file, Generate text, attribute CSV, joined CSV)
// read into and write from the layer itself: their rows carry the test alone, and their
// readers and writers live beside the layer (layers/<format>/).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/Messages.h"
#include "formats/FormatOptions.h"

// What a driver's Open made of the bytes; As<T>() gives the format's own content, nullptr
// when the content is of another type.
class FormatContent {
 public:
  virtual ~FormatContent() = default;
  template <typename T>
  const T* As() const;
};

template <typename T>
class FormatContentOf final : public FormatContent {
 public:
  T value;
};

template <typename T>
const T* FormatContent::As() const {
  const auto* held = dynamic_cast<const FormatContentOf<T>*>(this);
  return held == nullptr ? nullptr : &held->value;
}

struct FormatDriver {
  const char* name;
  // The extensions of the format's files, lower case with their dots, ";" between them.
  const char* extensions;
  // The data kind a file of the format opens as; 0 for a file that belongs to another one
  // (a table or a projection beside a shapefile, a layer's attribute CSV, a joined table).
  int dataKind;
  // Identify looks at no more than this many first bytes.
  std::size_t identifyBytes;
  bool (*identify)(std::span<const std::uint8_t> bytes);
  // The format's content in out. A result code of the reader; out is set only on success.
  // nullptr where the layer reads the format itself.
  ResultCode (*open)(std::span<const std::uint8_t> bytes, const FormatOptions& options,
                     std::unique_ptr<FormatContent>& out);
  // The bytes of content (as Open made it) in out. kResultBadFormat for content of another
  // format, kResultNoData when the content holds nothing the format can write. nullptr
  // where the format is written from the layer, or not written at all.
  ResultCode (*write)(const FormatContent& content, std::string& out);
};

// Every driver, in the order the dispatch asks them.
std::span<const FormatDriver> FormatDrivers();

// The driver of that name; nullptr when there is none.
const FormatDriver* FindFormatDriver(std::string_view name);

// Bytes enough for the Identify of every driver that the dispatch asks.
std::size_t FormatDriverHeadBytes();

// The data kind of a file whose first bytes are head (at least FormatDriverHeadBytes when
// the file is that long) and whose name ends in extension: the sniffer's own answer
// (SniffFileKindFromBytes) when one of its rules decided; when it fell back to Generate
// text, the first driver with a data kind that the sniffer does not decide itself and whose
// Identify accepts the head; else the sniffer's answer.
int SniffFileKindWithDrivers(std::span<const std::uint8_t> head, std::string_view extension);

// The same for the file at path; 0 after the sniffer's message when it cannot be opened or
// read, or is empty.
int SniffFileKindOfFileWithDrivers(std::string_view path);
