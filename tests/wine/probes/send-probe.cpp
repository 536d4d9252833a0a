// A probe of messages sent between threads under Wine: a thread that waits in SendMessage for
// another thread's answer takes the messages that thread sends it meanwhile; and a program inside
// its own ExitWindowsEx call gets the session's WM_QUERYENDSESSION and WM_ENDSESSION.
// winsim pins what it prints (see SendToThreadOf in winsim/src/user_queue.cpp). Run: send-probe.sh
#include <windows.h>
#include <stdio.h>
static FILE* out;
static HWND first, second;
static HANDLE secondReady;
static volatile LONG insideSend = 0, insideExit = 0;
static LRESULT CALLBACK FirstProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  if (m == WM_USER + 1) { fprintf(out, "  first's window takes WM_USER+1, its thread inside SendMessage=%ld\n", insideSend); return 41; }
  if (m == WM_QUERYENDSESSION) { fprintf(out, "  first's window: WM_QUERYENDSESSION, its thread inside ExitWindowsEx=%ld; refuses\n", insideExit); return FALSE; }
  if (m == WM_ENDSESSION) { fprintf(out, "  first's window: WM_ENDSESSION(%d), inside ExitWindowsEx=%ld\n", (int)wp, insideExit); return 0; }
  return DefWindowProcA(w, m, wp, lp);
}
static LRESULT CALLBACK SecondProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  if (m == WM_USER) {
    fprintf(out, "  second's window takes WM_USER and sends WM_USER+1 back to first's window\n");
    DWORD_PTR back = 0;
    LRESULT done = SendMessageTimeoutA(first, WM_USER + 1, 0, 0, SMTO_NORMAL, 5000, &back);
    fprintf(out, "  second's send back: done=%d result=%lu\n", done != 0, (unsigned long)back);
    return back + 1;
  }
  if (m == WM_QUERYENDSESSION) { fprintf(out, "  second's window: WM_QUERYENDSESSION; agrees\n"); return TRUE; }
  if (m == WM_ENDSESSION) { fprintf(out, "  second's window: WM_ENDSESSION(%d)\n", (int)wp); return 0; }
  return DefWindowProcA(w, m, wp, lp);
}
static HWND Make(const char* name, WNDPROC proc) {
  WNDCLASSA wc = {}; wc.lpfnWndProc = proc; wc.hInstance = GetModuleHandleA(0); wc.lpszClassName = name;
  RegisterClassA(&wc);
  return CreateWindowA(name, name, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 100, 0, 0, wc.hInstance, 0);
}
static DWORD WINAPI SecondThread(void*) {
  second = Make("SecondWindow", SecondProc);
  SetEvent(secondReady);
  MSG msg;
  while (GetMessageA(&msg, 0, 0, 0) > 0) DispatchMessageA(&msg);
  return 0;
}
int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  out = fopen("probe.txt", "w");
  first = Make("FirstWindow", FirstProc);
  secondReady = CreateEventA(0, TRUE, FALSE, 0);
  CreateThread(0, 0, SecondThread, 0, 0, 0);
  WaitForSingleObject(secondReady, 5000);
  fprintf(out, "1. first's thread sends WM_USER to second's window (5 s time-out)\n");
  DWORD_PTR result = 0;
  InterlockedExchange(&insideSend, 1);
  LRESULT done = SendMessageTimeoutA(second, WM_USER, 0, 0, SMTO_NORMAL, 5000, &result);
  InterlockedExchange(&insideSend, 0);
  fprintf(out, "  first's send: done=%d result=%lu\n", done != 0, (unsigned long)result);
  fprintf(out, "2. first's thread calls ExitWindowsEx(EWX_LOGOFF); its window refuses\n");
  InterlockedExchange(&insideExit, 1);
  DWORD before = GetTickCount();
  BOOL ended = ExitWindowsEx(EWX_LOGOFF, 0);
  DWORD took = GetTickCount() - before;
  InterlockedExchange(&insideExit, 0);
  fprintf(out, "  ExitWindowsEx returned %d after %lu ms\n", ended, took);
  // Messages that come after the call returned are taken here for a few seconds.
  DWORD until = GetTickCount() + 4000;
  MSG msg;
  while (GetTickCount() < until) {
    while (PeekMessageA(&msg, 0, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
    MsgWaitForMultipleObjects(0, 0, FALSE, 100, QS_ALLINPUT);
  }
  fprintf(out, "done\n");
  fclose(out);
  return 0;
}
