// The image and link paths of attribute records as a reader of a whole table resolves them.
#pragma once

#include <string>
#include <string_view>

class FolderListings;

// GENATR::ResolveStoredPath with the folders listed for names in another case kept in
// listings for the rest of the load (one listing per folder, not one per row).
std::string ResolveStoredPath(std::string_view folder, std::string_view path, FolderListings& listings);
