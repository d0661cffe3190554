#pragma once
// The screen cursor: one cursor for every window of the program, taking
// effect at once. It is a setting, not a stack: setting the hourglass twice
// and the default once leaves the default.

namespace ui {

enum class TCursor : int {
  crDefault = 0,
  crHourGlass = -11,
};

class ScreenCursor {
 public:
  ScreenCursor() = default;
  ScreenCursor(const ScreenCursor&) = delete;
  ScreenCursor& operator=(const ScreenCursor&) = delete;
  // Gives the cursor back to the windows if the hourglass is still showing.
  ~ScreenCursor();

  void SetCursor(TCursor cursor);
  TCursor Cursor() const { return current_; }

 private:
  TCursor current_ = TCursor::crDefault;
  // Whether this object has one override cursor in place with the toolkit.
  bool overriding_ = false;
};

}  // namespace ui
