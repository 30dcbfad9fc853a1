/*
 * Checks, before any bridge traffic, that the workbook's folder takes a new file and that the
 * journal can be opened ahead. prepareFiles runs the folder probe first and opens the journal only
 * if that succeeds, reporting either failure as one Io line.
 */
#include "headless/FilesAhead.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "datalog/Journal.h"

namespace kestrav::headless {

Done canCreateFileIn(const std::string& folder) {
  // The process id plus a rising counter gives each probe its own name. O_EXCL makes open fail
  // instead of reusing a file that already has that name.
  static std::atomic<unsigned> counter{0};
  const std::string probe =
      folder + "/.kestrav-log-" + std::to_string(::getpid()) + "-" + std::to_string(counter.fetch_add(1)) + ".tmp";
  const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return error(Fault::Io, std::strerror(errno));
  ::close(fd);
  ::unlink(probe.c_str());
  return {};
}

Done prepareFiles(context::Monitor& m, const LogOptions& o, const FolderProbe& probe) {
  // o.out is absolute by now, so "/data/run.xls" gives "/data".
  const std::string folder = std::filesystem::path(o.out).parent_path().string();
  if (const Done d = probe(folder); !d)
    return error(Fault::Io, "the workbook " + o.out + " cannot be written in its folder: " + d.error().text);
  // Reached only once the probe passed, so a folder that refuses files leaves no journal.
  if (const Done d = datalog::openJournalAhead(m, o.out, o.boards); !d)
    return error(Fault::Io, "the journal " + m.journal.path() + " cannot be created: " + d.error().text);
  return {};
}

}  // namespace kestrav::headless
