// t572.exe: the external transform's Windows program. One dialog, one run; the host
// starts it without arguments and reads JWC_TEMP.TXT back once it has ended.
#include <windows.h>

#include "app/win32/t572_view.h"

namespace {

// The view lays itself out for each monitor's DPI, so the process says so before its first
// window: per monitor (v2) where Windows knows it, else for the system DPI. The manifest
// declares the same; where it has already set the awareness, the first call is refused and
// changes nothing, and the second is skipped when the process is aware already.
void DeclareDpiAwareness() {
  HMODULE user = GetModuleHandleW(L"user32.dll");
  if (!user) return;
  using SetContext = BOOL(WINAPI*)(HANDLE);
  const auto setContext = reinterpret_cast<SetContext>(
      reinterpret_cast<void*>(GetProcAddress(user, "SetProcessDpiAwarenessContext")));
  const HANDLE perMonitorV2 = reinterpret_cast<HANDLE>(static_cast<INT_PTR>(-4));
  if (setContext) {
    if (setContext(perMonitorV2) || GetLastError() != ERROR_INVALID_PARAMETER) return;
    // A Windows 10 before per-monitor v2: system-aware below.
  }
  if (!IsProcessDPIAware()) SetProcessDPIAware();
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  DeclareDpiAwareness();
  T572Win32::Win32View view;
  if (!view.Open(instance)) return 1;
  return view.Run();
}
