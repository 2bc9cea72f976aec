/*
 * Stages an update as a uniquely named .exe and launches it. stage creates the file, the caller
 * streams the bytes in through write, and install flushes, closes and starts it; writing must be
 * finished by then, as the handle is gone afterwards. A staged file that was never started is
 * deleted with its object. Failures are reported as UpdateError.
 */
#include "platform/windows/nsis_installer.hpp"

#include <windows.h>

#include <algorithm>
#include <memory>
#include <utility>

#include "platform/windows/wide_text.hpp"

namespace quillon::win {

namespace {

struct HandleClose {
  void operator()(HANDLE handle) const noexcept {
    // CreateFileW reports failure with INVALID_HANDLE_VALUE, which is not null, so unique_ptr
    // alone would treat it as a handle to close.
    if (handle != nullptr && handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
  }
};
using UniqueHandle = std::unique_ptr<void, HandleClose>;

// The staged installer: written through one handle that lets nobody else write meanwhile, and
// removed unless it was started.
class StagedInstaller final : public StagedBuild {
 public:
  explicit StagedInstaller(const std::filesystem::path& folder) {
    // CREATE_NEW refuses a name that already exists, so no existing file is overwritten; the
    // attempt number changes the name for up to 16 tries.
    for (int attempt = 0; attempt < 16 && !file_; ++attempt) {
      path_ = folder / (L"quillon-update-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                        std::to_wstring(GetTickCount64()) + L"-" + std::to_wstring(attempt) + L".exe");
      file_.reset(CreateFileW(path_.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_TEMPORARY, nullptr));
      // Drops the failure value so that file_ tests as empty and the loop goes on.
      if (file_.get() == INVALID_HANDLE_VALUE) file_.release();
    }
    if (!file_) throw UpdateError(system_error_text("cannot write the update to the temporary folder", GetLastError()));
  }
  StagedInstaller(const StagedInstaller&) = delete;
  StagedInstaller& operator=(const StagedInstaller&) = delete;
  ~StagedInstaller() override {
    // Closed first: the handle was opened without delete sharing, so DeleteFileW would fail while
    // it is open.
    file_.reset();
    if (!started_) DeleteFileW(path_.c_str());
  }

  void write(std::span<const std::uint8_t> bytes) override {
    std::size_t written = 0;
    while (written < bytes.size()) {
      // WriteFile takes a 32-bit count, so the data goes in pieces of at most 1 MiB: 2.5 MiB takes
      // 1, 1 and 0.5 when each write is complete. The position advances by what was really
      // written.
      const auto chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - written, 1U << 20));
      DWORD done = 0;
      if (WriteFile(file_.get(), bytes.data() + written, chunk, &done, nullptr) == FALSE) {
        const DWORD error = GetLastError();
        throw UpdateError(error == ERROR_DISK_FULL ? std::string("not enough disk space to install the update")
                                                   : system_error_text("cannot write the update", error));
      }
      written += done;
    }
  }

  void start() {
    if (FlushFileBuffers(file_.get()) == FALSE) throw UpdateError(system_error_text("cannot write the update", GetLastError()));
    // Windows does not start a program whose file is still open for writing, so the handle goes
    // before CreateProcessW.
    file_.reset();
    // A local, modifiable string, because CreateProcessW may write into its command-line buffer.
    std::wstring command = installer_command_line(path_);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (CreateProcessW(path_.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process) == FALSE) {
      throw UpdateError(system_error_text("the update installer could not be started", GetLastError()));
    }
    // Closing these handles does not end the installer; it runs on independently.
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    started_ = true;  // the installer owns its file now; the temporary folder is cleaned by the system
  }

 private:
  std::filesystem::path path_;
  UniqueHandle file_;
  bool started_ = false;
};

std::filesystem::path temporary_folder() {
  wchar_t buffer[MAX_PATH + 1] = {};
  const DWORD length = GetTempPathW(MAX_PATH + 1, buffer);
  // A result above MAX_PATH is the size the buffer would have needed, not the length of a path.
  if (length == 0 || length > MAX_PATH) throw UpdateError("cannot find the temporary folder");
  return std::filesystem::path(std::wstring(buffer, length));
}

}  // namespace

std::wstring installer_command_line(const std::filesystem::path& installer) {
  // The quotes keep a path with spaces together as the first argument.
  return L"\"" + installer.wstring() + L"\" /passive /restart";
}

NsisInstaller::NsisInstaller(std::filesystem::path folder) : folder_(std::move(folder)) {}

std::unique_ptr<StagedBuild> NsisInstaller::stage() {
  return std::make_unique<StagedInstaller>(folder_.empty() ? temporary_folder() : folder_);
}

void NsisInstaller::install(StagedBuild& verified_build) {
  // The cast turns away builds of another type, which have no start to call.
  auto* staged = dynamic_cast<StagedInstaller*>(&verified_build);
  if (staged == nullptr) throw UpdateError("the update was not staged by this installer");
  staged->start();
}

}  // namespace quillon::win
