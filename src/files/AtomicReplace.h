#pragma once
// Replacing a whole file (a workbook, a configuration file) so that a full
// disk, a refused write or a power cut leaves under its name either the
// previous file or the whole new one, never a part of either.

#include <functional>
#include <string>
#include <string_view>

#include "state/Result.h"

namespace kestrav::files {

// Writes the new file's bytes to `fd`, an empty file open for writing;
// false with errno set when the disk did not take them.
using FileFill = std::function<bool(int fd)>;

// Writes the new file under a temporary name beside `path` through `fill`,
// puts its bytes on the disk, renames it over `path` and puts the folder on
// the disk, so that the rename survives a power cut too. A replaced file
// keeps its permissions; one its owner made read-only is refused. When any
// step fails the previous file is left as it was, the temporary file is
// removed, and the error (Fault::Io) gives the system's reason ("No space
// left on device"). Every system call goes through fileCalls().
//
// `tag` (a few letters, "xls") names the temporary file, temporaryName().
Done replaceFile(const std::string& path, std::string_view tag, const FileFill& fill);
// The same with the whole of the new file's bytes at hand.
Done replaceFile(const std::string& path, std::string_view tag, std::string_view bytes);

// The name a replacement is written under before its rename: hidden and of
// one length whatever the target's name (a name of 255 characters leaves no
// room to add to it), one of its own for each replacement `n` of the
// process `pid`: ".xls-0000a2b3-00000000.tmp".
std::string temporaryName(std::string_view tag, unsigned pid, unsigned n);

}  // namespace kestrav::files
