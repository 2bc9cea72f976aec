// Installs an update on Windows, where a release is an NSIS installer: the verified download is
// staged in a temporary file and started in passive mode (progress only, no questions), asked
// to start the program again when done; the caller then ends this process so the installer can
// replace the program's file.
#pragma once

#include <filesystem>
#include <string>

#include "core/update/updater.hpp"

namespace quillon::win {

// The installer's command line for an update: passive, and the program started again at the end.
std::wstring installer_command_line(const std::filesystem::path& installer);

class NsisInstaller final : public UpdateInstaller {
 public:
  // `folder` holds the staged installer; by default the user's temporary folder.
  explicit NsisInstaller(std::filesystem::path folder = {});
  std::unique_ptr<StagedBuild> stage() override;
  void install(StagedBuild& verified_build) override;

 private:
  std::filesystem::path folder_;
};

}  // namespace quillon::win
