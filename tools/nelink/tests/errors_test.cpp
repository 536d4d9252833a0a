// Every refusal names the file at fault and says what is wrong.
#include "test_support.hpp"

#include <gtest/gtest.h>

#include <functional>

namespace nelink::testing {
namespace {

// Feeds broken definitions, broken objects and mismatched pairs of them to the parsers and the
// linker in-process, and compares the text of the LinkError that comes out. errorOf turns the
// exception into a string, with "(no error)" when nothing is thrown, so a missing refusal shows up
// as a plain mismatch; an exception of another type passes through and fails the test. codeObject
// supplies a sound object to start from, and linkError takes a definition text through parsing and
// linking in one go. The last test is the counterpart: a definition that must parse, checked value
// by value.
std::string errorOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const LinkError& error) {
        return error.what();
    }
    return "(no error)";
}

// Builds an 8-byte _TEXT segment that defines Entry at offset 0. Indexes in the records count from
// 1, so segment(2, 3, 8) takes its name from the second entry and its class from the third. Empty
// lists leave their record out altogether.
OmfBuilder codeObject(std::initializer_list<std::string> externalNames, std::initializer_list<ByteVector> fixupList) {
    OmfBuilder object;
    object.names({"", "_TEXT", "CODE"}).segment(2, 3, 8);
    if (externalNames.size()) object.externals(externalNames);
    object.publicSymbol(1, "Entry", 0).data(1, 0, ByteVector(8, 0x90));
    // Fixups belong to the data record before them, so this call has to follow data().
    if (fixupList.size()) object.fixups(fixupList);
    object.end();
    return object;
}

std::string linkError(const std::string& definition, std::vector<ObjectModule> objects) {
    // The definition is parsed inside the action as well, so a refusal by the parser is returned
    // in the same way as one by the linker.
    return errorOf([&] {
        LinkInput input;
        // The linker names this file in its own messages; the parser gets the name separately as
        // an argument.
        input.definitionFile = "lib.def";
        input.definition = parseModuleDefinition("lib.def", definition);
        input.objects = std::move(objects);
        linkExecutable(input);
    });
}

// DATA NONE is needed because codeObject has no data segment, and a library without that statement
// is refused for lacking one. Nothing is imported, so any external must be defined by an object.
const char* kPlainLibrary = "LIBRARY Lib\nDATA NONE\nEXPORTS\n ENTRY = Entry @1\n";

TEST(LinkErrors, UnresolvedSymbolNamesTheObject) {
    auto object = codeObject({"Missing"}, {fixup(LocOffset, 1, TargetExternal, 1)}).parse("code.obj");
    EXPECT_EQ(linkError(kPlainLibrary, {object}), "code.obj: unresolved symbol 'Missing'");
}

TEST(LinkErrors, ExportOfAnUndefinedSymbolNamesTheDefinition) {
    // The object's name does not matter here: the fault lies in the definition, so the message
    // names lib.def.
    auto object = codeObject({}, {}).parse();
    EXPECT_EQ(linkError("LIBRARY Lib\nDATA NONE\nEXPORTS\n GONE = Nowhere @1\n", {object}),
              "lib.def: export 'GONE' names 'Nowhere', which no object module defines");
}

TEST(LinkErrors, SegmentsOverSixtyFourKilobytes) {
    OmfBuilder big;
    // 0x10001 is 65537, one byte over the limit and too large for a 16-bit length. The reader
    // refuses it, so no link is needed.
    big.names({"", "BIG", "CODE"}).segment32(2, 3, 0x10001).end();
    EXPECT_EQ(errorOf([&] { big.parse("big.obj"); }),
              "big.obj: segment 'BIG' is 65537 bytes, over the 64 KiB a segment can hold");

    // Two pieces that fit alone but not together.
    auto piece = [](const std::string& file) {
        // The reader accepts 40000 bytes. Only when the linker joins the pieces of the same name
        // does the sum, 80000, pass 65536, and the blame goes to the object whose piece crosses
        // the limit.
        OmfBuilder object;
        object.names({"", "_TEXT", "CODE"}).segment(2, 3, 40000).end();
        return object.parse(file);
    };
    EXPECT_EQ(linkError("LIBRARY Lib\nDATA NONE\n", {piece("a.obj"), piece("b.obj")}),
              "b.obj: segment '_TEXT' grows to 80000 bytes, over the 64 KiB a segment can hold");

    // A data segment that fits, but not with the heap the definition asks for.
    OmfBuilder data;
    // 65000 bytes of data plus 1024 of heap make 66024, over 65536. The object is sound by itself,
    // so the message names the definition that asked for the heap.
    data.names({"", "_DATA", "DATA"}).segment(2, 3, 65000).end();
    EXPECT_EQ(linkError("LIBRARY Lib\nHEAPSIZE 1024\n", {data.parse()}),
              "lib.def: the data segment '_DATA' with its heap and stack needs 66024 bytes, over 64 KiB");
}

TEST(LinkErrors, DefinitionAndObjectsDisagree) {
    auto object = codeObject({}, {}).parse("code.obj");
    // Each definition parses cleanly; the refusal comes from the linker. "NAME Prog" alone breaks
    // two rules, having neither a stack size nor a data segment to use, and the expected text
    // fixes which one is reported: the STACKSIZE.
    struct Case {
        const char* definition;
        const char* message;
    } cases[] = {
        {"LIBRARY Lib\n", "lib.def: the module needs a data segment (DATA SINGLE or MULTIPLE), and no object module has one"},
        {"NAME Prog\nDATA NONE\nSTACKSIZE 4096\n", "lib.def: a program needs its own data segment for its stack (DATA NONE)"},
        {"NAME Prog\n", "lib.def: a program needs a STACKSIZE"},
        {"LIBRARY Lib\nDATA NONE\nSTACKSIZE 512\n", "lib.def: a library runs on its caller's stack: remove STACKSIZE"},
        {"LIBRARY Lib\nDATA NONE\nIMPORTS\n Entry = USER.7\n", "code.obj: symbol 'Entry' is both defined here and imported"},
    };
    // linkError takes its objects by value, so the shared object is copied and stays usable for
    // the next case.
    for (const Case& c : cases) EXPECT_EQ(linkError(c.definition, {object}), c.message) << c.definition;

    // 0xE8 is a near call, and the final false makes its fixup relative to the end of the
    // location. Such a call holds a 16-bit distance within its own segment, while an imported
    // function lives in another module.
    OmfBuilder farCall;
    farCall.names({"", "_TEXT", "CODE"}).segment(2, 3, 4).externals({"ExitWindows"})
        .data(1, 0, {0xE8, 0, 0, 0xC3}).fixups({fixup(LocOffset, 1, TargetExternal, 1, 0, false)}).end();
    EXPECT_EQ(linkError("LIBRARY Lib\nDATA NONE\nIMPORTS\n ExitWindows = USER.7\n", {farCall.parse("near.obj")}),
              "near.obj: a near jump or call cannot reach the imported 'ExitWindows'; call it far");

    // Both objects define Entry. The later one is blamed and the message points back to the first.
    EXPECT_EQ(linkError(kPlainLibrary, {object, codeObject({}, {}).parse("again.obj")}),
              "again.obj: symbol 'Entry' is also defined in code.obj");
}

TEST(ObjectErrors, MalformedObjects) {
    // The next four inputs are cut or altered from this sound module, so each differs from it in
    // one respect.
    ByteVector good = codeObject({}, {}).bytes();
    ByteVector truncated(good.begin(), good.end() - 2);  // the end record loses its body
    ByteVector badChecksum = good;
    // The header record takes 13 bytes, so byte 20 is the 'E' of "_TEXT" in the names record.
    // Flipping a bit makes it 'D': lengths and structure still hold, and only the checksum can
    // tell.
    badChecksum[20] ^= 0x01;  // inside the first records, whose checksums are computed
    // good[1] is the low byte of the header record's length, and 3 more bytes hold its type and
    // length: 10 + 3 skips the 13 bytes. This works while the header body stays under 256 bytes.
    ByteVector noHeader(good.begin() + good[1] + 3, good.end());
    ByteVector noEnd(good.begin(), good.end() - 5);  // drop the end record (5 bytes) whole
    // Messages may be given in part, since the loop searches for them. Some cases sit just over an
    // edge: data of 2 bytes at offset 1 ends at 3 in a 2-byte segment, and a 16-bit fixup at
    // offset 1 needs bytes 1 and 2 of a data record that has only 0 and 1, although the segment
    // itself has 8. Cases without end() must be refused before the missing end record is noticed.
    struct Case {
        const char* name;
        ByteVector bytes;
        const char* message;
    } cases[] = {
        {"empty", {}, "x.obj: the file is empty"},
        {"truncated", truncated, "runs past the end of the file"},
        {"no end record", noEnd, "x.obj: the module has no end record (the file is cut short)"},
        {"bad checksum", badChecksum, "has a bad checksum"},
        {"no module header", noHeader, "x.obj: not an object module (it does not begin with a module header record)"},
        {"library", OmfBuilder().record(0xF0, {1, 2, 3}).bytes(), "x.obj: this is an object library, not an object module"},
        {"unknown record", OmfBuilder().record(0xB0, {1}).bytes(), "x.obj: record 0xB0 at offset 13: this kind of record is not supported"},
        {"data past segment end", OmfBuilder().names({"", "S", "CODE"}).segment(2, 3, 2).data(1, 1, {1, 2}).end().bytes(),
         "data runs past the end of segment 'S'"},
        {"fixup before data", OmfBuilder().names({"", "S", "CODE"}).segment(2, 3, 2).fixups({fixup(LocOffset, 0, TargetSegment, 1)}).end().bytes(),
         "a fixup comes before any data record"},
        {"fixup outside its data", OmfBuilder().names({"", "S", "CODE"}).segment(2, 3, 8).data(1, 0, {0, 0}).fixups({fixup(LocOffset, 1, TargetSegment, 1)}).end().bytes(),
         "a fixup lies outside the data record it belongs to"},
        {"undefined segment", OmfBuilder().names({"", "S", "CODE"}).segment(2, 3, 2).data(1, 0, {0, 0}).fixups({fixup(LocOffset, 0, TargetSegment, 7)}).end().bytes(),
         "fixup target segment 7 is not defined"},
        {"undefined external", OmfBuilder().names({"", "S", "CODE"}).segment(2, 3, 2).data(1, 0, {0, 0}).fixups({fixup(LocOffset, 0, TargetExternal, 1)}).end().bytes(),
         "fixup target external 1 is not defined"},
        {"undefined name", OmfBuilder().names({"", "S"}).segment(2, 9, 2).end().bytes(), "name index 9 is not defined"},
        {"32-bit segment", OmfBuilder().names({"", "S", "CODE"}).segment(2, 3, 2, 0x29).end().bytes(), "segment 'S' is a 32-bit segment"},
        {"cut-short name", OmfBuilder().record(0x96, {5, 'a'}).bytes(), "the record is cut short"},
    };
    for (const Case& c : cases) {
        std::string message = errorOf([&] { readObjectModule("x.obj", c.bytes); });
        EXPECT_NE(message.find(c.message), std::string::npos) << c.name << ": " << message;
        // rfind with position 0 can match only at the start, so this checks that the message
        // begins with the file name, also where the case gives just a fragment.
        EXPECT_EQ(message.rfind("x.obj: ", 0), 0u) << c.name << ": " << message;
    }
}

TEST(DefinitionErrors, MalformedDefinitions) {
    // Messages are compared whole, line number included. Lines count from 1, and a duplicate is
    // reported where it appears the second time. A missing NAME or LIBRARY belongs to no line, so
    // that message has none. "A" and "a" clash because exported names are put in capitals.
    struct Case {
        const char* text;
        const char* message;
    } cases[] = {
        {"DESCRIPTION 'x'\n", "m.def: there is no NAME or LIBRARY statement"},
        {"LIBRARY A\nLIBRARY B\n", "m.def:2: the module is named twice (NAME or LIBRARY appears again)"},
        {"LIBRARY Bad-Name\n", "m.def:1: module name 'Bad-Name' may hold only letters, digits and '_'"},
        {"LIBRARY A\nDESCRIPTION 'open\n", "m.def:2: a quoted text is not closed"},
        {"LIBRARY A\nDESCRIPTION unquoted\n", "m.def:2: DESCRIPTION needs one quoted text"},
        {"LIBRARY A\nFROBNICATE\n", "m.def:2: unknown statement 'FROBNICATE'"},
        {"LIBRARY A\nSTUB 'x.exe'\n", "m.def:2: the STUB statement is not supported"},
        {"LIBRARY A\nEXETYPE OS2\n", "m.def:2: EXETYPE must be WINDOWS, optionally followed by a version such as 4.0"},
        {"LIBRARY A\nEXETYPE WINDOWS four\n", "m.def:2: Windows version 'four' is not of the form MAJOR.MINOR"},
        {"LIBRARY A\nHEAPSIZE 70000\n", "m.def:2: HEAPSIZE '70000' is not a number of bytes up to 65535"},
        {"LIBRARY A\nHEAPSIZE\n", "m.def:2: HEAPSIZE needs one number of bytes"},
        {"LIBRARY A\nCODE PRELOAD SINGLE\n", "m.def:2: unknown CODE attribute 'SINGLE'"},
        {"LIBRARY A\nPROTMODE YES\n", "m.def:2: PROTMODE takes no arguments"},
        {"LIBRARY A\nEXPORTS\n WEP\n", "m.def:3: export 'WEP' has no ordinal (write @N)"},
        {"LIBRARY A\nEXPORTS\n WEP @0\n", "m.def:3: export 'WEP' has an ordinal that is not a number from 1 to 65535"},
        {"LIBRARY A\nEXPORTS\n WEP @1 PRIVATE\n", "m.def:3: unknown export option 'PRIVATE' for 'WEP'"},
        {"LIBRARY A\nEXPORTS\n A @1\n B @1\n", "m.def:4: exports 'A' and 'B' share ordinal 1"},
        {"LIBRARY A\nEXPORTS\n A @1\n a @2\n", "m.def:4: export 'A' is listed twice"},
        {"LIBRARY A\nIMPORTS\n ExitWindows = USR.7\n", "m.def:3: import 'ExitWindows' names the unknown module 'USR'"},
        {"LIBRARY A\nIMPORTS\n ExitWindows = USER.ExitWindows\n", "m.def:3: import 'ExitWindows' must give an ordinal, not a name"},
        {"LIBRARY A\nIMPORTS\n USER.7\n", "m.def:3: an import must read INTERNALNAME = MODULE.ORDINAL"},
        {"LIBRARY A\nIMPORTS\n X = USER\n", "m.def:3: import 'X' names no MODULE.ORDINAL"},
        {"LIBRARY A\nIMPORTS\n X = USER.7\n X = USER.8\n", "m.def:4: import 'X' is listed twice"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(errorOf([&] { parseModuleDefinition("m.def", c.text); }), c.message) << c.text;

    // Name tables hold a length byte: longer names cannot be stored.
    std::string longName(256, 'N');
    // 256 is one more than a length byte can express. The message shows the first 32 characters
    // and "...", so a huge name cannot flood it.
    EXPECT_EQ(errorOf([&] { parseModuleDefinition("m.def", "LIBRARY A\nEXPORTS\n " + longName + " @1\n"); }),
              "m.def:3: export '" + longName.substr(0, 32) + "...' is longer than 255 characters");
    // 'N' is a permitted character, so the length is the only thing wrong with this name.
    EXPECT_EQ(errorOf([&] { parseModuleDefinition("m.def", "LIBRARY " + longName + "\n"); }),
              "m.def:1: the module name is longer than 255 characters");
}

TEST(Definitions, ReadsEveryStatementWeUse) {
    // The text packs in the awkward spellings: a comment after a statement, a semicolon and other
    // quotes inside a quoted text, a hexadecimal number, an export on the same line as its
    // heading, a space after '@' and a module name in small letters.
    ModuleDefinition definition = parseModuleDefinition("m.def", R"(
LIBRARY      HaltixDLL   ; comment after a statement
DESCRIPTION  "text with 'quotes'; and a semicolon"
EXETYPE      WINDOWS 4.0
PROTMODE
CODE         PRELOAD MOVEABLE DISCARDABLE
DATA         PRELOAD MOVEABLE SINGLE
HEAPSIZE     0x400
EXPORTS      WEP = Exit @1 RESIDENTNAME
    callexitwindows = CallExitWindows @ 2
IMPORTS
    ExitWindows = user.7
)");
    EXPECT_EQ(definition.kind, ModuleKind::Library);
    // The parser keeps the spelling as written; capitals appear when the linker writes the name
    // table.
    EXPECT_EQ(definition.moduleName, "HaltixDLL");
    EXPECT_EQ(definition.description, "text with 'quotes'; and a semicolon");
    // A definition that gives no version gets 3.10, so 4 and 0 must have been read from the text.
    EXPECT_EQ(definition.windowsMajor, 4);
    EXPECT_EQ(definition.windowsMinor, 0);
    EXPECT_TRUE(definition.protectedModeOnly);
    EXPECT_TRUE(definition.code.preload && definition.code.moveable && definition.code.discardable);
    // CODE is discardable here and DATA is not, which shows that the two sets of attributes are
    // kept apart.
    EXPECT_TRUE(definition.data.preload && definition.data.moveable && !definition.data.discardable);
    EXPECT_EQ(definition.dataInstance, DataInstance::Single);
    // 0x400 is 1024.
    EXPECT_EQ(definition.heapSize, 1024);
    // The count is asserted because the lines below index into the list.
    ASSERT_EQ(definition.exports.size(), 2u);
    EXPECT_EQ(definition.exports[0].name, "WEP");
    // The internal name keeps its small letters, unlike the exported one.
    EXPECT_EQ(definition.exports[0].internalName, "Exit");
    EXPECT_TRUE(definition.exports[0].residentName);
    EXPECT_EQ(definition.exports[1].name, "CALLEXITWINDOWS") << "exported names are kept in capitals";
    EXPECT_EQ(definition.exports[1].ordinal, 2);
    EXPECT_FALSE(definition.exports[1].residentName);
    ASSERT_EQ(definition.imports.size(), 1u);
    // "user" was written in small letters; the module name comes back in capitals.
    EXPECT_EQ(definition.imports[0].module, "USER");
    EXPECT_EQ(definition.imports[0].ordinal, 7);
}

}  // namespace
}  // namespace nelink::testing
