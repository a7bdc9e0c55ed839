// t572.exe: the external transform's Windows program. One dialog, one run; the host
// starts it without arguments and reads JWC_TEMP.TXT back once it has ended.
#include <windows.h>

#include "app/win32/t572_view.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  T572Win32::Win32View view;
  if (!view.Open(instance)) return 1;
  return view.Run();
}
