// What the sequence fuzzer's steps reach, drawn from the program itself: the options its "/?"
// list names, and the kinds of control a step acts on. The fuzzer and the reach test share it, so
// a new option or a control no step can use fails the test before it goes unfuzzed.
#pragma once

#include <cctype>
#include <set>
#include <string>
#include <vector>

namespace sequence_reach {

// The options a text of the "/?" list names: "/e:s", "/n", and for one that takes a value
// ("/h[:letter]", "/p:title") the option and the option with its colon, "/h" and "/h:" (the
// parser takes the value either way).
inline std::vector<std::string> OptionsOfList(const std::string& text) {
  std::set<std::string> found;
  for (std::size_t at = 0; at + 1 < text.size(); ++at) {
    char name = text[at + 1];
    if (text[at] != '/' || !(std::islower(static_cast<unsigned char>(name)) || name == '?')) continue;
    std::string option = text.substr(at, 2);
    std::size_t rest = at + 2;
    auto letter = [&](std::size_t place) {
      return place < text.size() && std::islower(static_cast<unsigned char>(text[place]));
    };
    if (rest + 1 < text.size() && text[rest] == '[' && text[rest + 1] == ':') {
      found.insert(option);
      found.insert(option + ":");
    } else if (rest < text.size() && text[rest] == ':' && letter(rest + 1) && !letter(rest + 2)) {
      found.insert(option + ":" + text[rest + 1]);
    } else if (rest < text.size() && text[rest] == ':') {
      found.insert(option);
      found.insert(option + ":");
    } else {
      found.insert(option);
    }
  }
  return {found.begin(), found.end()};
}

// The window classes of the controls that a step acts on: buttons are clicked (and ticked), edits
// typed into, list entries chosen; statics only show text.
inline bool StepActsOn(const std::string& className) {
  return className == "Button" || className == "Edit" || className == "ListBox" || className == "Static";
}

}  // namespace sequence_reach
