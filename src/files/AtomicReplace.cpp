#include "files/AtomicReplace.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "files/FileCalls.h"

namespace kestrav::files {

namespace {

std::atomic<unsigned> replacements{0};

// A stale temporary file of an earlier process with the same id may hold
// a name; the next number is tried then.
constexpr int kNameAttempts = 64;

Error systemError(int err) { return error(Fault::Io, std::strerror(err)); }

std::string folderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// The temporary file, created anew (never an existing one); -1 with errno.
int createTemporary(const std::string& path, std::string_view tag, std::string& temporary) {
  const std::string folder = folderOf(path);
  const unsigned pid = static_cast<unsigned>(::getpid());
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    temporary = folder + temporaryName(tag, pid, replacements.fetch_add(1));
    const int fd = fileCalls().open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

}  // namespace

std::string temporaryName(std::string_view tag, unsigned pid, unsigned n) {
  char numbers[24];
  std::snprintf(numbers, sizeof numbers, "-%08x-%08x.tmp", pid, n);
  return "." + std::string(tag) + numbers;
}

Done replaceFile(const std::string& path, std::string_view tag, const FileFill& fill) {
  FileCalls& sys = fileCalls();
  if (path.empty()) return error(Fault::Io, "No file name was given.");

  struct stat previous {};
  const bool replacing = sys.stat(path.c_str(), &previous) == 0;
  // A file its owner made read-only is refused rather than replaced.
  if (replacing && sys.access(path.c_str(), W_OK) != 0) return systemError(errno);

  std::string temporary;
  const int fd = createTemporary(path, tag, temporary);
  if (fd < 0) return systemError(errno);

  int err = 0;
  if (replacing && S_ISREG(previous.st_mode) && sys.fchmod(fd, previous.st_mode & 07777) != 0) err = errno;
  if (err == 0) {
    errno = 0;
    if (!fill(fd)) err = errno != 0 ? errno : EIO;
  }
  // The bytes reach the disk before the new name does.
  if (err == 0 && !syncFile(fd)) err = errno;
  if (sys.close(fd) != 0 && err == 0) err = errno;
  if (err == 0 && sys.rename(temporary.c_str(), path.c_str()) != 0) err = errno;
  if (err != 0) {
    sys.unlink(temporary.c_str());
    return systemError(err);
  }
  syncFolderOf(path);
  return {};
}

Done replaceFile(const std::string& path, std::string_view tag, std::string_view bytes) {
  return replaceFile(path, tag, [bytes](int fd) { return writeAll(fd, bytes.data(), bytes.size()); });
}

}  // namespace kestrav::files
