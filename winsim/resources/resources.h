// Reader for compiled Win32 resources (.res files as windres -O res writes them): lookup and templates.
//
// Contract
// - Input is the bytes of a 32-bit RES file or of one resource in it. Nothing here trusts those bytes:
//   every parse checks each length against the buffer and returns a Result holding either the value
//   or an error text. No parse reads outside the span it is given, throws, or aborts.
// - Results own their data (plain structs, std::string, std::vector); they do not point into the
//   input, so the input may be freed after a parse.
// - Texts are converted from the file's UTF-16 to ANSI code page 1252, which is what the platform's
//   -A functions hand to the program; a character that 1252 cannot hold becomes '?'.
// - Names compare as the platform's loader compares them: ASCII letters folded to upper case, other
//   characters exactly. A name never equals a numeric id.
// - Raw flag words are kept as stored (including end-of-list marks), with helpers for the common bits,
//   so a consumer can implement whatever the platform does with the rest.
// - No windowing logic lives here: building menus, accelerator tables, icons and dialogs from these
//   structs is the caller's job.
#pragma once

#include <array>
#include <cassert>
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace winsim::res {

// Either a value or the reason there is none. value() on a failure is a programming error (asserts).
template <class T>
class Result {
public:
    Result(T value) : value_(std::move(value)) {}
    static Result failure(std::string why) { return Result(std::move(why), 0); }

    bool ok() const { return value_.has_value(); }
    explicit operator bool() const { return ok(); }
    const T& value() const& {
        assert(ok());
        return *value_;
    }
    T&& value() && {
        assert(ok());
        return std::move(*value_);
    }
    const T& operator*() const { return value(); }
    const T* operator->() const { return &value(); }
    // Empty when ok().
    const std::string& error() const { return error_; }

private:
    Result(std::string why, int) : error_(std::move(why)) {}
    std::optional<T> value_;
    std::string error_;
};

// Numeric resource types used by the program's resources.
enum class ResType : std::uint16_t {
    Cursor = 1,
    Bitmap = 2,
    Icon = 3,
    Menu = 4,
    Dialog = 5,
    String = 6,
    Accelerator = 9,
    GroupCursor = 12,
    GroupIcon = 14,
    Version = 16,
};

// A resource type or name: a 16-bit id, or a text name.
struct ResName {
    ResName() = default;
    ResName(std::uint16_t number) : id(number) {}
    ResName(ResType type) : id(static_cast<std::uint16_t>(type)) {}
    ResName(std::string_view text) : name(text), is_name(true) {}
    ResName(const char* text) : name(text), is_name(true) {}

    // A name as a program passes it to the loader: "#123" (decimal digits) stands for id 123, as in
    // FindResource; anything else is a name.
    static ResName from_loader_text(std::string_view text);

    std::uint16_t id = 0;  // meaningful when !is_name
    std::string name;      // meaningful when is_name
    bool is_name = false;

    // Platform comparison: ASCII case-insensitive for names, equal ids otherwise.
    friend bool operator==(const ResName& a, const ResName& b);
};

// Writes "#id" or the name, for messages and test output.
std::ostream& operator<<(std::ostream& out, const ResName& name);

// One entry of a RES file.
struct Resource {
    ResName type;
    ResName name;
    std::uint16_t language = 0;
    std::uint16_t memory_flags = 0;
    std::vector<std::uint8_t> data;
};

struct ResFile {
    std::vector<Resource> resources;  // in file order; the empty leading entry is left out

    // First resource of that type and name, in any language; nullptr when there is none.
    const Resource* find(const ResName& type, const ResName& name) const;
};

Result<ResFile> parse_res_file(std::span<const std::uint8_t> bytes);
Result<ResFile> load_res_file(const std::string& path);

// --- Menus (standard MENU templates; MENUEX is refused) -------------------------------------------

namespace menu_flags {
inline constexpr std::uint16_t grayed = 0x0001;
inline constexpr std::uint16_t disabled = 0x0002;
inline constexpr std::uint16_t checked = 0x0008;
inline constexpr std::uint16_t popup = 0x0010;
inline constexpr std::uint16_t menu_bar_break = 0x0020;
inline constexpr std::uint16_t menu_break = 0x0040;
inline constexpr std::uint16_t end = 0x0080;  // last item of its level
inline constexpr std::uint16_t separator = 0x0800;
inline constexpr std::uint16_t help = 0x4000;
}  // namespace menu_flags

struct MenuItem {
    std::uint16_t flags = 0;   // as stored, including menu_flags::end
    std::uint16_t id = 0;      // 0 for popups (they have none in the template)
    std::string text;          // "&" mnemonics kept as written
    std::vector<MenuItem> items;  // a popup's items

    bool is_popup() const { return (flags & menu_flags::popup) != 0; }
    // windres and the platform's compiler store "MENUITEM SEPARATOR" as an item with id 0 and no text;
    // the loader makes that a separator, as it does for the explicit flag.
    bool is_separator() const {
        return (flags & menu_flags::separator) != 0 || (!is_popup() && id == 0 && text.empty());
    }
};

struct Menu {
    std::vector<MenuItem> items;  // the top level (for the program's menus: one popup "&Popup")
};

Result<Menu> parse_menu(std::span<const std::uint8_t> bytes);

// --- Accelerators ---------------------------------------------------------------------------------

namespace accel_flags {
inline constexpr std::uint16_t virtkey = 0x01;
inline constexpr std::uint16_t noinvert = 0x02;
inline constexpr std::uint16_t shift = 0x04;
inline constexpr std::uint16_t control = 0x08;
inline constexpr std::uint16_t alt = 0x10;
inline constexpr std::uint16_t end = 0x80;  // last entry of the table
}  // namespace accel_flags

struct Accelerator {
    std::uint16_t flags = 0;  // as stored, including accel_flags::end on the last entry
    std::uint16_t key = 0;    // a character code, or a virtual-key code with accel_flags::virtkey
    std::uint16_t command = 0;

    bool is_virtkey() const { return (flags & accel_flags::virtkey) != 0; }
    std::uint16_t modifiers() const {
        return flags & (accel_flags::shift | accel_flags::control | accel_flags::alt);
    }
};

// Entries up to and including the one marked as the end; a table without an end mark is refused.
Result<std::vector<Accelerator>> parse_accelerators(std::span<const std::uint8_t> bytes);

// --- Icons ----------------------------------------------------------------------------------------

// One entry of a GROUP_ICON directory: what the image claims to be and which RT_ICON holds it.
struct IconDirEntry {
    unsigned width = 0;   // pixels; a stored 0 means 256
    unsigned height = 0;
    unsigned colour_count = 0;  // 0 for 256 colours or more
    std::uint16_t planes = 0;
    std::uint16_t bit_count = 0;
    std::uint32_t bytes_in_res = 0;
    std::uint16_t icon_id = 0;  // name of the RT_ICON resource
};

struct IconGroup {
    std::vector<IconDirEntry> entries;
};

Result<IconGroup> parse_icon_group(std::span<const std::uint8_t> bytes);

// The header of an RT_ICON image (a DIB: header, colour table, XOR bits, AND mask).
struct IconImageInfo {
    bool is_png = false;      // a PNG-compressed image (not loadable on Windows 95/98); no fields below
    std::int32_t width = 0;
    std::int32_t height = 0;  // of the icon: half the DIB height, which covers both masks
    std::uint16_t planes = 0;
    std::uint16_t bit_count = 0;
    std::uint32_t compression = 0;
    std::uint32_t palette_size = 0;  // entries in the colour table
};

// Checks that header, colour table and both masks fit in the bytes.
Result<IconImageInfo> parse_icon_image(std::span<const std::uint8_t> bytes);

struct IconImage {
    IconDirEntry entry;
    IconImageInfo info;
    std::vector<std::uint8_t> dib;  // the RT_ICON bytes as stored
};

// The named icon group with every image it names; fails when the group or an image is missing or bad.
Result<std::vector<IconImage>> load_icon(const ResFile& file, const ResName& group_name);

// --- Version block --------------------------------------------------------------------------------

struct FixedFileInfo {
    std::uint32_t signature = 0;  // 0xFEEF04BD
    std::uint32_t struct_version = 0;
    std::uint32_t file_version_ms = 0, file_version_ls = 0;
    std::uint32_t product_version_ms = 0, product_version_ls = 0;
    std::uint32_t file_flags_mask = 0, file_flags = 0;
    std::uint32_t file_os = 0, file_type = 0, file_subtype = 0;
    std::uint32_t file_date_ms = 0, file_date_ls = 0;

    std::array<std::uint16_t, 4> file_version() const;     // {major, minor, release, build}
    std::array<std::uint16_t, 4> product_version() const;
};

struct VersionStringTable {
    std::string block;  // e.g. "040904E4": language and code page in hex
    std::vector<std::pair<std::string, std::string>> strings;  // key, value in file order
};

struct VersionTranslation {
    std::uint16_t language = 0;
    std::uint16_t code_page = 0;
};

struct VersionInfo {
    FixedFileInfo fixed;
    std::vector<VersionStringTable> string_tables;
    std::vector<VersionTranslation> translations;

    // The value of key in the string block named block (block names compare case-insensitively,
    // keys exactly, as the platform's version query does); nullptr when absent.
    const std::string* string(std::string_view block, std::string_view key) const;
};

Result<VersionInfo> parse_version_info(std::span<const std::uint8_t> bytes);

// --- Dialog templates (classic DLGTEMPLATE; DLGTEMPLATEEX is refused) ------------------------------

namespace control_class {
inline constexpr std::uint16_t button = 0x80;
inline constexpr std::uint16_t edit = 0x81;
inline constexpr std::uint16_t static_text = 0x82;
inline constexpr std::uint16_t list_box = 0x83;
inline constexpr std::uint16_t scroll_bar = 0x84;
inline constexpr std::uint16_t combo_box = 0x85;
}  // namespace control_class

inline constexpr std::uint32_t dialog_style_set_font = 0x40;  // the template carries a font

struct DialogItem {
    std::uint32_t style = 0;
    std::uint32_t ex_style = 0;
    std::int16_t x = 0, y = 0, cx = 0, cy = 0;  // dialog units
    std::uint16_t id = 0;  // as stored: a control id of -1 reads 0xFFFF
    ResName window_class;  // an atom (control_class) or a class name
    ResName text;          // usually a text; an id for e.g. an icon shown by a static
    std::vector<std::uint8_t> creation_data;
};

struct DialogTemplate {
    std::uint32_t style = 0;
    std::uint32_t ex_style = 0;
    std::int16_t x = 0, y = 0, cx = 0, cy = 0;
    std::optional<ResName> menu;          // absent: no menu
    std::optional<ResName> window_class;  // absent: the platform's dialog class
    std::string title;
    std::uint16_t font_size = 0;  // points; with font_name only when style has dialog_style_set_font
    std::string font_name;
    std::vector<DialogItem> items;
};

Result<DialogTemplate> parse_dialog(std::span<const std::uint8_t> bytes);

}  // namespace winsim::res
