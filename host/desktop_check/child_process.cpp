/*
 * Starts a program with `posix_spawnp`, its stdout and stderr going to a truncated log file and
 * stdin from /dev/null. It then polls that log every 100 ms for a readiness pattern. The
 * destructor sends SIGTERM, polls for up to 15 seconds, then sends SIGKILL and reaps the child.
 * `pid_` becomes -1 once `wait_for_output` has reaped an ended child, so the destructor leaves it
 * alone.
 */
#include "child_process.hpp"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <utility>

namespace tillora::desktop_check {

namespace {

constexpr auto kPollInterval = std::chrono::milliseconds(100);
constexpr auto kStopLimit = std::chrono::seconds(15);

bool has_ended(pid_t pid) {
  int status = 0;
  // With `WNOHANG`, `waitpid` returns 0 while the child runs and reaps it once ended, so a true
  // result means the child has already been collected.
  return ::waitpid(pid, &status, WNOHANG) == pid;
}

}  // namespace

ChildProcess::ChildProcess(const std::vector<std::string>& argv, std::filesystem::path log_file)
    : log_file_(std::move(log_file)) {
  // The log's folder must exist before the spawn actions open the file in the child.
  std::filesystem::create_directories(log_file_.parent_path());
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log_file_.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // The dup2 follows the open, so stderr shares the log's descriptor.
  posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);

  std::vector<char*> args;
  args.reserve(argv.size() + 1);
  for (const std::string& arg : argv) {
    // `posix_spawnp` takes `char* const[]`; the strings are only read, and `argv` outlives the
    // call.
    args.push_back(const_cast<char*>(arg.c_str()));
  }
  args.push_back(nullptr);
  const int failed = ::posix_spawnp(&pid_, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (failed != 0) {
    throw std::runtime_error("cannot start " + argv[0] + ": " + std::strerror(failed));
  }
}

ChildProcess::~ChildProcess() {
  if (pid_ <= 0 || has_ended(pid_)) {
    return;
  }
  ::kill(pid_, SIGTERM);
  const auto deadline = std::chrono::steady_clock::now() + kStopLimit;
  while (std::chrono::steady_clock::now() < deadline) {
    if (has_ended(pid_)) {
      return;
    }
    std::this_thread::sleep_for(kPollInterval);
  }
  ::kill(pid_, SIGKILL);
  int status = 0;
  ::waitpid(pid_, &status, 0);
}

std::string ChildProcess::output() const {
  std::ifstream log(log_file_);
  std::stringstream text;
  text << log.rdbuf();
  return text.str();
}

std::string ChildProcess::wait_for_output(const std::regex& pattern, std::chrono::seconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    const std::string text = output();
    std::smatch match;
    if (std::regex_search(text, match, pattern)) {
      // With a capture group, the group is returned, such as the URL in the hq "listening on
      // (...)" pattern; otherwise the whole match is returned.
      return match.size() > 1 ? match[1].str() : match[0].str();
    }
    int status = 0;
    // An ended child is reaped here, so `pid_` is cleared before throwing.
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      throw std::runtime_error("the program ended before it was ready; it wrote:\n" + text);
    }
    if (std::chrono::steady_clock::now() > deadline) {
      throw std::runtime_error("the program was not ready in time; it wrote:\n" + text);
    }
    std::this_thread::sleep_for(kPollInterval);
  }
}

}  // namespace tillora::desktop_check
