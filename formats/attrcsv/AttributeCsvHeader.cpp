/*
 * Tells an attribute CSV by its first bytes; a head shorter than kUserIdColumn fails.
 */
#include "formats/attrcsv/AttributeCsvHeader.h"

namespace formats::attrcsv {

bool Identify(std::span<const std::uint8_t> bytes) {
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  return text.starts_with(kUserIdColumn);
}

}  // namespace formats::attrcsv
