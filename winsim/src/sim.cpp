// The session object and its lifetime: opened by a Desktop, closed with it.
#include "sim.h"

#include <vector>

#include "report.h"

namespace winsim {

namespace {

Sim* g_session = nullptr;
std::vector<Sim*> g_outer;  // sessions left alone while a newer one runs

}  // namespace

Sim::Sim(WindowsVersion windowsVersion)
    : version(windowsVersion) {}

Sim& S() {
  if (g_session == nullptr) {
    // A platform call with no session: it runs on an empty one of its own, and the test fails.
    static Sim empty(WindowsVersion::Windows98);
    Report("a platform function was called while no Desktop exists");
    return empty;
  }
  return *g_session;
}

void OpenSession(WindowsVersion version) {
  if (g_session != nullptr) {
    Report("only one Desktop at a time: the older one waits until this one ends");
    g_outer.push_back(g_session);
  }
  g_session = new Sim(version);
}

void CloseSession() {
  delete g_session;
  g_session = nullptr;
  if (!g_outer.empty()) {
    g_session = g_outer.back();
    g_outer.pop_back();
  }
}

}  // namespace winsim
