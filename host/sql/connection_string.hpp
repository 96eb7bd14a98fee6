#pragma once

#include <filesystem>
#include <string_view>

namespace tillora::sql {

// The file that a connection string "sqlite:<path>" names: the path joined onto the application
// data folder, or standing alone when absolute. Throws CommandError for any other kind of string.
std::filesystem::path database_file(const std::filesystem::path& app_data_dir,
                                    std::string_view connection_string);

}  // namespace tillora::sql
