#pragma once

#include <sys/types.h>

#include <string_view>
#include <vector>

namespace tillora::desktop_check {

// The processes under `root` (children, their children, …) whose name starts with `name`, read
// from /proc. Only what this check started is ever under its own driver.
std::vector<pid_t> descendants_named(pid_t root, std::string_view name);

}  // namespace tillora::desktop_check
