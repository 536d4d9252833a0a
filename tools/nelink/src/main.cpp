// nelink: links 16-bit object modules and a module definition into a Windows NE executable or library.
#include "link_error.hpp"
#include "moddef.hpp"
#include "nelinker.hpp"
#include "omf.hpp"

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Collects the command line into a LinkInput, links it and writes the result as one file. The
// arguments are sorted into lists first and no file is opened until they are complete, so a usage
// mistake returns 2 without touching the output. After that the definition, the objects and the
// resources are read in that order, and a LinkError from any step ends in the single handler in
// main, which returns 1.
constexpr const char* kUsage =
    "usage: nelink -o OUTPUT -d DEFINITION.def [-r TYPE,ID,FILE]... OBJECT.obj...\n"
    "  -o OUTPUT      the executable or library to write\n"
    "  -d FILE        the module-definition file\n"
    "  -r TYPE,ID,FILE  add FILE's bytes as the resource of integer TYPE and ID (16 = version)\n";

// Binary mode keeps the bytes as stored, with no line-end translation; an empty file gives an
// empty vector, not an error.
std::vector<std::uint8_t> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw nelink::LinkError(path, "cannot be read");
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// The whole text must be decimal digits: "16" passes, while "16x" stops from_chars before the end
// and is refused. The upper limit leaves bit 15 free, which the resource table sets to mark an
// integer type or id.
std::uint16_t resourceNumber(const std::string& argument, const std::string& text) {
    unsigned value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || value == 0 ||
        value > 0x7FFF)
        throw nelink::LinkError(argument, "resource type and id must be numbers from 1 to 32767");
    return std::uint16_t(value);
}

nelink::ResourceInput readResource(const std::string& argument) {
    std::size_t first = argument.find(',');
    // When there is no first comma the search is skipped, since npos + 1 would wrap to 0 and start
    // again from the front.
    std::size_t second = first == std::string::npos ? first : argument.find(',', first + 1);
    if (second == std::string::npos)
        throw nelink::LinkError(argument, "a resource is given as TYPE,ID,FILE");
    nelink::ResourceInput resource;
    resource.type = resourceNumber(argument, argument.substr(0, first));
    resource.id = resourceNumber(argument, argument.substr(first + 1, second - first - 1));
    // Only the first two commas separate fields, so the path itself may contain commas.
    std::string path = argument.substr(second + 1);
    resource.data = readFile(path);
    if (resource.data.empty()) throw nelink::LinkError(path, "the resource file is empty");
    if (resource.data.size() > 0xFFFF) throw nelink::LinkError(path, "the resource is over 64 KiB");
    return resource;
}

// Writes next to the target and renames, so that a failure never leaves a partial file behind.
void writeOutput(const std::string& path, const std::vector<std::uint8_t>& image) {
    std::string temporary = path + ".partial";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(image.data()), std::streamsize(image.size()));
        // Closing before the test flushes the buffer, so a full disk shows up in the stream state
        // here and not after the rename.
        out.close();
        if (!out) {
            std::filesystem::remove(temporary);
            throw nelink::LinkError(path, "cannot be written");
        }
    }
    std::error_code error;
    std::filesystem::rename(temporary, path, error);
    if (error) {
        std::filesystem::remove(temporary);
        throw nelink::LinkError(path, "cannot be written: " + error.message());
    }
}

}  // namespace

int main(int argc, char** argv) {
    std::string output;
    std::string definitionFile;
    std::vector<std::string> resourceArguments;
    std::vector<std::string> objectFiles;
    for (int i = 1; i < argc; ++i) {
        std::string argument = argv[i];
        bool takesValue = argument == "-o" || argument == "-d" || argument == "-r";
        // An option takes the next argument whatever it looks like; only a missing one is refused,
        // which keeps argv[++i] below argc.
        if (takesValue && i + 1 == argc) {
            std::cerr << "nelink: " << argument << " needs a value\n" << kUsage;
            return 2;
        }
        if (argument == "-o") output = argv[++i];
        else if (argument == "-d") definitionFile = argv[++i];
        else if (argument == "-r") resourceArguments.push_back(argv[++i]);
        else if (!argument.empty() && argument[0] == '-') {
            std::cerr << "nelink: unknown option " << argument << "\n" << kUsage;
            return 2;
        } else objectFiles.push_back(argument);
    }
    if (output.empty() || definitionFile.empty() || objectFiles.empty()) {
        std::cerr << kUsage;
        return 2;
    }
    try {
        nelink::LinkInput input;
        input.definitionFile = definitionFile;
        auto definitionBytes = readFile(definitionFile);
        input.definition = nelink::parseModuleDefinition(
            definitionFile, std::string(definitionBytes.begin(), definitionBytes.end()));
        // Command-line order is kept because the linker numbers segments by first appearance.
        for (const std::string& path : objectFiles)
            input.objects.push_back(nelink::readObjectModule(path, readFile(path)));
        for (const std::string& argument : resourceArguments)
            input.resources.push_back(readResource(argument));
        writeOutput(output, nelink::linkExecutable(input));
    } catch (const nelink::LinkError& error) {
        std::error_code ignored;
        std::filesystem::remove(output, ignored);  // a stale output must not pass for this link's result
        std::cerr << "nelink: " << error.what() << "\n";
        return 1;
    }
    return 0;
}
