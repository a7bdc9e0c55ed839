// What the Win32 dialog and its test driver agree on: window classes, the title and the
// control identifiers. Kept free of <windows.h> and of Unit1 so either side can use it.
#pragma once

namespace T572Win32 {

inline constexpr const wchar_t* kFormClass = L"T572Form";
inline constexpr const wchar_t* kPanelClass = L"T572Panel";
inline constexpr const wchar_t* kTitle = L"t572－円を結ぶ線の作図";

// Names in the order of Unit1::ControlId (the form first).
inline constexpr const char* kControlNames[] = {
    "Form",         "Panel2", "Button1",      "Button2",   "Panel1",    "LabelM", "Label3",
    "Label4",       "Label9", "Label10",      "ComboBox1", "ComboBox2", "Edit1",  "GroupBox2",
    "RadioButton1", "Edit2",  "RadioButton2", "Label1",    "Label2",    "Memo1",
};
inline constexpr int kControlCount = sizeof(kControlNames) / sizeof(kControlNames[0]);

// OK and Cancel carry the identifiers the dialog manager sends for Enter and Escape.
inline constexpr int kIdOk = 1;
inline constexpr int kIdCancel = 2;
inline constexpr int kIdBase = 1000;

constexpr int ControlIdOf(int index) {
  return index == 2 ? kIdOk : index == 3 ? kIdCancel : kIdBase + index;
}

constexpr int ControlIndexOf(int id) {
  if (id == kIdOk) return 2;
  if (id == kIdCancel) return 3;
  const int index = id - kIdBase;
  return index > 0 && index < kControlCount ? index : -1;
}

}  // namespace T572Win32
