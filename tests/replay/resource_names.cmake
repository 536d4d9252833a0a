# Writes OUT_DIR/replay_resource_names.h: every numbered #define of res/resource.h as a row
# {"NAME", value}, so that a script may name an id as the program's sources do. CMake runs again
# when resource.h changes.
function(HaltixReplayResourceNames out_dir)
  set(header ${PROJECT_SOURCE_DIR}/res/resource.h)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${header})
  file(STRINGS ${header} lines REGEX "^#define[ \t]+[A-Za-z_][A-Za-z0-9_]*[ \t]+\\(?-?[0-9]+\\)?")
  set(rows "")
  foreach(line IN LISTS lines)
    string(REGEX MATCH "^#define[ \t]+([A-Za-z_][A-Za-z0-9_]*)[ \t]+\\(?(-?[0-9]+)\\)?" found "${line}")
    string(APPEND rows "    {\"${CMAKE_MATCH_1}\", ${CMAKE_MATCH_2}},\n")
  endforeach()
  file(CONFIGURE OUTPUT ${out_dir}/replay_resource_names.h CONTENT
"// Written by tests/replay/resource_names.cmake from res/resource.h: the ids a script may name.
#pragma once

struct ReplayResourceName {
  const char* name;
  int value;
};

inline constexpr ReplayResourceName ReplayResourceNames[] = {
${rows}};
" @ONLY)
endfunction()
