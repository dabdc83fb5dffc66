#pragma once

// The window's layout as data: every control with its kind, place and size in twips, caption,
// font, colour, keyboard order, start state and the handler it runs, and the menus with their
// entries, access keys and handlers. The desktop window builds its widgets from these tables and
// the browser page its elements (tools/make-page writes them into the page when the site is
// built), so a caption or a place is written here once and changes on both. The front ends
// report what the user does by a control's or entry's name (Form::handle), and the window runs
// the handler its row names: a command is named in its row and nowhere else.

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "drawing/surface.h"

namespace melvanda {

class Form;
// What a control or menu entry runs when the user clicks it (or picks from it, the key list).
using ClickHandler = void (Form::*)();
// An option button's group handler, given the button's index.
using GroupHandler = void (Form::*)(int index);
// A checkable menu entry's handler: asked to turn its setting on or off, it says what the
// setting is now, which the entry's check mark then shows.
using ToggleHandler = bool (Form::*)(bool on);

// The client area below the menu bar, in twips.
inline constexpr int ClientWidthTwips = 11850;
inline constexpr int ClientHeightTwips = 8205;

enum class ControlKind {
    Frame,         // a group box without a caption
    OptionButton,  // one of a group; the group's handler gets the button's index
    CheckBox,
    Label,     // plain text, wrapped inside its box where `wraps`
    ComboBox,  // an editable field with a drop-down list (the key list)
    TextBox,
    Button,
    Lamp,      // the feedback lamp: a sunken picture box that only changes colour
    Panel,     // the answer panel: a sunken picture box the program draws on
    CountBox,  // a framed box with a bold centred text the exercise writes
};

struct TwipsRect {
    int left = 0, top = 0, width = 0, height = 0;
};

struct ControlSpec {
    ControlKind kind;
    std::string_view name;    // the control's name, also its object name and element id
    std::string_view parent;  // the frame it lies in; empty for the client area
    TwipsRect place;          // relative to the parent
    std::string_view caption{};
    double points = 7.5;  // the window's control font, Liberation Sans
    bool bold = false;
    std::optional<Rgb> background{};
    int tabIndex = 0;  // 1 first; 0 for controls the keyboard does not reach
    bool checked = false;
    bool wraps = false;
    bool centred = false;  // the text in the middle of the box, across and up and down
    bool live = false;     // a screen reader reads out what changes in it
    std::string_view accessibleName{};
    std::string_view accessibleDescription{};
    // Option buttons: the group's name and the button's index in it.
    std::string_view group{};
    int index = 0;
    // What a click runs (the key list: a pick from its list), or for an option button, its
    // group's handler; none for controls that only show or hold what the handlers read.
    ClickHandler click = nullptr;
    GroupHandler groupClick = nullptr;
};

// A control's place and size in pixels (twips / 15).
struct PixelRect {
    int left = 0, top = 0, width = 0, height = 0;
};
constexpr PixelRect pixels(TwipsRect r) {
    return {r.left / TwipsPerPixel, r.top / TwipsPerPixel, r.width / TwipsPerPixel,
            r.height / TwipsPerPixel};
}

// In the order they lie over one another, the lowest first.
extern const std::array<ControlSpec, 23> Controls;

// The control named `name`; the names are those of the table.
const ControlSpec& control(std::string_view name);

// The drawing surface under the controls: the staff, its clef picture and the notes.
inline constexpr std::string_view StaffAccessibleName = "Notsystem";

// The page's touch layout, which a touch screen too small for the whole answer panel gets (the
// desktop window has none): the button that opens the settings, and the line that asks for
// landscape where the page shows the whole window in portrait.
inline constexpr std::string_view SettingsButtonCaption = "Inställningar";
inline constexpr std::string_view TurnDeviceHint = "Vrid skärmen för större tangenter";

struct MenuItemSpec {
    std::string_view name;     // empty for a separator
    std::string_view caption;  // '&' marks the access key
    ClickHandler click = nullptr;
    // A setting that is on or off, shown with a check mark: its handler instead of `click`.
    ToggleHandler toggle = nullptr;
    std::string_view separatorName{};  // for a separator: its name
    bool checked = false;              // a setting's state at start (a radio item: the chosen)
    // The page reads the answers kept on earlier visits after its first frame; the entries that
    // show or change them wait until every one is in.
    bool needsKeptAnswers = false;
    // One of a choice: the rows that share `group` are its items, exactly one of which shows
    // chosen; choosing one runs the group's handler with the item's index, as option buttons do.
    std::string_view group{};
    int index = 0;
    GroupHandler groupClick = nullptr;
    // A submenu: its entries, instead of a handler.
    std::span<const MenuItemSpec> submenu{};
    bool checkable() const { return toggle != nullptr; }
    bool radio() const { return groupClick != nullptr; }
};

// A radio item of `group` (see MenuItemSpec).
constexpr MenuItemSpec radioItem(std::string_view name, std::string_view caption,
                                 std::string_view group, int index, GroupHandler handler,
                                 bool chosen = false) {
    MenuItemSpec item{name, caption};
    item.group = group;
    item.index = index;
    item.groupClick = handler;
    item.checked = chosen;
    return item;
}
constexpr MenuItemSpec submenuItem(std::string_view name, std::string_view caption,
                                   std::span<const MenuItemSpec> items) {
    MenuItemSpec item{name, caption};
    item.submenu = items;
    return item;
}

struct MenuSpec {
    std::string_view name;
    std::string_view caption;
    std::span<const MenuItemSpec> items;
};

extern const std::array<MenuSpec, 4> Menus;

// The control or menu entry named `name` (null for none), in a submenu too; separators have no
// name.
const ControlSpec* findControl(std::string_view name);
const MenuItemSpec* findMenuItem(std::string_view name);
// Every entry of the menus, submenus' entries after their submenu's, separators included.
template <typename Visit>
void forEachMenuItem(Visit visit) {
    const auto walk = [&](const auto& self, std::span<const MenuItemSpec> items) -> void {
        for (const MenuItemSpec& item : items) {
            visit(item);
            self(self, item.submenu);
        }
    };
    for (const MenuSpec& menu : Menus) {
        walk(walk, menu.items);
    }
}

// A caption as shown, without its access-key mark, and the access key in lower case (0 for
// none).
std::string plainCaption(std::string_view caption);
char accessKey(std::string_view caption);

}  // namespace melvanda
