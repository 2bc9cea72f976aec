/*
 * Replaces the program's executable with a new build and starts it. stage() opens a temporary file
 * beside the executable, the caller writes the build into it, and install() gives it the old
 * file's mode, renames it over the executable and spawns it. Failures are thrown as UpdateError,
 * and a staged file that was not put in place is deleted with its object.
 */
#include "platform/linux/self_replace_installer.hpp"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <utility>

extern char** environ;  // NOLINT: POSIX

namespace quillon::gtk {

namespace {

// Takes the error number as an argument because posix_spawn returns its error instead of setting
// errno.
std::string system_error(const std::string& what, int error) { return what + ": " + std::strerror(error); }

// Closes the descriptor and removes the temporary file unless it was put in place.
class TemporaryFile {
 public:
  explicit TemporaryFile(std::string pattern) : path_(std::move(pattern)) {
    // mkstemp rewrites the trailing XXXXXX inside path_, which then names the real file.
    fd_ = mkstemp(path_.data());
    if (fd_ < 0) throw UpdateError(system_error("cannot write the update beside the program", errno));
  }
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;
  ~TemporaryFile() {
    if (fd_ >= 0) close(fd_);
    if (!kept_) unlink(path_.c_str());
  }
  int fd() const { return fd_; }
  const std::string& path() const { return path_; }
  void close_file() {
    // The descriptor is cleared before the result is checked, so the destructor cannot close it
    // again after a throw.
    if (close(std::exchange(fd_, -1)) != 0) throw UpdateError(system_error("cannot finish writing the update", errno));
  }
  void keep() { kept_ = true; }

 private:
  std::string path_;
  int fd_ = -1;
  bool kept_ = false;
};

void write_all(int fd, std::span<const std::uint8_t> bytes) {
  std::size_t written = 0;
  while (written < bytes.size()) {
    // A write may take fewer bytes than asked: if 4096 of 10000 are taken, the next starts at 4096
    // with 5904 left.
    const ssize_t n = write(fd, bytes.data() + written, bytes.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      throw UpdateError(errno == ENOSPC ? std::string("not enough disk space to install the update")
                                        : system_error("cannot write the update", errno));
    }
    written += static_cast<std::size_t>(n);
  }
}

class StagedFile final : public StagedBuild {
 public:
  // For /opt/demo/app the pattern is /opt/demo/.app.update-XXXXXX.
  explicit StagedFile(const std::filesystem::path& executable)
      : file(executable.parent_path() / ("." + executable.filename().string() + ".update-XXXXXX")) {}
  void write(std::span<const std::uint8_t> bytes) override { write_all(file.fd(), bytes); }
  TemporaryFile file;
};

}  // namespace

SelfReplaceInstaller::SelfReplaceInstaller(std::filesystem::path executable) : executable_(std::move(executable)) {
  if (executable_.empty()) {
    std::error_code error;
    // A failed lookup leaves the path empty, which stage() reports.
    executable_ = std::filesystem::read_symlink("/proc/self/exe", error);
  }
}

std::unique_ptr<StagedBuild> SelfReplaceInstaller::stage() {
  if (executable_.empty()) throw UpdateError("cannot find the running program's file");
  return std::make_unique<StagedFile>(executable_);
}

void SelfReplaceInstaller::install(StagedBuild& verified_build) {
  auto* staged = dynamic_cast<StagedFile*>(&verified_build);
  if (staged == nullptr) throw UpdateError("the update was not staged by this installer");
  struct stat current {};
  if (stat(executable_.c_str(), &current) != 0) throw UpdateError(system_error("cannot read the running program's file", errno));

  // Same folder, so the rename is atomic and never crosses file systems; a failure before the
  // rename leaves the running program's file untouched.
  TemporaryFile& file = staged->file;
  // Flushed before the rename, so a crash cannot leave the program's name on a file whose data
  // never reached the disk.
  if (fsync(file.fd()) != 0) throw UpdateError(system_error("cannot write the update", errno));
  // mkstemp creates the file without execute permission; the mask keeps the mode bits alone, so
  // 0100755 gives 0755.
  if (fchmod(file.fd(), current.st_mode & 07777) != 0) throw UpdateError(system_error("cannot make the update executable", errno));
  // Linux refuses to execute a file that is still open for writing, so this must precede the
  // spawn.
  file.close_file();
  if (rename(file.path().c_str(), executable_.c_str()) != 0) {
    throw UpdateError(system_error("cannot put the update in place", errno));
  }
  // The temporary name is gone after the rename, so the destructor must not unlink it.
  file.keep();

  const std::string program = executable_.string();
  char* argv[] = {const_cast<char*>(program.c_str()), nullptr};  // NOLINT: posix_spawn's signature
  pid_t child = 0;
  // The new program runs alongside this one; install returns without ending the current process.
  const int spawned = posix_spawn(&child, program.c_str(), nullptr, nullptr, argv, environ);
  if (spawned != 0) {
    throw UpdateError(system_error("the update is installed but the new version could not be started; start the program again", spawned));
  }
}

}  // namespace quillon::gtk
