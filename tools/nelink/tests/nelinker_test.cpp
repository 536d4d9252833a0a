// What the linker writes for small hand-made objects, read back field by field.
#include "test_support.hpp"

#include <gtest/gtest.h>

#include <algorithm>

namespace nelink::testing {
namespace {

// Links small hand-made objects in memory and reads the resulting bytes back through NeImage, so
// the expected numbers are those of the file itself. This definition and libraryObject form a
// pair: the names exported and imported here are the ones the object defines and refers to, so
// they must change together. linkLibrary takes the pair through both parsers and the linker; tests
// with other needs pass their own definition or objects through input(). Some tests patch this
// text before linking and rely on its exact wording.
constexpr const char* kLibraryDefinition = R"(; a small library
LIBRARY      Tiny
DESCRIPTION  'tiny test library'
EXETYPE      WINDOWS 4.0
PROTMODE
CODE         PRELOAD MOVEABLE DISCARDABLE
DATA         PRELOAD MOVEABLE SINGLE
HEAPSIZE     1024
EXPORTS
    WEP    = Entry  @1 RESIDENTNAME
    SECOND = Second @2
IMPORTS
    GetDOSEnvironment = KERNEL.131
    ExitWindows       = USER.7
)";

// Code: mov ax, seg _DATA / call far ExitWindows / mov si, 10h / call far GetDOSEnvironment.
OmfBuilder libraryObject() {
    // Name and segment indexes count from 1: names 2 and 3 give _TEXT its name and class, 4 and 5
    // do so for _DATA. The code fills bytes 0 to 15 exactly, with instructions at 0, 3, 8 and 11,
    // so Second at 8 is the "mov si". The fixups stand right after the code because they belong to
    // the data record before them. The 20-byte _DATA is written only from offset 16, the 10h that
    // "mov si" loads; its first 16 bytes stay zero.
    OmfBuilder object;
    object.names({"", "_TEXT", "CODE", "_DATA", "DATA"})
        .segment(2, 3, 16)
        .segment(4, 5, 20)
        .externals({"ExitWindows", "GetDOSEnvironment"})
        .publicSymbol(1, "Entry", 0)
        .publicSymbol(1, "Second", 8)
        .data(1, 0, {0xB8, 0, 0, 0x9A, 0, 0, 0, 0, 0xBE, 0x10, 0, 0x9A, 0, 0, 0, 0})
        .fixups({fixup(LocBase, 1, TargetSegment, 2), fixup(LocOffset, 4, TargetExternal, 1),
                 fixup(LocBase, 6, TargetExternal, 1), fixup(LocOffset, 9, TargetSegment, 2),
                 fixup(LocPointer, 12, TargetExternal, 2)})
        .data(2, 16, {'h', 'i', 0, 0})
        .endWithStart(1, 0);
    return object;
}

LinkInput input(const std::string& definition, std::vector<ObjectModule> objects) {
    LinkInput result;
    // The name is given twice because the parser and the linker each report errors under it.
    result.definitionFile = "tiny.def";
    result.definition = parseModuleDefinition("tiny.def", definition);
    result.objects = std::move(objects);
    return result;
}

NeImage linkLibrary(std::vector<ResourceInput> resources = {}) {
    LinkInput linkInput = input(kLibraryDefinition, {libraryObject().parse("tiny.obj")});
    linkInput.resources = std::move(resources);
    return NeImage(linkExecutable(linkInput));
}

// Looks a relocation up by the place it patches and returns null when there is none. The pointer
// leads into the caller's list, so that list must be kept in a variable for as long as the result
// is used.
const NeRelocation* findRelocation(const std::vector<NeRelocation>& list, unsigned offset) {
    auto found = std::find_if(list.begin(), list.end(), [&](const NeRelocation& r) { return r.offset == offset; });
    return found == list.end() ? nullptr : &*found;
}

TEST(NeHeader, DosStubPointsAtTheNewHeader) {
    NeImage image = linkLibrary();
    EXPECT_EQ(image.u16(0), 0x5A4Du);                // "MZ"
    EXPECT_EQ(image.u16(0x18), 0x40u);               // marks a new-style executable
    EXPECT_EQ(image.neOffset(), kNeHeaderOffset);
    // header16 counts from the new header, while u16 counts from the start of the file.
    EXPECT_EQ(image.header16(0x00), 0x454Eu);        // "NE"
}

TEST(NeHeader, LibraryFieldsFollowTheDefinition) {
    NeImage image = linkLibrary();
    EXPECT_EQ(image.header16(0x0C), unsigned(kModLibrary | kModWindowsApi | kModProtectedMode | kModSingleData));
    // Segments are numbered from 1 in the file, so 2 is _DATA, which follows _TEXT.
    EXPECT_EQ(image.header16(0x0E), 2u);         // automatic data segment
    EXPECT_EQ(image.header16(0x10), 1024u);      // local heap
    EXPECT_EQ(image.header16(0x12), 0u);         // a library has no stack
    // The start address comes from the object's end record, endWithStart(1, 0).
    EXPECT_EQ(image.header16(0x14), 0u);         // start: offset 0 ...
    EXPECT_EQ(image.header16(0x16), 1u);         // ... of segment 1
    EXPECT_EQ(image.u32(image.neOffset() + 0x18), 0u);  // no SS:SP
    EXPECT_EQ(image.header16(0x1C), 2u);         // segments
    // KERNEL and USER.
    EXPECT_EQ(image.header16(0x1E), 2u);         // module references
    EXPECT_EQ(image.header16(0x32), kSectorShift);
    EXPECT_EQ(image.header8(0x36), 2u);          // Windows
    EXPECT_EQ(image.header8(0x3F), 4u);          // expected Windows 4.0
    EXPECT_EQ(image.header8(0x3E), 0u);
    // These fields hold the offsets of the resource table and of the resident name table that
    // follows it; equal offsets leave no bytes between them.
    EXPECT_EQ(image.header16(0x24), image.header16(0x26)) << "no resources: empty resource table";
}

TEST(NeHeader, ProgramGetsItsStackInTheDataSegment) {
    const char* definition = R"(NAME Prog
EXETYPE WINDOWS
DATA MOVEABLE MULTIPLE
HEAPSIZE 512
STACKSIZE 4096
IMPORTS
    GetDOSEnvironment = KERNEL.131
    ExitWindows = USER.7
)";
    // The same object now links as a program. The definition has no EXPORTS, so the object's
    // public symbols produce no entries.
    NeImage image(linkExecutable(input(definition, {libraryObject().parse()})));
    EXPECT_EQ(image.header16(0x0C), unsigned(kModWindowsApi | kModMultipleData));
    EXPECT_EQ(image.header16(0x12), 4096u);
    // 20 + 4096 gives 4116. The 512 bytes of heap are not counted, because the heap lies above the
    // stack.
    EXPECT_EQ(image.header16(0x18), 20u + 4096u);  // SP: above the 20 bytes of data
    EXPECT_EQ(image.header16(0x1A), 2u);           // SS: the data segment
    // EXETYPE names no version here. The major number sits in the high byte at 0x3F and the minor
    // one at 0x3E.
    EXPECT_EQ(image.header8(0x3F), 3u);            // default Windows 3.10
    EXPECT_EQ(image.header8(0x3E), 10u);
    EXPECT_TRUE(image.entries().empty());
}

TEST(NeSegments, FlagsLengthsAndPlacement) {
    NeImage image = linkLibrary();
    auto segments = image.segments();
    ASSERT_EQ(segments.size(), 2u);
    // The code segment carries the relocation flag because the loader has selectors and imports to
    // fill in; the data segment has no fixups and goes without it.
    EXPECT_EQ(segments[0].flags, unsigned(kSegMoveable | kSegPreload | kSegDiscardable | kSegRelocations));
    EXPECT_EQ(segments[0].fileLength, 16u);
    EXPECT_EQ(segments[0].minimumAllocation, 16u);
    EXPECT_EQ(segments[1].flags, unsigned(kSegData | kSegMoveable | kSegPreload));
    EXPECT_EQ(segments[1].fileLength, 20u);
    // segmentData takes the file's 1-based number, while the vector above is indexed from 0.
    ByteVector data = image.segmentData(2);
    EXPECT_EQ(data[16], 'h');
    EXPECT_EQ(data[17], 'i');
}

TEST(NeRelocations, ImportsAndSelectors) {
    NeImage image = linkLibrary();
    auto relocations = image.relocations(1);
    // Five fixups leave three relocations: the offset and selector halves at 4 and 6 merge into
    // one, and the offset at 9 is settled by the linker because it does not depend on where the
    // loader puts the segment.
    ASSERT_EQ(relocations.size(), 3u);
    ByteVector code = image.segmentData(1);

    const NeRelocation* selector = findRelocation(relocations, 1);
    ASSERT_NE(selector, nullptr);
    EXPECT_EQ(selector->source, 2u);   // selector
    EXPECT_EQ(selector->flags, 0u);    // internal reference
    EXPECT_EQ(selector->target1, 2u);  // segment 2

    // The assembler's offset and selector halves of "call far ExitWindows" become one far pointer.
    const NeRelocation* exitWindows = findRelocation(relocations, 4);
    ASSERT_NE(exitWindows, nullptr);
    EXPECT_EQ(exitWindows->source, 3u);   // 32-bit far pointer
    EXPECT_EQ(exitWindows->flags, 1u);    // imported ordinal
    // An import names its module by a 1-based position among the module references, where KERNEL
    // comes first.
    EXPECT_EQ(exitWindows->target1, 2u);  // USER
    EXPECT_EQ(exitWindows->target2, 7u);
    // The selector half must not survive by itself next to the merged pointer.
    EXPECT_EQ(findRelocation(relocations, 6), nullptr);

    const NeRelocation* environment = findRelocation(relocations, 12);
    ASSERT_NE(environment, nullptr);
    EXPECT_EQ(environment->source, 3u);
    EXPECT_EQ(environment->target1, 1u);  // KERNEL
    EXPECT_EQ(environment->target2, 131u);

    // Each relocated location ends its chain; the near offset is resolved in place.
    for (unsigned at : {1u, 4u, 12u}) EXPECT_EQ(code[at] | (code[at + 1] << 8), 0xFFFFu) << "at " << at;
    // The content 10h plus the target's offset 0 within _DATA stays 10h.
    EXPECT_EQ(code[9] | (code[10] << 8), 0x10u);
    EXPECT_TRUE(image.relocations(2).empty());
}

TEST(NeRelocations, ImportWithAddendIsAdditiveAndLoneSelectorStaysASelector) {
    OmfBuilder object;
    object.names({"", "_TEXT", "CODE"})
        .segment(2, 3, 8)
        .externals({"ExitWindows"})
        .data(1, 0, {0x02, 0x00, 0, 0, 0, 0, 0, 0})
        .fixups({fixup(LocOffset, 0, TargetExternal, 1, 4), fixup(LocBase, 4, TargetExternal, 1)})
        .end();
    const char* definition = "LIBRARY Lib\nDATA NONE\nIMPORTS\n ExitWindows = USER.7\n";
    NeImage image(linkExecutable(input(definition, {object.parse()})));
    auto relocations = image.relocations(1);
    ASSERT_EQ(relocations.size(), 2u);
    const NeRelocation* offset = findRelocation(relocations, 0);
    ASSERT_NE(offset, nullptr);
    EXPECT_EQ(offset->source, 5u);       // 16-bit offset
    // With the additive flag the loader adds the import's address to what the location holds. The
    // location therefore keeps its addend, 2 + 4, and cannot carry the 0xFFFF that ends a chain.
    EXPECT_EQ(offset->flags, 1u | 4u);   // imported ordinal, additive
    ByteVector code = image.segmentData(1);
    EXPECT_EQ(code[0] | (code[1] << 8), 6u) << "content 2 plus displacement 4 stays as the addend";
    const NeRelocation* selector = findRelocation(relocations, 4);
    ASSERT_NE(selector, nullptr);
    EXPECT_EQ(selector->source, 2u);
    EXPECT_EQ(selector->flags, 1u);
    EXPECT_EQ(image.header16(0x0E), 0u) << "DATA NONE: no automatic data segment";
}

TEST(NeRelocations, InternalAddressesResolveHereExceptSelectors) {
    // dd Local (32-bit offset), db Local (low byte), call far Local (offset here, selector by the loader).
    OmfBuilder object;
    // Local lies at 0x0C, and each location starts with a different content, so the sums tell them
    // apart: 1 + 0x0C = 0x0D, 2 + 0x0C = 0x0E and 3 + 0x0C = 0x0F.
    object.names({"", "_TEXT", "CODE"})
        .segment(2, 3, 16)
        .externals({"Local"})
        .publicSymbol(1, "Local", 0x0C)
        .data(1, 0, {0x01, 0, 0, 0, 0x02, 0x9A, 0x03, 0x00, 0, 0, 0x90, 0x90, 0xC3, 0, 0, 0})
        .fixups({fixup(LocOffset32, 0, TargetExternal, 1), fixup(LocLowByte, 4, TargetExternal, 1),
                 fixup(LocPointer, 6, TargetExternal, 1)})
        .end();
    NeImage image(linkExecutable(input("LIBRARY Far\nDATA NONE\n", {object.parse()})));
    ByteVector code = image.segmentData(1);
    EXPECT_EQ(code[0] | (code[1] << 8) | (code[2] << 16) | (code[3] << 24), 0x0Du);
    EXPECT_EQ(code[4], 0x0E);
    EXPECT_EQ(code[6] | (code[7] << 8), 0x0Fu) << "offset half resolved in place";
    EXPECT_EQ(code[8] | (code[9] << 8), 0xFFFFu) << "selector half ends its chain";
    auto relocations = image.relocations(1);
    // Offsets within the module are known at link time and need no relocation. A selector is known
    // only once the segment is loaded, even when the code refers to its own segment.
    ASSERT_EQ(relocations.size(), 1u);
    EXPECT_EQ(relocations[0].source, 2u);
    EXPECT_EQ(relocations[0].flags, 0u);
    // The pointer starts at 6 and its selector half two bytes later.
    EXPECT_EQ(relocations[0].offset, 8u);
    EXPECT_EQ(relocations[0].target1, 1u);
}

TEST(NeNames, ModuleNameDescriptionAndExports) {
    NeImage image = linkLibrary();
    auto resident = image.residentNames();
    // The module's own name opens the resident table with ordinal 0. WEP joins it through
    // RESIDENTNAME, while SECOND goes to the other table, behind the description.
    ASSERT_EQ(resident.size(), 2u);
    EXPECT_EQ(resident[0].name, "TINY");  // module names are kept in capitals for the loader
    EXPECT_EQ(resident[0].ordinal, 0u);
    EXPECT_EQ(resident[1].name, "WEP");
    EXPECT_EQ(resident[1].ordinal, 1u);
    auto nonResident = image.nonResidentNames();
    ASSERT_EQ(nonResident.size(), 2u);
    EXPECT_EQ(nonResident[0].name, "tiny test library");
    EXPECT_EQ(nonResident[0].ordinal, 0u);
    EXPECT_EQ(nonResident[1].name, "SECOND");
    EXPECT_EQ(nonResident[1].ordinal, 2u);
    // An entry is a length byte, its text and a 2-byte ordinal; a zero byte closes the table. 20
    // for the description, 9 for SECOND and 1 for the end make 30.
    EXPECT_EQ(image.header16(0x20), 1u + 17u + 2u + 1u + 6u + 2u + 1u);  // its size
    EXPECT_EQ(image.importedModules(), (std::vector<std::string>{"KERNEL", "USER"}));
}

TEST(NeEntries, MoveableEntriesGoThroughTheLoaderAndGapsAreSkipped) {
    std::string definition = kLibraryDefinition;
    // Moving SECOND to ordinal 5 leaves 2 to 4 unused. The replacement relies on "@2" occurring
    // once in the definition.
    definition.replace(definition.find("@2"), 2, "@5");
    NeImage image(linkExecutable(input(definition, {libraryObject().parse()})));
    auto entries = image.entries();
    // The unused ordinals must not come back as entries, and SECOND must still be read as 5 after
    // the gap.
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].ordinal, 1u);
    EXPECT_TRUE(entries[0].moveable);
    EXPECT_EQ(entries[0].flags, 1u);  // exported
    EXPECT_EQ(entries[0].segment, 1u);
    EXPECT_EQ(entries[0].offset, 0u);
    EXPECT_EQ(entries[1].ordinal, 5u);
    EXPECT_EQ(entries[1].offset, 8u);
    EXPECT_EQ(image.header16(0x30), 2u);  // moveable entries
}

TEST(NeEntries, FixedSegmentEntriesNameTheirSegment) {
    std::string definition = kLibraryDefinition;
    // 28 is the length of the text replaced. Only the CODE line contains it, so DATA stays
    // moveable. If the wording changes, find fails and replace throws, so the test cannot pass on
    // an unpatched definition.
    definition.replace(definition.find("PRELOAD MOVEABLE DISCARDABLE"), 28, "PRELOAD FIXED");
    NeImage image(linkExecutable(input(definition, {libraryObject().parse()})));
    auto entries = image.entries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_FALSE(entries[0].moveable);
    EXPECT_EQ(entries[0].segment, 1u);
    EXPECT_EQ(entries[1].ordinal, 2u);
    EXPECT_EQ(entries[1].offset, 8u);
    // This header field counts moveable entries, and both exports now lie in a fixed segment.
    EXPECT_EQ(image.header16(0x30), 0u);
    EXPECT_EQ(image.segments()[0].flags & kSegMoveable, 0u);
}

TEST(NeResources, VersionResourceIsListedAndPlaced) {
    // 37 is deliberately no multiple of the 16-byte unit, so the rounding of the length is tested
    // too.
    ResourceInput version{16, 1, ByteVector(37, 0xAB)};
    NeImage image = linkLibrary({version});
    std::size_t table = image.neOffset() + image.header16(0x24);
    unsigned shift = image.u16(table);
    EXPECT_EQ(shift, kSectorShift);
    // The high bit marks a number instead of a name: 0x8000 + 16 is 0x8010.
    EXPECT_EQ(image.u16(table + 2), 0x8010u);  // integer type 16
    EXPECT_EQ(image.u16(table + 4), 1u);       // one resource of it
    // 2 bytes of shift count and 8 bytes of type header come before the first resource entry.
    std::size_t entry = table + 10;
    // The position is stored in units of 1 << shift bytes, so it is shifted back to give a file
    // offset.
    std::size_t at = std::size_t(image.u16(entry)) << shift;
    // 37 / 16 rounds up to 3 units, 48 bytes.
    EXPECT_EQ(image.u16(entry + 2), 3u);       // 37 bytes in 16-byte units
    EXPECT_EQ(image.u16(entry + 6), 0x8001u);  // integer id 1
    EXPECT_EQ(image.u16(entry + 12), 0u);      // end of types
    // The range is checked first, since the comparison below would otherwise read past the end of
    // the image.
    ASSERT_LE(at + 37, image.size());
    EXPECT_TRUE(std::all_of(image.bytes().begin() + at, image.bytes().begin() + at + 37,
                            [](Byte b) { return b == 0xAB; }));
    EXPECT_EQ(image.residentNames()[0].name, "TINY") << "tables after the resource table still line up";
}

TEST(NeObjects, SegmentsOfTheSameNameCombineAndSymbolsResolveAcrossModules) {
    OmfBuilder first;
    first.names({"", "_TEXT", "CODE", "_DATA", "DATA"})
        .segment(2, 3, 4)
        .segment(4, 5, 3)
        .externals({"More"})
        .publicSymbol(1, "Entry", 0)
        .publicSymbol(1, "Second", 2)
        .data(1, 0, {0xBE, 0x01, 0x00, 0xC3})
        .fixups({fixup(LocOffset, 1, TargetExternal, 1)})
        .end();
    OmfBuilder second;
    // Each module numbers its names and segments for itself: _DATA is segment 2 in the first
    // object and segment 1 here. The linker joins the pieces by name.
    second.names({"", "_DATA", "DATA"})
        .segment(2, 3, 4, 0x48)  // word aligned
        .publicSymbol(1, "More", 2)
        .data(1, 0, {1, 2, 3, 4})
        .end();
    const char* definition = "LIBRARY Two\nEXPORTS\n A = Entry @1\n B = Second @2\n";
    // The pieces follow the order of the objects. a.obj supplies bytes 0 to 2 of _DATA, one byte
    // pads to the word boundary, and b.obj starts at 4.
    NeImage image(linkExecutable(input(definition, {first.parse("a.obj"), second.parse("b.obj")})));
    ASSERT_EQ(image.segments().size(), 2u);
    EXPECT_EQ(image.segments()[1].fileLength, 8u) << "3 bytes, padded to 4, then 4";
    ByteVector code = image.segmentData(1);
    // More lies at offset 2 of the second piece, so it ends up at 6; the content 1 makes the
    // operand 7.
    EXPECT_EQ(code[1] | (code[2] << 8), 1u + 4u + 2u) << "content + piece base + symbol offset";
    ByteVector data = image.segmentData(2);
    // Bytes 4 and 7 are the first and last of the second piece, so both its position and its
    // length are pinned.
    EXPECT_EQ(data[4], 1);
    EXPECT_EQ(data[7], 4);
}

TEST(NeObjects, NearJumpWithinASegmentIsResolvedRelativeToItsEnd) {
    // A near call counts from the byte after its operand. The operand takes bytes 1 and 2, so the
    // distance from 3 to Target at 5 is 2. Both ends lie in one segment, so the distance holds
    // wherever that segment is loaded.
    OmfBuilder object;
    object.names({"", "_TEXT", "CODE"})
        .segment(2, 3, 6)
        .externals({"Target"})
        .publicSymbol(1, "Target", 5)
        .data(1, 0, {0xE8, 0, 0, 0x90, 0x90, 0xC3})
        .fixups({fixup(LocOffset, 1, TargetExternal, 1, 0, false)})
        .end();
    NeImage image(linkExecutable(input("LIBRARY Near\nDATA NONE\n", {object.parse()})));
    ByteVector code = image.segmentData(1);
    EXPECT_EQ(code[1] | (code[2] << 8), 2u) << "5 - (1 + 2)";
}

}  // namespace
}  // namespace nelink::testing
