#include "context/JournalFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include <utility>

#include "files/FileCalls.h"

namespace kestrav::context {

namespace {

constexpr int kMostNumberedNames = 9999;

Error ioError(std::string reason) { return error(Fault::Io, std::move(reason)); }

}  // namespace

std::string csvField(const std::string& text) {
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string out = "\"";
  for (const char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
  return out;
}

std::string numberedName(const std::string& preferred, int n) {
  if (n <= 1) return preferred;
  const std::size_t slash = preferred.find_last_of('/');
  const std::size_t dot = preferred.find_last_of('.');
  const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash + 1);
  const std::string stem = hasExtension ? preferred.substr(0, dot) : preferred;
  const std::string extension = hasExtension ? preferred.substr(dot) : "";
  return stem + " (" + std::to_string(n) + ")" + extension;
}

JournalFile::~JournalFile() { close(); }

Done JournalFile::create(const std::string& preferred) {
  close();
  for (int n = 1; n <= kMostNumberedNames; ++n) {
    const std::string candidate = numberedName(preferred, n);
    // O_EXCL: a file made by anyone else in the meantime is never touched.
    const int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_APPEND | O_CLOEXEC, 0644);
    if (fd >= 0) {
      fd_ = fd;
      path_ = candidate;
      length_ = 0;
      // The new name must reach the disk too, or a power cut may leave a
      // journal whose lines were flushed but whose name was not.
      files::syncFolderOf(candidate);
      return {};
    }
    if (errno != EEXIST) {
      const int reason = errno;
      path_ = candidate;
      return ioError(std::strerror(reason));
    }
  }
  path_ = preferred;
  return ioError("every name up to \"" + numberedName(preferred, kMostNumberedNames) + "\" is taken");
}

Done JournalFile::appendLine(const std::vector<std::string>& fields) {
  if (fd_ < 0) return ioError("the journal is not open");
  std::string line;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) line += ',';
    line += csvField(fields[i]);
  }
  line += "\r\n";
  if (!files::writeAll(fd_, line.data(), line.size())) {
    const int error = errno;
    // A full disk takes part of a line before it refuses the rest: the file
    // is cut back to its last whole line, so every reader sees whole records.
    const bool cut = ::ftruncate(fd_, length_) == 0;
    return ioError(std::strerror(error) + std::string(cut ? "" : " (the file may end in part of a line)"));
  }
  length_ += static_cast<off_t>(line.size());
  if (!files::syncData(fd_)) return ioError(std::strerror(errno));
  return {};
}

void JournalFile::close() {
  if (fd_ < 0) return;
  ::close(fd_);
  fd_ = -1;
}

}  // namespace kestrav::context
