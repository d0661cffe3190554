#pragma once
// The arguments that the program hands Qt: its name, nothing else.

#include <array>
#include <string>

namespace ui {

struct ProgramNameOnly {
  ProgramNameOnly(int argc, char** argv)
      : name(argc > 0 && argv != nullptr && argv[0] != nullptr ? argv[0] : "uvra") {}

  std::string name;
  int argc = 1;  // QApplication keeps a reference to it
  std::array<char*, 2> argv{name.data(), nullptr};
};

}  // namespace ui
