/*
 * Maintains the benchmark results file and gathers machine details for its sections: write_section
 * reads the whole file, replaces or appends one section and writes the file back, while cpu_model,
 * load_average and today read /proc and the clock.
 */
#include "common/results_file.hpp"

#include <cstdio>
#include <ctime>
#include <fstream>
#include <iterator>

namespace tillora::bench {

void write_section(const std::filesystem::path& results, std::string_view heading,
                   const std::string& section, const SectionLayout& layout) {
  std::string text;
  if (std::ifstream in(results); in) {
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  if (text.empty()) {
    text = layout.new_file_title;
  }
  const auto start = text.find(heading);
  if (start == std::string::npos) {
    if (layout.one_blank_line_before) {
      // Trailing newlines are stripped down to one, and the step below adds one more, which leaves
      // exactly one blank line.
      while (text.ends_with("\n\n")) {
        text.pop_back();
      }
    }
    if (!text.empty() && !text.ends_with("\n\n")) {
      text += text.ends_with('\n') ? "\n" : "\n\n";
    }
    text += section;
  } else {
    // The old section ends at the newline before the next "## " heading; the replacement gets an
    // extra newline so a blank line still separates the two.
    const auto next = text.find("\n## ", start + 1);
    text.replace(start, next == std::string::npos ? std::string::npos : next + 1 - start,
                 next == std::string::npos ? section : section + "\n");
  }
  std::ofstream(results) << text;
}

std::string cpu_model(std::string_view unknown) {
  std::ifstream cpuinfo("/proc/cpuinfo");
  std::string line;
  while (std::getline(cpuinfo, line)) {
    if (line.starts_with("model name")) {
      // Skips the ": " that follows the label.
      return line.substr(line.find(':') + 2);
    }
  }
  return std::string(unknown);
}

std::string load_average() {
  double load = 0;
  std::ifstream("/proc/loadavg") >> load;
  char text[64];
  std::snprintf(text, sizeof text, "%.1f", load);
  return text;
}

std::string today() {
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  char text[16];
  std::strftime(text, sizeof text, "%Y-%m-%d", &utc);
  return text;
}

}  // namespace tillora::bench
