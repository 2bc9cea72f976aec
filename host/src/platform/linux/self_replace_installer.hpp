// Installs an update on Linux, where the release is the single executable: the verified file
// is streamed to a file beside the running one, renamed over it atomically, and the new version started.
#pragma once

#include <filesystem>

#include "core/update/updater.hpp"

namespace quillon::gtk {

class SelfReplaceInstaller final : public UpdateInstaller {
 public:
  // `executable` is the file to replace; by default the running program's own.
  explicit SelfReplaceInstaller(std::filesystem::path executable = {});
  // A hidden temporary file in the program's folder, so the final rename is atomic.
  std::unique_ptr<StagedBuild> stage() override;
  void install(StagedBuild& verified_build) override;

 private:
  std::filesystem::path executable_;
};

}  // namespace quillon::gtk
