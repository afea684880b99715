/*
 * Checks what ParseXmlFile returns and shows for each way a parse can end: read through,
 * malformed, not opened, stopped by the handler or out of memory. Each case gets a new recorder
 * and a new handler, so messages and names do not carry over.
 */
#include <gtest/gtest.h>

#include <new>
#include <string>

#include "common/XmlParse.h"
#include "platform/UiServices.h"
#include "tests/support/TestSupport.h"

namespace {

// Collects element names, or breaks off at the first start tag, depending on the mode it was
// given.
class Handler : public platform::SAXContentHandlerImpl {
 public:
  enum class Mode { Collect, Stop, Throw };
  explicit Handler(Mode mode) : mode_(mode) {}
  void startElement(const platform::SaxName& name, platform::SaxAttributes) override {
    if (mode_ == Mode::Stop) StopParse();
    // Stands in for memory running out inside a callback; ParseXmlFile has to catch it and return
    // false.
    if (mode_ == Mode::Throw) throw std::bad_alloc();
    names += std::string(name.localName) + ";";
  }
  std::string names;

 private:
  Mode mode_;
};

TEST(XmlParse, OneSequenceWithTheSystemsMessages) {
  testsupport::TempDir dir;
  const std::string good = (dir / "good.gpx").string();
  const std::string bad = (dir / "bad.gpx").string();
  const std::string missing = (dir / "missing.gpx").string();
  testsupport::WriteFileBytes(good, "<?xml version=\"1.0\"?>\n<gpx><wpt/></gpx>\n");
  testsupport::WriteFileBytes(bad, "<?xml version=\"1.0\"?>\n<gpx>\n<wpt></trk>\n</gpx>\n");

  struct Case {
    std::string path;
    Handler::Mode mode;
    bool ok;
    std::string message;  // the start of the one warning shown; empty: none
    const char* note;
  } const cases[] = {
      {good, Handler::Mode::Collect, true, "", "read to the end"},
      {bad, Handler::Mode::Collect, false, bad + " を開けませんでした。　行 3、列 ",
       "malformed: the path, an ideographic space, the parser's line and column"},
      {missing, Handler::Mode::Collect, false, missing + " を開けませんでした。　",
       "a file that cannot be opened: no parser text"},
      {good, Handler::Mode::Stop, false, "", "the handler's owner reports its own stop"},
      {good, Handler::Mode::Throw, false, good + "\n\nメモリの確保に失敗しました。",
       "memory ran out in the handler"},
  };
  for (const Case& c : cases) {
    platform::ScopedRecordingUi ui;
    Handler handler(c.mode);
    EXPECT_EQ(ParseXmlFile(c.path, handler), c.ok) << c.note;
    if (c.message.empty()) {
      EXPECT_TRUE(ui.shown().empty()) << c.note;
    } else {
      ASSERT_EQ(ui.shown().size(), 1u) << c.note;
      // rfind with position 0 can match at the very start only, so this is a test for a prefix.
      // The text after it comes from the parser and is not fixed here.
      EXPECT_EQ(ui.shown()[0].text.rfind(c.message, 0), 0u) << c.note << ": " << ui.shown()[0].text;
    }
    if (c.ok) {
      // One entry for each start tag, the outer element first.
      EXPECT_EQ(handler.names, "gpx;wpt;");
    }
  }
}

}  // namespace
