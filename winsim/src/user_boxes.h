// Message boxes (user_boxes.cpp): the boxes shown, the boxes open, scripted answers and beeps.
#pragma once

#include <vector>

#include "winsim/records.h"

namespace winsim {

struct OpenBox {
  Box box;
  HWND window = nullptr;
  HWND disabledOwner = nullptr;  // the owner the box disabled, enabled again when it is answered
};

// The open box whose window is `window`, or null.
const OpenBox* BoxOf(HWND window);
// The frontmost open box on screen, or null.
const OpenBox* FrontBox();
// Every open box on screen, the frontmost first.
std::vector<Box> OpenBoxesFrontFirst();
// Every box shown so far in the session, and every beep.
const std::vector<Box>& BoxesShown();
const std::vector<UINT>& Beeps();
// Answers for coming boxes, in order: each is clicked as soon as its box is up.
void ScriptAnswers(const std::vector<int>& buttons);

}  // namespace winsim
