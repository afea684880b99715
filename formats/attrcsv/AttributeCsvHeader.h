// The header row that opens every attribute CSV of a user layer (layers/attrcsv writes and
// reads the rest): its first column is the user id, named as every writer names it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace formats::attrcsv {

// The start of the header row, with the comma that ends the column's name.
inline constexpr std::string_view kUserIdColumn = "UserID,";
// Identify looks at no more bytes than these.
inline constexpr std::size_t kIdentifyBytes = kUserIdColumn.size();

// A cheap test: the header row starts with the user id column, as every writer starts it.
bool Identify(std::span<const std::uint8_t> bytes);

}  // namespace formats::attrcsv
