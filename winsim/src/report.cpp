// Where failures and the platform's complaints go, and the description of the screen.
#include "report.h"

#include <cstdio>

namespace winsim {

namespace {

std::function<void(const std::string&)> g_reporter;
std::function<std::string()> g_describeScreen;

}  // namespace

void SetReporter(std::function<void(const std::string&)> reporter) {
  g_reporter = std::move(reporter);
}

void Report(const std::string& text) {
  if (g_reporter) {
    g_reporter(text);
  } else {
    std::fprintf(stderr, "winsim: %s\n", text.c_str());
  }
}

void SetScreenDescription(std::function<std::string()> describe) {
  g_describeScreen = std::move(describe);
}

std::string ScreenDescription() { return g_describeScreen ? g_describeScreen() : std::string(); }

}  // namespace winsim
