// Bounds-checked parsing of RES files and of the menu, accelerator, icon, version and dialog resources.
#include "resources.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <ostream>

namespace winsim::res {
namespace {

// Windows-1252 characters 0x80..0x9F and the UTF-16 code units they stand for (0: unassigned).
constexpr std::uint16_t kCp1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

// Code points below 0x80 and from 0xA0 to 0xFF have the same number in both sets, so they pass
// straight through. For the rest, the table index gives the byte: 0x2019 sits at index 18 and
// becomes 0x92. A unit with no counterpart, a surrogate half included, becomes '?', so the result
// always has one char per UTF-16 unit.
char to_cp1252(std::uint16_t unit) {
    if (unit < 0x80 || (unit >= 0xA0 && unit <= 0xFF)) return static_cast<char>(unit);
    for (unsigned i = 0; i < std::size(kCp1252High); ++i)
        if (kCp1252High[i] != 0 && kCp1252High[i] == unit) return static_cast<char>(0x80 + i);
    return '?';
}

// Leaves bytes outside a to z alone and ignores the locale, so accented code page 1252 letters
// have to match exactly in the comparison below.
char ascii_upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool equal_ignoring_ascii_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (ascii_upper(a[i]) != ascii_upper(b[i])) return false;
    return true;
}

// Sequential little-endian reader over a span. Any read past the end sets failed() and yields zeros,
// so a parse can read a whole structure and test once.
class Reader {
public:
    // Keeps only a view: the bytes must outlive the reader and any span that take() returned.
    explicit Reader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    std::size_t pos() const { return pos_; }
    // Zero after a failure, so a loop that runs while enough bytes remain stops by itself.
    std::size_t remaining() const { return failed_ ? 0 : bytes_.size() - pos_; }
    bool failed() const { return failed_; }
    // Also true after a failure, which ends loops that wait for the end; where a read inside the
    // loop can fail, test failed() afterwards.
    bool at_end() const { return failed_ || pos_ == bytes_.size(); }
    void fail() { failed_ = true; }

    std::uint16_t u16() {
        if (!need(2)) return 0;
        std::uint16_t v = static_cast<std::uint16_t>(bytes_[pos_] | (bytes_[pos_ + 1] << 8));
        pos_ += 2;
        return v;
    }
    std::uint32_t u32() {
        // Two statements, because the low half comes first in the bytes and the order of calls
        // within one expression would not be fixed.
        std::uint32_t low = u16();
        std::uint32_t high = u16();
        // If only the low half could be read the result is 0, not half a value.
        return failed_ ? 0 : (low | (high << 16));
    }
    std::int16_t i16() { return static_cast<std::int16_t>(u16()); }
    std::uint8_t u8() {
        if (!need(1)) return 0;
        return bytes_[pos_++];
    }
    // Gives a view into the same bytes without copying. An empty span can mean a failure or a
    // count of zero; failed() tells them apart.
    std::span<const std::uint8_t> take(std::size_t count) {
        if (!need(count)) return {};
        auto part = bytes_.subspan(pos_, count);
        pos_ += count;
        return part;
    }
    void skip(std::size_t count) { take(count); }
    // Pads to the next multiple of four from the start of the span (offsets in the formats are
    // relative to the start of the structure, which the caller makes the start of the span).
    void align4() {
        // At offset 6 this gives (4 - 2) % 4 = 2; at offset 8 the outer remainder turns 4 into 0,
        // so an aligned position stays put.
        std::size_t pad = (4 - pos_ % 4) % 4;
        if (pad > remaining()) {
            pos_ = bytes_.size();  // trailing padding may be absent at the very end
            return;
        }
        pos_ += pad;
    }

    // NUL-terminated UTF-16 text, converted to code page 1252.
    std::string text() {
        std::string out;
        for (;;) {
            // Running out of bytes before the NUL returns the part read so far with failed() set,
            // so callers must test it before they trust the text.
            std::uint16_t unit = u16();
            if (failed_ || unit == 0) return out;
            out.push_back(to_cp1252(unit));
        }
    }
    // The "sz_Or_Ord" field: 0xFFFF then an id, or a text.
    ResName name_or_id() {
        // Peeks instead of reading, because in the text case this unit is already the first
        // character. The units FFFF 0003 give id 3.
        if (peek16() == 0xFFFF) {
            u16();
            return ResName(u16());
        }
        ResName name(text());
        return name;
    }
    // As name_or_id, but a single 0x0000 means "none".
    std::optional<ResName> optional_name_or_id() {
        // With fewer than two bytes left peek16() also gives 0, but the u16() below then fails, so
        // truncated data is not mistaken for "none" by a caller that tests failed().
        if (peek16() == 0) {
            u16();
            return std::nullopt;
        }
        return name_or_id();
    }
    std::uint16_t peek16() const {
        if (failed_ || bytes_.size() - pos_ < 2) return 0;
        return static_cast<std::uint16_t>(bytes_[pos_] | (bytes_[pos_ + 1] << 8));
    }

private:
    bool need(std::size_t count) {
        // Subtracts instead of adding count to pos_, so a huge count from the data cannot overflow
        // the test. The subtraction cannot wrap either, because pos_ never passes the size. A
        // failure is sticky: later reads fail too, even small ones that would fit.
        if (failed_ || bytes_.size() - pos_ < count) {
            failed_ = true;
            return false;
        }
        return true;
    }

    std::span<const std::uint8_t> bytes_;
    std::size_t pos_ = 0;
    bool failed_ = false;
};

// T appears only in the return type and cannot be deduced, so each call names the type its
// function returns.
template <class T>
Result<T> fail(std::string why) {
    return Result<T>::failure(std::move(why));
}

// --- RES file ---

// One resource header and its data, starting at the reader's position (a multiple of four).
Result<Resource> read_resource_entry(std::span<const std::uint8_t> file, std::size_t start) {
    // Expects start to be within the file, which the loop in parse_res_file ensures. The entry is
    // read in two passes: first the two sizes, then the fields through a reader confined to the
    // header.
    Reader head(file.subspan(start));
    std::uint32_t data_size = head.u32();
    std::uint32_t header_size = head.u32();
    if (head.failed()) return fail<Resource>("truncated resource header");
    // The header size counts its own two size fields, hence the 8 added back to what remains. The
    // smallest header is 8 bytes of sizes, 4 each for a numeric type and name, and 16 of fixed
    // fields: 32 in all.
    if (header_size < 8 + 4 + 4 + 16 || header_size > head.remaining() + 8)
        return fail<Resource>("bad resource header size");
    // The check above has proved that start + header_size lies within the file, so this
    // subtraction cannot wrap.
    if (data_size > file.size() - start - header_size)
        return fail<Resource>("resource data runs past the end of the file");

    // Starting 8 bytes into the header keeps align4() right, since 8 is itself a multiple of four.
    // A name that runs on too far fails here instead of reading into the data.
    Reader fields(file.subspan(start + 8, header_size - 8));
    Resource res;
    res.type = fields.name_or_id();
    res.name = fields.name_or_id();
    fields.align4();
    fields.u32();  // data version
    res.memory_flags = fields.u16();
    res.language = fields.u16();
    fields.u32();  // version
    fields.u32();  // characteristics
    if (fields.failed()) return fail<Resource>("resource header fields run past its size");

    auto data = file.subspan(start + header_size, data_size);
    // Copied, so the resource stays valid after the file's bytes are gone.
    res.data.assign(data.begin(), data.end());
    return res;
}

// --- Menus ---

constexpr int kMaxMenuDepth = 32;

// Reads items until one carries the end flag. A popup's children follow it directly in the bytes,
// so the recursion uses the same reader and returns with it placed at the popup's next sibling.
// Items already read stay in the vector on failure; parse_menu discards them.
bool read_menu_level(Reader& in, std::vector<MenuItem>& items, int depth, std::string& error) {
    // Nesting comes from the data, so this limit bounds the recursion and with it the stack.
    if (depth > kMaxMenuDepth) {
        error = "menu nested too deeply";
        return false;
    }
    for (;;) {
        MenuItem item;
        item.flags = in.u16();
        // A popup has no id field; reading one would swallow the first character of its text.
        if (!item.is_popup()) item.id = in.u16();
        item.text = in.text();
        if (in.failed()) {
            error = "menu template truncated";
            return false;
        }
        if (item.is_popup() && !read_menu_level(in, item.items, depth + 1, error)) return false;
        // The end flag of a popup closes the level the popup is in, not its children's, so it is
        // acted on only after they have been read.
        bool last = (item.flags & menu_flags::end) != 0;
        items.push_back(std::move(item));
        if (last) return true;
    }
}

// --- Version block ---

// One node of the version tree: wLength, wValueLength, wType, key, value, children.
struct VersionNode {
    std::string key;
    std::uint16_t type = 0;  // 1: text value, 0: binary
    // A view into the parsed bytes, so a node must not outlive them; parse_version_info copies out
    // what it keeps.
    std::span<const std::uint8_t> value;
    std::vector<VersionNode> children;
};

constexpr int kMaxVersionDepth = 8;

Result<VersionNode> read_version_node(std::span<const std::uint8_t> bytes, int depth) {
    if (depth > kMaxVersionDepth) return fail<VersionNode>("version block nested too deeply");
    Reader in(bytes);
    std::uint16_t length = in.u16();
    std::uint16_t value_length = in.u16();
    VersionNode node;
    node.type = in.u16();
    // The length includes the 6 bytes of these three fields. Refusing anything smaller also
    // guarantees that the child loop below moves forward at every step.
    if (in.failed() || length < 6 || length > bytes.size())
        return fail<VersionNode>("bad version node length");

    // Starts again at the node's first byte, so that align4() counts from there, and ends at the
    // node's own length, so that its value and children cannot reach into a sibling.
    Reader body(bytes.first(length));
    body.skip(6);
    node.key = body.text();
    body.align4();
    // A text value's length counts UTF-16 units, a binary one's bytes.
    std::size_t value_bytes = node.type == 1 ? std::size_t{value_length} * 2 : value_length;
    if (value_bytes > body.remaining()) {
        // Some compilers count the text value in bytes or include padding; keep what is there.
        if (node.type != 1) return fail<VersionNode>("version value runs past its node");
        value_bytes = body.remaining();
    }
    node.value = body.take(value_bytes);
    body.align4();
    if (body.failed()) return fail<VersionNode>("version node truncated");

    while (!body.at_end()) {
        // The position is a multiple of four here, so offsets aligned within the child are aligned
        // within this node too.
        auto rest = bytes.subspan(body.pos(), length - body.pos());
        auto child = read_version_node(rest, depth + 1);
        if (!child) return child;
        // A node does not store its length, so it is read again to step over the child. A child at
        // offset 40 with length 50 ends at 90, and the next starts at 92.
        Reader size_of(rest);
        std::size_t child_length = size_of.u16();
        node.children.push_back(std::move(child).value());
        body.skip(child_length);
        body.align4();
    }
    return node;
}

// Unlike Reader::text(), accepts a value without a closing NUL, which simply ends with its bytes.
// Anything after the first NUL, and an odd last byte, is dropped.
std::string text_value(std::span<const std::uint8_t> value) {
    Reader in(value);
    std::string out;
    while (in.remaining() >= 2) {
        std::uint16_t unit = in.u16();
        if (unit == 0) break;
        out.push_back(to_cp1252(unit));
    }
    return out;
}

// Reads 13 fields of 4 bytes, 52 in all, in the order the format lays them out. It reports no
// failure itself: parse_version_info checks the size first.
FixedFileInfo read_fixed_info(std::span<const std::uint8_t> value) {
    Reader in(value);
    FixedFileInfo f;
    f.signature = in.u32();
    f.struct_version = in.u32();
    f.file_version_ms = in.u32();
    f.file_version_ls = in.u32();
    f.product_version_ms = in.u32();
    f.product_version_ls = in.u32();
    f.file_flags_mask = in.u32();
    f.file_flags = in.u32();
    f.file_os = in.u32();
    f.file_type = in.u32();
    f.file_subtype = in.u32();
    f.file_date_ms = in.u32();
    f.file_date_ls = in.u32();
    return f;
}

// Most significant part first: ms 0x00010002 and ls 0x00030004 give 1, 2, 3, 4.
std::array<std::uint16_t, 4> split_version(std::uint32_t ms, std::uint32_t ls) {
    return {static_cast<std::uint16_t>(ms >> 16), static_cast<std::uint16_t>(ms & 0xFFFF),
            static_cast<std::uint16_t>(ls >> 16), static_cast<std::uint16_t>(ls & 0xFFFF)};
}

// --- Dialogs ---

Result<DialogItem> read_dialog_item(Reader& in) {
    // Items start on a multiple of four counted from the start of the template, which is why the
    // reader for the whole template is passed in and not a span of the item alone.
    in.align4();
    DialogItem item;
    item.style = in.u32();
    item.ex_style = in.u32();
    item.x = in.i16();
    item.y = in.i16();
    item.cx = in.i16();
    item.cy = in.i16();
    item.id = in.u16();
    item.window_class = in.name_or_id();
    item.text = in.name_or_id();
    std::uint16_t extra = in.u16();
    auto data = in.take(extra);
    item.creation_data.assign(data.begin(), data.end());
    // One test covers all the reads above, since a failed read yields zeros or nothing and leaves
    // the reader failed.
    if (in.failed()) return fail<DialogItem>("dialog item truncated");
    return item;
}

}  // namespace

// A name never equals an id, even if its text is the same number; from_loader_text() turns "#114"
// into id 114 beforehand.
bool operator==(const ResName& a, const ResName& b) {
    if (a.is_name != b.is_name) return false;
    return a.is_name ? equal_ignoring_ascii_case(a.name, b.name) : a.id == b.id;
}

ResName ResName::from_loader_text(std::string_view text) {
    // A '#' and one to five digits can be an id. The limit also keeps the sum below at 99999 or
    // less, so it cannot overflow.
    if (text.size() < 2 || text.size() > 6 || text[0] != '#') return ResName(text);
    std::uint32_t value = 0;
    for (char c : text.substr(1)) {
        if (c < '0' || c > '9') return ResName(text);
        value = value * 10 + static_cast<std::uint32_t>(c - '0');
    }
    // Ids have 16 bits, so "#65535" becomes an id while "#70000" stays a name.
    if (value > 0xFFFF) return ResName(text);
    return ResName(static_cast<std::uint16_t>(value));
}

std::ostream& operator<<(std::ostream& out, const ResName& name) {
    if (name.is_name) return out << '"' << name.name << '"';
    return out << '#' << name.id;
}

// The first match in file order wins, whatever its language. The pointer leads into resources and
// is good only as long as that vector is not changed; null means there is no such resource.
const Resource* ResFile::find(const ResName& type, const ResName& name) const {
    for (const Resource& res : resources)
        if (res.type == type && res.name == name) return &res;
    return nullptr;
}

Result<ResFile> parse_res_file(std::span<const std::uint8_t> bytes) {
    // A 32-bit RES file opens with an empty entry: sizes 0 and 32, type and name id 0.
    static constexpr std::uint8_t kSignature[] = {0, 0, 0, 0, 0x20, 0, 0, 0, 0xFF, 0xFF, 0, 0, 0xFF, 0xFF, 0, 0};
    // The whole 32-byte opening entry must be there, because parsing starts right after it,
    // although only its first 16 bytes are compared.
    if (bytes.size() < 32 || std::memcmp(bytes.data(), kSignature, sizeof kSignature) != 0)
        return fail<ResFile>("not a 32-bit RES file");

    ResFile file;
    std::size_t pos = 32;
    while (pos < bytes.size()) {
        auto entry = read_resource_entry(bytes, pos);
        if (!entry) return fail<ResFile>(entry.error() + " at offset " + std::to_string(pos));
        // The entry does not carry its header size, so both sizes are read again.
        // read_resource_entry has already checked them against the file, so the step below stays
        // within it.
        Reader sizes(bytes.subspan(pos));
        std::size_t data_size = sizes.u32();
        std::size_t header_size = sizes.u32();
        file.resources.push_back(std::move(entry).value());
        pos += header_size + data_size;
        // An entry at 32 with a 32-byte header and 5 bytes of data ends at 69, so the next starts
        // at 72. After the last entry this may pass the end of the file, which the loop test takes
        // as finished, so missing final padding is no error.
        pos += (4 - pos % 4) % 4;
    }
    return file;
}

Result<ResFile> load_res_file(const std::string& path) {
    // Binary mode, since text mode on Windows would alter line ends and could stop at a 0x1A byte.
    std::ifstream in(path, std::ios::binary);
    if (!in) return fail<ResFile>("cannot open " + path);
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return fail<ResFile>("cannot read " + path);
    return parse_res_file(bytes);
}

Result<Menu> parse_menu(std::span<const std::uint8_t> bytes) {
    Reader in(bytes);
    std::uint16_t version = in.u16();
    std::uint16_t header_size = in.u16();
    if (in.failed()) return fail<Menu>("menu header truncated");
    if (version != 0) return fail<Menu>("not a standard menu template (version " + std::to_string(version) + ")");
    // The header size counts extra bytes between these two fields and the first item; it is often
    // 0.
    in.skip(header_size);
    if (in.failed()) return fail<Menu>("menu header size runs past the data");

    Menu menu;
    std::string error;
    if (!read_menu_level(in, menu.items, 0, error)) return fail<Menu>(error);
    return menu;
}

Result<std::vector<Accelerator>> parse_accelerators(std::span<const std::uint8_t> bytes) {
    if (bytes.empty() || bytes.size() % 8 != 0)
        return fail<std::vector<Accelerator>>("accelerator table size is not a multiple of 8");
    Reader in(bytes);
    std::vector<Accelerator> table;
    // The size is a multiple of 8 and each round reads 8 bytes, so no read in this loop can fail.
    while (!in.at_end()) {
        Accelerator entry;
        entry.flags = in.u16();
        entry.key = in.u16();
        entry.command = in.u16();
        in.u16();  // padding
        table.push_back(entry);
        // The marked entry is itself part of the table; whatever follows it is ignored.
        if (entry.flags & accel_flags::end) return table;
    }
    return fail<std::vector<Accelerator>>("accelerator table has no end mark");
}

Result<IconGroup> parse_icon_group(std::span<const std::uint8_t> bytes) {
    Reader in(bytes);
    std::uint16_t reserved = in.u16();
    std::uint16_t type = in.u16();
    std::uint16_t count = in.u16();
    if (in.failed()) return fail<IconGroup>("icon directory truncated");
    if (reserved != 0 || type != 1) return fail<IconGroup>("not an icon directory");
    // Each entry takes 14 bytes: four single bytes, two words, a double word and the icon id.
    // Checking them all here is why the loop needs no failure test.
    if (in.remaining() < std::size_t{count} * 14) return fail<IconGroup>("icon directory entries truncated");

    IconGroup group;
    for (unsigned i = 0; i < count; ++i) {
        IconDirEntry e;
        std::uint8_t width = in.u8();
        std::uint8_t height = in.u8();
        // A byte cannot hold 256, so the format writes that size as 0.
        e.width = width == 0 ? 256 : width;
        e.height = height == 0 ? 256 : height;
        e.colour_count = in.u8();
        in.u8();  // reserved
        e.planes = in.u16();
        e.bit_count = in.u16();
        e.bytes_in_res = in.u32();
        e.icon_id = in.u16();
        group.entries.push_back(e);
    }
    return group;
}

Result<IconImageInfo> parse_icon_image(std::span<const std::uint8_t> bytes) {
    static constexpr std::uint8_t kPng[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    IconImageInfo info;
    // A PNG picture is only recognised, not parsed: the size and format fields are left as
    // constructed, so callers must look at is_png first.
    if (bytes.size() >= sizeof kPng && std::memcmp(bytes.data(), kPng, sizeof kPng) == 0) {
        info.is_png = true;
        return info;
    }
    Reader in(bytes);
    std::uint32_t header_size = in.u32();
    std::int32_t width = static_cast<std::int32_t>(in.u32());
    std::int32_t dib_height = static_cast<std::int32_t>(in.u32());
    info.planes = in.u16();
    info.bit_count = in.u16();
    info.compression = in.u32();
    in.u32();  // image size
    in.u32();  // x pixels per metre
    in.u32();  // y pixels per metre
    std::uint32_t colours_used = in.u32();
    if (in.failed() || header_size < 40 || header_size > bytes.size())
        return fail<IconImageInfo>("icon image header truncated");
    // The stored height covers the colour bitmap and the mask together, so it must be even and may
    // reach 512 for a 256-pixel icon. Negative heights, which mark top-down bitmaps, are refused.
    if (width <= 0 || width > 256 || dib_height <= 0 || dib_height > 512 || dib_height % 2 != 0)
        return fail<IconImageInfo>("icon image has impossible dimensions");
    if (info.planes != 1 || (info.bit_count != 1 && info.bit_count != 4 && info.bit_count != 8 &&
                             info.bit_count != 16 && info.bit_count != 24 && info.bit_count != 32))
        return fail<IconImageInfo>("icon image has an unsupported pixel format");
    if (info.compression != 0) return fail<IconImageInfo>("icon image is compressed");

    info.width = width;
    info.height = dib_height / 2;
    // Only depths up to 8 bits have a palette counted here. A count of 0, or one too large for the
    // depth, means the full palette: at 4 bits, 0 gives 16 colours and 10 gives 10.
    if (info.bit_count <= 8)
        info.palette_size = colours_used != 0 && colours_used < (1u << info.bit_count) ? colours_used
                                                                                        : (1u << info.bit_count);
    // Rows are padded to 32 bits; the colour (XOR) bitmap is followed by the 1-bit AND mask.
    std::uint64_t xor_row = ((std::uint64_t{static_cast<std::uint32_t>(width)} * info.bit_count + 31) / 32) * 4;
    std::uint64_t and_row = ((std::uint64_t{static_cast<std::uint32_t>(width)} + 31) / 32) * 4;
    // A 32 by 32 icon at 4 bits has colour rows of 16 bytes and mask rows of 4, so it needs 40 +
    // 16 * 4 + (16 + 4) * 32 = 744 bytes. The sum is done in 64 bits so that a large header size
    // cannot wrap it.
    std::uint64_t needed = header_size + std::uint64_t{info.palette_size} * 4 +
                           (xor_row + and_row) * static_cast<std::uint32_t>(info.height);
    if (needed > bytes.size()) return fail<IconImageInfo>("icon image bits run past the data");
    return info;
}

Result<std::vector<IconImage>> load_icon(const ResFile& file, const ResName& group_name) {
    using Images = std::vector<IconImage>;
    // An icon takes two lookups: the group resource lists the sizes, and each of its entries names
    // by id the Icon resource that holds the picture.
    const Resource* group_res = file.find(ResType::GroupIcon, group_name);
    if (!group_res) return fail<Images>("no icon group " + (group_name.is_name ? group_name.name : std::to_string(group_name.id)));
    auto group = parse_icon_group(group_res->data);
    if (!group) return fail<Images>(group.error());

    Images images;
    for (const IconDirEntry& entry : group->entries) {
        const Resource* image_res = file.find(ResType::Icon, entry.icon_id);
        // One missing or malformed picture fails the whole icon, so a returned list matches the
        // directory entry for entry, in its order.
        if (!image_res) return fail<Images>("icon image " + std::to_string(entry.icon_id) + " is missing");
        auto info = parse_icon_image(image_res->data);
        if (!info) return fail<Images>("icon image " + std::to_string(entry.icon_id) + ": " + info.error());
        images.push_back(IconImage{entry, *info, image_res->data});
    }
    return images;
}

std::array<std::uint16_t, 4> FixedFileInfo::file_version() const {
    return split_version(file_version_ms, file_version_ls);
}

std::array<std::uint16_t, 4> FixedFileInfo::product_version() const {
    return split_version(product_version_ms, product_version_ls);
}

const std::string* VersionInfo::string(std::string_view block, std::string_view key) const {
    for (const VersionStringTable& table : string_tables) {
        // Block names are hexadecimal digits whose case varies, so case is ignored here, whereas
        // the key must match exactly. If the key is not in this block, a later block of the same
        // name is still tried.
        if (!equal_ignoring_ascii_case(table.block, block)) continue;
        for (const auto& [name, value] : table.strings)
            if (name == key) return &value;
    }
    return nullptr;
}

Result<VersionInfo> parse_version_info(std::span<const std::uint8_t> bytes) {
    auto root = read_version_node(bytes, 0);
    if (!root) return fail<VersionInfo>(root.error());
    if (root->key != "VS_VERSION_INFO") return fail<VersionInfo>("not a version block");

    VersionInfo info;
    // A block without a fixed part is accepted and leaves info.fixed as constructed; one that is
    // present must be complete and carry the right signature.
    if (!root->value.empty()) {
        if (root->value.size() < 52) return fail<VersionInfo>("fixed version part truncated");
        info.fixed = read_fixed_info(root->value);
        if (info.fixed.signature != 0xFEEF04BD) return fail<VersionInfo>("fixed version part has a bad signature");
    }
    for (const VersionNode& section : root->children) {
        if (section.key == "StringFileInfo") {
            for (const VersionNode& block : section.children) {
                VersionStringTable table{block.key, {}};
                for (const VersionNode& entry : block.children)
                    table.strings.emplace_back(entry.key, text_value(entry.value));
                info.string_tables.push_back(std::move(table));
            }
        } else if (section.key == "VarFileInfo") {
            for (const VersionNode& var : section.children) {
                // Other variables, like sections with other names, are skipped without an error.
                if (var.key != "Translation") continue;
                Reader pairs(var.value);
                // Each pair takes 4 bytes; a shorter remainder is ignored.
                while (pairs.remaining() >= 4) {
                    VersionTranslation t;
                    t.language = pairs.u16();
                    t.code_page = pairs.u16();
                    info.translations.push_back(t);
                }
            }
        }
    }
    return info;
}

Result<DialogTemplate> parse_dialog(std::span<const std::uint8_t> bytes) {
    Reader in(bytes);
    if (in.remaining() >= 4 && in.peek16() == 1) {
        // A second reader looks ahead, so that the first is still at offset 0 when the style is
        // read. An extended template begins with the words 1 and 0xFFFF.
        Reader probe(bytes);
        probe.u16();
        if (probe.u16() == 0xFFFF) return fail<DialogTemplate>("extended dialog templates are not supported");
    }
    DialogTemplate dlg;
    dlg.style = in.u32();
    dlg.ex_style = in.u32();
    std::uint16_t count = in.u16();
    dlg.x = in.i16();
    dlg.y = in.i16();
    dlg.cx = in.i16();
    dlg.cy = in.i16();
    dlg.menu = in.optional_name_or_id();
    dlg.window_class = in.optional_name_or_id();
    dlg.title = in.text();
    // The font fields exist only when this style bit is set; reading them without it would consume
    // the start of the first item.
    if (dlg.style & dialog_style_set_font) {
        dlg.font_size = in.u16();
        dlg.font_name = in.text();
    }
    // Must come before the count is used, since a truncated header would otherwise pass as a
    // dialog with zero items.
    if (in.failed()) return fail<DialogTemplate>("dialog header truncated");
    // Each item needs at least 24 bytes; refusing an impossible count early keeps memory bounded.
    if (std::size_t{count} * 24 > in.remaining() + 3) return fail<DialogTemplate>("dialog item count exceeds the data");

    for (unsigned i = 0; i < count; ++i) {
        auto item = read_dialog_item(in);
        if (!item) return fail<DialogTemplate>(item.error() + " (item " + std::to_string(i) + ")");
        dlg.items.push_back(std::move(item).value());
    }
    return dlg;
}

}  // namespace winsim::res
