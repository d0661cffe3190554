#pragma once
// The application's title: the window caption, the task-bar text and the
// caption of every message box. The trailing blank belongs to it.

namespace ui {

inline constexpr char kAppTitle[] = "UVRA - Utulity ";

}  // namespace ui
