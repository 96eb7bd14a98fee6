#include "secrets/file_secret_store.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <utility>

#include "bridge/json_input.hpp"

namespace tillora::secrets {

namespace {

using nlohmann::json;

// Callers pass errno in as an argument, so the value is taken at the failing call, before the
// message is built.
[[noreturn]] void fail(const std::filesystem::path& file, const std::string& what, int error) {
  throw std::runtime_error("secrets file " + file.string() + ": " + what + ": " +
                           std::strerror(error));
}

// Closes the descriptor on every path out of the functions below.
class Descriptor {
 public:
  // Takes open's result unchecked, so the wrapper exists before the error test; a negative value
  // is never closed.
  explicit Descriptor(int fd) : fd_(fd) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  Descriptor(Descriptor&&) = delete;
  Descriptor& operator=(Descriptor&&) = delete;
  ~Descriptor() {
    if (fd_ >= 0) {
      ::close(fd_);
    }
  }
  [[nodiscard]] int get() const { return fd_; }

 private:
  int fd_;
};

json read_all(const std::filesystem::path& file) {
  // O_NOFOLLOW makes the open fail if the final path component is a symlink.
  const Descriptor fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
  if (fd.get() < 0) {
    // A missing file is an empty store: get answers nullopt, and the first set creates the file.
    if (errno == ENOENT) {
      return json::object();
    }
    fail(file, "cannot open", errno);
  }
  struct stat info {};
  // The checks run on the open descriptor, so what is checked is exactly what gets read.
  if (::fstat(fd.get(), &info) != 0) {
    fail(file, "cannot inspect", errno);
  }
  // A file others can read no longer keeps the secret; refuse it rather than go on using it.
  if (!S_ISREG(info.st_mode) || (info.st_mode & (S_IRWXG | S_IRWXO)) != 0 ||
      info.st_uid != ::geteuid()) {
    throw std::runtime_error("secrets file " + file.string() +
                             " is not a private file of this user (expected mode 0600)");
  }
  std::string text;
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
    if (n < 0) {
      // A read interrupted by a signal is retried, not reported.
      if (errno == EINTR) {
        continue;
      }
      fail(file, "cannot read", errno);
    }
    if (n == 0) {
      break;
    }
    text.append(buffer, static_cast<std::size_t>(n));
  }
  json all;
  try {
    // A parse error becomes null, so the single object check below covers both truncated text and
    // valid non-objects such as [1,2].
    all = bridge::parse_json_input(text);
  } catch (const bridge::JsonInputError&) {
    all = nullptr;
  }
  if (!all.is_object()) {
    throw std::runtime_error("secrets file " + file.string() + " is damaged (not a JSON object)");
  }
  return all;
}

void write_all(const std::filesystem::path& file, const json& all) {
  std::filesystem::create_directories(file.parent_path());
  std::filesystem::path temp = file;
  // The copy sits beside the target so the rename stays within one filesystem. mkostemp overwrites
  // the XXXXXX in pattern, which then holds the real name used by unlink and rename.
  temp += ".XXXXXX";
  std::string pattern = temp.string();
  // mkstemp creates the file with mode 0600 and O_EXCL, so it is never readable by others.
  const Descriptor fd(::mkostemp(pattern.data(), O_CLOEXEC));
  if (fd.get() < 0) {
    fail(file, "cannot create a new copy", errno);
  }
  // Removes the copy before throwing, so a failed write leaves the old file as it was and no stray
  // copy behind.
  const auto discard = [&](const std::string& what, int error) {
    ::unlink(pattern.c_str());
    fail(file, what, error);
  };
  const std::string text = all.dump();
  std::size_t written = 0;
  while (written < text.size()) {
    const ssize_t n = ::write(fd.get(), text.data() + written, text.size() - written);
    if (n < 0) {
      if (errno == EINTR) {
        continue;
      }
      discard("cannot write", errno);
    }
    written += static_cast<std::size_t>(n);
  }
  // Flushes the copy before the rename, so the new name never points at contents that are not yet
  // on disk.
  if (::fsync(fd.get()) != 0) {
    discard("cannot flush", errno);
  }
  if (::rename(pattern.c_str(), file.c_str()) != 0) {
    discard("cannot replace", errno);
  }
  // The rename is durable only once the folder's entry is on disk too.
  const Descriptor folder(::open(file.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  // Best effort: the folder sync is skipped if the folder cannot be opened, because the file has
  // already been replaced.
  if (folder.get() >= 0) {
    ::fsync(folder.get());
  }
}

// Holds an exclusive lock on a file beside the secrets file from a change's read to its write, so
// that two tills (or two stores) changing different keys at once both keep their change.
class ChangeLock {
 public:
  // Blocks until it holds the lock exclusively and retries on EINTR. The lock lives on fd_ and is
  // released when Descriptor closes it.
  explicit ChangeLock(const std::filesystem::path& file) : fd_(open_lock_file(file)) {
    while (::flock(fd_.get(), LOCK_EX) != 0) {
      if (errno != EINTR) {
        fail(file, "cannot lock", errno);
      }
    }
  }
  ChangeLock(const ChangeLock&) = delete;
  ChangeLock& operator=(const ChangeLock&) = delete;
  ChangeLock(ChangeLock&&) = delete;
  ChangeLock& operator=(ChangeLock&&) = delete;
  // Closing the descriptor releases the lock.
  ~ChangeLock() = default;

 private:
  static int open_lock_file(const std::filesystem::path& file) {
    std::filesystem::create_directories(file.parent_path());
    std::filesystem::path lock = file;
    lock += ".lock";
    // The lock file is created with mode 0600 and is never deleted, so every store using this file
    // locks the same file.
    const int fd = ::open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
      fail(file, "cannot open its lock file", errno);
    }
    return fd;
  }

  Descriptor fd_;
};

}  // namespace

FileSecretStore::FileSecretStore(std::filesystem::path file) : file_(std::move(file)) {}

// Takes no file lock: a reader sees either the old file or the renamed new one, never a
// half-written one. A value that is not a string reads as absent.
std::optional<std::string> FileSecretStore::get(const std::string& key) {
  const std::scoped_lock lock(mutex_);
  const json all = read_all(file_);
  const auto found = all.find(key);
  if (found == all.end() || !found->is_string()) {
    return std::nullopt;
  }
  return found->get<std::string>();
}

void FileSecretStore::set(const std::string& key, const std::string& value) {
  const std::scoped_lock lock(mutex_);
  // The lock is taken before the read, so a concurrent change to another key cannot be read stale
  // and then written over.
  const ChangeLock change(file_);
  json all = read_all(file_);
  all[key] = value;
  write_all(file_, all);
}

void FileSecretStore::remove(const std::string& key) {
  const std::scoped_lock lock(mutex_);
  const ChangeLock change(file_);
  json all = read_all(file_);
  // Writes only when the key existed, so removing an absent key neither rewrites nor creates the
  // file; a damaged file still throws from read_all.
  if (all.erase(key) > 0) {
    write_all(file_, all);
  }
}

std::string FileSecretStore::description() const {
  return "file " + file_.string() + " (readable by this user only)";
}

}  // namespace tillora::secrets
