// Links object modules and a module definition into a 16-bit Windows executable (NE format).
#pragma once

#include "moddef.hpp"
#include "omf.hpp"

#include <cstdint>
#include <string>
#include <vector>

namespace nelink {

// A resource with an integer type and id (16 = version), stored as given.
struct ResourceInput {
    std::uint16_t type = 0;
    std::uint16_t id = 0;
    std::vector<std::uint8_t> data;
};

struct LinkInput {
    std::string definitionFile;  // named in messages about the definition
    ModuleDefinition definition;
    std::vector<ObjectModule> objects;
    std::vector<ResourceInput> resources;
};

// Fixed facts of the files we write.
inline constexpr unsigned kSectorShift = 4;     // segments and resources start on 16-byte boundaries
inline constexpr std::uint32_t kNeHeaderOffset = 0x80;

// NE segment table flags.
inline constexpr std::uint16_t kSegData = 0x0001;
inline constexpr std::uint16_t kSegMoveable = 0x0010;
inline constexpr std::uint16_t kSegShared = 0x0020;
inline constexpr std::uint16_t kSegPreload = 0x0040;
inline constexpr std::uint16_t kSegReadOnly = 0x0080;
inline constexpr std::uint16_t kSegRelocations = 0x0100;
inline constexpr std::uint16_t kSegDiscardable = 0x1000;

// NE module flags.
inline constexpr std::uint16_t kModSingleData = 0x0001;
inline constexpr std::uint16_t kModMultipleData = 0x0002;
inline constexpr std::uint16_t kModProtectedMode = 0x0008;
inline constexpr std::uint16_t kModWindowsApi = 0x0300;
inline constexpr std::uint16_t kModLibrary = 0x8000;

// The whole executable image; throws LinkError naming the file at fault when the input cannot be
// linked (unresolved symbols, missing exports, oversized segments ...).
std::vector<std::uint8_t> linkExecutable(const LinkInput& input);

}  // namespace nelink
