// Shared helpers of winsim's machine tests: a probe's window that records what reaches it, and
// the message loop a probe runs while the test plays the user.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "winsim/desktop.h"

namespace machine_test {

struct Seen {
  HWND window;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};

// Messages that reached windows made by MakeRecordingWindow, in order (one Desktop at a time).
inline std::vector<Seen>& SeenMessages() {
  static std::vector<Seen> seen;
  return seen;
}

// What a recording window answers to WM_QUERYENDSESSION.
inline BOOL& AgreesToEnd() {
  static BOOL agrees = TRUE;
  return agrees;
}

inline LRESULT CALLBACK RecordingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != WM_NCCREATE && message != WM_CREATE) {
    SeenMessages().push_back(Seen{window, message, wParam, lParam});
  }
  if (message == WM_QUERYENDSESSION) return AgreesToEnd();
  return DefWindowProcA(window, message, wParam, lParam);
}

// A hidden top-level window of the calling probe whose messages are recorded.
inline HWND MakeRecordingWindow(const char* title = "probe") {
  WNDCLASSA wc{};
  wc.lpfnWndProc = RecordingProc;
  wc.lpszClassName = "Recorder";
  RegisterClassA(&wc);  // a second registration in the same probe fails harmlessly
  return CreateWindowExA(0, "Recorder", title, 0, 0, 0, 0, 0, nullptr, nullptr,
                         GetModuleHandleA(nullptr), nullptr);
}

inline int RunLoop() {
  MSG message;
  while (GetMessageA(&message, nullptr, 0, 0)) DispatchMessageA(&message);
  return static_cast<int>(message.wParam);
}

// The messages recorded for one window.
inline std::vector<UINT> MessagesOf(HWND window) {
  std::vector<UINT> list;
  for (const Seen& seen : SeenMessages()) {
    if (seen.window == window) list.push_back(seen.message);
  }
  return list;
}

// Runs `steps` with winsim's failures collected instead of failing the test; returns them.
inline std::vector<std::string> FailuresOf(const std::function<void()>& steps) {
  std::vector<std::string> failures;
  winsim::OnFailure([&failures](const std::string& failure) { failures.push_back(failure); });
  steps();
  winsim::OnFailure([](const std::string& failure) { ADD_FAILURE() << "winsim: " << failure; });
  return failures;
}

// A fresh record for the next test.
inline void ResetRecording() {
  SeenMessages().clear();
  AgreesToEnd() = TRUE;
}

}  // namespace machine_test
