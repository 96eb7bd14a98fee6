// The results file the benchmarks write (bench/RESULTS.md) and what they say about the machine.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace tillora::bench {

struct SectionLayout {
  // Written first when the file is missing or empty; nothing when this is empty.
  std::string_view new_file_title;
  // Whether extra blank lines at the end of the file go before a new section is appended, so
  // that exactly one blank line stands before it.
  bool one_blank_line_before = false;
};

// Replaces the section of `results` that starts with the line `heading` (up to the next "## "
// heading or the end) with `section`, which starts with that heading; appends it after a blank
// line when the file has no such section yet.
void write_section(const std::filesystem::path& results, std::string_view heading,
                   const std::string& section, const SectionLayout& layout = {});

// The CPU's model name from /proc/cpuinfo, `unknown` when there is none.
std::string cpu_model(std::string_view unknown);

// The one-minute load average with one decimal.
std::string load_average();

// Today's date in UTC, YYYY-MM-DD.
std::string today();

}  // namespace tillora::bench
