// Parser for module-definition files, one statement or section entry per line.
#include "moddef.hpp"

#include "link_error.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <optional>

namespace nelink {
namespace {

// Turns the text of a module-definition file into a ModuleDefinition. Each line is cut into
// tokens, and parseLine sends them to the parser of the statement or, when the first word is no
// keyword, to the EXPORTS or IMPORTS section that is open. The open section, the line number and
// the definition being filled are members shared by these steps. The first mistake throws a
// LinkError, so a caller gets a complete definition or none.
constexpr std::array<std::string_view, 14> kSystemModules{
    "KERNEL", "USER", "GDI", "KEYBOARD", "SOUND", "SYSTEM", "SHELL", "TOOLHELP",
    "COMMDLG", "MMSYSTEM", "WIN87EM", "DDEML", "LZEXPAND", "VER"};

// The quoted mark lets parseLine tell a keyword from a name spelled the same way, and lets
// DESCRIPTION insist on quotes.
struct Token {
    std::string text;
    bool quoted = false;
};

// The section that lines without a keyword belong to. EXPORTS and IMPORTS open one; None makes
// such a line an error.
enum class Section { None, Exports, Imports };

// Parses one text per object: parse moves the finished definition out, and the line counter and
// the flags are not reset.
class DefinitionParser {
public:
    explicit DefinitionParser(const std::string& fileName) : fileName_(fileName) {}

    ModuleDefinition parse(std::string_view text) {
        std::size_t start = 0;
        // The comparison is <= so that the text after the last newline counts as a line too. "A\n"
        // gives the line "A" and then an empty one, which parseLine ignores.
        while (start <= text.size()) {
            std::size_t end = text.find('\n', start);
            if (end == std::string_view::npos) end = text.size();
            // Counted before tokenizing, because tokenize can fail as well and its message needs
            // the number of this line.
            ++line_;
            parseLine(tokenize(text.substr(start, end - start)));
            start = end + 1;
        }
        // Zero makes fail name the file alone, since a missing statement belongs to no line.
        line_ = 0;
        if (!sawName_) fail("there is no NAME or LIBRARY statement");
        return std::move(definition_);
    }

private:
    [[noreturn]] void fail(const std::string& what) const {
        throw LinkError(line_ ? fileName_ + ":" + std::to_string(line_) : fileName_, what);
    }

    // Cuts a line at spaces, quotes and '=', and drops everything from a ';' outside quotes.
    // `Foo=_foo @1 ; x` gives Foo, =, _foo and @1. A carriage return before the newline counts as
    // space and vanishes.
    std::vector<Token> tokenize(std::string_view line) const {
        std::vector<Token> tokens;
        std::size_t i = 0;
        while (i < line.size()) {
            char c = line[i];
            if (c == ';') break;
            if (std::isspace(static_cast<unsigned char>(c))) {
                ++i;
            } else if (c == '\'' || c == '"') {
                // The text runs to the next quote of the same kind, so "it's" in double quotes
                // keeps its apostrophe. There is no escape sign.
                std::size_t close = line.find(c, i + 1);
                if (close == std::string_view::npos) fail("a quoted text is not closed");
                tokens.push_back({std::string(line.substr(i + 1, close - i - 1)), true});
                i = close + 1;
            } else if (c == '=') {
                tokens.push_back({"=", false});
                ++i;
            } else {
                std::size_t j = i;
                // The word ends at each character that the branches above treat specially, so '='
                // needs no spaces around it.
                while (j < line.size() && !std::isspace(static_cast<unsigned char>(line[j])) &&
                       line[j] != '=' && line[j] != ';' && line[j] != '\'' && line[j] != '"')
                    ++j;
                tokens.push_back({std::string(line.substr(i, j - i)), false});
                i = j;
            }
        }
        return tokens;
    }

    void parseLine(std::vector<Token> tokens) {
        if (tokens.empty()) return;
        // A quoted first word gives an empty keyword that matches no statement, so an export
        // called DATA can be listed by putting it in quotes.
        std::string keyword = tokens[0].quoted ? "" : upperCase(tokens[0].text);
        std::vector<Token> args(tokens.begin() + 1, tokens.end());
        if (keyword == "NAME" || keyword == "LIBRARY") return parseName(keyword, args);
        if (keyword == "DESCRIPTION") return parseDescription(args);
        if (keyword == "EXETYPE") return parseExeType(args);
        if (keyword == "PROTMODE") return expectNoArguments(keyword, args, [&] {
            definition_.protectedModeOnly = true; });
        if (keyword == "CODE") return parseSegmentAttributes(args, false);
        if (keyword == "DATA") return parseSegmentAttributes(args, true);
        if (keyword == "HEAPSIZE") return void(definition_.heapSize = sizeArgument(keyword, args));
        if (keyword == "STACKSIZE") return void(definition_.stackSize = sizeArgument(keyword, args));
        if (keyword == "EXPORTS" || keyword == "IMPORTS") {
            section_ = keyword == "EXPORTS" ? Section::Exports : Section::Imports;
            // The first entry may stand on the same line as EXPORTS or IMPORTS.
            if (!args.empty()) parseSectionEntry(args);
            return;
        }
        // These words are refused by name even inside a section, where they would otherwise be
        // read as entries. An entry with such a name must be quoted.
        if (keyword == "STUB" || keyword == "SEGMENTS" || keyword == "REALMODE" ||
            keyword == "APPLOADER" || keyword == "OLD" || keyword == "FUNCTIONS" ||
            keyword == "INCLUDE")
            fail("the " + keyword + " statement is not supported");
        // Outside a section a line must start with a keyword; inside one it is passed on with its
        // first word, which is the entry's name.
        if (section_ == Section::None) fail("unknown statement '" + tokens[0].text + "'");
        parseSectionEntry(tokens);
    }

    template <typename Apply>
    void expectNoArguments(const std::string& keyword, const std::vector<Token>& args, Apply apply) {
        if (!args.empty()) fail(keyword + " takes no arguments");
        apply();
    }

    // All checks come before the first change to the definition. The options after the name are
    // checked for spelling but have no effect on the result.
    void parseName(const std::string& keyword, const std::vector<Token>& args) {
        if (sawName_) fail("the module is named twice (NAME or LIBRARY appears again)");
        if (args.empty()) fail(keyword + " needs a module name");
        std::string name = args[0].text;
        if (name.empty() || std::any_of(name.begin(), name.end(), [](char c) {
                return !(std::isalnum(static_cast<unsigned char>(c)) || c == '_');
            }))
            fail("module name '" + name + "' may hold only letters, digits and '_'");
        // The name tables store a length in one byte, so 255 is the longest name they can hold.
        if (name.size() > 255) fail("the module name is longer than 255 characters");
        for (std::size_t i = 1; i < args.size(); ++i) {
            std::string word = upperCase(args[i].text);
            if (word != "WINDOWAPI" && word != "WINDOWCOMPAT" && word != "INITGLOBAL")
                fail("unknown " + keyword + " option '" + args[i].text + "'");
        }
        sawName_ = true;
        section_ = Section::None;
        definition_.moduleName = name;
        definition_.kind = keyword == "LIBRARY" ? ModuleKind::Library : ModuleKind::Application;
        // NAME and LIBRARY only supply a default here. A DATA line with SINGLE, MULTIPLE or NONE
        // wins whether it comes before or after.
        if (!sawData_)
            definition_.dataInstance =
                keyword == "LIBRARY" ? DataInstance::Single : DataInstance::Multiple;
    }

    void parseDescription(const std::vector<Token>& args) {
        if (args.size() != 1 || !args[0].quoted) fail("DESCRIPTION needs one quoted text");
        // The description becomes the first entry of the non-resident name table, behind a
        // one-byte length.
        if (args[0].text.size() > 255) fail("the description is longer than 255 characters");
        definition_.description = args[0].text;
        section_ = Section::None;
    }

    void parseExeType(const std::vector<Token>& args) {
        if (args.empty() || upperCase(args[0].text) != "WINDOWS")
            fail("EXETYPE must be WINDOWS, optionally followed by a version such as 4.0");
        section_ = Section::None;
        // Without a version the defaults of ModuleDefinition stay in place.
        if (args.size() == 1) return;
        if (args.size() > 2) fail("EXETYPE WINDOWS takes at most a version");
        const std::string& version = args[1].text;
        std::size_t dot = version.find('.');
        // The parts are separate numbers and not a decimal fraction: "3.10" gives 3 and 10. "4"
        // has no dot, so substr takes it whole and the minor part is 0; "4." fails on its empty
        // minor part.
        auto major = number(version.substr(0, dot));
        auto minor = dot == std::string::npos ? std::optional<unsigned>(0) : number(version.substr(dot + 1));
        if (!major || !minor || *major > 255 || *minor > 255)
            fail("Windows version '" + version + "' is not of the form MAJOR.MINOR");
        definition_.windowsMajor = std::uint8_t(*major);
        definition_.windowsMinor = std::uint8_t(*minor);
    }

    // Works for CODE and DATA alike. Words are applied from left to right, so the last of two
    // opposites wins, and an attribute that is not mentioned keeps its earlier value.
    void parseSegmentAttributes(const std::vector<Token>& args, bool data) {
        SegmentAttributes& attributes = data ? definition_.data : definition_.code;
        section_ = Section::None;
        for (const Token& token : args) {
            std::string word = upperCase(token.text);
            if (word == "PRELOAD") attributes.preload = true;
            else if (word == "LOADONCALL") attributes.preload = false;
            else if (word == "MOVEABLE" || word == "MOVABLE") attributes.moveable = true;
            else if (word == "FIXED") attributes.moveable = false;
            else if (word == "DISCARDABLE") attributes.discardable = true;
            else if (word == "NONDISCARDABLE") attributes.discardable = false;
            else if (word == "SHARED" || word == "PURE") attributes.shared = true;
            else if (word == "NONSHARED" || word == "IMPURE") attributes.shared = false;
            else if (!data && word == "EXECUTEONLY") attributes.readOnly = true;
            else if (!data && word == "EXECUTEREAD") attributes.readOnly = false;
            else if (data && word == "READONLY") attributes.readOnly = true;
            else if (data && word == "READWRITE") attributes.readOnly = false;
            else if (data && (word == "SINGLE" || word == "MULTIPLE" || word == "NONE")) {
                definition_.dataInstance = word == "SINGLE"     ? DataInstance::Single
                                           : word == "MULTIPLE" ? DataInstance::Multiple
                                                                : DataInstance::None;
                sawData_ = true;
            } else {
                fail(std::string("unknown ") + (data ? "DATA" : "CODE") + " attribute '" + token.text + "'");
            }
        }
    }

    // The limit is that of the 16-bit header fields for heap and stack.
    std::uint16_t sizeArgument(const std::string& keyword, const std::vector<Token>& args) {
        section_ = Section::None;
        if (args.size() != 1) fail(keyword + " needs one number of bytes");
        auto value = number(args[0].text);
        if (!value || *value > 0xFFFF) fail(keyword + " '" + args[0].text + "' is not a number of bytes up to 65535");
        return std::uint16_t(*value);
    }

    // Reads a decimal number, or a hexadecimal one after 0x: "0x10" gives 16. Signs, trailing
    // characters, an empty text and values too large for unsigned all give nullopt; narrower
    // limits are left to the callers.
    static std::optional<unsigned> number(std::string_view text) {
        int base = 10;
        // from_chars does not accept the prefix itself, so it is removed first. A bare "0x" is too
        // short for this branch and fails as a decimal number.
        if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
            base = 16;
            text.remove_prefix(2);
        }
        unsigned value = 0;
        auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
        if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
        return value;
    }

    // parseLine calls this only with a section open, so anything that is not Exports is Imports.
    void parseSectionEntry(const std::vector<Token>& tokens) {
        if (section_ == Section::Exports) parseExport(tokens);
        else parseImport(tokens);
    }

    // Reads NAME [= INTERNAL] @ORDINAL [RESIDENTNAME] [NODATA]. `MyProc = _myproc @2` exports
    // MYPROC as ordinal 2 for the symbol _myproc.
    void parseExport(const std::vector<Token>& tokens) {
        ExportDefinition entry;
        std::size_t i = 0;
        entry.name = upperCase(tokens[i++].text);
        // Without '=' the symbol is the name as written, not in capitals, because the linker
        // compares symbols by exact case.
        entry.internalName = tokens[0].text;
        if (i < tokens.size() && tokens[i].text == "=") {
            if (++i == tokens.size()) fail("export '" + entry.name + "' has '=' but no internal name");
            entry.internalName = tokens[i++].text;
        }
        bool sawOrdinal = false;
        for (; i < tokens.size(); ++i) {
            std::string word = tokens[i].text;
            if (!word.empty() && word[0] == '@') {
                std::string digits = word.substr(1);
                // Accepts "@ 2" as well as "@2" by taking the next token when nothing follows the
                // sign.
                if (digits.empty() && i + 1 < tokens.size()) digits = tokens[++i].text;
                auto ordinal = number(digits);
                if (!ordinal || *ordinal == 0 || *ordinal > 0xFFFF)
                    fail("export '" + entry.name + "' has an ordinal that is not a number from 1 to 65535");
                entry.ordinal = std::uint16_t(*ordinal);
                sawOrdinal = true;
            } else if (upperCase(word) == "RESIDENTNAME") {
                entry.residentName = true;
            } else if (upperCase(word) == "NODATA") {
                // The entry points load their own data segment; nothing to record.
            } else {
                fail("unknown export option '" + word + "' for '" + entry.name + "'");
            }
        }
        if (!sawOrdinal) fail("export '" + entry.name + "' has no ordinal (write @N)");
        if (entry.name.size() > 255) fail("export '" + entry.name.substr(0, 32) + "...' is longer than 255 characters");
        // Names and ordinals must both be unique. The linker's entry table counts ordinals upwards
        // and has room for one entry at each.
        for (const auto& other : definition_.exports) {
            if (other.name == entry.name) fail("export '" + entry.name + "' is listed twice");
            if (other.ordinal == entry.ordinal)
                fail("exports '" + other.name + "' and '" + entry.name + "' share ordinal " +
                     std::to_string(entry.ordinal));
        }
        definition_.exports.push_back(std::move(entry));
    }

    void parseImport(const std::vector<Token>& tokens) {
        // MODULE.ORDINAL arrives as one token because tokenize does not split at a dot; with
        // spaces around the dot there are more than three tokens and the line is refused.
        if (tokens.size() != 3 || tokens[1].text != "=")
            fail("an import must read INTERNALNAME = MODULE.ORDINAL");
        ImportDefinition entry;
        entry.internalName = tokens[0].text;
        const std::string& target = tokens[2].text;
        std::size_t dot = target.find('.');
        if (dot == std::string::npos) fail("import '" + entry.internalName + "' names no MODULE.ORDINAL");
        entry.module = upperCase(target.substr(0, dot));
        // `MessageBox = USER.1` gives module USER and ordinal 1. Anything but a number after the
        // dot is an import by name, which is refused.
        auto ordinal = number(std::string_view(target).substr(dot + 1));
        if (!ordinal) fail("import '" + entry.internalName + "' must give an ordinal, not a name");
        if (*ordinal == 0 || *ordinal > 0xFFFF)
            fail("import '" + entry.internalName + "' has an ordinal outside 1 to 65535");
        if (!isKnownSystemModule(entry.module))
            fail("import '" + entry.internalName + "' names the unknown module '" + entry.module + "'");
        entry.ordinal = std::uint16_t(*ordinal);
        // Only the internal name must be unique, compared by exact case; two internal names may
        // refer to the same ordinal.
        for (const auto& other : definition_.imports)
            if (other.internalName == entry.internalName)
                fail("import '" + entry.internalName + "' is listed twice");
        definition_.imports.push_back(std::move(entry));
    }

    // A reference, so the string given to the constructor must outlive the parser.
    const std::string& fileName_;
    ModuleDefinition definition_;
    Section section_ = Section::None;
    // The current line counted from 1, or 0 when a message concerns the whole file.
    int line_ = 0;
    bool sawName_ = false;
    // Set only when a DATA line names SINGLE, MULTIPLE or NONE; a line such as DATA PRELOAD leaves
    // it false.
    bool sawData_ = false;
};

}  // namespace

std::string upperCase(std::string_view text) {
    std::string result(text);
    // toupper is undefined for negative values other than EOF, so a char above 127 has to pass
    // through unsigned char.
    for (char& c : result) c = char(std::toupper(static_cast<unsigned char>(c)));
    return result;
}

// The comparison is exact, so the caller passes the name in capitals.
bool isKnownSystemModule(std::string_view module) {
    return std::find(kSystemModules.begin(), kSystemModules.end(), module) != kSystemModules.end();
}

ModuleDefinition parseModuleDefinition(const std::string& fileName, std::string_view text) {
    return DefinitionParser(fileName).parse(text);
}

}  // namespace nelink
