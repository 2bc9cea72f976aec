// Installs an update on Linux, where the release is the single executable: the verified file
// is written beside the running one, renamed over it atomically, and the new version started.
#pragma once

#include <filesystem>

#include "core/update/updater.hpp"

namespace quillon::gtk {

class SelfReplaceInstaller final : public UpdateInstaller {
 public:
  // `executable` is the file to replace; by default the running program's own.
  explicit SelfReplaceInstaller(std::filesystem::path executable = {});
  void install(const std::vector<std::uint8_t>& verified_build) override;

 private:
  std::filesystem::path executable_;
};

}  // namespace quillon::gtk
