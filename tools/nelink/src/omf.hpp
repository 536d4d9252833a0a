// Reader for 16-bit segmented object modules (OMF), as the assembler writes them with "-f obj".
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace nelink {

// The most a 16-bit segment can hold.
inline constexpr std::uint32_t kMaxSegmentBytes = 0x10000;

// What a fixup patches at its location.
enum class FixupLocation {
    LowByte,   // 8-bit low byte of an offset
    Offset16,  // 16-bit offset
    Base16,    // 16-bit segment selector
    Pointer32, // 16-bit offset followed by a 16-bit selector
    Offset32,  // 32-bit offset (its value must still fit in 16 bits)
};

enum class TargetKind { Segment, Group, External };

struct Fixup {
    std::uint32_t offset = 0;        // location, from the start of the segment
    FixupLocation location = FixupLocation::Offset16;
    bool segmentRelative = true;     // false: relative to the end of the location (a near jump or call)
    TargetKind targetKind = TargetKind::Segment;
    std::uint16_t targetIndex = 0;   // 0-based index into the module's segments, groups or externals
    std::int32_t displacement = 0;   // added to the target, as is the location's own content
};

struct ObjectSegment {
    std::string name;
    std::string className;
    std::uint32_t length = 0;
    std::uint32_t alignment = 1;     // in bytes
    std::vector<std::uint8_t> data;  // 'length' bytes; bytes the module never wrote are zero
    std::vector<Fixup> fixups;
};

struct ObjectGroup {
    std::string name;
    std::vector<std::uint16_t> segments;  // 0-based segment indexes
};

struct ObjectPublic {
    std::string name;
    std::uint16_t segment = 0;  // 0-based segment index
    std::uint16_t offset = 0;
};

struct StartAddress {
    std::uint16_t segment = 0;  // 0-based segment index
    std::uint16_t offset = 0;
};

struct ObjectModule {
    std::string fileName;
    std::vector<ObjectSegment> segments;
    std::vector<ObjectGroup> groups;
    std::vector<std::string> externals;
    std::vector<ObjectPublic> publics;
    std::optional<StartAddress> start;
};

// Parses one object module; throws LinkError naming 'fileName' when the bytes are not a well-formed
// module or use a feature the linker does not support.
ObjectModule readObjectModule(const std::string& fileName, std::span<const std::uint8_t> bytes);

}  // namespace nelink
