/*
 * Checks the decision whether GPU rendering can be used, from the contents of a device directory
 * and the value of LIBGL_ALWAYS_SOFTWARE. Both are passed in as arguments, so a temporary folder
 * takes the place of the real device directory and the environment is left alone.
 */
#include "platform/linux/gpu_probe.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

class GpuProbe : public ::testing::Test {
 protected:
  // The process id keeps test processes that run at the same time out of each other's folders.
  fs::path dri = fs::temp_directory_path() / ("quillon-dri-" + std::to_string(getpid()));
  void SetUp() override { fs::create_directories(dri); }
  void TearDown() override { fs::remove_all(dri); }
  // Creates an ordinary one-byte file, not a device. The temporary stream closes at the end of the
  // statement, so the file is complete when the probe looks.
  void node(const std::string& name) const { std::ofstream(dri / name).put('\0'); }
};

TEST_F(GpuProbe, NeedsARenderNodeAndNoForcedSoftware) {
  struct Case {
    std::vector<std::string> nodes;
    std::string always_software;
    bool expected;
  };
  const std::vector<Case> cases = {
      {{}, "", false},                          // no GPU at all: a virtual display, a plain VM
      {{"card0"}, "", false},                   // a display controller that cannot render
      {{"card0", "renderD128"}, "", true},      // an ordinary desktop
      {{"card0", "renderD128"}, "1", false},    // software rendering asked for
      {{"card0", "renderD128"}, "Yes", false},  // Mesa's other spellings of "on"
      {{"card0", "renderD128"}, "0", true},     // and of "off"
      {{"card0", "renderD128"}, "false", true},
  };
  for (const auto& c : cases) {
    // Starts each case with an empty folder; otherwise renderD128 from an earlier case would still
    // count in the next one.
    fs::remove_all(dri);
    fs::create_directories(dri);
    for (const auto& name : c.nodes) node(name);
    EXPECT_EQ(quillon::gtk::gpu_rendering_available(dri, c.always_software), c.expected)
        << c.nodes.size() << " nodes, LIBGL_ALWAYS_SOFTWARE=" << c.always_software;
  }
}

TEST_F(GpuProbe, AMissingDeviceDirectoryMeansNoGpu) {
  EXPECT_FALSE(quillon::gtk::gpu_rendering_available(dri / "absent", ""));
}

TEST_F(GpuProbe, ARenderNodeThisUserCannotOpenDoesNotCount) {
  // Permission bits do not stop root, so the probe would be able to open the node and the
  // expectation could not hold.
  if (geteuid() == 0) GTEST_SKIP() << "root opens every node";
  node("renderD128");
  fs::permissions(dri / "renderD128", fs::perms::none);
  EXPECT_FALSE(quillon::gtk::gpu_rendering_available(dri, ""));
}

}  // namespace
