// What the Win32 dialog and its test driver agree on: the window classes and the window
// identifier of each control. Kept free of <windows.h> so either side can use it.
#pragma once

#include "app/Unit1.h"

namespace T572Win32 {

inline constexpr const wchar_t* kFormClass = L"T572Form";
inline constexpr const wchar_t* kPanelClass = L"T572Panel";

// A control's window identifier follows its place in the model, clear of the identifiers
// the dialog manager sends for Enter and Escape (1 and 2).
constexpr int WindowIdOf(Unit1::ControlId id) {
  return 1000 + static_cast<int>(id);
}

}  // namespace T572Win32
