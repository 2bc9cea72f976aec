/*
 * Checks the order in which name sources are tried, using made-up variables and a made-up system
 * answer in place of the real machine. An empty or badly encoded name must count as no name.
 */
#include <gtest/gtest.h>

#include <map>

#include "core/computer_name.hpp"

namespace quillon {
namespace {

// Both lambdas capture by value, because the returned sources outlive the parameters of this
// function.
ComputerNameSources sources(std::map<std::string, std::string> variables, std::optional<std::string> system) {
  return {
      [variables](const char* name) -> std::optional<std::string> {
        // A variable set to "" is returned as a present, empty string, so skipping it is left to
        // computer_name; the case with HOSTNAME "box" depends on that.
        const auto it = variables.find(name);
        return it == variables.end() ? std::nullopt : std::optional(it->second);
      },
      [system] { return system; },
  };
}

TEST(ComputerName, PrefersComputerNameThenHostNameThenTheSystem) {
  const struct {
    std::map<std::string, std::string> variables;
    std::optional<std::string> system;
    std::optional<std::string> expected;
  } cases[] = {
      {{{"COMPUTERNAME", "DESK-1"}, {"HOSTNAME", "box"}}, "sys", "DESK-1"},
      {{{"HOSTNAME", "box"}}, "sys", "box"},
      {{}, "sys", "sys"},
      {{}, std::nullopt, std::nullopt},
      {{{"COMPUTERNAME", "\xFF\xFE"}}, std::nullopt, std::nullopt},  // not valid Unicode
      {{{"COMPUTERNAME", ""}, {"HOSTNAME", "box"}}, std::nullopt, "box"},
      {{}, "", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(computer_name(sources(c.variables, c.system)), c.expected);
}

}  // namespace
}  // namespace quillon
