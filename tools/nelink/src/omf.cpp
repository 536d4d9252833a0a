// Reader for 16-bit segmented object modules (OMF): names, segments, groups, symbols, data and fixups.
#include "omf.hpp"

#include "link_error.hpp"

#include <array>
#include <cstdio>

namespace nelink {
namespace {

// Turns the bytes of one object module into an ObjectModule in a single pass over its records,
// throwing LinkError on input it cannot handle. ModuleParser splits the file into records, checks
// each one's length and checksum, and hands the body to a RecordReader, which stops at the body's
// end. Later records refer to names, segments, groups and externals by one-based index, so the
// tables grow in file order and an index is checked against what has been read so far. Data
// records fill their segment's bytes and are remembered, because the fixup records that follow
// give offsets relative to the latest one. The end record finishes the parse and may supply the
// start address.
enum RecordType : std::uint8_t {
    THEADR = 0x80, LHEADR = 0x82, COMENT = 0x88, MODEND = 0x8A, MODEND32 = 0x8B, EXTDEF = 0x8C,
    PUBDEF = 0x90, PUBDEF32 = 0x91, LINNUM = 0x94, LINNUM32 = 0x95, LNAMES = 0x96, SEGDEF = 0x98,
    SEGDEF32 = 0x99, GRPDEF = 0x9A, FIXUPP = 0x9C, FIXUPP32 = 0x9D, LEDATA = 0xA0, LEDATA32 = 0xA1,
};

// Masks to the low byte so the text is always four characters, such as 0x9C, which fits the buffer
// with its terminator.
std::string hexByte(unsigned value) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", value & 0xFFu);
    return text;
}

// Reads the fields of one record's body, refusing to run past its end.
class RecordReader {
public:
    // Keeps a reference to the file name and a view of the body, so both must outlive the reader.
    // The parser passes its own module's name and drops the reader before the module is moved out.
    RecordReader(const std::string& fileName, std::uint8_t type, std::size_t fileOffset,
                 std::span<const std::uint8_t> body)
        : fileName_(fileName), type_(type), fileOffset_(fileOffset), body_(body) {}

    bool atEnd() const { return position_ >= body_.size(); }
    std::size_t position() const { return position_; }
    std::size_t remaining() const { return body_.size() - position_; }

    // Every read goes through need() first, so a truncated record ends in an error instead of a
    // read past the body.
    std::uint8_t byte() {
        need(1);
        return body_[position_++];
    }
    // Low byte first: the bytes 34 12 give 0x1234.
    std::uint16_t word() {
        need(2);
        const auto value =
            static_cast<std::uint16_t>(body_[position_] | (body_[position_ + 1] << 8));
        position_ += 2;
        return value;
    }
    std::uint32_t dword() {
        // The low word is read in its own statement because the operands of | have no fixed order
        // of evaluation, and both calls advance the position.
        std::uint32_t low = word();
        return low | (std::uint32_t(word()) << 16);
    }
    // A 16-bit field in the 16-bit form of a record, 32-bit in its 32-bit form.
    std::uint32_t sized(bool wide) { return wide ? dword() : word(); }
    // Indexes take one byte below 0x80 and two bytes otherwise.
    std::uint16_t index() {
        std::uint8_t first = byte();
        // The first byte's low seven bits become the high part: 81 05 gives 0x0105, or 261, while
        // 05 alone gives 5.
        if (first & 0x80) return std::uint16_t(((first & 0x7F) << 8) | byte());
        return first;
    }
    // A length byte followed by that many characters with no terminator. A zero length yields an
    // empty string, not an error.
    std::string name() {
        std::uint8_t length = byte();
        need(length);
        std::string text(reinterpret_cast<const char*>(body_.data() + position_), length);
        position_ += length;
        return text;
    }
    // Takes everything not yet read and leaves the reader at its end. The span points into the
    // caller's bytes and copies nothing.
    std::span<const std::uint8_t> rest() {
        auto tail = body_.subspan(position_);
        position_ = body_.size();
        return tail;
    }

    [[noreturn]] void fail(const std::string& what) const {
        throw LinkError(fileName_, "record " + hexByte(type_) + " at offset " +
                                       std::to_string(fileOffset_) + ": " + what);
    }

private:
    void need(std::size_t count) const {
        // position_ never passes the body's size, so the subtraction cannot wrap. Adding count to
        // position_ is avoided for the same reason.
        if (body_.size() - position_ < count) fail("the record is cut short");
    }

    const std::string& fileName_;
    std::uint8_t type_;
    std::size_t fileOffset_;
    std::span<const std::uint8_t> body_;
    std::size_t position_ = 0;
};

// A frame or target choice stored by a thread entry, so that later fixups can name it by a two-bit
// number instead of repeating it. The index stays one-based as read and is checked when a fixup
// uses it.
struct ThreadSlot {
    bool defined = false;
    unsigned method = 0;
    std::uint16_t index = 0;
};

// Holds the state that carries over from record to record. One instance parses one module, since
// parse() moves the result out.
class ModuleParser {
public:
    explicit ModuleParser(const std::string& fileName) { module_.fileName = fileName; }

    ObjectModule parse(std::span<const std::uint8_t> bytes) {
        std::size_t offset = 0;
        bool first = true;
        while (offset < bytes.size()) {
            // A header is one type byte and a two-byte length, low byte first. Later arithmetic
            // relies on these three bytes being present.
            if (bytes.size() - offset < 3) fail("the file ends inside a record header");
            std::uint8_t type = bytes[offset];
            std::size_t length = bytes[offset + 1] | (bytes[offset + 2] << 8);
            // The length counts the checksum byte, so zero is impossible; letting it through would
            // make length - 1 below wrap around.
            if (length == 0 || bytes.size() - offset - 3 < length)
                fail("record " + hexByte(type) + " at offset " + std::to_string(offset) +
                     " runs past the end of the file");
            auto whole = bytes.subspan(offset, 3 + length);
            checkChecksum(type, offset, whole);
            if (first && type != THEADR && type != LHEADR)
                fail("not an object module (it does not begin with a module header record)");
            first = false;
            // Leaves out the three header bytes and the trailing checksum. A length field of 5
            // means 8 bytes in the file and a body of 4.
            RecordReader reader(module_.fileName, type, offset, whole.subspan(3, length - 1));
            parseRecord(reader, type);
            offset += 3 + length;
            // Parsing stops at the end record, so any bytes after it are ignored. This is the only
            // successful way out of the loop.
            if (type == MODEND || type == MODEND32) return std::move(module_);
        }
        fail(first ? "the file is empty" : "the module has no end record (the file is cut short)");
    }

private:
    [[noreturn]] void fail(const std::string& what) const { throw LinkError(module_.fileName, what); }

    // All bytes of the record, header and checksum included, must add up to a multiple of 256. For
    // 8A 02 00 00 the sum is 0x8C, so the checksum byte has to be 0x74.
    void checkChecksum(std::uint8_t type, std::size_t offset, std::span<const std::uint8_t> whole) const {
        if (whole.back() == 0) return;  // a zero checksum means "not computed"
        unsigned sum = 0;
        for (auto b : whole) sum += b;
        if ((sum & 0xFF) != 0)
            fail("record " + hexByte(type) + " at offset " + std::to_string(offset) +
                 " has a bad checksum");
    }

    void parseRecord(RecordReader& reader, std::uint8_t type) {
        switch (type) {
        case THEADR: case LHEADR: case COMENT: case LINNUM: case LINNUM32: break;
        // Names are appended across records, so numbering continues from one list to the next.
        // Empty names are kept too; skipping one would shift every later index.
        case LNAMES: while (!reader.atEnd()) names_.push_back(reader.name()); break;
        case SEGDEF: case SEGDEF32: parseSegment(reader, type == SEGDEF32); break;
        case GRPDEF: parseGroup(reader); break;
        case EXTDEF:
            while (!reader.atEnd()) {
                module_.externals.push_back(reader.name());
                // The index must still be read, or its bytes would be taken for the start of the
                // next name.
                reader.index();  // type index, unused
            }
            break;
        case PUBDEF: case PUBDEF32: parsePublics(reader, type == PUBDEF32); break;
        case LEDATA: case LEDATA32: parseData(reader, type == LEDATA32); break;
        case FIXUPP: case FIXUPP32: parseFixups(reader, type == FIXUPP32); break;
        case MODEND: case MODEND32: parseEnd(reader, type == MODEND32); break;
        case 0xF0: fail("this is an object library, not an object module");
        default: reader.fail("this kind of record is not supported");
        }
    }

    // Converts a one-based name index to the stored string. Zero is refused here, so every
    // segment, class and group needs a listed name.
    const std::string& nameAt(RecordReader& reader, std::uint16_t index) const {
        if (index == 0 || index > names_.size())
            reader.fail("name index " + std::to_string(index) + " is not defined");
        return names_[index - 1];
    }

    // Reads a one-based index and returns it zero-based, ready for module_.segments. The segment
    // must have been defined by an earlier record.
    std::uint16_t segmentIndex(RecordReader& reader) const {
        std::uint16_t index = reader.index();
        if (index == 0 || index > module_.segments.size())
            reader.fail("segment index " + std::to_string(index) + " is not defined");
        return std::uint16_t(index - 1);
    }

    void parseSegment(RecordReader& reader, bool wide) {
        std::uint8_t attributes = reader.byte();
        // The top three bits select the alignment: attributes of 0x60 give code 3, which is 16
        // bytes. Code 0 marks an absolute segment, so its table entry is never used.
        unsigned alignCode = attributes >> 5;
        static constexpr std::array<std::uint32_t, 6> kAlignments{0, 1, 2, 16, 256, 4};
        if (alignCode == 0 || alignCode >= kAlignments.size())
            reader.fail("absolute or unknown segment alignment is not supported");
        bool big = attributes & 0x02;
        bool use32 = attributes & 0x01;
        std::uint32_t length = reader.sized(wide);
        ObjectSegment segment;
        segment.name = nameAt(reader, reader.index());
        segment.className = nameAt(reader, reader.index());
        reader.index();  // overlay name, unused
        // Checked only after the names are read, so that the message can name the segment.
        if (use32) reader.fail("segment '" + segment.name + "' is a 32-bit segment");
        if (big) {  // the "big" bit stands for the largest length the field cannot hold
            if (wide) reader.fail("segment '" + segment.name + "' is 4 GiB long");
            length = kMaxSegmentBytes;
        }
        // Only the 32-bit form can get here with too large a length. The test comes before the
        // buffer is allocated, so a huge length field costs no memory.
        if (length > kMaxSegmentBytes)
            fail("segment '" + segment.name + "' is " + std::to_string(length) +
                 " bytes, over the 64 KiB a segment can hold");
        segment.length = length;
        segment.alignment = kAlignments[alignCode];
        // Starts as zeros at full length, so data records can arrive in any order and bytes that
        // none of them covers stay zero.
        segment.data.assign(length, 0);
        module_.segments.push_back(std::move(segment));
    }

    void parseGroup(RecordReader& reader) {
        ObjectGroup group;
        group.name = nameAt(reader, reader.index());
        while (!reader.atEnd()) {
            // Each entry must be the marker byte 0xFF followed by a segment index; other kinds of
            // entry have a different layout and cannot be skipped over.
            if (reader.byte() != 0xFF) reader.fail("group '" + group.name + "' has an unsupported entry");
            group.segments.push_back(segmentIndex(reader));
        }
        module_.groups.push_back(std::move(group));
    }

    void parsePublics(RecordReader& reader, bool wide) {
        reader.index();  // group, unused: offsets are always taken from the segment
        std::uint16_t segmentNumber = reader.index();
        // With segment zero the record would carry an extra frame number before the names, so it
        // is refused before the loop could misread it.
        if (segmentNumber == 0) reader.fail("absolute public symbols are not supported");
        if (segmentNumber > module_.segments.size())
            reader.fail("segment index " + std::to_string(segmentNumber) + " is not defined");
        while (!reader.atEnd()) {
            ObjectPublic symbol;
            symbol.name = reader.name();
            std::uint32_t offset = reader.sized(wide);
            reader.index();  // type index, unused
            if (offset > 0xFFFF) reader.fail("public symbol '" + symbol.name + "' lies past 64 KiB");
            symbol.segment = std::uint16_t(segmentNumber - 1);
            symbol.offset = std::uint16_t(offset);
            module_.publics.push_back(std::move(symbol));
        }
    }

    // Copies literal bytes into a segment already defined and makes this record the one that
    // following fixups refer to.
    void parseData(RecordReader& reader, bool wide) {
        std::uint16_t segment = segmentIndex(reader);
        std::uint32_t offset = reader.sized(wide);
        auto bytes = reader.rest();
        ObjectSegment& target = module_.segments[segment];
        // The offset is tested first so that target.length - offset cannot wrap. Data ending
        // exactly at the segment's end is accepted.
        if (offset > target.length || bytes.size() > target.length - offset)
            reader.fail("data runs past the end of segment '" + target.name + "'");
        std::copy(bytes.begin(), bytes.end(), target.data.begin() + offset);
        // Stores the segment's index, not a pointer, because a later segment definition may
        // reallocate the vector.
        lastData_ = LastData{true, segment, offset, std::uint32_t(bytes.size())};
    }

    // Reads the target part of a fixup (shared by fixups and the start address).
    struct TargetSpec {
        TargetKind kind;
        std::uint16_t index;
        std::int32_t displacement;
    };

    // Returns nothing: the frame is read to reject unsupported kinds and to move past its index,
    // since the target's fields come next. The top bit of fixData selects a stored thread;
    // otherwise bits 4 to 6 hold the method.
    void readFrame(RecordReader& reader, std::uint8_t fixData) {
        unsigned frameMethod;
        std::uint16_t frameIndex = 0;
        if (fixData & 0x80) {
            const ThreadSlot& slot = frameThreads_[(fixData >> 4) & 3];
            if (!slot.defined) reader.fail("a fixup uses a frame thread that was never defined");
            frameMethod = slot.method;
            frameIndex = slot.index;
        } else {
            frameMethod = (fixData >> 4) & 7;
            // Methods 0 to 2 name a segment, group or external and carry an index. Methods 4 and 5
            // carry none, so reading one would swallow the target's index.
            if (frameMethod < 3) frameIndex = reader.index();
        }
        if (frameMethod == 3) reader.fail("fixups with an absolute frame are not supported");
        if (frameMethod > 5) reader.fail("a fixup has an unknown frame method");
        if (frameMethod == 1) checkGroupFrame(reader, frameIndex);
    }

    // A group frame gives offsets from the group's start; that equals the segment's own offsets only
    // when the group holds a single segment.
    void checkGroupFrame(RecordReader& reader, std::uint16_t groupNumber) const {
        if (groupNumber == 0 || groupNumber > module_.groups.size())
            reader.fail("group index " + std::to_string(groupNumber) + " is not defined");
        const ObjectGroup& group = module_.groups[groupNumber - 1];
        if (group.segments.size() != 1)
            reader.fail("fixups relative to group '" + group.name +
                        "', which holds more than one segment, are not supported");
    }

    // Uses the low four bits of fixData, and must run after readFrame. With fixData 0x56 the frame
    // method is 5, the target is not from a thread, no displacement follows, and method 2 makes
    // the target an external whose index is read here.
    TargetSpec readTarget(RecordReader& reader, std::uint8_t fixData, bool wide) {
        unsigned method;
        std::uint16_t index;
        if (fixData & 0x08) {
            const ThreadSlot& slot = targetThreads_[fixData & 3];
            if (!slot.defined) reader.fail("a fixup uses a target thread that was never defined");
            // A thread stores three method bits, but the highest only tells whether a displacement
            // follows, and that is taken from the fixup's own 0x04 bit.
            method = slot.method & 3;
            index = slot.index;
        } else {
            method = fixData & 3;
            index = reader.index();
        }
        bool noDisplacement = fixData & 0x04;
        std::int32_t displacement = 0;
        if (!noDisplacement) {
            // The 16-bit form is sign-extended, so 0xFFFE becomes -2.
            displacement = wide ? std::int32_t(reader.dword()) : std::int16_t(reader.word());
        }
        TargetSpec target{TargetKind::Segment, 0, displacement};
        switch (method) {
        case 0:
            if (index == 0 || index > module_.segments.size())
                reader.fail("fixup target segment " + std::to_string(index) + " is not defined");
            target.kind = TargetKind::Segment;
            break;
        case 1:
            // Also checks that the group index is in range, which the subtraction at the end
            // depends on.
            checkGroupFrame(reader, index);
            target.kind = TargetKind::Group;
            break;
        case 2:
            if (index == 0 || index > module_.externals.size())
                reader.fail("fixup target external " + std::to_string(index) + " is not defined");
            target.kind = TargetKind::External;
            break;
        default: reader.fail("fixups to absolute frame numbers are not supported");
        }
        // Each case that gets here has ruled out index zero, so the zero-based value cannot wrap.
        target.index = std::uint16_t(index - 1);
        return target;
    }

    // Fills one of four frame or four target slots, replacing what was there. Slots last across
    // records until redefined. For a head of 0x44 the entry is a frame thread, number 0, method 1,
    // so a group index follows.
    void parseThread(RecordReader& reader, std::uint8_t head) {
        bool frame = head & 0x40;
        unsigned method = (head >> 2) & 7;
        ThreadSlot& slot = frame ? frameThreads_[head & 3] : targetThreads_[head & 3];
        slot.defined = true;
        slot.method = method;
        slot.index = (!frame || method < 3) ? reader.index() : 0;
    }

    static FixupLocation locationFor(RecordReader& reader, unsigned code) {
        switch (code) {
        case 0: return FixupLocation::LowByte;
        // Codes 5 and 13 are handled exactly like 1 and 9, so the distinction is not kept in the
        // Fixup.
        case 1: case 5: return FixupLocation::Offset16;
        case 2: return FixupLocation::Base16;
        case 3: return FixupLocation::Pointer32;
        case 9: case 13: return FixupLocation::Offset32;
        default: reader.fail("fixup location type " + std::to_string(code) + " is not supported");
        }
    }

    // The number of bytes a fixup patches, used to check that the whole field lies inside its data
    // record.
    static std::uint32_t locationSize(FixupLocation location) {
        switch (location) {
        case FixupLocation::LowByte: return 1;
        case FixupLocation::Offset16: case FixupLocation::Base16: return 2;
        case FixupLocation::Pointer32: case FixupLocation::Offset32: return 4;
        }
        return 0;
    }

    void parseFixups(RecordReader& reader, bool wide) {
        while (!reader.atEnd()) {
            std::uint8_t head = reader.byte();
            // The top bit separates the two kinds of entry in a fixup record: clear for a thread
            // definition, set for a fixup. Threads need no data record, so they are handled before
            // that check.
            if (!(head & 0x80)) {
                parseThread(reader, head);
                continue;
            }
            if (!lastData_.valid) reader.fail("a fixup comes before any data record");
            Fixup fixup;
            // The offset has ten bits, the upper two from head. With head 0xC4 and next byte 0x10
            // it is 0x10, the fixup is segment-relative and the location code is 1, a 16-bit
            // offset.
            std::uint32_t recordOffset = ((head & 0x03) << 8) | reader.byte();
            fixup.segmentRelative = head & 0x40;
            fixup.location = locationFor(reader, (head >> 2) & 0x0F);
            std::uint8_t fixData = reader.byte();
            // The frame's fields precede the target's in the record, so these two calls cannot be
            // swapped.
            readFrame(reader, fixData);
            TargetSpec target = readTarget(reader, fixData, wide);
            fixup.targetKind = target.kind;
            fixup.targetIndex = target.index;
            fixup.displacement = target.displacement;
            if (recordOffset + locationSize(fixup.location) > lastData_.size)
                reader.fail("a fixup lies outside the data record it belongs to");
            // Turns the record-relative offset into a segment offset: 0x10 in a data record that
            // starts at 0x400 becomes 0x410.
            fixup.offset = lastData_.offset + recordOffset;
            module_.segments[lastData_.segment].fixups.push_back(fixup);
        }
    }

    // Bit 0x40 says a start address is present and bit 0x01 that it is written like a fixup's
    // frame and target, which is why the same readers serve here.
    void parseEnd(RecordReader& reader, bool wide) {
        std::uint8_t moduleType = reader.byte();
        if (!(moduleType & 0x40)) return;  // no start address
        if (!(moduleType & 0x01)) reader.fail("a physical start address is not supported");
        std::uint8_t fixData = reader.byte();
        readFrame(reader, fixData);
        TargetSpec target = readTarget(reader, fixData, wide);
        // A group or external target is refused, because StartAddress holds a segment index and an
        // offset.
        if (target.kind != TargetKind::Segment)
            reader.fail("the start address must lie in a segment of this module");
        if (target.displacement < 0 || target.displacement > 0xFFFF)
            reader.fail("the start address lies outside its segment");
        module_.start = StartAddress{target.index, std::uint16_t(target.displacement)};
    }

    // Where the latest data record went. It stays invalid until the first one is read, which is
    // how a fixup that comes too early is noticed.
    struct LastData {
        bool valid = false;
        std::uint16_t segment = 0;
        std::uint32_t offset = 0;
        std::uint32_t size = 0;
    };

    ObjectModule module_;
    std::vector<std::string> names_;
    // Frame and target threads are numbered separately, so frame thread 1 and target thread 1 are
    // different slots.
    std::array<ThreadSlot, 4> frameThreads_{};
    std::array<ThreadSlot, 4> targetThreads_{};
    LastData lastData_;
};

}  // namespace

// Uses a fresh parser for each call, so no names, threads or data position leak from one module
// into the next.
ObjectModule readObjectModule(const std::string& fileName, std::span<const std::uint8_t> bytes) {
    return ModuleParser(fileName).parse(bytes);
}

}  // namespace nelink
