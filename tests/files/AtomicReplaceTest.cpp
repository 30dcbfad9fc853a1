// Replacing a whole file: whichever step the disk refuses, the previous
// file stays as it was, nothing is left beside it and the reason is said;
// when every step succeeds the new bytes are on the disk before they take
// the file's name.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "files/AtomicReplace.h"
#include "files/FileCalls.h"

namespace kestrav::files {
namespace {

namespace fs = std::filesystem;

// Filled by recordingFsync and recordingRename as they run and read by the ordering test; SetUp
// clears it so each test sees only its own calls.
std::vector<std::string> journal;  // what the recording calls saw, in order

// Finds the file behind a descriptor by reading its /proc/self/fd link and keeping the part after
// the last slash; if readlink fails the name is empty.
std::string nameOf(int fd) {
  char link[PATH_MAX + 1];
  const ssize_t n = ::readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), link, PATH_MAX);
  const std::string path = n > 0 ? std::string(link, static_cast<std::size_t>(n)) : std::string();
  return path.substr(path.find_last_of('/') + 1);
}

ssize_t fullDisk(int, const void*, std::size_t) {
  errno = ENOSPC;
  return -1;
}
int failedSync(int) {
  errno = EIO;
  return -1;
}
// Closes the descriptor for real before reporting EIO, so the failure is seen without leaving the
// descriptor open.
int failedClose(int fd) {
  systemFileCalls().close(fd);
  errno = EIO;
  return -1;
}
int otherDevice(const char*, const char*) {
  errno = EXDEV;
  return -1;
}
// Variadic so that it matches the signature of open.
int noRoomForAName(const char*, int, ...) {
  errno = EDQUOT;
  return -1;
}
// Refuses only the write check (W_OK); any other mode, such as an existence check, succeeds.
int notWritable(const char*, int mode) {
  errno = EACCES;
  return mode == W_OK ? -1 : 0;
}
// Records the call and then forwards it to the real fsync, so the replace still completes while
// its order is logged.
int recordingFsync(int fd) {
  journal.push_back("fsync " + nameOf(fd));
  return systemFileCalls().fsync(fd);
}
int recordingRename(const char* from, const char* to) {
  journal.push_back("rename " + fs::path(from).filename().string() + " " + fs::path(to).filename().string());
  return systemFileCalls().rename(from, to);
}

class AtomicReplace : public ::testing::Test {
 protected:
  // mkdtemp replaces the XXXXXX in place, so after it succeeds the pattern holds the new folder's
  // path.
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "kestrav-replace-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
    path_ = folder_ + "/stack.json";
    journal.clear();
  }
  void TearDown() override {
    fileCalls() = systemFileCalls();
    fs::remove_all(folder_);
  }
  std::string contents() const {
    std::ifstream in(path_, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::vector<std::string> entries() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder_)) names.push_back(e.path().filename().string());
    return names;
  }
  void writePrevious(fs::perms perms) {
    std::ofstream(path_) << "the previous file";
    fs::permissions(path_, perms);
  }

  std::string folder_, path_;
};

// The previous file's owner and group bits must carry over to the new file.
TEST_F(AtomicReplace, ReplacesTheWholeFileKeepingItsPermissions) {
  writePrevious(fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  ASSERT_TRUE(replaceFile(path_, "cfg", std::string_view("the new file")).ok());
  EXPECT_EQ(contents(), "the new file");
  EXPECT_EQ(fs::status(path_).permissions(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  EXPECT_EQ(entries(), std::vector<std::string>{"stack.json"});

  // With no previous file the replace creates the file from nothing.
  fs::remove(path_);
  ASSERT_TRUE(replaceFile(path_, "cfg", std::string_view("a file of its own")).ok());
  EXPECT_EQ(contents(), "a file of its own");
}

TEST_F(AtomicReplace, AnyStepRefusedLeavesThePreviousFileAndSaysWhy) {
  struct Case {
    const char* step;
    void (*refuse)(FileCalls&);
    const char* reason;
  };
  const Case cases[] = {
      {"naming the temporary file", [](FileCalls& c) { c.open = &noRoomForAName; }, "Disk quota exceeded"},
      {"writing", [](FileCalls& c) { c.write = &fullDisk; }, "No space left on device"},
      {"syncing", [](FileCalls& c) { c.fsync = &failedSync; }, "Input/output error"},
      {"closing", [](FileCalls& c) { c.close = &failedClose; }, "Input/output error"},
      {"renaming", [](FileCalls& c) { c.rename = &otherDevice; }, "Invalid cross-device link"},
  };
  writePrevious(fs::perms::owner_read | fs::perms::owner_write);
  for (const Case& c : cases) {
    // Each case starts from the real calls with exactly one step refused, so the reason checked
    // belongs to that step alone.
    fileCalls() = systemFileCalls();
    c.refuse(fileCalls());
    const Done d = replaceFile(path_, "cfg", std::string_view("the new file"));
    fileCalls() = systemFileCalls();
    ASSERT_FALSE(d.ok()) << c.step;
    EXPECT_EQ(d.error().kind, Fault::Io) << c.step;
    EXPECT_EQ(d.error().text, c.reason) << c.step;
    EXPECT_EQ(contents(), "the previous file") << c.step;
    // A refused step must also remove its temporary file, leaving only the original name in the
    // folder.
    EXPECT_EQ(entries(), std::vector<std::string>{"stack.json"}) << c.step << " left its temporary file";
  }

  // An empty path is refused with its own message rather than a system error.
  const Done unnamed = replaceFile("", "cfg", std::string_view("x"));
  ASSERT_FALSE(unnamed.ok());
  EXPECT_EQ(unnamed.error().text, "No file name was given.");
}

TEST_F(AtomicReplace, AFileMadeReadOnlyIsRefused) {
  writePrevious(fs::perms::owner_read);
  // The system's answer for anyone but root, who may write any file.
  fileCalls().access = &notWritable;
  const Done d = replaceFile(path_, "cfg", std::string_view("the new file"));
  ASSERT_FALSE(d.ok());
  EXPECT_EQ(d.error().text, "Permission denied");
  EXPECT_EQ(contents(), "the previous file");
}

// What carries the new file through a power cut: its bytes are on the disk
// before it is renamed, and the folder's entry after.
TEST_F(AtomicReplace, TheBytesReachTheDiskBeforeTheNameAndTheFolderAfter) {
  fileCalls().fsync = &recordingFsync;
  fileCalls().rename = &recordingRename;
  ASSERT_TRUE(replaceFile(path_, "cfg", std::string_view("the new file")).ok());
  // Exactly three recorded calls: the temporary file's fsync, the rename, then the folder's fsync;
  // any other count or order fails.
  ASSERT_EQ(journal.size(), 3u);
  // The first entry's name is the temporary file's name, used to check the rename that follows.
  const std::string temporary = journal[0].substr(std::string("fsync ").size());
  // Temporary names have a fixed width, so the name made for zeros gives the expected length.
  EXPECT_EQ(temporary.size(), temporaryName("cfg", 0, 0).size());
  EXPECT_EQ(temporary.substr(0, 5), ".cfg-");
  EXPECT_EQ(journal[1], "rename " + temporary + " stack.json");
  EXPECT_EQ(journal[2], "fsync " + fs::path(folder_).filename().string());
}

}  // namespace
}  // namespace kestrav::files
