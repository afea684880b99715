// The one sequence by which every XML reader of the system drives a parse and reports its
// failure: a reader with the caller's content handler and an error handler, the document
// streamed from its file, and a message in the system's words when it fails.
//
// The process locale is never touched: numbers in XML are read by the reader's own
// conversions, which do not depend on it.
#pragma once

#include <string>

#include "platform/ByteSource.h"
#include "platform/SaxReader.h"

// Reads the XML file at path (UTF-8) through handler. True when the document was read to
// its end; false after the failure was reported (see ReportXmlParseFailure).
bool ParseXmlFile(const std::string& path, platform::SAXContentHandlerImpl& handler);
// The same from a byte source; path names the document in messages.
bool ParseXmlSource(platform::ByteSource& source, const std::string& path,
                    platform::SAXContentHandlerImpl& handler);

// Shows why the parse of path by reader failed: "%s の読み込みに失敗しました。" when the reader
// could not be made, the out-of-memory text of ShowFileError when memory ran out, nothing
// when the content handler stopped the parse (its owner knows why), and otherwise
// "%s を開けませんでした。　%s" with the error handler's text (line, column and the parser's
// message; empty when the file could not be read).
void ReportXmlParseFailure(const platform::SaxReader& reader,
                           const platform::SAXErrorHandlerImpl& errors, const std::string& path);
