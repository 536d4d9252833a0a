// Forced close: tell each other application that the session ends; end the ones that hang.
#include "force_close.h"

namespace {

constexpr UINT AnswerTimeMs = 500;
constexpr DWORD EndTimeMs = 500;
constexpr DWORD ProcessAccess = SYNCHRONIZE | PROCESS_TERMINATE;

}  // namespace

BOOL CALLBACK ForceCloseWindowProc(HWND window, LPARAM) {
  DWORD processId = 0;
  GetWindowThreadProcessId(window, &processId);
  if (processId == 0) return TRUE;  // the window has gone
  if (processId == GetCurrentProcessId()) return TRUE;  // our own windows are left alone

  HANDLE process = OpenProcess(ProcessAccess, FALSE, processId);
  DWORD_PTR result = 0;
  LRESULT answered = SendMessageTimeoutA(window, WM_ENDSESSION, TRUE, 0, SMTO_ABORTIFHUNG,
                                         AnswerTimeMs, &result);
  if (process == nullptr) return TRUE;
  if (answered == 0 && WaitForSingleObject(process, EndTimeMs) != WAIT_OBJECT_0) {
    TerminateProcess(process, 0);
  }
  CloseHandle(process);
  return TRUE;
}
