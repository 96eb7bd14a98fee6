/*
 * Finds the processes below a given one. Every /proc/N/stat is read into a table of parent and
 * name, then each process whose name matches walks its parent chain upward.
 */
#include "process_tree.hpp"

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

namespace tillora::desktop_check {
namespace {

struct ProcessEntry {
  pid_t parent = 0;
  std::string name;
};

// /proc/N/stat: "N (name) state parent …"; the name may hold spaces and parentheses.
bool read_entry(const std::filesystem::path& stat_file, ProcessEntry& entry) {
  std::ifstream in(stat_file);
  std::string line;
  if (!std::getline(in, line)) {
    return false;
  }
  const auto open = line.find('(');
  const auto close = line.rfind(')');
  // The name lies between the first '(' and the last ')', since it may hold either; for "7 (a) b)
  // S 42" the parent starts at close + 4.
  if (open == std::string::npos || close == std::string::npos || close + 4 > line.size()) {
    return false;
  }
  entry.name = line.substr(open + 1, close - open - 1);
  entry.parent = static_cast<pid_t>(std::stol(line.substr(close + 4)));
  return true;
}

}  // namespace

std::vector<pid_t> descendants_named(pid_t root, std::string_view name) {
  std::map<pid_t, ProcessEntry> all;
  for (const auto& dir : std::filesystem::directory_iterator("/proc")) {
    const std::string base = dir.path().filename().string();
    // Non-numeric entries such as self are skipped.
    if (base.find_first_not_of("0123456789") != std::string::npos) {
      continue;
    }
    ProcessEntry entry;
    if (read_entry(dir.path() / "stat", entry)) {
      all[static_cast<pid_t>(std::stol(base))] = entry;
    }
  }
  std::vector<pid_t> found;
  for (const auto& [pid, entry] : all) {
    if (!entry.name.starts_with(name)) {
      continue;
    }
    // The walk ends at pid 1 or 0, or at a parent missing from the table; root itself is never
    // reported.
    for (pid_t up = entry.parent; up > 1;) {
      if (up == root) {
        found.push_back(pid);
        break;
      }
      const auto parent = all.find(up);
      if (parent == all.end()) {
        break;
      }
      up = parent->second.parent;
    }
  }
  return found;
}

}  // namespace tillora::desktop_check
