#pragma once

#include <span>

// Dialog templates, menus and strings as plain data, in the program's resource
// ids. Texts are UTF-8. Positions and sizes are dialog units; platform/
// turns them into widgets.
namespace res {

enum class Kind {
    Label,
    GroupBox,
    PushButton,
    DefPushButton,
    CheckBox,
    RadioButton,
    Edit,
    ComboBox,   // drop-down list; cy is the height of the opened list
    TabControl,
    Icon,       // the program icon (icon 128)
};

enum Style : unsigned {
    Plain = 0,
    Hidden = 1u << 0,      // created without the visible style
    Disabled = 1u << 1,
    Group = 1u << 2,       // first control of a group: radio buttons after it switch together
    Sorted = 1u << 3,      // drop-down list keeps its entries sorted by text
    Number = 1u << 4,      // edit accepts only the digits 0 to 9 when typed
    ReadOnly = 1u << 5,
    Multiline = 1u << 6,
    VScroll = 1u << 7,
    WantReturn = 1u << 8,  // Enter starts a new line in a multi-line edit
    Center = 1u << 9,      // label text centred
};

struct Control {
    int id;            // -1 for controls without an id
    Kind kind;
    const char* text;  // UTF-8, may be empty; a drop-down list's entries, one per line
    int x, y, cx, cy;
    unsigned style;
};

enum DialogStyle : unsigned {
    ChildPage = 1u << 0,    // a child window (tab pages); otherwise a top-level window
    SysMenu = 1u << 1,      // caption with close box
    MinimizeBox = 1u << 2,
};

struct Dialog {
    int id;
    const char* caption;
    int cx, cy;
    const char* font;  // face name as the templates give it
    int pointSize;
    unsigned style;
    std::span<const Control> controls;
};

// A menu as a flat list in document order: an entry followed by entries one
// level deeper is a popup; an entry with no text is a separator.
struct MenuEntry {
    int depth;
    int id;            // command id; 0 for popups and separators
    const char* text;  // nullptr for a separator
};

// The template with the given id; the program only asks for ids it has.
const Dialog& DialogTemplate(int id);
std::span<const MenuEntry> Menu(int id);
// The string resource with the given id, or nullptr when there is none.
const char* String(int id);

}  // namespace res
