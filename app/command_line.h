// The command-line options.
#pragma once

// What the options ask start-up to start once they are applied: nothing more, the watch on the
// "/p" title, or the timed exit at the "/a" clock time.
enum class LineStarts { Nothing, Watch, ClockTime };

// Applies the options of the lower-case `commandLine` over the stored settings (loaded here unless
// "/z" is given) and says what they ask to start. Returns false after showing the error that
// refuses the start.
bool ParseCommandLine(const char* commandLine, LineStarts& starts);

// Starts what the options asked for: the watch, or the timed exit at the clock time. Returns false
// after showing the error that refuses the start.
bool StartWhatTheLineAsks(LineStarts starts);

// True when "/?" occurs anywhere in the command-line text.
bool AsksForOptionList(const char* commandLine);
// The box that lists every option with an example.
void ShowOptionList();
