/*
 * Runs a SAX parse with the caller's handler and turns a failure into a message. ParseXmlFile
 * opens the file and hands it to ParseXmlSource, which reports through ReportXmlParseFailure.
 */
#include "common/XmlParse.h"

#include "common/Messages.h"

bool ParseXmlFile(const std::string& path, platform::SAXContentHandlerImpl& handler) {
  platform::FileByteSource file;
  if (!file.Open(path)) {
    // The error text stays empty: nothing was parsed.
    ShowWarning("%s を開けませんでした。　%s", path.c_str(), "");
    return false;
  }
  return ParseXmlSource(file, path, handler);
}

bool ParseXmlSource(platform::ByteSource& source, const std::string& path,
                    platform::SAXContentHandlerImpl& handler) {
  platform::SaxReader reader;
  platform::SAXErrorHandlerImpl errors;
  reader.putContentHandler(&handler);
  reader.putErrorHandler(&errors);
  if (reader.Parse(source)) return true;
  // The reader's status and the collected error text belong to this parse, so they are reported
  // before both locals go away.
  ReportXmlParseFailure(reader, errors, path);
  return false;
}

void ReportXmlParseFailure(const platform::SaxReader& reader,
                           const platform::SAXErrorHandlerImpl& errors, const std::string& path) {
  switch (reader.Status()) {
    // A handler that stopped the parse gets no message, so a false from ParseXmlSource does not
    // mean the user was told something.
    case platform::SaxStatus::Ok:
    case platform::SaxStatus::Stopped:
      return;
    case platform::SaxStatus::NotCreated:
      ShowWarning("%s の読み込みに失敗しました。", path.c_str());
      return;
    case platform::SaxStatus::OutOfMemory:
      ShowFileError(kResultNoMemory, path);
      return;
    default:
      ShowWarning("%s を開けませんでした。　%s", path.c_str(), errors.ErrorText().c_str());
      return;
  }
}
