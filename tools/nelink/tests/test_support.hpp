// Test helpers: an OMF record builder for small hand-made objects, and a reader of the NE fields we check.
#pragma once

#include "link_error.hpp"
#include "moddef.hpp"
#include "nelinker.hpp"
#include "omf.hpp"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace nelink::testing {

using Byte = std::uint8_t;
using ByteVector = std::vector<Byte>;

// OMF location types and target methods, as a fixup subrecord encodes them.
enum Location : unsigned { LocLowByte = 0, LocOffset = 1, LocBase = 2, LocPointer = 3, LocOffset32 = 9 };
// The numbers go straight into the low two bits of the fix data byte, so a target method above 3
// would run into the bit that fixup sets for "no displacement".
enum Target : unsigned { TargetSegment = 0, TargetGroup = 1, TargetExternal = 2 };

// One fixup subrecord: frame "target" (F5), displacement only when nonzero.
inline ByteVector fixup(unsigned location, unsigned recordOffset, unsigned target, unsigned index,
                        int displacement = 0, bool segmentRelative = true) {
    ByteVector bytes;
    // The top two bits of the record offset share this byte with the location, so the offset must
    // stay below 0x400. LocPointer at 0x123, segment-relative, gives 0xCD, then 0x23.
    bytes.push_back(Byte(0x80 | (segmentRelative ? 0x40 : 0) | (location << 2) | (recordOffset >> 8)));
    bytes.push_back(Byte(recordOffset & 0xFF));
    bool noDisplacement = displacement == 0;
    // Frame method 5 takes the frame from the target, so no frame index follows and the target
    // index comes next. An external target gives 0x56 without a displacement and 0x52 with one.
    bytes.push_back(Byte((5 << 4) | (noDisplacement ? 0x04 : 0) | target));
    // One byte holds an index only up to 0x7F; OMF marks a two-byte index with the high bit.
    bytes.push_back(Byte(index));
    if (!noDisplacement) {
        // Low byte first, in two's complement: -2 becomes FE FF.
        bytes.push_back(Byte(displacement & 0xFF));
        bytes.push_back(Byte((displacement >> 8) & 0xFF));
    }
    return bytes;
}

class OmfBuilder {
public:
    // The module header record has to come first in an object, so the constructor writes it before
    // any chained call can add another record.
    explicit OmfBuilder(const std::string& moduleName = "test.asm") {
        ByteVector body;
        addName(body, moduleName);
        record(0x80, body);
    }

    // LNAMES indexes count from 1 in the order given here, and a second call continues the
    // numbering.
    OmfBuilder& names(std::initializer_list<std::string> list) {
        ByteVector body;
        for (const auto& name : list) addName(body, name);
        return record(0x96, body);
    }
    // Byte-aligned public segment; name and class are LNAMES indexes.
    OmfBuilder& segment(unsigned nameIndex, unsigned classIndex, unsigned length, Byte attributes = 0x28) {
        // Length must fit in 16 bits and both indexes in one byte below 0x80. The closing 1 is the
        // overlay name index, so names() has to supply at least one name.
        return record(0x98, {attributes, Byte(length & 0xFF), Byte(length >> 8), Byte(nameIndex),
                             Byte(classIndex), 1});
    }
    OmfBuilder& segment32(unsigned nameIndex, unsigned classIndex, std::uint32_t length) {
        return record(0x99, {0x28, Byte(length), Byte(length >> 8), Byte(length >> 16), Byte(length >> 24),
                             Byte(nameIndex), Byte(classIndex), 1});
    }
    // Externals are numbered from 1 in list order; that number is the index a TargetExternal fixup
    // takes. The zero after each name is its type index, meaning no type.
    OmfBuilder& externals(std::initializer_list<std::string> list) {
        ByteVector body;
        for (const auto& name : list) {
            addName(body, name);
            body.push_back(0);
        }
        return record(0x8C, body);
    }
    OmfBuilder& publicSymbol(unsigned segmentIndex, const std::string& name, unsigned offset) {
        // Group index 0, then the segment. The segment index must not be 0, because OMF would then
        // expect a frame number before the name.
        ByteVector body{0, Byte(segmentIndex)};
        addName(body, name);
        body.push_back(Byte(offset & 0xFF));
        body.push_back(Byte(offset >> 8));
        body.push_back(0);
        return record(0x90, body);
    }
    OmfBuilder& data(unsigned segmentIndex, unsigned offset, const ByteVector& bytes) {
        ByteVector body{Byte(segmentIndex), Byte(offset & 0xFF), Byte(offset >> 8)};
        body.insert(body.end(), bytes.begin(), bytes.end());
        return record(0xA0, body);
    }
    // Call this directly after the data() it patches: the record offsets in the subrecords count
    // from the first byte of that preceding data record.
    OmfBuilder& fixups(std::initializer_list<ByteVector> subrecords) {
        ByteVector body;
        for (const auto& subrecord : subrecords) body.insert(body.end(), subrecord.begin(), subrecord.end());
        return record(0x9C, body);
    }
    OmfBuilder& end() { return record(0x8A, {0x00}); }
    OmfBuilder& endWithStart(unsigned segmentIndex, unsigned offset) {
        // 0xC1 marks a main module with a start address. The zero after it selects a segment for
        // both frame and target, which is why the segment index is written twice.
        return record(0x8A, {0xC1, 0x00, Byte(segmentIndex), Byte(segmentIndex), Byte(offset & 0xFF),
                             Byte(offset >> 8)});
    }
    OmfBuilder& record(Byte type, const ByteVector& body) {
        // The length counts the checksum byte but not the type and length bytes. For end() the
        // record is 8A 02 00, which sums to 0x8C, so the checksum 0x74 brings the total to 0
        // modulo 256.
        unsigned length = unsigned(body.size()) + 1;
        ByteVector whole{type, Byte(length & 0xFF), Byte(length >> 8)};
        whole.insert(whole.end(), body.begin(), body.end());
        unsigned sum = 0;
        for (Byte b : whole) sum += b;
        whole.push_back(Byte(-sum));
        bytes_.insert(bytes_.end(), whole.begin(), whole.end());
        return *this;
    }

    const ByteVector& bytes() const { return bytes_; }
    ObjectModule parse(const std::string& fileName = "test.obj") const {
        return readObjectModule(fileName, bytes_);
    }

private:
    static void addName(ByteVector& body, const std::string& name) {
        body.push_back(Byte(name.size()));
        body.insert(body.end(), name.begin(), name.end());
    }
    ByteVector bytes_;
};

struct NeName {
    std::string name;
    unsigned ordinal;
};

struct NeSegment {
    unsigned sector, fileLength, flags, minimumAllocation;
};

// What target1 and target2 mean depends on the low two bits of flags: segment number and offset
// for an internal reference, otherwise module index and ordinal or name offset for an import.
struct NeRelocation {
    unsigned source, flags, offset, target1, target2;
};

struct NeEntry {
    unsigned ordinal;
    unsigned segment;
    unsigned offset;
    unsigned flags;
    bool moveable;
};

// Reads back what the linker wrote, field by field, from the file's own offsets.
class NeImage {
public:
    // The dword at 0x3C of the DOS header gives the file offset of the NE header. An image too
    // short to hold it throws std::out_of_range through at().
    explicit NeImage(ByteVector bytes) : bytes_(std::move(bytes)) { ne_ = u32(0x3C); }

    unsigned u8(std::size_t at) const { return bytes_.at(at); }
    unsigned u16(std::size_t at) const { return bytes_.at(at) | (bytes_.at(at + 1) << 8); }
    std::uint32_t u32(std::size_t at) const { return u16(at) | (std::uint32_t(u16(at + 2)) << 16); }
    unsigned header16(unsigned field) const { return u16(ne_ + field); }
    unsigned header8(unsigned field) const { return u8(ne_ + field); }
    std::uint32_t neOffset() const { return ne_; }

    std::vector<NeSegment> segments() const {
        std::vector<NeSegment> result;
        std::size_t at = ne_ + header16(0x22);
        for (unsigned i = 0; i < header16(0x1C); ++i, at += 8)
            result.push_back({u16(at), u16(at + 2), u16(at + 4), u16(at + 6)});
        return result;
    }
    ByteVector segmentData(unsigned number) const {
        // Segment numbers count from 1. Number 0 wraps to a huge index, so at() throws instead of
        // returning a neighbour.
        NeSegment segment = segments().at(number - 1);
        // Sectors are scaled by the header's alignment shift: sector 5 with shift 9 starts at
        // 0xA00.
        std::size_t at = std::size_t(segment.sector) << header16(0x32);
        return ByteVector(bytes_.begin() + at, bytes_.begin() + at + segment.fileLength);
    }
    std::vector<NeRelocation> relocations(unsigned number) const {
        NeSegment segment = segments().at(number - 1);
        std::vector<NeRelocation> result;
        // Without this flag no relocation table follows the segment data, and the next word would
        // be read as a bogus count.
        if (!(segment.flags & 0x0100)) return result;
        std::size_t at = (std::size_t(segment.sector) << header16(0x32)) + segment.fileLength;
        unsigned count = u16(at);
        at += 2;
        for (unsigned i = 0; i < count; ++i, at += 8) {
            // An internal reference keeps its segment number in one byte followed by a reserved
            // one, so only that byte is read; imports use the whole word.
            bool internal = (u8(at + 1) & 3) == 0;
            result.push_back({u8(at), u8(at + 1), u16(at + 2), internal ? u8(at + 4) : u16(at + 4),
                              u16(at + 6)});
        }
        return result;
    }
    std::vector<NeName> residentNames() const { return names(ne_ + header16(0x26)); }
    // Unlike the other table offsets, this one counts from the start of the file, so ne_ is not
    // added.
    std::vector<NeName> nonResidentNames() const { return names(u32(ne_ + 0x2C)); }
    std::vector<std::string> importedModules() const {
        std::vector<std::string> result;
        for (unsigned i = 0; i < header16(0x1E); ++i) {
            // Two steps: the module reference table holds words, and each is an offset into the
            // imported names table, where the length-prefixed name stands.
            std::size_t at = ne_ + header16(0x2A) + u16(ne_ + header16(0x28) + 2 * i);
            result.push_back(text(at));
        }
        return result;
    }
    std::vector<NeEntry> entries() const {
        std::vector<NeEntry> result;
        std::size_t at = ne_ + header16(0x04);
        unsigned ordinal = 1;
        // Entries come in bundles of a count and a type byte; a zero count ends the table.
        while (unsigned count = u8(at)) {
            unsigned type = u8(at + 1);
            at += 2;
            for (unsigned i = 0; i < count; ++i, ++ordinal) {
                // A type 0 bundle has no entry bytes and only skips ordinals: after a bundle of
                // count 2 and type 0, the next entry is ordinal 3.
                if (type == 0) continue;
                if (type == 0xFF) {
                    result.push_back({ordinal, u8(at + 3), u16(at + 4), u8(at), true});
                    // A moveable entry must carry the bytes CD 3F (INT 3Fh) after its flags.
                    // Otherwise flags becomes 0xBAD, a value no single byte can hold, so a
                    // comparison with the expected flags fails.
                    if (u8(at + 1) != 0xCD || u8(at + 2) != 0x3F) result.back().flags = 0xBAD;
                    at += 6;
                } else {
                    // In a fixed bundle the type byte is itself the segment number, shared by the
                    // whole bundle.
                    result.push_back({ordinal, type, u16(at + 1), u8(at), false});
                    at += 3;
                }
            }
        }
        return result;
    }
    std::size_t size() const { return bytes_.size(); }
    const ByteVector& bytes() const { return bytes_; }

private:
    std::string text(std::size_t at) const {
        return std::string(bytes_.begin() + at + 1, bytes_.begin() + at + 1 + u8(at));
    }
    std::vector<NeName> names(std::size_t at) const {
        std::vector<NeName> result;
        // A zero length byte ends the table. An entry takes length + 3 bytes: for a 3-letter name
        // the ordinal is at +4 and the next entry at +6.
        while (unsigned length = u8(at)) {
            result.push_back({text(at), u16(at + 1 + length)});
            at += 3 + length;
        }
        return result;
    }
    ByteVector bytes_;
    std::uint32_t ne_;
};

}  // namespace nelink::testing
