// Where failures and the platform's complaints go (report.cpp), and the description of the screen
// that a failure carries. Every area may report; this one knows no other.
#pragma once

#include <functional>
#include <string>

namespace winsim {

// Where failures and the platform's complaints go; the default prints them to standard error.
void SetReporter(std::function<void(const std::string&)> reporter);
void Report(const std::string& text);
// What the user sees, for failure messages; set by the test-facing layer.
void SetScreenDescription(std::function<std::string()> describe);
// The screen as the test-facing layer describes it; empty before it set a description.
std::string ScreenDescription();

}  // namespace winsim
