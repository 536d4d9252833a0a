// A script (tests/replay/FORMAT.md) carried out on winsim: the machine's set-up, the steps, and
// the trace after each step. The sequence fuzzer shares the machine, the front dialog, closing
// everything and a copy's end with it, so that its sessions and their scripts act alike.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "trace.h"
#include "winsim/desktop.h"

namespace replay {

// The two long program paths of the Browse list: one past what the file name edit holds, one of
// 199 characters with blanks, which in quotes passes what a program slot holds.
inline constexpr const char* LongBrowsePath =
    "C:\\DOCS\\A Very Long Folder Name For Documents\\Another Long Folder Name Inside It\\"
    "Yet Another Folder With A Long Name\\And One More Folder Name To Pass The Limit\\"
    "The Last Folder Before The File\\a program with a long name.exe";
inline constexpr const char* LongBlankBrowsePath =
    "C:\\DOCS\\A Very Long Folder Name For Documents\\Another Long Folder Name Inside It\\"
    "Yet Another Folder With A Long Name\\And One More Folder Name\\The Last Folder\\"
    "a tool whose name is so long for this.exe";

// A script's TEXT: escaped, and a blank at its end written so that it survives editors.
std::string ScriptText(const std::string& text);
// A script's line: its words, then the TEXT after a blank (none for an empty TEXT).
std::string WithText(const std::string& words, const std::string& text);

// The files every machine of a script has.
void AddMachineFiles(winsim::Desktop& pc);
// One `machine WORD [ARGUMENT]` line; a program it starts is added to `others`. False for a word
// it does not know.
bool SetUpMachine(winsim::Desktop& pc, const std::string& word, const std::string& argument,
                  std::vector<winsim::SimApp>& others);
// Another program with one visible window titled `title`, numbered after those in `others`.
void StartOtherProgram(winsim::Desktop& pc, const std::string& title, std::vector<winsim::SimApp>& others);

// The other programs that still run end, as when the session ends.
void EndOtherPrograms(winsim::Desktop& pc, std::vector<winsim::SimApp>& others);

HWND MainWindowOf(winsim::Desktop& pc, const winsim::App& app);
bool Owns(const winsim::App& app, HWND window);
// The copies' dialog in front (a visible, enabled "#32770" in the foreground, no box or menu up).
HWND FrontDialog(winsim::Desktop& pc, const std::vector<const winsim::App*>& copies);

// A combo box's list is down (a visible top-level "ComboLBox" window of the copies): it holds the
// mouse, and the next click anywhere only closes it.
bool ListDown(winsim::Desktop& pc, const std::vector<const winsim::App*>& copies);
// Before a field of `dialog` is filled (file, fill, type): with a list down the user's first click
// on the field only closes the list, so they click it once more; this is that first click.
void CloseListOver(winsim::Desktop& pc, const std::vector<const winsim::App*>& copies, HWND dialog, int id);
// Every box, menu and dialog of the copies closed, front first. Returns "" once nothing is open,
// else what stopped it. `diagnostics`: each round is printed as a "  # " line.
std::string CloseEverything(winsim::Desktop& pc, const std::vector<const winsim::App*>& copies,
                            bool diagnostics);
// The primary copy ends: Exit Program (or, once the machine goes off, WM_QUIT), up to three times
// while it runs, each after `closeEverything`.
void EndCopy(winsim::Desktop& pc, const winsim::App& copy, bool machineOff,
             const std::function<void()>& closeEverything);

class Player {
 public:
  explicit Player(winsim::Desktop& desktop);

  // Carries out one line of a script and adds its trace; returns "" or what is wrong with it.
  std::string Line(const std::string& line);
  const std::string& trace() const { return traced; }
  void clearTrace() { traced.clear(); }
  // The primary copy, or null before the first start.
  const winsim::App* primary() const { return copies.empty() ? nullptr : &copies[primaryCopy]; }

 private:
  winsim::Desktop& pc;
  Tracer tracer;
  std::string traced;
  std::deque<winsim::App> copies;  // a deque: the copies stay where they are
  std::size_t primaryCopy = 0;
  bool restarted = false;  // the next start is the primary's new copy
  std::vector<winsim::SimApp> others;

  std::vector<const winsim::App*> Copies() const;
  bool PrimaryRunning() const { return primary() != nullptr && !primary()->ended(); }
  std::string SetUp(const std::string& line);
  std::string Step(const std::string& line);
  void TrayNotify(std::initializer_list<UINT> messages);
  void BoxAnswer(const std::string& answer);
  void EndSession(bool yes, bool othersFirst, int seconds);
  std::string OtherProgram(const std::string& rest);
  HWND UsableControl(int id, const char* className);
};

}  // namespace replay
