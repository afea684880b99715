// The XML reader every XML file of the system goes through (GPX, KML, the parcel map XML, the
// request files of the navigation link, elevation meshes, fundamental geospatial data GML):
// a streaming SAX reader on libxml2's push parser, the base classes of the content and error
// handlers that receive its events, and the small conversions of the parser's text.
//
// What a handler can rely on:
// - Names and text are UTF-8 (the parser converts every input encoding it knows).
// - The text between two tags arrives in one characters() call, however the input was cut
//   into chunks or the parser split it internally; comments and processing instructions
//   inside a text do not split it. White space between elements is delivered too.
// - Nothing reaches the network, no DTD is loaded, and a document that declares entities
//   is refused at the declaration, before any entity could be expanded.
// - Errors carry the line and column the parser reports (input cut short: our own text).
// - One reader, one content handler and one error handler serve exactly one document; all
//   events arrive synchronously on the calling thread, inside Feed / Finish / Parse.
//
// Memory stays bounded by the chunk buffer, the parser's window over the input and the
// longest text between two tags, which may not exceed a cap (kMaxTextRunBytes unless the
// reader is made with another). Files that declare Shift_JIS are read as code page 932.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "platform/ByteSource.h"

namespace platform {

// The names of an element or attribute, valid until the event returns.
struct SaxName {
  std::string_view uri;        // namespace URI; empty outside any namespace
  std::string_view localName;  // the name without its prefix
  std::string_view qName;      // "prefix:local", or the local name when there is no prefix
};

struct SaxAttribute {
  SaxName name;
  std::string_view value;  // entities and character references already replaced
};

using SaxAttributes = std::span<const SaxAttribute>;

// The base of every content handler. Every event does nothing; a reader overrides the
// events it needs (usually startElement, endElement and characters).
class SAXContentHandlerImpl {
 public:
  virtual ~SAXContentHandlerImpl() = default;

  virtual void startDocument() {}
  virtual void endDocument() {}
  virtual void startElement(const SaxName& /*name*/, SaxAttributes /*attributes*/) {}
  virtual void endElement(const SaxName& /*name*/) {}
  // The whole text between the previous tag and the next one.
  virtual void characters(std::string_view /*text*/) {}

  // Asks the reader to stop after the current event; the parse then ends as failed with
  // status SaxStatus::Stopped. The handler keeps its own reason.
  void StopParse() { stopRequested_ = true; }
  bool StopRequested() const { return stopRequested_; }

 private:
  bool stopRequested_ = false;
};

// The base of the error handlers: keeps the text of the last fatal error. Recoverable
// errors and warnings are ignored, so the parse goes on after them.
class SAXErrorHandlerImpl {
 public:
  virtual ~SAXErrorHandlerImpl() = default;

  virtual void error(int /*line*/, int /*column*/, std::string_view /*message*/) {}
  // Sets the error text to "行 %d、列 %d で解析エラー\n\n" with line and column, followed by
  // the message; a later fatal error replaces an earlier one.
  virtual void fatalError(int line, int column, std::string_view message);
  virtual void ignorableWarning(int /*line*/, int /*column*/, std::string_view /*message*/) {}

  // Empty until a fatal error was reported.
  const std::string& ErrorText() const { return errorText_; }

 private:
  std::string errorText_;
};

// How a parse ended.
enum class SaxStatus {
  Ok,             // the document was read to its end
  NotCreated,     // the parser could not be made (no memory)
  NotWellFormed,  // a fatal error was reported to the error handler
  Refused,        // entity declarations or a text longer than kMaxTextRunBytes (reported too)
  Stopped,        // the content handler asked to stop
  OutOfMemory,    // an allocation failed in a handler or in the reader
  ReadFailed,     // the byte source failed
};

class SaxReader {
 public:
  // The longest text between two tags the reader joins unless told otherwise; a longer one
  // ends the parse as refused. Far above any real coordinate list, far below what would
  // strain memory.
  static constexpr std::size_t kMaxTextRunBytes = std::size_t{64} << 20;
  // Bytes read from a byte source per chunk.
  static constexpr std::size_t kChunkBytes = std::size_t{256} << 10;

  explicit SaxReader(std::size_t maxTextRunBytes = kMaxTextRunBytes);
  ~SaxReader();
  SaxReader(const SaxReader&) = delete;
  SaxReader& operator=(const SaxReader&) = delete;

  // False when the parser could not be made; every parse then fails with NotCreated.
  bool IsCreated() const;

  // The handlers (not owned; they must outlive the parse). Without a content handler the
  // document is only checked; without an error handler errors are only counted.
  void putContentHandler(SAXContentHandlerImpl* handler);
  void putErrorHandler(SAXErrorHandlerImpl* handler);

  // Pushes the next bytes of the document; false once the parse has failed (later calls
  // do nothing). Chunks may be cut anywhere, inside characters included.
  bool Feed(std::span<const std::uint8_t> chunk);
  // Ends the document; true when it was read completely and well-formed.
  bool Finish();

  // The whole document from bytes, from a source, or from a file (UTF-8 path).
  bool Parse(std::span<const std::uint8_t> bytes);
  bool Parse(ByteSource& source);
  bool parseURL(const std::string& path);

  SaxStatus Status() const;
  // Bytes pushed so far.
  std::uint64_t BytesFed() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// The conversions every handler uses on the parser's text. The names are those of the
// counted wide-text routines they stand in for; here the text is UTF-8.

// Integer of at most the first 99 bytes: leading white space, an optional sign, decimal
// digits up to the first other character; 0 when there is none. Saturates at the limits
// of int.
int WideToInt(std::string_view text);
// Real number of at most the first 99 bytes: leading white space, an optional sign, digits
// with a period as the decimal point and an optional exponent, up to the first character
// that cannot continue it; 0 when there is no number or it is out of range. Independent of
// the locale.
double WideToDouble(std::string_view text);
// Assigns text to out with every character that code page 932 cannot hold replaced by "?",
// so that the system's texts stay within what its files can store. An empty text leaves
// out unchanged.
void WideToAnsi(std::string_view text, std::string& out);
// For each attribute whose local name equals key (whole name), WideToAnsi of its value into
// out; out keeps what it held when no attribute matches.
void GetSaxAttribute(SaxAttributes attributes, std::string_view key, std::string& out);

}  // namespace platform
