// The compiled Haltix95 resources hold exactly the menus, accelerators, icons, version block and dialogs the program relies on.
#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <map>
#include <iterator>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "winsim/resources/resources.h"

namespace {

using namespace winsim::res;

// The file is loaded once and shared by all tests of the suite. They only read it, so their order
// does not matter.
class HaltixResources : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        auto loaded = load_res_file(HALTIX_RES_PATH);
        // When loading fails, file_ stays null, because it is set only after this check.
        ASSERT_TRUE(loaded.ok()) << loaded.error();
        file_ = new ResFile(std::move(loaded).value());
    }
    // Runs once after the last test. References handed out by resource() are valid until then.
    static void TearDownTestSuite() {
        delete file_;
        file_ = nullptr;
    }

    // Throws because ASSERT cannot be used in a function that returns a value. GoogleTest reports
    // the exception as a failure of the one test that asked. A name may be given as a text or a
    // number, both of which turn into a ResName.
    static const Resource& resource(ResType type, const ResName& name) {
        const Resource* res = file_->find(type, name);
        if (!res) throw std::runtime_error("resource missing");
        return *res;
    }

    // Owned by the suite: made in SetUpTestSuite and deleted in TearDownTestSuite.
    static ResFile* file_;
};

ResFile* HaltixResources::file_ = nullptr;

// --- Menus ---

// One menu item flattened: its position path ("11.2" = third item of the popup at 11).
struct MenuRow {
    // Positions count from 0 at each level, and separators take a position as well.
    std::string path;
    std::string text;  // "-" for a separator
    int id;            // -1 for a popup
    // Compares path, text and id together, which lets whole menus be compared as vectors in one
    // check.
    bool operator==(const MenuRow&) const = default;
};

// Lets a failed comparison print readable rows. It has to stay in the namespace of MenuRow, where
// GoogleTest finds it by the argument's type.
std::ostream& operator<<(std::ostream& out, const MenuRow& row) {
    return out << "{" << row.path << " \"" << row.text << "\" " << row.id << "}";
}

// Walks the tree depth first and turns it into a list in reading order. The prefix is empty at the
// top and otherwise ends in a dot: the popup at "0" passes "0." on, its twelfth item becomes
// "0.11", and that popup's third item "0.11.2".
void flatten(const std::vector<MenuItem>& items, const std::string& prefix, std::vector<MenuRow>& rows) {
    for (std::size_t i = 0; i < items.size(); ++i) {
        const MenuItem& item = items[i];
        std::string path = prefix + std::to_string(i);
        if (item.is_popup()) {
            // The popup's own row goes in before those of its items, which is the order the
            // expected tables are written in.
            rows.push_back({path, item.text, -1});
            flatten(item.items, path + ".", rows);
        } else if (item.is_separator()) {
            // A separator gets "-" as its text, but its id is taken from the template, so a
            // separator with an id other than 0 would show up as a difference.
            rows.push_back({path, "-", item.id});
        } else {
            rows.push_back({path, item.text, item.id});
        }
    }
}

std::vector<MenuRow> rows_of(const Menu& menu) {
    std::vector<MenuRow> rows;
    flatten(menu.items, "", rows);
    return rows;
}

// The exit types in menu order: positions 0 to 9 of both popups.
const std::vector<MenuRow> kExitTypeRows = {
    {"0.0", "Sh&utdown", 10},     {"0.1", "Re&boot", 20},        {"0.2", "&Restart", 30},
    {"0.3", "Exit to &DOS", 50},  {"0.4", "&Logoff", 40},        {"0.5", "&Power-off", 70},
    {"0.6", "-", 0},              {"0.7", "&Standby", 60},       {"0.8", "S&creensaver", 80},
    {"0.9", "Res&tart Shell", 90},
};

// The shared exit-type rows fill positions 0.0 to 0.9, so the rest starts at 0.10. The positions
// are written out by hand: a new item means renumbering all the rows behind it on the same level.
std::vector<MenuRow> full_menu_rows() {
    std::vector<MenuRow> rows = {{"0", "&Popup", -1}};
    rows.insert(rows.end(), kExitTypeRows.begin(), kExitTypeRows.end());
    const std::vector<MenuRow> rest = {
        {"0.10", "-", 0},
        {"0.11", "&Options", -1},
        {"0.11.0", "Ru&n before Exit...", 180},
        {"0.11.1", "&Timed Exit...", 170},
        {"0.11.2", "Use &Hotkey...", 160},
        {"0.11.3", "Create &Shortcut...", 200},
        {"0.11.4", "Hide Tray &Icon...", 220},
        {"0.11.5", "Exit &When Program Ends...", 280},
        {"0.12", "-", 0},
        {"0.13", "To&ggles", -1},
        {"0.13.0", "Block Shutd&own", 190},
        {"0.13.1", "&Confirm Exit", 210},
        {"0.13.2", "Eject Removable &Media", 150},
        {"0.13.3", "&Force Exit", 140},
        {"0.13.4", "&Exit on Single Click", 100},
        {"0.14", "-", 0},
        {"0.15", "C&hange Settings...", 230},
        {"0.16", "&About...", 120},
        {"0.17", "E&xit Program", 130},
    };
    rows.insert(rows.end(), rest.begin(), rest.end());
    return rows;
}

TEST_F(HaltixResources, FullMenuHasEveryItemInOrder) {
    auto menu = parse_menu(resource(ResType::Menu, "Haltix1").data);
    ASSERT_TRUE(menu.ok()) << menu.error();
    // One comparison covers order, nesting, texts and command ids. A missing item also shifts the
    // paths of those after it, so the first differing row is the one to look at.
    EXPECT_EQ(rows_of(*menu), full_menu_rows());
}

// The short menu is checked against the same rows as the long one, so an exit type has the same
// text, position and command in both.
TEST_F(HaltixResources, ExitMenuHoldsOnlyTheExitTypes) {
    auto menu = parse_menu(resource(ResType::Menu, "Haltix2").data);
    ASSERT_TRUE(menu.ok()) << menu.error();
    std::vector<MenuRow> expected = {{"0", "&Popup", -1}};
    expected.insert(expected.end(), kExitTypeRows.begin(), kExitTypeRows.end());
    EXPECT_EQ(rows_of(*menu), expected);
}

TEST_F(HaltixResources, MenuItemsCarryNoInitialState) {
    // Check marks and greying are set by the program when a menu opens, never by the template.
    for (const char* name : {"Haltix1", "Haltix2"}) {
        auto menu = parse_menu(resource(ResType::Menu, name).data);
        ASSERT_TRUE(menu.ok()) << name;
        // A list of items still to visit, used as a stack, so submenus of any depth are reached
        // without recursion. The order of the visits does not matter for this check.
        std::vector<const MenuItem*> pending;
        for (const MenuItem& item : menu->items) pending.push_back(&item);
        while (!pending.empty()) {
            const MenuItem* item = pending.back();
            pending.pop_back();
            // The three state flags are masked out together, so other flags, such as the one
            // marking a popup, do not disturb the check.
            EXPECT_EQ(item->flags & (menu_flags::checked | menu_flags::grayed | menu_flags::disabled), 0)
                << name << " " << item->text;
            for (const MenuItem& child : item->items) pending.push_back(&child);
        }
    }
}

TEST_F(HaltixResources, MenuNamesMatchInAnyCase) {
    const Resource* exact = file_->find(ResType::Menu, "Haltix1");
    ASSERT_NE(exact, nullptr);
    // Comparing the pointers shows that the very same entry was found, not another with equal
    // contents.
    EXPECT_EQ(file_->find(ResType::Menu, "HALTIX1"), exact);
    EXPECT_EQ(file_->find(ResType::Menu, "haltix1"), exact);
    // The lookup must also fail properly: first for a name that does not exist, then for an
    // existing name under the wrong type.
    EXPECT_EQ(file_->find(ResType::Menu, "Haltix4"), nullptr);
    EXPECT_EQ(file_->find(ResType::Dialog, "Haltix1"), nullptr);
}

// --- Accelerators ---

TEST_F(HaltixResources, AcceleratorTableHasAllEntriesInOrder) {
    struct Entry {
        char key;
        int command;
    };
    // Each letter is the one after the ampersand in that command's menu text, for example U for
    // "Sh&utdown" (10). The 22 commands are those of the full menu except 280. C, H, S and T each
    // occur twice with different commands, so the order is part of what is checked.
    const Entry expected[] = {
        {'U', 10},  {'B', 20},  {'R', 30},  {'D', 50},  {'L', 40},  {'C', 80},  {'S', 60},  {'P', 70},
        {'F', 140}, {'M', 150}, {'N', 180}, {'H', 160}, {'S', 200}, {'I', 220}, {'E', 100}, {'C', 210},
        {'H', 230}, {'A', 120}, {'X', 130}, {'T', 90},  {'T', 170}, {'O', 190},
    };
    auto table = parse_accelerators(resource(ResType::Accelerator, "Haltix3").data);
    ASSERT_TRUE(table.ok()) << table.error();
    // Must hold before the loop, which uses the same index for both tables.
    ASSERT_EQ(table->size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        const Accelerator& entry = (*table)[i];
        // Counts from 1, so the entry behind index 0 is reported as "entry 1".
        SCOPED_TRACE("entry " + std::to_string(i + 1));
        EXPECT_EQ(entry.key, expected[i].key);
        EXPECT_EQ(entry.command, expected[i].command);
        // A plain character: no virtual key, no modifier; only the last entry ends the table.
        std::uint16_t end = i + 1 == std::size(expected) ? accel_flags::end : 0;
        EXPECT_EQ(entry.flags, end);
    }
}

// --- Icons ---

TEST_F(HaltixResources, TenIconsOfOneSixteenColourImageEach) {
    // Icon_6 is the only one of 16 by 16 pixels; the rest are 32 by 32.
    const struct {
        const char* name;
        unsigned size;
    } icons[] = {
        {"Icon_1", 32}, {"Icon_2", 32}, {"Icon_3", 32}, {"Icon_4", 32}, {"Icon_5", 32},
        {"Icon_6", 16}, {"Icon_7", 32}, {"Icon_9", 32}, {"Icon_A", 32}, {"Icon_B", 32},
    };
    for (const auto& icon : icons) {
        SCOPED_TRACE(icon.name);
        // An icon is stored in two parts, a group directory and the images it refers to. load_icon
        // brings them together, so a group pointing to a missing image would fail here.
        auto images = load_icon(*file_, icon.name);
        ASSERT_TRUE(images.ok()) << images.error();
        ASSERT_EQ(images->size(), 1u);
        const IconImage& image = images->front();
        // The size and depth are stated twice, in the directory entry and in the image's own
        // header, and both are checked because they could disagree. 16 colours take 4 bits a
        // pixel.
        EXPECT_EQ(image.entry.width, icon.size);
        EXPECT_EQ(image.entry.height, icon.size);
        EXPECT_EQ(image.entry.colour_count, 16u);
        EXPECT_EQ(image.entry.bit_count, 4);
        // The length given in the directory has to be that of the image data really stored.
        EXPECT_EQ(image.entry.bytes_in_res, image.dib.size());
        EXPECT_FALSE(image.info.is_png);
        EXPECT_EQ(image.info.width, static_cast<int>(icon.size));
        EXPECT_EQ(image.info.height, static_cast<int>(icon.size));
        EXPECT_EQ(image.info.bit_count, 4);
        EXPECT_EQ(image.info.palette_size, 16u);
    }
    // The numbering has a gap: there is no Icon_8.
    EXPECT_EQ(file_->find(ResType::GroupIcon, "Icon_8"), nullptr);
}

// The other direction of the test above: that one finds each icon it knows, this one would also
// notice a group nobody listed.
TEST_F(HaltixResources, EveryIconGroupIsListedAndNoneIsExtra) {
    std::vector<std::string> groups;
    for (const Resource& res : file_->resources)
        if (res.type == ResName(ResType::GroupIcon)) groups.push_back(res.name.name);
    // The names are compared here as they are stored, in capitals. Only find() ignores case, so
    // "Icon_1" would not match in this list.
    const std::vector<std::string> expected = {"ICON_1", "ICON_2", "ICON_3", "ICON_4", "ICON_5",
                                               "ICON_6", "ICON_7", "ICON_9", "ICON_A", "ICON_B"};
    EXPECT_EQ(groups, expected);
}

TEST_F(HaltixResources, NoResourceIdAboveTheWindows9xLimit) {
    // Windows 95/98 refuse a module with a resource id above 0x7FFF.
    for (const Resource& res : file_->resources) {
        // Types and names can each be a number or a text, and only a number has a limit to keep,
        // so the two are checked separately.
        if (!res.type.is_name) {
            EXPECT_LE(res.type.id, 0x7FFF);
        }
        if (!res.name.is_name) {
            EXPECT_LE(res.name.id, 0x7FFF) << "type " << res.type;
        }
    }
}

// --- Version block ---

TEST_F(HaltixResources, VersionBlock) {
    auto version = parse_version_info(resource(ResType::Version, 1).data);
    ASSERT_TRUE(version.ok()) << version.error();
    // The four parts of 7.7.1.1. File and product carry the same number in the fixed block, while
    // the ProductVersion text below is only "7.7".
    const std::array<std::uint16_t, 4> v7711 = {7, 7, 1, 1};
    EXPECT_EQ(version->fixed.file_version(), v7711);
    EXPECT_EQ(version->fixed.product_version(), v7711);
    EXPECT_EQ(version->fixed.file_os, 0x4u);    // 32-bit Windows
    EXPECT_EQ(version->fixed.file_type, 0x1u);  // application
    EXPECT_EQ(version->fixed.file_flags, 0u);

    ASSERT_EQ(version->string_tables.size(), 1u);
    // The block's name is the language and the code page in hexadecimal: 0409 is US English, and
    // 04E4 is 1252. The translation entry at the end must name the same pair, since Windows
    // programs build this key from it.
    EXPECT_EQ(version->string_tables[0].block, "040904E4");
    const std::pair<const char*, const char*> strings[] = {
        {"FileDescription", "Haltix 95/98"}, {"FileVersion", "7.7.1.1"},
        {"InternalName", "Haltix95"},        {"OriginalFilename", "Haltix95.exe"},
        {"ProductVersion", "7.7"},           {"CompanyName", "Velmora"},
        {"ProductName", "Haltix 95/98"},
    };
    for (const auto& [key, value] : strings) {
        const std::string* found = version->string("040904E4", key);
        // A missing string gives a null pointer, so this has to stop the test before the value is
        // read.
        ASSERT_NE(found, nullptr) << key;
        EXPECT_EQ(*found, value) << key;
    }
    const std::string* copyright = version->string("040904E4", "LegalCopyright");
    ASSERT_NE(copyright, nullptr);
    EXPECT_NE(copyright->find("Velmora"), std::string::npos);

    // Exactly one translation, to match the single string table above.
    ASSERT_EQ(version->translations.size(), 1u);
    EXPECT_EQ(version->translations[0].language, 0x409);
    EXPECT_EQ(version->translations[0].code_page, 1252);
}

// --- Countdown window, template 115 ---

TEST_F(HaltixResources, CountdownDialogTemplate) {
    // Compares every field of the template, so moving a control by one unit in the resource script
    // needs the same change here.
    auto dialog = parse_dialog(resource(ResType::Dialog, 115).data);
    ASSERT_TRUE(dialog.ok()) << dialog.error();
    // WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER | DS_SYSMODAL | DS_SETFONT
    EXPECT_EQ(dialog->style, 0x80000000u | 0x00C00000u | 0x00080000u | 0x80u | 0x800u | 0x02u | 0x40u);
    EXPECT_EQ(dialog->ex_style, 0u);
    EXPECT_EQ(dialog->cx, 115);
    EXPECT_EQ(dialog->cy, 89);
    EXPECT_EQ(dialog->title, "Countdown");
    EXPECT_EQ(dialog->font_size, 8);
    EXPECT_EQ(dialog->font_name, "MS Sans Serif");
    // No menu and no window class of its own: the dialog uses the standard dialog class.
    EXPECT_FALSE(dialog->menu.has_value());
    EXPECT_FALSE(dialog->window_class.has_value());

    // Both bits are in the style of every control below, so each row names only what is special to
    // it.
    constexpr std::uint32_t child = 0x40000000u | 0x10000000u;  // WS_CHILD | WS_VISIBLE
    constexpr std::uint32_t tabstop = 0x00010000u, border = 0x00800000u;
    const struct {
        std::uint16_t id;
        std::uint16_t atom;
        const char* text;
        std::uint32_t style;
        // In dialog units, which Windows scales by the dialog's font, so they are not pixels.
        std::int16_t x, y, cx, cy;
    } controls[] = {
        {112, control_class::button, "Close", child | tabstop | 0x1 /* BS_DEFPUSHBUTTON */, 4, 69, 50, 14},
        {113, control_class::button, "Abort", child | tabstop /* BS_PUSHBUTTON */, 59, 69, 50, 14},
        {0xFFFF, control_class::static_text, "Press Abort to stop countdown", child | 0x1 /* SS_CENTER */, 8, 34, 99, 9},
        {109, control_class::edit, "", child | border | 0x800 /* ES_READONLY */ | 0x1 /* ES_CENTER */, 37, 47, 41, 11},
        {116, control_class::static_text, "", child | 0x1 /* SS_CENTER, which wraps */, 15, 4, 84, 25},
    };
    // Stops on a wrong count, because the loop indexes both lists. The order counts too: it is the
    // order in which the Tab key goes through the controls.
    ASSERT_EQ(dialog->items.size(), std::size(controls));
    for (std::size_t i = 0; i < std::size(controls); ++i) {
        const DialogItem& item = dialog->items[i];
        const auto& want = controls[i];
        SCOPED_TRACE("control " + std::to_string(want.id));
        // The caption line has the id 0xFFFF, which is -1 in 16 bits, the usual mark of a text the
        // program never addresses.
        EXPECT_EQ(item.id, want.id);
        // The class and the text are both ResName values, which hold either a number or a text.
        // The built-in classes are stored as numbers, hence the atom.
        EXPECT_EQ(item.window_class, ResName(want.atom));
        EXPECT_EQ(item.text, ResName(want.text));
        EXPECT_EQ(item.style, want.style);
        EXPECT_EQ(item.ex_style, 0u);
        EXPECT_EQ(item.x, want.x);
        EXPECT_EQ(item.y, want.y);
        EXPECT_EQ(item.cx, want.cx);
        EXPECT_EQ(item.cy, want.cy);
        EXPECT_TRUE(item.creation_data.empty());
    }
}

// --- Set Hotkey dialog, template 219 ---

TEST_F(HaltixResources, HotkeyDialogTemplate) {
    auto dialog = parse_dialog(resource(ResType::Dialog, 219).data);
    ASSERT_TRUE(dialog.ok()) << dialog.error();
    // WS_POPUP | WS_CAPTION | WS_SYSMENU (the close box) | DS_MODALFRAME | DS_CENTER | DS_SETFONT
    EXPECT_EQ(dialog->style, 0x80000000u | 0x00C00000u | 0x00080000u | 0x80u | 0x800u | 0x40u);
    EXPECT_EQ(dialog->ex_style, 0u);
    EXPECT_EQ(dialog->cx, 135);
    EXPECT_EQ(dialog->cy, 70);
    EXPECT_EQ(dialog->title, "Set Hotkey");
    EXPECT_EQ(dialog->font_size, 8);
    EXPECT_EQ(dialog->font_name, "MS Sans Serif");

    constexpr std::uint32_t child = 0x40000000u | 0x10000000u;  // WS_CHILD | WS_VISIBLE
    constexpr std::uint32_t tabstop = 0x00010000u, border = 0x00800000u;
    // Unlike the countdown's table this one has no positions. The layout is checked by its
    // relations further down, so controls may move as long as they stay in place relative to the
    // frame.
    const struct {
        std::uint16_t id;
        std::uint16_t atom;
        const char* text;
        std::uint32_t style;
    } controls[] = {
        {242, control_class::button, "Use Hotkey (A-Z):", child | tabstop | 0x3 /* BS_AUTOCHECKBOX */},
        {241, control_class::edit, "", child | tabstop | border | 0x1 /* ES_CENTER */ | 0x8 /* ES_UPPERCASE */},
        {103, control_class::button, "", child | 0x7 /* BS_GROUPBOX, no tab stop */},
        {1, control_class::button, "OK", child | tabstop | 0x1 /* BS_DEFPUSHBUTTON */},
        {2, control_class::button, "Cancel", child | tabstop /* BS_PUSHBUTTON */},
    };
    // Also makes the fixed indexes 0 to 4 used after the loop valid.
    ASSERT_EQ(dialog->items.size(), std::size(controls));
    for (std::size_t i = 0; i < std::size(controls); ++i) {
        const DialogItem& item = dialog->items[i];
        const auto& want = controls[i];
        SCOPED_TRACE("control " + std::to_string(want.id));
        EXPECT_EQ(item.id, want.id);
        EXPECT_EQ(item.window_class, ResName(want.atom));
        EXPECT_EQ(item.text, ResName(want.text));
        EXPECT_EQ(item.style, want.style);
    }
    // The frame holds the check box and the letter; the buttons lie below it, inside the dialog.
    const DialogItem& frame = dialog->items[2];
    // Indexes 0 and 1 are the check box and the letter's edit field. All four edges must lie
    // within the frame; touching it is allowed.
    for (std::size_t i : {0u, 1u}) {
        const DialogItem& inside = dialog->items[i];
        EXPECT_GE(inside.x, frame.x);
        EXPECT_GE(inside.y, frame.y);
        EXPECT_LE(inside.x + inside.cx, frame.x + frame.cx);
        EXPECT_LE(inside.y + inside.cy, frame.y + frame.cy);
    }
    // Indexes 3 and 4 are OK and Cancel. Each has to start at or below the frame's lower edge and
    // end within the dialog's 135 by 70 units.
    for (std::size_t i : {3u, 4u}) {
        const DialogItem& button = dialog->items[i];
        EXPECT_GE(button.y, frame.y + frame.cy);
        EXPECT_LE(button.x + button.cx, dialog->cx);
        EXPECT_LE(button.y + button.cy, dialog->cy);
    }
}

// --- Robustness on real data: every cut-short resource is refused, never over-read ---

TEST_F(HaltixResources, EveryTruncatedResourceIsRefused) {
    const struct {
        ResType type;
        ResName name;
        // The parsers return different types, so each is wrapped in a lambda that only tells
        // whether it succeeded. The lambdas capture nothing, which is what lets them turn into
        // plain function pointers.
        bool (*parses)(std::span<const std::uint8_t>);
    } cases[] = {
        {ResType::Menu, "Haltix1", [](std::span<const std::uint8_t> b) { return parse_menu(b).ok(); }},
        {ResType::Accelerator, "Haltix3", [](std::span<const std::uint8_t> b) { return parse_accelerators(b).ok(); }},
        {ResType::GroupIcon, "Icon_1", [](std::span<const std::uint8_t> b) { return parse_icon_group(b).ok(); }},
        {ResType::Icon, 1, [](std::span<const std::uint8_t> b) { return parse_icon_image(b).ok(); }},
        {ResType::Version, 1, [](std::span<const std::uint8_t> b) { return parse_version_info(b).ok(); }},
        {ResType::Dialog, 115, [](std::span<const std::uint8_t> b) { return parse_dialog(b).ok(); }},
        {ResType::Dialog, 219, [](std::span<const std::uint8_t> b) { return parse_dialog(b).ok(); }},
    };
    for (const auto& c : cases) {
        const std::vector<std::uint8_t>& full = resource(c.type, c.name).data;
        // The uncut data has to parse first. Otherwise a parser that refuses everything would pass
        // the loop below.
        ASSERT_TRUE(c.parses(full)) << static_cast<int>(c.type);
        // Runs from empty data up to one byte short of the whole, so every possible cut is tried.
        for (std::size_t length = 0; length < full.size(); ++length) {
            // A copy of exactly that length, so the sanitizer sees any read past it.
            std::vector<std::uint8_t> cut(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(length));
            EXPECT_FALSE(c.parses(cut)) << "type " << static_cast<int>(c.type) << " cut to " << length;
        }
    }
}

TEST_F(HaltixResources, TruncatedFileGivesOnlyWholeEntriesOrAnError) {
    std::ifstream in(HALTIX_RES_PATH, std::ios::binary);
    // The extra parentheses around the first argument are needed: without them the line would
    // declare a function instead of a vector.
    const std::vector<std::uint8_t> full((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A file that could not be opened reads as empty, and then the loop would check nothing.
    ASSERT_FALSE(full.empty());
    // For each number of entries a cut file gives: the shortest and longest cut that gave it.
    std::map<std::size_t, std::pair<std::size_t, std::size_t>> cuts_by_count;
    for (std::size_t length = 0; length < full.size(); ++length) {
        std::vector<std::uint8_t> cut(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(length));
        auto parsed = parse_res_file(cut);
        // Refusing a cut file is a correct result. Only the cuts that parse have something to
        // compare.
        if (!parsed) continue;
        const std::size_t count = parsed->resources.size();
        // A shortened file must give fewer entries than the whole one. This also keeps the index
        // into the full list in range.
        ASSERT_LT(count, file_->resources.size()) << "cut to " << length;
        // What a cut file does give must be the beginning of the full list, with each entry's data
        // complete and not shortened.
        for (std::size_t i = 0; i < count; ++i) {
            EXPECT_EQ(parsed->resources[i].type, file_->resources[i].type);
            EXPECT_EQ(parsed->resources[i].name, file_->resources[i].name);
            EXPECT_EQ(parsed->resources[i].data, file_->resources[i].data) << "cut to " << length;
        }
        // The first cut with a new count fills both ends of the range. Lengths only grow, so the
        // first end stays the shortest cut and later ones need to update only the second.
        auto [slot, fresh] = cuts_by_count.try_emplace(count, length, length);
        if (!fresh) slot->second.second = length;
    }
    // A cut right after any entry parses; a cut inside an entry does not. Only the up to three
    // padding bytes after an entry's data may be missing.
    EXPECT_EQ(cuts_by_count.size(), file_->resources.size());
    // For example, data ending at byte 97 is padded to 100: the cuts to 97, 98, 99 and 100 give
    // the same count, a spread of 3. A larger spread would mean that a cut inside the next entry
    // was accepted.
    for (const auto& [count, range] : cuts_by_count)
        EXPECT_LE(range.second - range.first, 3u) << count << " entries from cuts " << range.first << " to " << range.second;
}

}  // namespace
