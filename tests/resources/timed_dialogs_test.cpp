// The compiled templates of the Timed Exit Options, warning-text and Run before exit dialogs: every
// control with its id, class, text, style and place, in tab order.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "winsim/resources/resources.h"

namespace {

using namespace winsim::res;

// Styles as the platform defines them.
constexpr std::uint32_t kChild = 0x40000000u | 0x10000000u;  // WS_CHILD | WS_VISIBLE
// kBorder and the two flags before it fill the high half of a style word, above the class-specific
// bits, so they can be combined with the button or edit values below.
constexpr std::uint32_t kTabStop = 0x00010000u, kGroup = 0x00020000u, kBorder = 0x00800000u;
// The first five are values of one button type field, not separate flags, so a button takes just
// one of them: 0x3 | 0x4 would give 0x7, a group box. kTextCentred lies outside that field and
// leaves the type at 0, a push button.
constexpr std::uint32_t kPushButton = 0x0, kDefPushButton = 0x1, kAutoCheckBox = 0x3,
                        kGroupBox = 0x7, kAutoRadio = 0x9, kTextCentred = 0x300;
// Edit bits overlap the button values (0x1 is also kDefPushButton), so they have meaning only in
// rows whose atom is control_class::edit.
constexpr std::uint32_t kEditCentre = 0x1, kEditMultiLine = 0x4, kEditAutoHScroll = 0x80;
// WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER | DS_SETFONT
constexpr std::uint32_t kModalDialog = 0x80000000u | 0x00C00000u | 0x00080000u | 0x80u | 0x800u | 0x40u;

// Rows fill this struct by position, so changing the field order means changing every row below.
struct Control {
    std::uint16_t id;
    std::uint16_t atom;
    const char* text;
    std::uint32_t style;
    // Dialog units, measured from the dialog's client corner, not pixels.
    std::int16_t x, y, cx, cy;
};

struct Dialog {
    int id;
    const char* title;
    std::int16_t cx, cy;
    std::vector<Control> controls;
};

// Row order matters: the test compares by index, so a moved row fails even when its values are
// right. In dialog 114 only group box 101 has kGroup, which puts radio buttons 102, 103 and 106 in
// one group, where choosing one clears the others.
const Dialog kDialogs[] = {
    {114, "Timed Exit Options", 241, 129, {
        {1, control_class::button, "OK", kChild | kTabStop | kDefPushButton, 12, 103, 64, 14},
        {215, control_class::button, "Countdown Text", kChild | kTabStop | kPushButton, 87, 103, 64, 14},
        {2, control_class::button, "Cancel", kChild | kTabStop | kPushButton, 164, 103, 64, 14},
        {101, control_class::button, "", kChild | kGroup | kGroupBox, 12, 4, 216, 90},
        {102, control_class::button, "Timeout before exit (in seconds)", kChild | kTabStop | kAutoRadio, 32, 17, 120, 15},
        {107, control_class::edit, "", kChild | kBorder | kTabStop | kEditCentre, 160, 17, 41, 15},
        {103, control_class::button, "Exit at specified time (hhmmss)", kChild | kTabStop | kAutoRadio, 32, 36, 120, 15},
        {108, control_class::edit, "", kChild | kBorder | kTabStop | kEditCentre, 160, 36, 41, 15},
        {105, control_class::button, "Countdown warning (in seconds)", kChild | kTabStop | kAutoCheckBox, 32, 55, 120, 15},
        {111, control_class::edit, "", kChild | kBorder | kTabStop | kEditCentre, 160, 55, 41, 15},
        {106, control_class::button, "No timed exit", kChild | kTabStop | kAutoRadio, 32, 74, 64, 15},
    }},
    // Multi-line and wrapping, without scrolling and without taking Enter for itself.
    {218, "Enter warning window text", 127, 68, {
        {1, control_class::button, "OK", kChild | kTabStop | kDefPushButton, 8, 47, 50, 14},
        {2, control_class::button, "Cancel", kChild | kTabStop | kPushButton, 68, 47, 50, 14},
        {216, control_class::edit, "", kChild | kBorder | kTabStop | kEditMultiLine, 13, 4, 100, 34},
    }},
    {217, "Run before exit", 240, 145, {
        {1, control_class::button, "OK", kChild | kTabStop | kDefPushButton, 60, 125, 50, 14},
        {2, control_class::button, "Cancel", kChild | kTabStop | kPushButton, 128, 125, 50, 14},
        {117, control_class::button, "", kChild | kGroup | kGroupBox, 4, 4, 228, 116},
        {214, control_class::button, "Run program(s) or object(s) before exit:", kChild | kTabStop | kAutoCheckBox, 16, 13, 160, 13},
        {204, control_class::edit, "", kChild | kBorder | kTabStop | kEditAutoHScroll, 16, 30, 152, 17},
        {199, control_class::button, "Browse...", kChild | kTabStop | kTextCentred, 172, 30, 52, 17},
        {211, control_class::edit, "", kChild | kBorder | kTabStop | kEditAutoHScroll, 16, 52, 152, 17},
        {201, control_class::button, "Browse...", kChild | kTabStop | kTextCentred, 172, 52, 52, 17},
        {212, control_class::edit, "", kChild | kBorder | kTabStop | kEditAutoHScroll, 16, 73, 152, 17},
        {202, control_class::button, "Browse...", kChild | kTabStop | kTextCentred, 172, 73, 52, 17},
        {213, control_class::edit, "", kChild | kBorder | kTabStop | kEditAutoHScroll, 16, 95, 152, 17},
        {203, control_class::button, "Browse...", kChild | kTabStop | kTextCentred, 172, 95, 52, 17},
    }},
};

// ASSERT guards what later lines dereference or index and ends the whole test, leaving later
// dialogs unchecked; EXPECT records a mismatch and goes on.
TEST(TimedAndProgramDialogs, TemplatesHoldEveryControlAsDrawn) {
    auto file = load_res_file(HALTIX_RES_PATH);
    ASSERT_TRUE(file.ok()) << file.error();
    for (const Dialog& want : kDialogs) {
        // Adds the dialog id to failures in this pass; with the inner trace, a message names both,
        // such as dialog 217 and control 199.
        SCOPED_TRACE("dialog " + std::to_string(want.id));
        const Resource* resource = file->find(ResType::Dialog, ResName(static_cast<std::uint16_t>(want.id)));
        ASSERT_NE(resource, nullptr);
        auto dialog = parse_dialog(resource->data);
        ASSERT_TRUE(dialog.ok()) << dialog.error();
        // The whole word must match, here 0x80C808C0, so an extra bit fails as well as a missing
        // one.
        EXPECT_EQ(dialog->style, kModalDialog);
        EXPECT_EQ(dialog->ex_style, 0u);
        // Only the size is compared; the template's own x and y are not checked.
        EXPECT_EQ(dialog->cx, want.cx);
        EXPECT_EQ(dialog->cy, want.cy);
        EXPECT_EQ(dialog->title, want.title);
        // The DS_SETFONT bit puts a font in the template, and the system scales dialog units by
        // it, so another font would change every size on screen.
        EXPECT_EQ(dialog->font_size, 8);
        EXPECT_EQ(dialog->font_name, "MS Sans Serif");
        EXPECT_FALSE(dialog->menu.has_value());
        // With no class named, the system uses its standard dialog class.
        EXPECT_FALSE(dialog->window_class.has_value());
        // Must stop on a mismatch, because the loop indexes both lists with the same i.
        ASSERT_EQ(dialog->items.size(), want.controls.size());
        for (std::size_t i = 0; i < want.controls.size(); ++i) {
            const DialogItem& item = dialog->items[i];
            const Control& control = want.controls[i];
            SCOPED_TRACE("control " + std::to_string(control.id));
            EXPECT_EQ(item.id, control.id);
            // The class is matched by its numeric atom, not by a name.
            EXPECT_EQ(item.window_class, ResName(control.atom));
            EXPECT_EQ(item.text, ResName(control.text));
            // For a Browse button this is 0x50010300: child and visible, tab stop, centred text.
            EXPECT_EQ(item.style, control.style);
            EXPECT_EQ(item.ex_style, 0u);
            EXPECT_EQ(item.x, control.x);
            EXPECT_EQ(item.y, control.y);
            EXPECT_EQ(item.cx, control.cx);
            EXPECT_EQ(item.cy, control.cy);
        }
    }
}

}  // namespace
