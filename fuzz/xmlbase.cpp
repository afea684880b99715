// Fuzz target of the XML reading base: the bytes are one document, pushed in chunks whose
// size follows from the input's length, to a handler that takes every event and runs the
// text conversions on what it gets.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "platform/SaxReader.h"

namespace {

// Chunk sizes 1 to this many bytes, so that texts, names and references are cut everywhere.
constexpr std::size_t kMaxStep = 61;
// A small cap, so that the refusal of long texts is reached too.
constexpr std::size_t kTextCap = std::size_t{1} << 16;

class Handler : public platform::SAXContentHandlerImpl {
 public:
  void startElement(const platform::SaxName& name, platform::SaxAttributes attributes) override {
    sum_ += name.uri.size() + name.localName.size() + name.qName.size();
    for (const platform::SaxAttribute& a : attributes) {
      std::string value;
      platform::GetSaxAttribute(attributes, a.name.localName, value);
      sum_ += value.size() + static_cast<std::size_t>(platform::WideToInt(a.value));
    }
  }
  void endElement(const platform::SaxName& name) override { sum_ += name.qName.size(); }
  void characters(std::string_view text) override {
    std::string out;
    platform::WideToAnsi(text.substr(0, 512), out);
    sum_ += out.size() + static_cast<std::size_t>(platform::WideToDouble(text) != 0.0);
  }

 private:
  std::size_t sum_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  const std::size_t step = 1 + size % kMaxStep;
  platform::SaxReader reader(kTextCap);
  Handler handler;
  platform::SAXErrorHandlerImpl errors;
  reader.putContentHandler(&handler);
  reader.putErrorHandler(&errors);
  for (std::size_t i = 0; i < size; i += step) {
    if (!reader.Feed(bytes.subspan(i, std::min(step, size - i)))) break;
  }
  reader.Finish();
  return 0;
}
