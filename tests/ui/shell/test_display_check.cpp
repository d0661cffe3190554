// The window programs without a display: one plain line naming the program
// as invoked, unless a platform is chosen or a display is named.

#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <ostream>
#include <optional>
#include <string>

#include "ui/shell/display_check.h"

namespace uitest {
namespace {

// Feeds NoDisplayMessage a program path and a made-up environment, so the outcome does not hang on
// the variables of the machine running the tests. Each DisplayCase holds one such pair and the
// expected line, where std::nullopt means no complaint.
struct DisplayCase {
  const char* what;
  const char* programPath;
  std::map<std::string, std::string> environment;
  std::optional<std::string> message;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// DisplayCase.
void PrintTo(const DisplayCase& c, std::ostream* out) { *out << c.what; }

class DisplayCheckTest : public testing::TestWithParam<DisplayCase> {};

TEST_P(DisplayCheckTest, SaysWhatIsMissing) {
  const DisplayCase& c = GetParam();
  // Unset gives nullptr and set-but-empty gives "", as getenv does, so the cases can tell the two
  // apart.
  const auto lookup = [&c](const char* name) -> const char* {
    const auto found = c.environment.find(name);
    return found != c.environment.end() ? found->second.c_str() : nullptr;
  };
  EXPECT_EQ(ui::NoDisplayMessage(c.programPath, lookup), c.message);
}

#ifndef _WIN32
const std::string kDemoLine = "uvra-demo needs a display: none found (DISPLAY or WAYLAND_DISPLAY)";
// A chosen platform narrows what counts: xcb with only WAYLAND_DISPLAY set still fails, and the
// line names DISPLAY alone. The list wayland;xcb passes with neither display set. A null program
// path gives the name uvra.
INSTANTIATE_TEST_SUITE_P(
    Environments, DisplayCheckTest,
    testing::Values(
        DisplayCase{"nothing set", "/usr/bin/uvra-demo", {}, kDemoLine},
        DisplayCase{"the program as invoked", "build/src/app/uvra", {},
                    "uvra needs a display: none found (DISPLAY or WAYLAND_DISPLAY)"},
        DisplayCase{"empty values count as unset", "uvra-demo",
                    {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}, {"QT_QPA_PLATFORM", ""}}, kDemoLine},
        DisplayCase{"no program name", nullptr, {}, "uvra needs a display: none found (DISPLAY or WAYLAND_DISPLAY)"},
        DisplayCase{"an X display", "uvra-demo", {{"DISPLAY", ":0"}}, std::nullopt},
        DisplayCase{"a Wayland display", "uvra-demo", {{"WAYLAND_DISPLAY", "wayland-0"}}, std::nullopt},
        DisplayCase{"a platform chosen", "uvra-demo", {{"QT_QPA_PLATFORM", "offscreen"}}, std::nullopt},
        DisplayCase{"xcb chosen without an X display", "uvra-demo",
                    {{"QT_QPA_PLATFORM", "xcb"}, {"WAYLAND_DISPLAY", "wayland-0"}},
                    "uvra-demo needs a display: none found (DISPLAY)"},
        DisplayCase{"xcb chosen with an X display", "uvra-demo", {{"QT_QPA_PLATFORM", "xcb"}, {"DISPLAY", ":0"}},
                    std::nullopt},
        DisplayCase{"wayland chosen without its display", "uvra", {{"QT_QPA_PLATFORM", "wayland"}, {"DISPLAY", ":0"}},
                    "uvra needs a display: none found (WAYLAND_DISPLAY)"},
        DisplayCase{"a list of platforms to try", "uvra-demo", {{"QT_QPA_PLATFORM", "wayland;xcb"}}, std::nullopt}),
    [](const testing::TestParamInfo<DisplayCase>& info) {
      std::string name;
      // Test names take only letters, digits and underscores, so "an X display" becomes
      // an_X_display; the cast is needed because isalnum is undefined for negative char values.
      for (const char* p = info.param.what; *p != '\0'; ++p) name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
      return name;
    });
#else
// The same empty environment that fails elsewhere gives no line on Windows.
INSTANTIATE_TEST_SUITE_P(Environments, DisplayCheckTest,
                         testing::Values(DisplayCase{"nothing set", "uvra-demo.exe", {}, std::nullopt}));
#endif

}  // namespace
}  // namespace uitest
