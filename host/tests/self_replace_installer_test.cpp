#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <thread>

#include "minisign_fixture.hpp"
#include "platform/linux/self_replace_installer.hpp"

namespace quillon {
namespace {

// Stages `text` as the download would, in pieces, and installs it.
void install(gtk::SelfReplaceInstaller installer, const std::string& text) {
  auto staged = installer.stage();
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  staged->write(std::span(bytes, text.size() / 2));
  staged->write(std::span(bytes + text.size() / 2, text.size() - text.size() / 2));
  installer.install(*staged);
}

TEST(SelfReplaceInstaller, ReplacesTheProgramKeepingItsModeAndStartsIt) {
  testing::MinisignFolder folder;  // just a throwaway folder here
  const auto program = folder.path("quillon");
  folder.write("quillon", "#!/bin/sh\nexit 0\n");
  chmod(program.c_str(), 0750);
  const auto marker = folder.path("started");
  const std::string next = "#!/bin/sh\necho started > '" + marker.string() + "'\n";

  install(gtk::SelfReplaceInstaller(program), next);

  EXPECT_EQ(testing::MinisignFolder::read(program), next);
  struct stat info {};
  ASSERT_EQ(stat(program.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0750U);
  // The shell creates the file before it writes the line: wait for the line, not the file.
  for (int i = 0; i < 100 && testing::MinisignFolder::read(marker) != "started\n"; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_EQ(testing::MinisignFolder::read(marker), "started\n");
  // Nothing is left beside the program.
  std::size_t files = 0;
  for ([[maybe_unused]] const auto& item : std::filesystem::directory_iterator(program.parent_path())) ++files;
  EXPECT_EQ(files, 2U);
}

TEST(SelfReplaceInstaller, FailureLeavesTheProgramUntouched) {
  testing::MinisignFolder folder;
  EXPECT_THROW(install(gtk::SelfReplaceInstaller(folder.path("missing/quillon")), "x"), UpdateError);

  // A folder standing where the program should be: the rename fails, the temporary file goes.
  std::filesystem::create_directory(folder.path("quillon"));
  folder.write("quillon/keep", "kept");
  EXPECT_THROW(install(gtk::SelfReplaceInstaller(folder.path("quillon")), "x"), UpdateError);
  EXPECT_EQ(testing::MinisignFolder::read(folder.path("quillon/keep")), "kept");
  std::size_t files = 0;
  for ([[maybe_unused]] const auto& item : std::filesystem::directory_iterator(folder.path(""))) ++files;
  EXPECT_EQ(files, 1U);
}

}  // namespace
}  // namespace quillon
