// Faults on demand (faults.cpp): one table of the calls that fail, and the last error of each
// thread.
#pragma once

#include <string>

#include "winsim/records.h"

namespace winsim {

// Whether this call of `function` fails; when it does, `error` is the error it reports (the
// fault's, or `usual` when the fault names none), and the last error of the calling thread is set
// to it. `argument` is matched against a fault's argument filter.
bool TakeFault(const char* function, const std::string& argument, DWORD usual, DWORD* error);
inline bool TakeFault(const char* function, DWORD usual, DWORD* error) {
  return TakeFault(function, "", usual, error);
}
void SetError(DWORD error);

// A fault added to the table; the record stays where it is for the session.
Fault* AddFault(Fault fault);
void ClearFaults();

}  // namespace winsim
