/*
 * The layout table: every control of the window with its place in twips, caption, tab order,
 * colours and handler, and the four menus with their entries. A front end reads it to build the
 * window, and a control or menu entry named in a command event runs its row's handler. Small
 * helpers build the rows that repeat (option buttons, labels, count boxes, separators). The
 * lookups search the tables by name, and plainCaption and accessKey read the '&' mark in a
 * caption.
 */
#include "window/layout.h"

#include <cctype>
#include <cstdlib>

#include "window/form.h"

namespace melvanda {

namespace {

using K = ControlKind;

// An option button of `group`. `index` is its place in the group, and `groupClick` is the group's
// handler, which takes an index as Form::Option1_Click does. `checked` marks the one shown chosen
// at start.
constexpr ControlSpec option(std::string_view name, std::string_view parent, TwipsRect place,
                             std::string_view caption, int tabIndex, std::string_view group,
                             int index, GroupHandler handler, bool checked = false) {
    ControlSpec c{K::OptionButton, name, parent, place, caption};
    c.tabIndex = tabIndex;
    c.group = group;
    c.index = index;
    c.groupClick = handler;
    c.checked = checked;
    return c;
}

constexpr ControlSpec label(std::string_view name, std::string_view parent, TwipsRect place,
                            std::string_view caption, bool wraps = false) {
    ControlSpec c{K::Label, name, parent, place, caption};
    c.wraps = wraps;
    return c;
}

// The counts: bold, on the form itself and without a caption; only the size and the background
// differ from box to box.
constexpr ControlSpec countBox(std::string_view name, TwipsRect place, double points,
                               Rgb background) {
    ControlSpec c{K::CountBox, name, {}, place};
    c.points = points;
    c.bold = true;
    c.background = background;
    return c;
}

// Only separatorName is set, so the item's own name stays empty and findMenuItem never returns it.
constexpr MenuItemSpec separator(std::string_view name) {
    MenuItemSpec item{};
    item.separatorName = name;
    return item;
}

// Plain entries put their click handler third; the settings below put a toggle handler fourth
// instead, with an empty click.
constexpr std::array<MenuItemSpec, 5> ArkivItems{{
    {"mnuStatistics", "&Statistik", &Form::showStatistics, {}, {}, false, true},
    {"mnuExportResults", "&Exportera resultat…", &Form::exportResults, {}, {}, false, true},
    {"mnuClearStatistics", "&Radera statistik…", &Form::clearStatistics, {}, {}, false, true},
    separator("mnuSep1"),
    {"mnuAvsluta", "&Avsluta", &Form::mnuAvsluta_Click},
}};
// Not kept between runs: every start reads single notes.
constexpr std::array<MenuItemSpec, 4> PracticeItems{{
    radioItem("mnuSingleNotes", "&Enstaka toner", "mnuPractice", 0, &Form::practice, true),
    radioItem("mnuIntervals", "&Intervall", "mnuPractice", 1, &Form::practice),
    radioItem("mnuTriads", "&Treklanger", "mnuPractice", 2, &Form::practice),
    radioItem("mnuSevenths", "&Fyrklanger", "mnuPractice", 3, &Form::practice),
}};
constexpr std::array<MenuItemSpec, 3> NoteNameItems{{
    radioItem("mnuNamesSwedish", "C D E F G A &H", "mnuNoteNames", 0, &Form::noteNames, true),
    radioItem("mnuNamesEnglish", "C D E F G A &B", "mnuNoteNames", 1, &Form::noteNames),
    radioItem("mnuNamesFixedDo", "&do re mi fa sol la si", "mnuNoteNames", 2, &Form::noteNames),
}};
// "Lyssna i mikrofonen", "Godta alla oktaver" and "Öva mest på svåra toner" are checkable entries
// whose toggle handlers take and return a bool. "Notnamn" nests NoteNameItems as a submenu.
constexpr std::array<MenuItemSpec, 7> SettingsItems{{
    {"mnuListen", "&Lyssna i mikrofonen", {}, &Form::listenToMicrophone},
    {"mnuAnyOctave", "&Godta alla oktaver", {}, &Form::acceptAnyOctave},
    separator("mnuSep2"),
    {"mnuHardNotes", "Öva mest på &svåra toner", {}, &Form::practiseHardNotes, {}, false, true},
    separator("mnuSep3"),
    {"mnuChooseNotes", "Välj &toner…", &Form::chooseNotes},
    submenuItem("mnuNoteNames", "&Notnamn", NoteNameItems),
}};
constexpr std::array<MenuItemSpec, 3> HjälpItems{{
    {"mnuInformation", "&Instruktioner", &Form::mnuInformation_Click},
    separator("mnuSep0"),
    {"mnuOm", "&Om...", &Form::mnuOm_Click},
}};

}  // namespace

// Rows without a parent sit on the form itself. Option1_2 and optVisa_2 start checked, matching
// Form's range_ and displayMode_, which both start at 2.
constinit const std::array<ControlSpec, 23> Controls{{
    {K::Frame, "Frame1", {}, {60, 60, 2445, 1365}},
    option("Option1_0", "Frame1", {30, 120, 2265, 255}, RangeCaptions[0], 3, "Option1", 0,
           &Form::Option1_Click),
    option("Option1_1", "Frame1", {30, 330, 2205, 255}, RangeCaptions[1], 4, "Option1", 1,
           &Form::Option1_Click),
    option("Option1_2", "Frame1", {30, 570, 2325, 255}, RangeCaptions[2], 6, "Option1", 2,
           &Form::Option1_Click, true),
    option("Option1_3", "Frame1", {30, 810, 2175, 255}, RangeCaptions[3], 7, "Option1", 3,
           &Form::Option1_Click),
    [] {
        // Starts ticked, as ControlState::sound starts true.
        ControlSpec c{K::CheckBox, "chkLjud", "Frame1", {60, 1080, 1575, 225}, "Ljud"};
        c.tabIndex = 12;
        c.checked = true;
        return c;
    }(),
    {K::Frame, "Frame2", {}, {60, 1440, 2445, 2055}},
    label("Label8", "Frame2", {120, 180, 1305, 195}, "Visa:"),
    option("optVisa_0", "Frame2", {90, 420, 1875, 195}, "Enbart Pianoklaviatur", 9, "optVisa", 0,
           &Form::optVisa_Click),
    option("optVisa_1", "Frame2", {90, 630, 1875, 195}, "Enbart Notnamn", 10, "optVisa", 1,
           &Form::optVisa_Click),
    option("optVisa_2", "Frame2", {90, 840, 2145, 195}, "Pianoklaviatur + Notnamn", 11, "optVisa",
           2, &Form::optVisa_Click, true),
    label("Label7", "Frame2", {150, 1320, 1755, 225}, "Välj tonart:"),
    [] {
        // The list and the text the field starts with are the key list's, filled at start-up.
        ControlSpec c{K::ComboBox, "cboTonart", "Frame2", {120, 1560, 2235, 360}};
        // The key list takes 9.75 points while its list and text come from fillKeyList.
        c.points = 9.75;
        c.tabIndex = 13;
        c.accessibleName = "Tonart";
        c.click = &Form::cboTonart_Click;
        return c;
    }(),
    [] {
        // The answer lamp has no click handler; it only shows the verdict's colour.
        ControlSpec c{K::Lamp, "Picture1", {}, {11160, 960, 645, 1695}};
        c.background = colour::white;
        c.tabIndex = 2;
        c.accessibleName = "Svarslampa";
        c.accessibleDescription = "Grön efter rätt svar, röd efter fel svar";
        return c;
    }(),
    [] {
        // Picture2 is the answer panel; presses on it come in as Press events, not through a click
        // handler here.
        ControlSpec c{K::Panel, "Picture2", {}, {60, 3660, 11715, 3675}};
        c.background = colour::white;
        c.tabIndex = 5;
        c.accessibleName = "Svarspanel med pianoklaviatur och notnamn";
        return c;
    }(),
    label("Label4", {}, {90, 7500, 1575, 435}, "Antal noter som visas under övningen:", true),
    [] {
        // Starts at "10"; FormSkin::noteCountText reads whatever the user has made of it.
        ControlSpec c{K::TextBox, "Text1", {}, {1770, 7500, 555, 480}, "10"};
        c.points = 18;
        c.bold = true;
        c.background = colour::yellow;
        c.tabIndex = 8;
        c.accessibleName = "Antal noter";
        return c;
    }(),
    [] {
        // Tab index 1, so the start button comes first in the tab order.
        ControlSpec c{K::Button, "Command1", {}, {3030, 7380, 2445, 615}, "Starta ny övning"};
        c.points = 13.5;
        c.bold = true;
        c.tabIndex = 1;
        c.click = &Form::Command1_Click;
        return c;
    }(),
    [] {
        // The right-or-wrong line is centred, unlike the two count boxes beside it.
        ControlSpec c = countBox("lblFelRätt", {5610, 7380, 1965, 615}, 18, colour::white);
        c.centred = true;
        c.live = true;
        return c;
    }(),
    label("Label3", {}, {8010, 7500, 465, 405}, "Antal   Rätt:", true),
    countBox("Label2", {8490, 7410, 735, 585}, 24, colour::lightGreen),
    label("Label1", {}, {9630, 7500, 435, 405}, "Antal  Fel:", true),
    countBox("Label5", {10080, 7410, 735, 585}, 24, colour::lightRed),
}};

// In menu-bar order.
constinit const std::array<MenuSpec, 4> Menus{{
    {"mnuArkiv", "&Arkiv", ArkivItems},
    {"mnuPractice", "Ö&vning", PracticeItems},
    {"mnuSettings", "&Inställningar", SettingsItems},
    {"mnuHjälp", "&Hjälp", HjälpItems},
}};

// A table longer than its entries would hold nameless controls.
[[maybe_unused]] const bool everyControlNamed = [] {
    // Runs during this file's static initialisation, so a row left empty stops the program before
    // any window is built.
    for (const ControlSpec& c : Controls) {
        if (c.name.empty()) {
            std::abort();
        }
    }
    return true;
}();

// For names that must be in the table: the caller gets a reference and never has to test for null.
const ControlSpec& control(std::string_view name) {
    if (const ControlSpec* c = findControl(name)) {
        return *c;
    }
    // The names are the table's own; any other is a slip of the program's.
    std::abort();
}

// A linear search that returns the first row with that name, or nullptr when there is none.
const ControlSpec* findControl(std::string_view name) {
    for (const ControlSpec& c : Controls) {
        if (c.name == name) {
            return &c;
        }
    }
    return nullptr;
}

// The walk cannot stop early, so `found` keeps the first match and later items of the same name
// are passed over. Nameless items, such as separators, never match, even when an empty name is
// asked for.
const MenuItemSpec* findMenuItem(std::string_view name) {
    const MenuItemSpec* found = nullptr;
    forEachMenuItem([&](const MenuItemSpec& item) {
        if (found == nullptr && !item.name.empty() && item.name == name) {
            found = &item;
        }
    });
    return found;
}

// Drops each '&' that has a character after it and keeps that character. "Ö&vning" gives "Övning",
// "&&" gives a single '&', and a trailing '&' is kept.
std::string plainCaption(std::string_view caption) {
    std::string plain;
    for (std::size_t i = 0; i < caption.size(); ++i) {
        if (caption[i] == '&' && i + 1 < caption.size()) {
            ++i;
        }
        plain += caption[i];
    }
    return plain;
}

// The character after the first '&', lower-cased; it is 0 when there is no '&' or when the '&'
// ends the caption. "Ö&vning" gives 'v' and "C D E F G A &H" gives 'h'.
char accessKey(std::string_view caption) {
    const std::size_t mark = caption.find('&');
    if (mark == std::string_view::npos || mark + 1 >= caption.size()) {
        return 0;
    }
    return static_cast<char>(std::tolower(static_cast<unsigned char>(caption[mark + 1])));
}

}  // namespace melvanda
