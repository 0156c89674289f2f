// Files that drawings name (fonts, pictures) looked up in the folders of a search path.
#pragma once

#include <string>
#include <string_view>

namespace vz::engine::render {

// The file named `file` (compared without letter case) in the first folder of the
// ";"-separated `support_path` that holds it; empty when none does. Folder listings are kept
// until the folder changes.
std::string FindOnSupportPath(const std::string& file, std::string_view support_path);

// A referenced file as drawings store it ("C:\pictures\site.tif", "../site.tif", "site.tif"):
// the path itself when it exists, else the path relative to each folder of the search path,
// else its file name in those folders. Empty when not found.
std::string FindReferencedFile(std::string_view stored, std::string_view support_path);

}  // namespace vz::engine::render
