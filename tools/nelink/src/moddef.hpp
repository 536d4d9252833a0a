// Module-definition (.def) files: what a 16-bit Windows module is called, exports and imports.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace nelink {

enum class ModuleKind { Application, Library };

// How many copies of the automatic data segment exist: none, one shared by every user, one per task.
enum class DataInstance { None, Single, Multiple };

struct SegmentAttributes {
    bool preload = false;
    bool moveable = false;
    bool discardable = false;
    bool shared = false;
    bool readOnly = false;  // EXECUTEONLY for code, READONLY for data
};

struct ExportDefinition {
    std::string name;          // as stored in the name tables (capitals)
    std::string internalName;  // the public symbol of the object module
    std::uint16_t ordinal = 0;
    bool residentName = false;
};

struct ImportDefinition {
    std::string internalName;  // the external symbol the object module uses
    std::string module;        // KERNEL, USER, ...
    std::uint16_t ordinal = 0;
};

struct ModuleDefinition {
    ModuleKind kind = ModuleKind::Application;
    std::string moduleName;
    std::string description;
    std::uint8_t windowsMajor = 3;
    std::uint8_t windowsMinor = 10;
    bool protectedModeOnly = false;
    SegmentAttributes code;
    SegmentAttributes data;
    DataInstance dataInstance = DataInstance::Multiple;
    std::uint16_t heapSize = 0;
    std::uint16_t stackSize = 0;
    std::vector<ExportDefinition> exports;
    std::vector<ImportDefinition> imports;
};

// The text in capitals, as 16-bit Windows keeps module and exported names.
std::string upperCase(std::string_view text);

// The system modules a 16-bit Windows program may import from by ordinal.
bool isKnownSystemModule(std::string_view module);

// Parses a module-definition file; throws LinkError naming "fileName:line" when a statement is
// malformed, unsupported or contradicts another.
ModuleDefinition parseModuleDefinition(const std::string& fileName, std::string_view text);

}  // namespace nelink
