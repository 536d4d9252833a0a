// Lays out segments, resolves symbols and fixups, and writes the NE header and its tables.
#include "nelinker.hpp"

#include "link_error.hpp"

#include <algorithm>
#include <map>
#include <optional>

namespace nelink {
namespace {

// Builds a complete NE file in memory from parsed objects, a module definition and resources.
// Linker::link runs the steps in a fixed order: pieces are merged into output segments, symbols
// get their final places, fixups patch the segment bytes or leave relocations for the loader, and
// write lays out the header, tables and data. The placements made in the first step are what the
// later steps use to turn an object's own positions into positions in the output. Contradictions
// found on the way throw a LinkError.
constexpr std::uint16_t kChainEnd = 0xFFFF;  // the loader stops following a relocation chain here

// NE relocation record fields.
enum SourceType : std::uint8_t { SourceSelector = 2, SourcePointer = 3, SourceOffset = 5 };
// The low two bits give the kind of target and TargetAdditive is or-ed on top, so a reader must
// mask with 3 before comparing kinds.
enum TargetFlags : std::uint8_t { TargetInternal = 0, TargetImportOrdinal = 1, TargetAdditive = 4 };

constexpr std::uint16_t kResourceFlags = 0x0030;  // moveable, pure
constexpr std::uint8_t kEntryExported = 0x01;

// A growing buffer that writes numbers with the low byte first. Values are cut to the width of the
// field without a check, so ranges must be settled before they get here.
class Bytes {
public:
    void u8(unsigned value) { data_.push_back(std::uint8_t(value)); }
    void u16(unsigned value) {
        u8(value & 0xFF);
        u8((value >> 8) & 0xFF);
    }
    void u32(std::uint32_t value) {
        u16(value & 0xFFFF);
        u16(value >> 16);
    }
    // A length byte followed by the characters, with no NUL. The text may have at most 255
    // characters, which the definition parser enforces for the names it reads.
    void name(const std::string& text) {
        u8(unsigned(text.size()));
        append(text.begin(), text.end());
    }
    template <typename It>
    void append(It first, It last) { data_.insert(data_.end(), first, last); }
    void append(const Bytes& other) { append(other.data_.begin(), other.data_.end()); }
    // Adds nothing when the size is already a multiple of the alignment.
    void padTo(std::size_t alignment) {
        while (data_.size() % alignment) u8(0);
    }
    // Overwrites two bytes that were appended earlier; both must exist already. It fills in table
    // fields whose value is known only later.
    void put16(std::size_t at, unsigned value) {
        data_[at] = std::uint8_t(value & 0xFF);
        data_[at + 1] = std::uint8_t((value >> 8) & 0xFF);
    }
    std::size_t size() const { return data_.size(); }
    std::vector<std::uint8_t>& data() { return data_; }

private:
    std::vector<std::uint8_t> data_;
};

// One record for the loader. The offset is the place to patch within the segment that owns the
// record.
struct Relocation {
    std::uint8_t source = SourceSelector;
    std::uint8_t flags = TargetInternal;
    std::uint16_t offset = 0;
    std::uint16_t target1 = 0;  // internal: segment number; import: module index
    std::uint16_t target2 = 0;  // internal: offset (unused for selectors); import: ordinal
};

// All pieces of the same name from all objects, joined. The position in segments_ plus one is the
// segment number in the file.
struct OutputSegment {
    std::string name;
    bool isData = false;
    std::vector<std::uint8_t> data;
    std::vector<Relocation> relocations;
};

struct Placement {
    std::size_t segment = 0;  // 0-based output segment
    std::uint32_t base = 0;   // where the object's piece starts inside it
};

// A place in the output: the offset counts from the start of the output segment, with the base of
// the object's piece already added. The file pointer refers to a name inside the LinkInput.
struct Symbol {
    std::size_t segment = 0;
    std::uint32_t offset = 0;
    const std::string* file = nullptr;
};

struct ImportTarget {
    std::uint16_t module = 0;  // 1-based index into the module reference table
    std::uint16_t ordinal = 0;
    bool operator==(const ImportTarget&) const = default;
};

// One location that takes part of an imported address, waiting to be paired with its other half.
struct PendingImport {
    std::uint32_t offset;
    bool selector;
    ImportTarget target;
    // A constant to be added to the imported offset; a selector half has 0.
    std::uint16_t addend;
};

// Looks at the end of the class name in any case, so "CODE" and "far_code" are both code; every
// other class counts as data.
bool isCodeClass(const std::string& className) {
    std::string upper = upperCase(className);
    return upper.size() >= 4 && upper.compare(upper.size() - 4, 4, "CODE") == 0;
}

// CODE and DATA attributes apply to all segments of their kind, so two segments of one kind differ
// only in the relocation flag that writeSegment adds.
std::uint16_t segmentFlags(const SegmentAttributes& attributes, bool isData) {
    std::uint16_t flags = isData ? kSegData : 0;
    if (attributes.moveable) flags |= kSegMoveable;
    if (attributes.shared) flags |= kSegShared;
    if (attributes.preload) flags |= kSegPreload;
    if (attributes.readOnly) flags |= kSegReadOnly;
    if (attributes.discardable) flags |= kSegDiscardable;
    return flags;
}

class Linker {
public:
    explicit Linker(const LinkInput& input) : input_(input), definition_(input.definition) {}

    // Imports come before publics because collectPublics checks its symbols against them. Both
    // come before the fixups, which look up either kind. write comes last, since it uses the
    // automatic data segment and the start address. The members are filled once, so an object
    // links once.
    std::vector<std::uint8_t> link() {
        checkDefinition();
        placeSegments();
        collectImports();
        collectPublics();
        for (std::size_t o = 0; o < input_.objects.size(); ++o) applyFixups(o);
        findAutoData();
        findStart();
        return write();
    }

private:
    [[noreturn]] void failDefinition(const std::string& what) const {
        throw LinkError(input_.definitionFile, what);
    }

    // Checks the definition alone, before any layout. For a program it rules out DATA NONE, and
    // write relies on that when it sets the initial stack.
    void checkDefinition() const {
        if (input_.objects.empty()) failDefinition("no object module to link");
        bool library = definition_.kind == ModuleKind::Library;
        if (library && definition_.stackSize)
            failDefinition("a library runs on its caller's stack: remove STACKSIZE");
        if (!library && definition_.stackSize == 0)
            failDefinition("a program needs a STACKSIZE");
        if (!library && definition_.dataInstance == DataInstance::None)
            failDefinition("a program needs its own data segment for its stack (DATA NONE)");
    }

    // Joins pieces by segment name in the order of the objects. The first appearance of a name
    // fixes the segment's number, and the class of that first piece decides whether it is code or
    // data.
    void placeSegments() {
        std::map<std::string, std::size_t> byName;
        placements_.resize(input_.objects.size());
        for (std::size_t o = 0; o < input_.objects.size(); ++o) {
            const ObjectModule& object = input_.objects[o];
            for (const ObjectSegment& piece : object.segments) {
                auto [it, added] = byName.try_emplace(piece.name, segments_.size());
                if (added) {
                    OutputSegment segment;
                    segment.name = piece.name;
                    segment.isData = !isCodeClass(piece.className);
                    segments_.push_back(std::move(segment));
                }
                OutputSegment& segment = segments_[it->second];
                std::size_t base = segment.data.size();
                // Rounds up to the next multiple of the piece's alignment, which must not be 0:
                // size 13 with alignment 16 gives 28 / 16 * 16 = 16.
                base = (base + piece.alignment - 1) / piece.alignment * piece.alignment;
                if (base + piece.length > kMaxSegmentBytes)
                    throw LinkError(object.fileName,
                                    "segment '" + piece.name + "' grows to " +
                                        std::to_string(base + piece.length) +
                                        " bytes, over the 64 KiB a segment can hold");
                // Fills the gap before the aligned start with zeros; the piece then begins exactly
                // at base.
                segment.data.resize(base, 0);
                segment.data.insert(segment.data.end(), piece.data.begin(), piece.data.end());
                // One placement is added for each piece, so placements_[o][s] belongs to segment s
                // of object o.
                placements_[o].push_back(Placement{it->second, std::uint32_t(base)});
            }
        }
        // An empty segment cannot be expressed, because a length of 0 in the segment table stands
        // for 64 KiB.
        for (const OutputSegment& segment : segments_)
            if (segment.data.empty())
                throw LinkError(input_.objects.front().fileName,
                                "segment '" + segment.name + "' is empty");
        // Segment numbers are written as single bytes, and the entry table uses 0xFF as its mark
        // for a moveable bundle.
        if (segments_.size() > 254) failDefinition("more than 254 segments");
    }

    // Gives each module one number in order of first use: imports from KERNEL, USER and KERNEL
    // again get 1, 2 and 1. write lists modules_ in the same order, so the numbers in relocations
    // match the module reference table.
    void collectImports() {
        for (const ImportDefinition& entry : definition_.imports) {
            auto found = std::find(modules_.begin(), modules_.end(), entry.module);
            if (found == modules_.end()) found = modules_.insert(modules_.end(), entry.module);
            imports_[entry.internalName] =
                ImportTarget{std::uint16_t(found - modules_.begin() + 1), entry.ordinal};
        }
    }

    // Records the final place of each public symbol. A name may be defined only once over all
    // objects and may not be imported too.
    void collectPublics() {
        for (std::size_t o = 0; o < input_.objects.size(); ++o) {
            const ObjectModule& object = input_.objects[o];
            for (const ObjectPublic& symbol : object.publics) {
                const Placement& place = placements_[o][symbol.segment];
                // try_emplace leaves an existing entry alone, so on a duplicate the iterator still
                // shows the file that defined the symbol first.
                auto [it, added] = publics_.try_emplace(
                    symbol.name, Symbol{place.segment, place.base + symbol.offset, &object.fileName});
                if (!added)
                    throw LinkError(object.fileName, "symbol '" + symbol.name +
                                                         "' is also defined in " + *it->second.file);
                if (imports_.count(symbol.name))
                    throw LinkError(object.fileName, "symbol '" + symbol.name +
                                                         "' is both defined here and imported");
            }
        }
    }

    // What a fixup points at: a place in one of our segments, or an imported entry point.
    struct ResolvedTarget {
        // resolve sets exactly one of the two, or throws when the name is unknown.
        std::optional<Symbol> internal;
        std::optional<ImportTarget> import;
        std::string name;
    };

    // Turns the indexes of a fixup, which count within its own object, into a place in the output
    // or an import.
    ResolvedTarget resolve(std::size_t o, const Fixup& fixup) const {
        const ObjectModule& object = input_.objects[o];
        ResolvedTarget target;
        std::uint16_t segmentIndex = fixup.targetIndex;
        switch (fixup.targetKind) {
        case TargetKind::Group:
            // A group stands for its first segment, so it must have at least one.
            segmentIndex = object.groups[fixup.targetIndex].segments.front();
            [[fallthrough]];
        case TargetKind::Segment: {
            const Placement& place = placements_[o][segmentIndex];
            // The target is the start of this object's piece, not of the whole output segment,
            // because the fixup's displacement counts from there.
            target.internal = Symbol{place.segment, place.base, &object.fileName};
            target.name = object.segments[segmentIndex].name;
            break;
        }
        case TargetKind::External: {
            target.name = object.externals[fixup.targetIndex];
            if (auto symbol = publics_.find(target.name); symbol != publics_.end())
                target.internal = symbol->second;
            else if (auto import = imports_.find(target.name); import != imports_.end())
                target.import = import->second;
            else
                throw LinkError(object.fileName, "unresolved symbol '" + target.name + "'");
            break;
        }
        }
        return target;
    }

    void applyFixups(std::size_t o) {
        const ObjectModule& object = input_.objects[o];
        for (std::size_t s = 0; s < object.segments.size(); ++s) {
            const Placement& place = placements_[o][s];
            OutputSegment& segment = segments_[place.segment];
            // Collected for each piece separately, so only halves from the same piece of the same
            // object can be paired.
            std::vector<PendingImport> pending;
            for (const Fixup& fixup : object.segments[s].fixups) {
                std::uint32_t at = place.base + fixup.offset;
                ResolvedTarget target = resolve(o, fixup);
                if (target.import)
                    addImportFixup(object, segment, at, fixup, target, pending);
                else
                    applyInternalFixup(object, segment, place.segment, at, fixup, target);
            }
            pairImportHalves(segment, pending);
        }
    }

    // Reads 1 to 4 bytes, low byte first. The caller must keep at + size within the segment's
    // data.
    static std::uint32_t read(const OutputSegment& segment, std::uint32_t at, unsigned size) {
        std::uint32_t value = 0;
        for (unsigned i = 0; i < size; ++i) value |= std::uint32_t(segment.data[at + i]) << (8 * i);
        return value;
    }
    static void write(OutputSegment& segment, std::uint32_t at, unsigned size, std::uint32_t value) {
        for (unsigned i = 0; i < size; ++i) segment.data[at + i] = std::uint8_t(value >> (8 * i));
    }

    // Settles a reference within the module. Offsets are fixed for good here, while a selector is
    // known only at load time and becomes a relocation. The value already stored at the location
    // is added to the target.
    void applyInternalFixup(const ObjectModule& object, OutputSegment& segment, std::size_t segmentIndex,
                            std::uint32_t at, const Fixup& fixup, const ResolvedTarget& target) {
        const Symbol& symbol = *target.internal;
        // Unsigned arithmetic wraps, so a negative displacement works: offset 0x10 with -4 gives
        // 0x0C.
        std::uint32_t targetOffset = symbol.offset + std::uint32_t(fixup.displacement);
        // Writes the end mark into the location, which makes it a relocation chain of one entry,
        // and names the target segment by its number counted from 1.
        auto selectorAt = [&](std::uint32_t where) {
            write(segment, where, 2, kChainEnd);
            segment.relocations.push_back(Relocation{SourceSelector, TargetInternal, std::uint16_t(where),
                                                     std::uint16_t(symbol.segment + 1), 0});
        };
        if (fixup.location == FixupLocation::Base16 || fixup.location == FixupLocation::Pointer32) {
            if (!fixup.segmentRelative)
                throw LinkError(object.fileName, "a self-relative fixup to the selector of '" +
                                                     target.name + "' makes no sense");
            if (fixup.location == FixupLocation::Base16) return selectorAt(at);
            // A far pointer holds the offset in its low word and the selector in the word above,
            // so only the word at at + 2 needs the loader.
            std::uint32_t offset = read(segment, at, 2) + targetOffset;
            checkOffset(object, target, offset);
            write(segment, at, 2, offset);
            return selectorAt(at + 2);
        }
        unsigned size = fixup.location == FixupLocation::LowByte    ? 1
                        : fixup.location == FixupLocation::Offset16 ? 2
                                                                    : 4;
        std::uint32_t value = read(segment, at, size) + targetOffset;
        if (fixup.segmentRelative) {
            checkOffset(object, target, value);
        } else {
            // The distance to another segment is unknown, as each is loaded on its own, so a
            // relative reference must stay inside its segment.
            if (symbol.segment != segmentIndex)
                throw LinkError(object.fileName, "a near jump or call reaches '" + target.name +
                                                     "' in another segment");
            // The processor counts from the end of the field: a 16-bit field at 0x100 with its
            // target at 0x120 gets 0x120 - 0x102 = 0x1E.
            value -= at + size;
        }
        write(segment, at, size, value);
    }

    // A sum below zero has wrapped to a very large number by now, so it is refused here as well.
    static void checkOffset(const ObjectModule& object, const ResolvedTarget& target, std::uint32_t value) {
        if (value > 0xFFFF)
            throw LinkError(object.fileName, "an offset from '" + target.name + "' lies past 64 KiB");
    }

    void addImportFixup(const ObjectModule& object, OutputSegment& segment, std::uint32_t at,
                        const Fixup& fixup, const ResolvedTarget& target, std::vector<PendingImport>& pending) {
        // The address of an import is known only to the loader, and it lies in another module's
        // segment, so no relative distance can be computed.
        if (!fixup.segmentRelative)
            throw LinkError(object.fileName, "a near jump or call cannot reach the imported '" +
                                                 target.name + "'; call it far");
        // The constant stored at the location and the displacement together, modulo 64 KiB.
        std::uint16_t addend = std::uint16_t(read(segment, at, 2) + std::uint32_t(fixup.displacement));
        switch (fixup.location) {
        case FixupLocation::Offset16:
            // Offset and selector halves wait until all fixups of the piece are read, since the
            // matching half may come before or after. A whole pointer needs no partner and is
            // recorded at once.
            pending.push_back(PendingImport{at, false, *target.import, addend});
            break;
        case FixupLocation::Base16:
            pending.push_back(PendingImport{at, true, *target.import, 0});
            break;
        case FixupLocation::Pointer32:
            addImportRelocation(segment, SourcePointer, at, *target.import, addend);
            break;
        default:
            throw LinkError(object.fileName, "only 16-bit offsets, selectors and far pointers can refer to "
                                             "the imported '" + target.name + "'");
        }
    }

    // The assembler writes a far pointer to an import as an offset fixup and a selector fixup two
    // bytes later; the loader patches such a pair best as one far-pointer relocation.
    static void pairImportHalves(OutputSegment& segment, std::vector<PendingImport>& pending) {
        std::vector<bool> used(pending.size(), false);
        for (std::size_t i = 0; i < pending.size(); ++i) {
            // The outer loop starts from offset halves only; the inner one looks for the selector
            // that goes with each.
            if (used[i] || pending[i].selector) continue;
            for (std::size_t j = 0; j < pending.size(); ++j) {
                // With an offset half at 0x20, the partner is a selector half at 0x22 for the same
                // module and ordinal. The pair becomes one far-pointer record at 0x20.
                if (!used[j] && pending[j].selector && pending[j].offset == pending[i].offset + 2 &&
                    pending[j].target == pending[i].target) {
                    // Marking both keeps a selector from joining a second pair and keeps the loop
                    // below from recording either half again.
                    used[i] = used[j] = true;
                    write(segment, pending[j].offset, 2, 0);
                    addImportRelocation(segment, SourcePointer, pending[i].offset, pending[i].target,
                                        pending[i].addend);
                    break;
                }
            }
        }
        // Halves without a partner, such as a lone selector load, get a record of their own.
        for (std::size_t i = 0; i < pending.size(); ++i) {
            if (used[i]) continue;
            addImportRelocation(segment, pending[i].selector ? SourceSelector : SourceOffset,
                                pending[i].offset, pending[i].target, pending[i].addend);
        }
    }

    // A relocation without an addend ends its (one-entry) chain at the location itself; one with an
    // addend keeps it there and asks the loader to add.
    static void addImportRelocation(OutputSegment& segment, std::uint8_t source, std::uint32_t at,
                                    const ImportTarget& target, std::uint16_t addend) {
        std::uint8_t flags = TargetImportOrdinal;
        if (addend) flags |= TargetAdditive;
        write(segment, at, 2, addend ? addend : kChainEnd);
        segment.relocations.push_back(
            Relocation{source, flags, std::uint16_t(at), target.module, target.ordinal});
    }

    // The first data segment in output order becomes the automatic one. Heap and stack are added
    // to it at load time, so their sizes count towards its limit. With DATA NONE autoData_ stays
    // empty and the header gets 0.
    void findAutoData() {
        if (definition_.dataInstance == DataInstance::None) return;
        for (std::size_t i = 0; i < segments_.size(); ++i) {
            if (!segments_[i].isData) continue;
            autoData_ = i;
            std::size_t total = segments_[i].data.size() + definition_.heapSize + definition_.stackSize;
            if (total > kMaxSegmentBytes)
                failDefinition("the data segment '" + segments_[i].name + "' with its heap and stack needs " +
                               std::to_string(total) + " bytes, over 64 KiB");
            return;
        }
        failDefinition("the module needs a data segment (DATA SINGLE or MULTIPLE), and no object module has one");
    }

    // At most one object may give a start address. A program must have one; a library may do
    // without.
    void findStart() {
        const std::string* startFile = nullptr;
        for (std::size_t o = 0; o < input_.objects.size(); ++o) {
            const ObjectModule& object = input_.objects[o];
            if (!object.start) continue;
            if (startFile)
                throw LinkError(object.fileName, "gives a start address, and so does " + *startFile);
            startFile = &object.fileName;
            const Placement& place = placements_[o][object.start->segment];
            start_ = Symbol{place.segment, place.base + object.start->offset, startFile};
        }
        if (!start_ && definition_.kind == ModuleKind::Application)
            failDefinition("a program needs a start address, and no object module gives one");
    }

    // Exported entry points, by ordinal.
    std::vector<std::pair<const ExportDefinition*, Symbol>> resolveExports() const {
        std::vector<std::pair<const ExportDefinition*, Symbol>> entries;
        for (const ExportDefinition& entry : definition_.exports) {
            auto symbol = publics_.find(entry.internalName);
            if (symbol == publics_.end())
                failDefinition("export '" + entry.name + "' names '" + entry.internalName +
                               "', which no object module defines");
            entries.emplace_back(&entry, symbol->second);
        }
        std::sort(entries.begin(), entries.end(),
                  [](const auto& a, const auto& b) { return a.first->ordinal < b.first->ordinal; });
        return entries;
    }

    bool moveable(std::size_t segment) const {
        const SegmentAttributes& attributes =
            segments_[segment].isData ? definition_.data : definition_.code;
        return attributes.moveable;
    }

    // Bundles of entries: unused ordinals are skipped with empty bundles; moveable segments' entries
    // go through the loader's INT 3Fh form, fixed ones name their segment.
    Bytes entryTable(const std::vector<std::pair<const ExportDefinition*, Symbol>>& entries,
                     unsigned& moveableCount) const {
        Bytes table;
        moveableCount = 0;
        unsigned nextOrdinal = 1;
        std::size_t i = 0;
        while (i < entries.size()) {
            unsigned ordinal = entries[i].first->ordinal;
            while (nextOrdinal < ordinal) {
                // The count is one byte, so a long gap takes several empty bundles: 300 unused
                // ordinals are skipped as 255 and 45.
                unsigned skip = std::min(255u, ordinal - nextOrdinal);
                table.u8(skip);
                table.u8(0);
                nextOrdinal += skip;
            }
            std::size_t segment = entries[i].second.segment;
            bool isMoveable = moveable(segment);
            std::size_t count = 0;
            // A bundle takes consecutive ordinals of one kind. Fixed entries must also share a
            // segment, since only the bundle's head names it; a moveable entry carries its own
            // segment number and may differ.
            while (i + count < entries.size() && count < 255 &&
                   entries[i + count].first->ordinal == ordinal + count &&
                   moveable(entries[i + count].second.segment) == isMoveable &&
                   (isMoveable || entries[i + count].second.segment == segment))
                ++count;
            table.u8(unsigned(count));
            table.u8(isMoveable ? 0xFF : unsigned(segment + 1));
            for (std::size_t k = 0; k < count; ++k) {
                const Symbol& symbol = entries[i + k].second;
                table.u8(kEntryExported);
                if (isMoveable) {
                    table.u8(0xCD);  // INT 3Fh: the loader's call for a segment not yet present
                    table.u8(0x3F);
                    table.u8(unsigned(symbol.segment + 1));
                    // Counted here because the NE header states the number of moveable entries.
                    ++moveableCount;
                }
                table.u16(symbol.offset);
            }
            i += count;
            nextOrdinal = ordinal + unsigned(count);
        }
        // A bundle count of 0 ends the table.
        table.u8(0);
        return table;
    }

    // DataInstance::None sets neither of the two data bits.
    std::uint16_t moduleFlags() const {
        std::uint16_t flags = kModWindowsApi;
        if (definition_.dataInstance == DataInstance::Single) flags |= kModSingleData;
        if (definition_.dataInstance == DataInstance::Multiple) flags |= kModMultipleData;
        if (definition_.protectedModeOnly) flags |= kModProtectedMode;
        if (definition_.kind == ModuleKind::Library) flags |= kModLibrary;
        return flags;
    }

    // The DOS program at the front of the file, which prints a message and exits with code 1. The
    // code loads DX with 0x0E because the message directly follows the 14 code bytes; a change to
    // the code's length must change that operand too.
    static Bytes dosStub() {
        // push cs / pop ds / mov dx, message / mov ah, 9 / int 21h / mov ax, 4C01h / int 21h
        static constexpr std::uint8_t kCode[] = {0x0E, 0x1F, 0xBA, 0x0E, 0x00, 0xB4, 0x09,
                                                 0xCD, 0x21, 0xB8, 0x01, 0x4C, 0xCD, 0x21};
        static constexpr char kMessage[] = "This program must be run under Windows.\r\n$";
        Bytes code;
        code.append(std::begin(kCode), std::end(kCode));
        // Leaves out the NUL of the literal; the '$' is what ends the text for the DOS print call.
        code.append(std::begin(kMessage), std::end(kMessage) - 1);
        Bytes stub;
        std::uint32_t imageSize = 0x40 + std::uint32_t(code.size());
        stub.u16(0x5A4D);                 // "MZ"
        // The header's 64 bytes, 14 of code and 42 of message make 120, so the last page holds 120
        // bytes and the page count is 631 / 512 = 1.
        stub.u16(imageSize % 512);        // bytes in the last page
        stub.u16((imageSize + 511) / 512);  // pages
        stub.u16(0);                      // relocations
        stub.u16(4);                      // header paragraphs
        stub.u16(0);                      // minimum extra paragraphs
        stub.u16(0xFFFF);                 // maximum extra paragraphs
        stub.u16(0);                      // SS
        stub.u16(0xB8);                   // SP
        stub.u16(0);                      // checksum
        stub.u16(0);                      // IP
        stub.u16(0);                      // CS
        stub.u16(0x40);                   // relocation table offset: 0x40 marks a new-style executable
        stub.u16(0);                      // overlay
        while (stub.size() < 0x3C) stub.u8(0);
        // This field lies at 0x3C, where the Windows loader looks for the position of the NE
        // header.
        stub.u32(kNeHeaderOffset);
        stub.append(code);
        // The stub must not outgrow kNeHeaderOffset: padTo would go on to the next multiple and
        // the position written above would no longer match.
        stub.padTo(kNeHeaderOffset);
        return stub;
    }

    // Builds the variable tables first, because the header needs their sizes and offsets. It then
    // writes header and tables in one pass and adds the segment and resource data, filling in the
    // table rows as each one's position becomes known.
    std::vector<std::uint8_t> write() {
        auto entries = resolveExports();
        std::string moduleName = upperCase(definition_.moduleName);

        Bytes resident;
        // The first entry of each name table is special and has ordinal 0: the module name in the
        // resident one, the description in the other.
        resident.name(moduleName);
        resident.u16(0);
        Bytes nonResident;
        nonResident.name(definition_.description);
        nonResident.u16(0);
        for (const auto& [entry, symbol] : entries) {
            Bytes& table = entry->residentName ? resident : nonResident;
            table.name(entry->name);
            table.u16(entry->ordinal);
        }
        resident.u8(0);
        nonResident.u8(0);

        Bytes importedNames;
        // An empty name comes first, so module names start at offset 1: KERNEL takes 1 to 7 and
        // the next module starts at 8.
        importedNames.u8(0);
        Bytes moduleReferences;
        for (const std::string& module : modules_) {
            moduleReferences.u16(unsigned(importedNames.size()));
            importedNames.name(module);
        }

        unsigned moveableCount = 0;
        Bytes entryBytes = entryTable(entries, moveableCount);

        Bytes resourceTable;
        std::vector<std::size_t> resourceOffsetFields;  // where each resource's sector offset goes
        if (!input_.resources.empty()) buildResourceTable(resourceTable, resourceOffsetFields);

        // Offsets of the tables, relative to the NE header.
        const unsigned segmentTableAt = 0x40;
        // Each segment takes a row of 8 bytes. Without resources their table is empty, and its
        // offset equals that of the resident names.
        const unsigned resourceTableAt = segmentTableAt + unsigned(segments_.size()) * 8;
        const unsigned residentAt = resourceTableAt + unsigned(resourceTable.size());
        const unsigned moduleRefsAt = residentAt + unsigned(resident.size());
        const unsigned importedAt = moduleRefsAt + unsigned(moduleReferences.size());
        const unsigned entryAt = importedAt + unsigned(importedNames.size());
        // Counted from the start of the file, unlike the offsets above, which count from the NE
        // header.
        const std::uint32_t nonResidentAt = kNeHeaderOffset + entryAt + unsigned(entryBytes.size());

        // The fields that follow have fixed positions and must add up to 64 bytes, because
        // segmentTableAt places the first table right behind them.
        Bytes file = dosStub();
        // The NE file.
        file.u16(0x454E);  // "NE"
        file.u8(5);        // linker version
        file.u8(1);
        file.u16(entryAt);
        file.u16(unsigned(entryBytes.size()));
        file.u32(0);  // file checksum, not used by the loader
        file.u16(moduleFlags());
        // Segment numbers count from 1 here and in the start address; 0 means there is none.
        file.u16(autoData_ ? unsigned(*autoData_ + 1) : 0);
        file.u16(definition_.heapSize);
        file.u16(definition_.stackSize);
        file.u16(start_ ? start_->offset : 0);
        file.u16(start_ ? unsigned(start_->segment + 1) : 0);
        if (definition_.kind == ModuleKind::Application) {
            // The initial SP: the stack lies directly above the data and grows down towards it.
            // Clearing bit 0 keeps it even, so 0x1235 bytes of data with a 0x1000 stack give
            // 0x2234. A library gets zeros, as it uses its caller's stack.
            file.u16(unsigned((segments_[*autoData_].data.size() + definition_.stackSize) & ~1u));
            file.u16(unsigned(*autoData_ + 1));
        } else {
            file.u32(0);
        }
        file.u16(unsigned(segments_.size()));
        file.u16(unsigned(modules_.size()));
        file.u16(unsigned(nonResident.size()));
        file.u16(segmentTableAt);
        file.u16(resourceTableAt);
        file.u16(residentAt);
        file.u16(moduleRefsAt);
        file.u16(importedAt);
        file.u32(nonResidentAt);
        file.u16(moveableCount);
        file.u16(kSectorShift);
        file.u16(0);  // resource segments
        file.u8(2);   // target system: Windows
        file.u8(0);   // other flags
        file.u16(0);  // fast-load area
        file.u16(0);
        file.u16(0);  // minimum code swap area
        file.u8(definition_.windowsMinor);
        file.u8(definition_.windowsMajor);

        // A position in the whole file, kept so that writeSegment can find the rows reserved
        // below.
        std::size_t segmentTable = file.size();
        for (std::size_t i = 0; i < segments_.size(); ++i) {
            file.u32(0);  // filled in by writeSegment
            file.u32(0);
        }
        std::size_t resourceTableInFile = file.size();
        // The tables must follow in the order in which their offsets were added up above.
        file.append(resourceTable);
        file.append(resident);
        file.append(moduleReferences);
        file.append(importedNames);
        file.append(entryBytes);
        file.append(nonResident);

        for (std::size_t i = 0; i < segments_.size(); ++i) {
            // The segment table stores positions in sectors, so data has to begin on a sector
            // boundary or the shift would lose the low bits.
            file.padTo(1u << kSectorShift);
            writeSegment(file, segmentTable + i * 8, segments_[i]);
        }
        for (std::size_t i = 0; i < input_.resources.size(); ++i) {
            file.padTo(1u << kSectorShift);
            const ResourceInput& resource = input_.resources[i];
            std::size_t field = resourceTableInFile + resourceOffsetFields[i];
            file.put16(field, unsigned(file.size() >> kSectorShift));
            // The length is rounded up to whole sectors; with a shift of 4, 100 bytes would take
            // 115 >> 4 = 7.
            file.put16(field + 2, unsigned((resource.data.size() + (1u << kSectorShift) - 1) >> kSectorShift));
            file.append(resource.data.begin(), resource.data.end());
        }
        file.padTo(1u << kSectorShift);
        return std::move(file.data());
    }

    // Appends one segment at the current end of the file, which must be on a sector boundary, and
    // fills in its row: sector, length, flags and minimum allocation.
    void writeSegment(Bytes& file, std::size_t tableEntry, const OutputSegment& segment) {
        std::uint32_t size = std::uint32_t(segment.data.size());
        std::uint16_t flags = segmentFlags(segment.isData ? definition_.data : definition_.code, segment.isData);
        if (!segment.relocations.empty()) flags |= kSegRelocations;
        file.put16(tableEntry, unsigned(file.size() >> kSectorShift));
        file.put16(tableEntry + 2, size & 0xFFFF);  // 0 stands for 64 KiB
        file.put16(tableEntry + 4, flags);
        file.put16(tableEntry + 6, size & 0xFFFF);  // minimum allocation; 0 stands for 64 KiB
        file.append(segment.data.begin(), segment.data.end());
        // The loader looks for a relocation count only when the flag is set, so nothing follows
        // the data otherwise. With the flag, the count and the records come directly after the
        // last data byte, without padding.
        if (segment.relocations.empty()) return;
        file.u16(unsigned(segment.relocations.size()));
        for (const Relocation& relocation : segment.relocations) {
            file.u8(relocation.source);
            file.u8(relocation.flags);
            file.u16(relocation.offset);
            // The mask removes TargetAdditive. An internal target is stored as a segment byte, a
            // zero and an offset word, an import as two words, so both forms take 8 bytes.
            if ((relocation.flags & 3) == TargetInternal) {
                file.u8(relocation.target1);
                file.u8(0);
                file.u16(relocation.target2);
            } else {
                file.u16(relocation.target1);
                file.u16(relocation.target2);
            }
        }
    }

    // Groups the resources by type, in the order in which types first appear. offsetFields is
    // indexed by the resource's place in the input, not in the table, so write can go through the
    // input and find each row.
    void buildResourceTable(Bytes& table, std::vector<std::size_t>& offsetFields) const {
        offsetFields.assign(input_.resources.size(), 0);
        table.u16(kSectorShift);
        std::vector<std::uint16_t> types;
        for (const ResourceInput& resource : input_.resources)
            if (std::find(types.begin(), types.end(), resource.type) == types.end())
                types.push_back(resource.type);
        for (std::uint16_t type : types) {
            unsigned count = 0;
            for (const ResourceInput& resource : input_.resources) count += resource.type == type;
            // The high bit marks an integer type and not the offset of a name: type 16 is stored
            // as 0x8010. The ids below work the same way.
            table.u16(0x8000u | type);
            table.u16(count);
            table.u32(0);
            for (std::size_t i = 0; i < input_.resources.size(); ++i) {
                if (input_.resources[i].type != type) continue;
                // The position within the table; write adds the table's own place in the file.
                offsetFields[i] = table.size();
                table.u16(0);  // sector offset, filled in when the data is placed
                table.u16(0);  // length in sectors
                table.u16(kResourceFlags);
                table.u16(0x8000u | input_.resources[i].id);
                table.u32(0);
            }
        }
        table.u16(0);  // end of types
        table.u8(0);   // no resource names
    }

    // References into the caller's input, which must outlive the Linker; Symbol::file points into
    // it too.
    const LinkInput& input_;
    const ModuleDefinition& definition_;
    std::vector<OutputSegment> segments_;
    // Indexed by object and then by that object's segment.
    std::vector<std::vector<Placement>> placements_;
    // Import modules without repeats; a module's number is its index plus 1.
    std::vector<std::string> modules_;
    std::map<std::string, ImportTarget> imports_;
    std::map<std::string, Symbol> publics_;
    // An index from 0, empty only when the definition says DATA NONE.
    std::optional<std::size_t> autoData_;
    std::optional<Symbol> start_;
};

}  // namespace

// The range is checked here too, for a LinkInput that was not filled from the command line: the
// resource table needs bit 15 of type and id for its integer mark.
std::vector<std::uint8_t> linkExecutable(const LinkInput& input) {
    for (const ResourceInput& resource : input.resources)
        if (resource.type == 0 || resource.type > 0x7FFF || resource.id == 0 || resource.id > 0x7FFF)
            throw LinkError(input.definitionFile, "resource type and id must be numbers from 1 to 32767");
    return Linker(input).link();
}

}  // namespace nelink
