/*
 * Writes named texts as a ustar archive compressed by gzip at level 9. write_tar_gz gives every
 * entry the same current time and builds each 512-byte header with header_of. It then streams
 * header, content and zero padding through GzFile, and ends with two zero blocks. GzFile creates
 * the file with mode 0600, and its finish reports whether the last flush worked; the destructor
 * closes without reporting.
 */
#include "support/tar_gz.hpp"

#include <fcntl.h>
#include <unistd.h>
#include <zlib.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace tillora::support {
namespace {

constexpr std::size_t kBlock = 512;

using Block = std::array<char, kBlock>;

// Writes width - 1 zero-padded octal digits and a NUL; width 8 and 0600 give "0000600".
void put_octal(char* field, std::size_t width, unsigned long long value) {
  // width - 1 digits and a NUL, as ustar fields are written.
  std::snprintf(field, width, "%0*llo", static_cast<int>(width - 1), value);
}

Block header_of(const TarEntry& entry, long long mtime) {
  // The name field is 100 bytes and the rest of the header starts zeroed, so names of 1 to 99
  // bytes stay NUL-terminated.
  if (entry.name.empty() || entry.name.size() >= 100) {
    throw std::runtime_error("archive name does not fit: " + entry.name);
  }
  Block header{};
  std::memcpy(header.data(), entry.name.data(), entry.name.size());
  // Mode 0600 with uid and gid 0; the owner name fields stay empty.
  put_octal(header.data() + 100, 8, 0600);
  put_octal(header.data() + 108, 8, 0);
  put_octal(header.data() + 116, 8, 0);
  put_octal(header.data() + 124, 12, entry.content.size());
  put_octal(header.data() + 136, 12, static_cast<unsigned long long>(mtime));
  header[156] = '0';  // a regular file
  // The ustar magic with its NUL, then version "00".
  std::memcpy(header.data() + 257, "ustar", 6);
  std::memcpy(header.data() + 263, "00", 2);
  // The checksum is taken with its own field as spaces.
  std::memset(header.data() + 148, ' ', 8);
  // An unsigned sum of all 512 bytes; at most 512 × 255 = 130560, which fits six octal digits.
  unsigned int sum = 0;
  for (const char byte : header) {
    sum += static_cast<unsigned char>(byte);
  }
  // Six digits and a NUL, then a space at 155, the usual checksum layout.
  std::snprintf(header.data() + 148, 8, "%06o", sum);
  header[155] = ' ';
  return header;
}

class GzFile {
 public:
  explicit GzFile(const std::filesystem::path& path) {
    // O_CLOEXEC keeps the descriptor out of child processes; mode 0600 applies only when the file
    // is newly created.
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
      throw std::runtime_error("cannot write " + path.string() + ": " + std::strerror(errno));
    }
    // On success gzdopen owns fd, so only the failure path closes it by hand.
    file_ = gzdopen(fd, "wb9");
    if (file_ == nullptr) {
      close(fd);
      throw std::runtime_error("cannot compress into " + path.string());
    }
  }
  GzFile(const GzFile&) = delete;
  GzFile& operator=(const GzFile&) = delete;
  ~GzFile() {
    if (file_ != nullptr) {
      gzclose(file_);
    }
  }

  void put(const char* data, std::size_t size) {
    // A short gzwrite count counts as failure; zero-length content is skipped.
    if (size > 0 && gzwrite(file_, data, static_cast<unsigned>(size)) != static_cast<int>(size)) {
      throw std::runtime_error("cannot write the archive");
    }
  }

  // Closing flushes the compressor's last output, so its status alone tells whether the archive is
  // complete. Clearing file_ stops the destructor from closing it twice.
  void finish() {
    const int status = gzclose(file_);
    file_ = nullptr;
    if (status != Z_OK) {
      throw std::runtime_error("cannot finish the archive");
    }
  }

 private:
  gzFile file_ = nullptr;
};

}  // namespace

void write_tar_gz(const std::filesystem::path& file, const std::vector<TarEntry>& entries) {
  const long long now = std::chrono::duration_cast<std::chrono::seconds>(
                            std::chrono::system_clock::now().time_since_epoch())
                            .count();
  GzFile out(file);
  const Block zeros{};
  for (const auto& entry : entries) {
    const Block header = header_of(entry, now);
    out.put(header.data(), header.size());
    out.put(entry.content.data(), entry.content.size());
    // Pads to a block boundary: 1000 bytes give (512 - 488) % 512 = 24 zeros, and an exact
    // multiple gives 0 thanks to the outer %.
    out.put(zeros.data(), (kBlock - entry.content.size() % kBlock) % kBlock);
  }
  // Two zero blocks end the archive.
  out.put(zeros.data(), zeros.size());
  out.put(zeros.data(), zeros.size());
  out.finish();
}

}  // namespace tillora::support
