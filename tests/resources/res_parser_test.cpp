// The resource parser on small hand-made inputs: layouts windres does not produce, and malformed data.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "winsim/resources/resources.h"

namespace {

using namespace winsim::res;

// Little-endian byte builder for hand-made resources.
struct Bytes {
    // The bytes written so far. Tests patch, splice and pass this vector on directly, so it always
    // holds exactly what the parser under test will see.
    std::vector<std::uint8_t> data;

    // Each writer returns the builder itself, so a record can be written as one chain in field
    // order. The wider writers all end here: u32 splits into two u16 calls and u16 into two u8
    // calls, low half first, so 0x1030 is stored as 30 10.
    Bytes& u8(std::uint8_t v) { data.push_back(v); return *this; }
    Bytes& u16(std::uint16_t v) { return u8(static_cast<std::uint8_t>(v & 0xFF)).u8(static_cast<std::uint8_t>(v >> 8)); }
    Bytes& u32(std::uint32_t v) { return u16(static_cast<std::uint16_t>(v & 0xFFFF)).u16(static_cast<std::uint16_t>(v >> 16)); }
    // NUL-terminated UTF-16 text from code units.
    Bytes& text(std::u16string_view s) {
        for (char16_t c : s) u16(c);
        return u16(0);
    }
    // The mark 0xFFFF followed by a number takes the place of a text wherever a resource may carry
    // either a name or an id.
    Bytes& ordinal(std::uint16_t id) { return u16(0xFFFF).u16(id); }
    // Pads with zeros to a multiple of 4 counted from the start of this builder. A record built
    // separately therefore keeps its alignment only if it is later appended at an offset that is
    // itself a multiple of 4.
    Bytes& align4() {
        while (data.size() % 4) u8(0);
        return *this;
    }
    std::size_t size() const { return data.size(); }
};

// --- RES file ---

Bytes res_file_start() {
    // A 32-bit RES file opens with an empty entry: data size 0, header size 32, type and name both
    // ordinal 0, the rest zero. It fills exactly 32 bytes, so the first real entry starts at
    // offset 32.
    Bytes b;
    b.u32(0).u32(32).ordinal(0).ordinal(0).u32(0).u16(0).u16(0).u32(0).u32(0);
    return b;
}

// Appends one resource with an ordinal type and the given name bytes already encoded by name_writer.
void add_resource(Bytes& file, std::uint16_t type, std::u16string_view name, std::vector<std::uint8_t> data) {
    // The header is built apart because its size must be written before it, and that size depends
    // on the length of the name.
    Bytes header;
    header.ordinal(type).text(name).align4().u32(0).u16(0x1030).u16(0x409).u32(0).u32(0);
    // The header size counts the two size words themselves, hence the 8. For the name "A" the type
    // and name take 4 + 4 bytes and the fixed fields 16, which gives 24 + 8 = 32.
    file.u32(static_cast<std::uint32_t>(data.size())).u32(static_cast<std::uint32_t>(header.size() + 8));
    file.data.insert(file.data.end(), header.data.begin(), header.data.end());
    file.data.insert(file.data.end(), data.begin(), data.end());
    // The padding after the data is not included in the data size: 3 bytes of data are followed by
    // one zero, but the size word still says 3. The next entry relies on starting at a multiple of
    // 4.
    file.align4();
}

TEST(ResFile, FindsNamedResourcesIgnoringAsciiCaseOnly) {
    Bytes file = res_file_start();
    add_resource(file, 4, u"MENU\u00C9", {1, 2, 3});  // "MENUÉ": the loader folds ASCII only
    add_resource(file, 9, u"42", {4, 5, 6, 7, 8});
    auto parsed = parse_res_file(file.data);
    ASSERT_TRUE(parsed.ok()) << parsed.error();
    ASSERT_EQ(parsed->resources.size(), 2u);

    // The name is looked up as code page 1252 text, where the byte C9 is É. The lower-case "menu"
    // has to match the stored "MENU", while the accented letter has to match exactly.
    const Resource* menu = parsed->find(ResType::Menu, "menu\xC9");
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->data, (std::vector<std::uint8_t>{1, 2, 3}));
    EXPECT_EQ(menu->language, 0x409);
    EXPECT_EQ(parsed->find(ResType::Menu, "menu\xE9"), nullptr);  // é is not folded to É
    EXPECT_EQ(parsed->find(ResType::Accelerator, 42), nullptr);   // a name "42" is not id 42
    EXPECT_NE(parsed->find(ResType::Accelerator, "42"), nullptr);
}

TEST(ResName, LoaderTextWithHashIsAnId) {
    // Only a # followed by nothing but digits, with a value that fits 16 bits, becomes an id.
    // 65535 is the largest; "#65536" stays a name instead of wrapping round to 0, and "115"
    // without the # is a name too.
    const struct {
        const char* text;
        ResName want;
    } cases[] = {
        {"#115", ResName(115)},     {"#0", ResName(std::uint16_t{0})},       {"#65535", ResName(65535)},
        {"#65536", ResName("#65536")}, {"#", ResName("#")},    {"#12a", ResName("#12a")},
        {"115", ResName("115")},    {"Haltix1", ResName("HALTIX1")},
    };
    for (const auto& c : cases) {
        ResName got = ResName::from_loader_text(c.text);
        EXPECT_EQ(got, c.want) << c.text;
        // The kind is compared separately from the value, so a text that became an id when it
        // should have stayed a name is reported as such.
        EXPECT_EQ(got.is_name, c.want.is_name) << c.text;
    }
}

TEST(ResFile, MalformedFilesAreRefused) {
    Bytes good = res_file_start();
    // Four bytes of data need no padding, so this entry ends exactly at the end of the file, at
    // offset 32 + 32 + 4 = 68. That is what makes a data size of 5 run past the end by a single
    // byte.
    add_resource(good, 4, u"A", {0, 0, 0, 0});
    ASSERT_TRUE(parse_res_file(good.data).ok());
    const std::size_t entry = 32;  // offset of the one real entry

    // The first value also tests for wrap-around: the data starts at offset 64, and 64 +
    // 0xFFFFFFF0 is 0x30 in 32-bit arithmetic, which would look like a position inside the file. A
    // header size of 8 covers just the two size words, and 0 would not move a reader forward at
    // all.
    const struct {
        const char* what;
        std::size_t offset;  // where to write the 32-bit value (in the entry)
        std::uint32_t value;
    } cases[] = {
        {"data size past the end", entry + 0, 0xFFFFFFF0u},
        {"data size one byte too large", entry + 0, 5},
        {"header size smaller than a header", entry + 4, 8},
        {"header size past the end", entry + 4, 0x7FFFFFFFu},
        {"header size zero", entry + 4, 0},
    };
    for (const auto& c : cases) {
        // Each case starts from a fresh copy of the good file, so the patched word is the only
        // difference and must be the cause of the refusal.
        Bytes bad = good;
        for (int i = 0; i < 4; ++i) bad.data[c.offset + i] = static_cast<std::uint8_t>(c.value >> (8 * i));
        EXPECT_FALSE(parse_res_file(bad.data).ok()) << c.what;
    }

    EXPECT_FALSE(parse_res_file({}).ok()) << "empty";
    std::vector<std::uint8_t> sixteen_bit = {0xFF, 4, 0, 'A', 0, 0x30, 0x10, 0, 0, 0, 0};
    EXPECT_FALSE(parse_res_file(sixteen_bit).ok()) << "16-bit RES format";

    // A type name whose text runs to the end of the header without its terminating NUL.
    Bytes unterminated = res_file_start();
    // The two size words and 12 letters of 2 bytes make 8 + 24 = 32, just what the header size
    // claims. The text therefore reaches the end of the header and of the file together, with no
    // zero to stop at.
    unterminated.u32(0).u32(32);
    for (int i = 0; i < 12; ++i) unterminated.u16('X');
    EXPECT_FALSE(parse_res_file(unterminated.data).ok()) << "unterminated type name";
}

TEST(ResFile, LoadingAMissingFileFails) {
    auto loaded = load_res_file("/nonexistent/Haltix95.res");
    EXPECT_FALSE(loaded.ok());
    EXPECT_FALSE(loaded.error().empty());
}

// --- Menus ---

TEST(Menu, ExplicitSeparatorFlagAndNestedPopups) {
    Bytes b;
    // Version 0 and no extra header bytes, so the items start right after these two words.
    b.u16(0).u16(0);                                       // header
    // A popup has no id word: its text follows the flags directly, and then its own items up to
    // one with the end flag.
    b.u16(menu_flags::popup).text(u"&File");               // popup
    b.u16(menu_flags::popup).text(u"&Recent");             //   nested popup
    b.u16(menu_flags::end).u16(7).text(u"One");            //     last item
    b.u16(menu_flags::separator).u16(0).text(u"");         //   explicit separator
    // The end flag closes only the level it stands on. "One" closed "&Recent", this item closes
    // "&File", and "&Help" closes the top level, which leaves 2, 3 and 1 items on the three
    // levels.
    b.u16(menu_flags::end | menu_flags::grayed).u16(9).text(u"Caf\u00E9 \u20AC \u4E00");  // last of File
    b.u16(menu_flags::end).u16(5).text(u"&Help");          // last top-level item
    auto menu = parse_menu(b.data);
    ASSERT_TRUE(menu.ok()) << menu.error();
    ASSERT_EQ(menu->items.size(), 2u);
    const MenuItem& file = menu->items[0];
    EXPECT_TRUE(file.is_popup());
    ASSERT_EQ(file.items.size(), 3u);
    EXPECT_TRUE(file.items[0].is_popup());
    ASSERT_EQ(file.items[0].items.size(), 1u);
    EXPECT_EQ(file.items[0].items[0].id, 7);
    EXPECT_TRUE(file.items[1].is_separator());
    EXPECT_FALSE(file.items[2].is_separator());
    EXPECT_EQ(file.items[2].id, 9);
    // The flags are masked because this item was also written with the end bit, and the test makes
    // no claim on whether that bit is kept.
    EXPECT_EQ(file.items[2].flags & menu_flags::grayed, menu_flags::grayed);
    // é and € exist in code page 1252, the ideograph does not.
    EXPECT_EQ(file.items[2].text, "Caf\xE9 \x80 ?");
    EXPECT_EQ(menu->items[1].id, 5);
    EXPECT_FALSE(menu->items[1].is_popup());
}

TEST(Menu, MalformedTemplatesAreRefused) {
    Bytes no_end;  // items stop without an end mark
    no_end.u16(0).u16(0).u16(0).u16(1).text(u"A");
    Bytes menuex;  // extended template
    menuex.u16(1).u16(4).u32(0).u32(0).u32(0).u32(0).u16(0x80).text(u"A");
    Bytes big_header;  // header size past the data
    // The item itself is well formed, so the refusal has to come from the header size: 200 bytes
    // are to be skipped in a template of 12.
    big_header.u16(0).u16(200).u16(menu_flags::end).u16(1).text(u"A");
    Bytes deep;  // popups nested far deeper than any menu
    deep.u16(0).u16(0);
    // A parser that recursed once per popup without a limit would go 10000 calls deep here. The
    // result has to be an ordinary error, not an exhausted stack.
    for (int i = 0; i < 10000; ++i) deep.u16(menu_flags::popup).text(u"P");
    deep.u16(menu_flags::end).u16(1).text(u"A");
    Bytes empty_popup;  // a popup with no items at all before the data ends
    // The end flag here ends the top level and does not stand for the popup's own content, so the
    // parser still needs at least one item and finds no data.
    empty_popup.u16(0).u16(0).u16(menu_flags::popup | menu_flags::end).text(u"P");

    // The pair deduces its first type as a plain character pointer, so literals of different
    // lengths still give one element type for the list.
    for (const auto& [what, bytes] : {std::pair{"no end mark", no_end}, std::pair{"MENUEX", menuex},
                                      std::pair{"header size", big_header}, std::pair{"nesting", deep},
                                      std::pair{"empty popup", empty_popup}}) {
        auto menu = parse_menu(bytes.data);
        EXPECT_FALSE(menu.ok()) << what;
        EXPECT_FALSE(menu.error().empty()) << what;
    }
}

// --- Accelerators ---

TEST(Accelerators, VirtualKeysAndModifiersAreReported) {
    Bytes b;
    // An entry is four words, 8 bytes in all: flags, key, command and padding. The virtkey and
    // noinvert bits share the flags word with the modifiers, and modifiers() must leave both out
    // and return control alone.
    b.u16(accel_flags::virtkey | accel_flags::control | accel_flags::noinvert).u16(0x70).u16(1).u16(0);
    b.u16(accel_flags::end).u16('q').u16(2).u16(0);
    auto table = parse_accelerators(b.data);
    ASSERT_TRUE(table.ok()) << table.error();
    ASSERT_EQ(table->size(), 2u);
    EXPECT_TRUE((*table)[0].is_virtkey());
    EXPECT_EQ((*table)[0].modifiers(), accel_flags::control);
    EXPECT_EQ((*table)[0].key, 0x70);
    EXPECT_FALSE((*table)[1].is_virtkey());
    EXPECT_EQ((*table)[1].key, 'q');
    EXPECT_EQ((*table)[1].command, 2);
}

TEST(Accelerators, EntriesAfterTheEndMarkAreNotPartOfTheTable) {
    Bytes b;
    b.u16(accel_flags::end).u16('A').u16(1).u16(0);
    // The entry is complete and would parse, so a size of 1 shows that reading stops at the end
    // flag and not at the end of the data. Leftover entries are no error.
    b.u16(0).u16('B').u16(2).u16(0);
    auto table = parse_accelerators(b.data);
    ASSERT_TRUE(table.ok()) << table.error();
    EXPECT_EQ(table->size(), 1u);
}

TEST(Accelerators, BadSizesAndMissingEndAreRefused) {
    Bytes six;  // the 6-byte entries of the 16-bit format
    six.u16(accel_flags::end).u16('A').u16(1);
    Bytes no_end;
    // This entry has the right size of 8 bytes, so only the absent end flag is left to refuse.
    no_end.u16(0).u16('A').u16(1).u16(0);
    EXPECT_FALSE(parse_accelerators(six.data).ok());
    EXPECT_FALSE(parse_accelerators(no_end.data).ok());
    EXPECT_FALSE(parse_accelerators({}).ok());
}

// --- Icons ---

// A 4-bit icon image of the given size: header, 16 colours, XOR and AND bits.
Bytes icon_image(std::int32_t width, std::int32_t height, std::uint16_t bits = 4) {
    Bytes b;
    // The stored height is doubled because the XOR and AND bits lie one above the other in the
    // same bitmap.
    b.u32(40).u32(static_cast<std::uint32_t>(width)).u32(static_cast<std::uint32_t>(height * 2));
    b.u16(1).u16(bits).u32(0).u32(0).u32(0).u32(0).u32(0).u32(0);
    // Rows are rounded up to whole 32-bit units. At 32 pixels and 4 bits an XOR row has 128 bits,
    // or 16 bytes, and an AND row 32 bits, or 4 bytes.
    std::size_t xor_row = ((static_cast<std::size_t>(width) * bits + 31) / 32) * 4;
    std::size_t and_row = ((static_cast<std::size_t>(width) + 31) / 32) * 4;
    // Up to 8 bits per pixel there is a palette of 4 bytes per colour, and 4 << bits is its size:
    // 64 bytes for 16 colours. A 32x32 image gets 64 + 20 * 32 = 704 bytes after the 40-byte
    // header, 744 in all, the size the icon directories below give.
    std::size_t count = (bits <= 8 ? (4u << bits) : 0) + (xor_row + and_row) * static_cast<std::size_t>(height);
    for (std::size_t i = 0; i < count; ++i) b.u8(0);
    return b;
}

TEST(Icons, ImageHeaderIsReadAndItsBitsMustFit) {
    Bytes image = icon_image(32, 32);
    auto info = parse_icon_image(image.data);
    ASSERT_TRUE(info.ok()) << info.error();
    EXPECT_EQ(info->width, 32);
    EXPECT_EQ(info->height, 32);
    // The header leaves its colour count at 0, so the 16 has to be derived from the 4 bits per
    // pixel.
    EXPECT_EQ(info->palette_size, 16u);

    // The bits of a 32x32 image do not fit when the header claims 64x64.
    Bytes too_big = image;
    // The width becomes 64 and the doubled height 128. Such an image needs 40 + 64 + (32 + 8) * 64
    // = 2664 bytes, and only 744 are there.
    too_big.data[4] = 64;
    too_big.data[8] = 128;
    EXPECT_FALSE(parse_icon_image(too_big.data).ok());

    // Writing one byte is enough, as each of these fields holds a value below 256 and its upper
    // bytes are already zero. An odd height cannot be split into equal XOR and AND halves.
    const struct {
        const char* what;
        std::size_t offset;
        std::uint8_t value;
    } bad_fields[] = {
        {"zero width", 4, 0}, {"odd DIB height", 8, 63}, {"header size 12", 0, 12},
        {"two planes", 12, 2}, {"3 bits per pixel", 14, 3}, {"compressed", 16, 1},
    };
    for (const auto& c : bad_fields) {
        Bytes bad = image;
        bad.data[c.offset] = c.value;
        EXPECT_FALSE(parse_icon_image(bad.data).ok()) << c.what;
    }
}

TEST(Icons, PngImagesAreRecognisedAsSuch) {
    // The 8-byte PNG signature and the length of the first chunk, but no chunk. Recognition must
    // therefore rest on the signature and not on image dimensions.
    std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13};
    auto info = parse_icon_image(png);
    ASSERT_TRUE(info.ok());
    EXPECT_TRUE(info->is_png);
}

TEST(Icons, GroupNamingAMissingOrBrokenImageFails) {
    Bytes group;
    // A directory of one 32x32 image with 16 colours, whose last word names the image resource, id
    // 3. The file holds no such resource, which the RES parser accepts and only load_icon can
    // notice.
    group.u16(0).u16(1).u16(1).u8(32).u8(32).u8(16).u8(0).u16(1).u16(4).u32(744).u16(3);
    Bytes file = res_file_start();
    add_resource(file, 14, u"ICON_X", group.data);
    auto no_image = parse_res_file(file.data);
    ASSERT_TRUE(no_image.ok()) << no_image.error();
    EXPECT_FALSE(load_icon(*no_image, "Icon_X").ok()) << "image 3 is missing";

    Bytes broken = file;
    Bytes header;  // RT_ICON 3 with a header only
    // Written by hand because add_resource stores names as text, while an icon image is found by
    // its number. Both ordinals take 4 bytes, so the fixed fields are aligned without padding.
    header.ordinal(3).ordinal(3).u32(0).u16(0x1010).u16(0x409).u32(0).u32(0);
    // Forty zero bytes are as long as an image header, but its own size field reads 0. The file
    // still parses, since the content of a resource is not checked at that stage.
    std::vector<std::uint8_t> stub(40, 0);
    broken.u32(static_cast<std::uint32_t>(stub.size())).u32(static_cast<std::uint32_t>(header.size() + 8));
    broken.data.insert(broken.data.end(), header.data.begin(), header.data.end());
    broken.data.insert(broken.data.end(), stub.begin(), stub.end());
    auto with_stub = parse_res_file(broken.data);
    ASSERT_TRUE(with_stub.ok()) << with_stub.error();
    EXPECT_FALSE(load_icon(*with_stub, "Icon_X").ok()) << "image 3 is no image";

    EXPECT_FALSE(load_icon(*with_stub, "Icon_Y").ok()) << "no such group";
}

TEST(Icons, MalformedDirectoriesAreRefused) {
    Bytes count_too_large;
    // The count promises 3 entries of 14 bytes, which with the 6-byte directory header needs 48
    // bytes; one entry is present, 20 bytes in all.
    count_too_large.u16(0).u16(1).u16(3).u8(32).u8(32).u8(16).u8(0).u16(1).u16(4).u32(744).u16(1);
    Bytes cursor_directory;  // type 2 is a cursor directory
    cursor_directory.u16(0).u16(2).u16(0);
    EXPECT_FALSE(parse_icon_group(count_too_large.data).ok());
    EXPECT_FALSE(parse_icon_group(cursor_directory.data).ok());
    EXPECT_FALSE(parse_icon_group({}).ok());
}

// --- Version block ---

// A version node: length, value length, type, key, value, children (all padded to 4).
Bytes version_node(std::u16string_view key, std::uint16_t type, const std::vector<std::uint8_t>& value,
                   std::uint16_t value_length, const std::vector<Bytes>& children) {
    Bytes body;
    // The length word is written as 0 and filled in last, when the size is known. The value length
    // is passed in apart from the value, so that a test can state a length that does not match the
    // bytes.
    body.u16(0).u16(value_length).u16(type).text(key).align4();
    body.data.insert(body.data.end(), value.begin(), value.end());
    body.align4();
    for (const Bytes& child : children) {
        // Children are already padded from their own start, and they are placed at multiples of 4,
        // so their inner alignment stays right within the parent.
        body.data.insert(body.data.end(), child.data.begin(), child.data.end());
        body.align4();
    }
    // The length covers the whole node with its children and padding, and is stored low byte first
    // in 16 bits.
    body.data[0] = static_cast<std::uint8_t>(body.size() & 0xFF);
    body.data[1] = static_cast<std::uint8_t>(body.size() >> 8);
    return body;
}

Bytes string_entry(std::u16string_view key, std::u16string_view value) {
    Bytes v;
    v.text(value);
    // The value length of a text counts UTF-16 units with the final zero, not bytes: "Test" gives
    // 5, although it takes 10 bytes.
    return version_node(key, 1, v.data, static_cast<std::uint16_t>(value.size() + 1), {});
}

TEST(Version, BlockWithoutFixedPartStillGivesItsStrings) {
    // The tree is built from the innermost node outwards, because a parent copies the bytes of its
    // finished children.
    Bytes table = version_node(u"040904E4", 1, {}, 0, {string_entry(u"ProductName", u"Test")});
    Bytes strings = version_node(u"StringFileInfo", 1, {}, 0, {table});
    Bytes root = version_node(u"VS_VERSION_INFO", 0, {}, 0, {strings});
    auto info = parse_version_info(root.data);
    ASSERT_TRUE(info.ok()) << info.error();
    // The table key matches whatever the case of its hex digits, unlike the name of a string
    // within the table.
    ASSERT_NE(info->string("040904e4", "ProductName"), nullptr);
    EXPECT_EQ(*info->string("040904e4", "ProductName"), "Test");
    EXPECT_EQ(info->string("040904E4", "productname"), nullptr);  // keys are exact
    EXPECT_EQ(info->string("040704E4", "ProductName"), nullptr);
    // With a value length of 0 there is no fixed part to read, and its fields stay zero.
    EXPECT_EQ(info->fixed.signature, 0u);
}

TEST(Version, MalformedBlocksAreRefused) {
    std::vector<std::uint8_t> fixed(52, 0);
    std::vector<std::uint8_t> bad_signature = fixed;  // all zero: no 0xFEEF04BD
    Bytes wrong_signature = version_node(u"VS_VERSION_INFO", 0, bad_signature, 52, {});
    Bytes wrong_key = version_node(u"VS_VERSION_INFX", 0, {}, 0, {});
    Bytes short_fixed = version_node(u"VS_VERSION_INFO", 0, std::vector<std::uint8_t>(20, 0), 20, {});
    // The node is only 40 bytes long: 6 for the three length and type words, 32 for the key and 2
    // of padding. A value of 400 bytes cannot lie inside it.
    Bytes value_past_node = version_node(u"VS_VERSION_INFO", 0, {}, 400, {});

    Bytes child_too_long = version_node(u"VS_VERSION_INFO", 0, {}, 0,
                                        {version_node(u"StringFileInfo", 1, {}, 0, {})});
    // The child is the last thing in the parent, so the difference of the two sizes is the offset
    // of its length word: 76 - 36 = 40. The length becomes 240, far past the parent's end.
    child_too_long.data[child_too_long.size() - version_node(u"StringFileInfo", 1, {}, 0, {}).size()] = 0xF0;

    Bytes child_too_short = version_node(u"VS_VERSION_INFO", 0, {}, 0,
                                         {version_node(u"StringFileInfo", 1, {}, 0, {})});
    // A length of 2 is less than the three words every node starts with. A reader that stepped
    // forward by it would land inside the same node.
    child_too_short.data[child_too_short.size() - version_node(u"StringFileInfo", 1, {}, 0, {}).size()] = 2;

    Bytes root_length_zero = version_node(u"VS_VERSION_INFO", 0, {}, 0, {});
    // The root is 40 bytes long, so its high length byte is already 0 and clearing the low one
    // makes the whole length 0.
    root_length_zero.data[0] = 0;

    const std::pair<const char*, Bytes*> cases[] = {
        {"signature", &wrong_signature},   {"key", &wrong_key},
        {"short fixed part", &short_fixed}, {"value past node", &value_past_node},
        {"child longer than parent", &child_too_long}, {"child shorter than a node", &child_too_short},
        {"root length zero", &root_length_zero},
    };
    for (const auto& [what, bytes] : cases) EXPECT_FALSE(parse_version_info(bytes->data).ok()) << what;
}

// --- Dialogs ---

TEST(Dialog, NamedClassMenuTitleOrdinalAndCreationData) {
    Bytes b;
    // Style, extended style, item count 2, then position and size. Without the font style bit the
    // title is directly followed by the items, with no font data between.
    b.u32(0x80000000u).u32(0x8u).u16(2).u16(1).u16(2).u16(100).u16(50);  // no DS_SETFONT
    b.ordinal(7).text(u"MyClass").text(u"Title");
    // Every item starts at a multiple of 4 from the start of the template, whatever the length of
    // the texts before it.
    b.align4().u32(0x50000003u).u32(0).u16(1).u16(2).u16(20).u16(20).u16(300);
    b.ordinal(control_class::static_text).ordinal(261).u16(0);  // icon shown by a static
    b.align4().u32(0x50000000u).u32(0x200u).u16(5).u16(6).u16(7).u16(8).u16(301);
    // The class is given by name here, and the creation data is a count of 4 followed by 4 bytes;
    // the count does not include its own word.
    b.text(u"msctls_progress32").text(u"").u16(4).u8(9).u8(8).u8(7).u8(6);
    auto dlg = parse_dialog(b.data);
    ASSERT_TRUE(dlg.ok()) << dlg.error();
    EXPECT_EQ(dlg->ex_style, 0x8u);
    ASSERT_TRUE(dlg->menu.has_value());
    EXPECT_EQ(*dlg->menu, ResName(7));
    ASSERT_TRUE(dlg->window_class.has_value());
    EXPECT_EQ(*dlg->window_class, ResName("myclass"));
    EXPECT_EQ(dlg->title, "Title");
    EXPECT_TRUE(dlg->font_name.empty());
    ASSERT_EQ(dlg->items.size(), 2u);
    // The text of a control may be an ordinal as well, and it must arrive as an id and not as the
    // text "261".
    EXPECT_EQ(dlg->items[0].text, ResName(261));
    EXPECT_EQ(dlg->items[0].id, 300);
    EXPECT_EQ(dlg->items[1].window_class, ResName("msctls_progress32"));
    EXPECT_EQ(dlg->items[1].ex_style, 0x200u);
    EXPECT_EQ(dlg->items[1].creation_data, (std::vector<std::uint8_t>{9, 8, 7, 6}));
}

TEST(Dialog, MalformedTemplatesAreRefused) {
    Bytes extended;  // DLGTEMPLATEEX: version 1, signature 0xFFFF
    // The version and signature stand where a plain template has its style, so a parser that did
    // not look for them would read a style of 0xFFFF0001.
    extended.u16(1).u16(0xFFFF).u32(0).u32(0).u32(0).u16(0).u16(0).u16(0).u16(10).u16(10).u16(0).u16(0).u16(0);
    Bytes count_too_large;  // claims 65535 controls with none present
    count_too_large.u32(0).u32(0).u16(0xFFFF).u16(0).u16(0).u16(10).u16(10).u16(0).u16(0).u16(0);
    Bytes creation_data_past_end;
    creation_data_past_end.u32(0).u32(0).u16(1).u16(0).u16(0).u16(10).u16(10).u16(0).u16(0).u16(0).align4();
    // The item is complete up to its creation data count, which claims 500 bytes where the data
    // ends.
    creation_data_past_end.u32(0).u32(0).u16(0).u16(0).u16(1).u16(1).u16(1).ordinal(0x80).text(u"").u16(500);
    Bytes font_missing;  // DS_SETFONT without a font
    // The style bit promises a point size and a typeface after the title, but the data stops right
    // after the empty title.
    font_missing.u32(0x40).u32(0).u16(0).u16(0).u16(0).u16(10).u16(10).u16(0).u16(0).u16(0);

    const std::pair<const char*, Bytes*> cases[] = {
        {"extended", &extended}, {"count", &count_too_large},
        {"creation data", &creation_data_past_end}, {"font", &font_missing},
    };
    for (const auto& [what, bytes] : cases) EXPECT_FALSE(parse_dialog(bytes->data).ok()) << what;
}

}  // namespace
