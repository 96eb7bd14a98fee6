#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

// Where a download the page starts is saved. The name comes from the page, so it is treated as
// untrusted text; the folder is the user's.
namespace tillora::platform {

// The page's suggested file name made safe to put in the download folder: no folders (path
// separators become "_"), no "..", no control characters, not hidden, never empty, and short
// enough for the file system with room for a " (n)".
std::string safe_download_name(std::string_view suggested);

// `folder`/`name` when `taken` says it is free, else the first free of "stem (1).ext",
// "stem (2).ext", …; never a path that is taken.
std::filesystem::path free_download_path(
    const std::filesystem::path& folder, const std::string& name,
    const std::function<bool(const std::filesystem::path&)>& taken);

}  // namespace tillora::platform
