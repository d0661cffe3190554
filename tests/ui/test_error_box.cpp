// The box for errors that escape a handler, and the guard that routes them
// there so that the program goes on.

#include <stdexcept>
#include <string>
#include <vector>

#include <QMessageBox>

#include <gtest/gtest.h>

#include "ui/error_box.h"
#include "ui/window/handler_guard.h"

namespace uitest {
namespace {

// The last character decides by its code: a full stop is added only when it comes after '.'
// (0x2E). Blank (0x20), '!' (0x21) and '-' (0x2D) come before it and add nothing, '/' (0x2F) and
// '7' (0x37) do. The degree sign counts as one character, 0xB0, not as its UTF-8 bytes. An empty
// text has no last character and stays empty.
TEST(ErrorBox, FullStopUnlessTheTextEndsInOneOrALowerCharacter) {
  struct Case {
    const char* message;
    const char* shown;
  };
  const std::vector<Case> cases = {
      {"Floating point overflow", "Floating point overflow."},
      {"Invalid floating point operation.", "Invalid floating point operation."},
      {"Ends in a blank ", "Ends in a blank "},
      {"Ends in a hyphen -", "Ends in a hyphen -"},
      {"Ends in an exclamation mark!", "Ends in an exclamation mark!"},
      {"Ends in a slash /", "Ends in a slash /."},  // '/' comes right after '.'
      {"Ends in a digit 7", "Ends in a digit 7."},
      {"Ends in a degree sign °", "Ends in a degree sign °."},
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    EXPECT_EQ(ui::ErrorBoxText(QString::fromUtf8(c.message)), QString::fromUtf8(c.shown));
  }
}

// The box is only built, not run, so the test does not wait for a click. The caption is compared
// whole, its trailing blank included.
TEST(ErrorBox, ErrorIconOneOkButtonAndTheTitleAsCaption) {
  const auto box = ui::MakeErrorBox("Floating point overflow");
  EXPECT_EQ(box->icon(), QMessageBox::Critical);
  EXPECT_EQ(box->standardButtons(), QMessageBox::StandardButtons(QMessageBox::Ok));
  EXPECT_EQ(box->windowTitle(), QStringLiteral("UVRA - Utulity "));
  EXPECT_EQ(box->text(), QStringLiteral("Floating point overflow."));
  EXPECT_EQ(box->windowModality(), Qt::ApplicationModal);
}

TEST(HandlerGuard, AnEscapingErrorIsReportedAndTheNextHandlerRuns) {
  std::vector<std::string> reported;
  // Copies the text, since the view need not outlive the call that reports it.
  const ui::ErrorReporter report = [&](std::string_view message) { reported.emplace_back(message); };

  ui::RunGuarded(report, [] { throw std::overflow_error("Floating point overflow"); });
  // Not a std::exception, so there is no what() to show and a fixed text stands in.
  ui::RunGuarded(report, [] { throw 42; });
  bool nextHandlerRan = false;
  ui::RunGuarded(report, [&] { nextHandlerRan = true; });

  EXPECT_EQ(reported, (std::vector<std::string>{"Floating point overflow", "Unknown error"}));
  EXPECT_TRUE(nextHandlerRan);
}

}  // namespace
}  // namespace uitest
