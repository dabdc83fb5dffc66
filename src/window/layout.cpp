#include "window/layout.h"

#include <cctype>
#include <cstdlib>

namespace melvanda {

namespace {

using K = ControlKind;

constexpr ControlSpec option(std::string_view name, std::string_view parent, TwipsRect place,
                             std::string_view caption, int tabIndex, std::string_view group,
                             int index, bool checked = false) {
    ControlSpec c{K::OptionButton, name, parent, place, caption};
    c.tabIndex = tabIndex;
    c.group = group;
    c.index = index;
    c.checked = checked;
    return c;
}

constexpr ControlSpec label(std::string_view name, std::string_view parent, TwipsRect place,
                            std::string_view caption, bool wraps = false) {
    ControlSpec c{K::Label, name, parent, place, caption};
    c.wraps = wraps;
    return c;
}

constexpr ControlSpec countBox(std::string_view name, TwipsRect place, double points,
                               Rgb background) {
    ControlSpec c{K::CountBox, name, {}, place};
    c.points = points;
    c.bold = true;
    c.background = background;
    return c;
}

constexpr std::array<MenuItemSpec, 5> ArkivItems{{
    {"mnuStatistik", "&Statistik", MenuCommand::Statistik},
    {"mnuExportera", "&Exportera resultat…", MenuCommand::Exportera},
    {"mnuRadera", "&Radera statistik…", MenuCommand::Radera},
    {{}, {}, {}, "mnuSep1"},
    {"mnuAvsluta", "&Avsluta", MenuCommand::Avsluta},
}};
constexpr std::array<MenuItemSpec, 4> InställningarItems{{
    {"mnuLyssna", "&Lyssna i mikrofonen", MenuCommand::Lyssna, {}, true, false},
    {"mnuAllaOktaver", "&Godta alla oktaver", MenuCommand::AllaOktaver, {}, true, false},
    {{}, {}, {}, "mnuSep2"},
    {"mnuSvåraToner", "Öva mest på &svåra toner", MenuCommand::SvåraToner, {}, true, false},
}};
constexpr std::array<MenuItemSpec, 3> HjälpItems{{
    {"mnuInformation", "&Instruktioner", MenuCommand::Instruktioner},
    {{}, {}, {}, "mnuSep0"},
    {"mnuOm", "&Om...", MenuCommand::Om},
}};

}  // namespace

constinit const std::array<ControlSpec, 23> Controls{{
    {K::Frame, "Frame1", {}, {60, 60, 2445, 1365}},
    option("Option1_0", "Frame1", {30, 120, 2265, 255}, "Diskant, Litet omfång (E - F)", 3,
           "Option1", 0),
    option("Option1_1", "Frame1", {30, 330, 2205, 255}, "Bas, Litet omfång (G - A)", 4, "Option1",
           1),
    option("Option1_2", "Frame1", {30, 570, 2325, 255}, "Diskant, Stort omfång (A - C)", 6,
           "Option1", 2, true),
    option("Option1_3", "Frame1", {30, 810, 2175, 255}, "Bas, Stort omfång (C - E)", 7, "Option1",
           3),
    [] {
        ControlSpec c{K::CheckBox, "chkLjud", "Frame1", {60, 1080, 1575, 225}, "Ljud"};
        c.tabIndex = 12;
        c.checked = true;
        return c;
    }(),
    {K::Frame, "Frame2", {}, {60, 1440, 2445, 2055}},
    label("Label8", "Frame2", {120, 180, 1305, 195}, "Visa:"),
    option("optVisa_0", "Frame2", {90, 420, 1875, 195}, "Enbart Pianoklaviatur", 9, "optVisa", 0),
    option("optVisa_1", "Frame2", {90, 630, 1875, 195}, "Enbart Notnamn", 10, "optVisa", 1),
    option("optVisa_2", "Frame2", {90, 840, 2145, 195}, "Pianoklaviatur + Notnamn", 11, "optVisa",
           2, true),
    label("Label7", "Frame2", {150, 1320, 1755, 225}, "Välj tonart:"),
    [] {
        // The list and the text the field starts with are the key list's, filled at start-up.
        ControlSpec c{K::ComboBox, "cboTonart", "Frame2", {120, 1560, 2235, 360}};
        c.points = 9.75;
        c.tabIndex = 13;
        c.accessibleName = "Tonart";
        return c;
    }(),
    [] {
        ControlSpec c{K::Lamp, "Picture1", {}, {11160, 960, 645, 1695}};
        c.background = colour::white;
        c.tabIndex = 2;
        c.accessibleName = "Svarslampa";
        c.accessibleDescription = "Grön efter rätt svar, röd efter fel svar";
        return c;
    }(),
    [] {
        ControlSpec c{K::Panel, "Picture2", {}, {60, 3660, 11715, 3675}};
        c.background = colour::white;
        c.tabIndex = 5;
        c.accessibleName = "Svarspanel med pianoklaviatur och notnamn";
        return c;
    }(),
    label("Label4", {}, {90, 7500, 1575, 435}, "Antal noter som visas under övningen:", true),
    [] {
        ControlSpec c{K::TextBox, "Text1", {}, {1770, 7500, 555, 480}, "10"};
        c.points = 18;
        c.bold = true;
        c.background = colour::yellow;
        c.tabIndex = 8;
        c.accessibleName = "Antal noter";
        return c;
    }(),
    [] {
        ControlSpec c{K::Button, "Command1", {}, {3030, 7380, 2445, 615}, "Starta ny övning"};
        c.points = 13.5;
        c.bold = true;
        c.tabIndex = 1;
        return c;
    }(),
    [] {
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

constinit const std::array<MenuSpec, 3> Menus{{
    {"mnuArkiv", "&Arkiv", ArkivItems},
    {"mnuInställningar", "&Inställningar", InställningarItems},
    {"mnuHjälp", "&Hjälp", HjälpItems},
}};

// A table longer than its entries would hold nameless controls.
[[maybe_unused]] const bool everyControlNamed = [] {
    for (const ControlSpec& c : Controls) {
        if (c.name.empty()) {
            std::abort();
        }
    }
    return true;
}();

const ControlSpec& control(std::string_view name) {
    for (const ControlSpec& c : Controls) {
        if (c.name == name) {
            return c;
        }
    }
    // The names are the table's own; any other is a slip of the program's.
    std::abort();
}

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

char accessKey(std::string_view caption) {
    const std::size_t mark = caption.find('&');
    if (mark == std::string_view::npos || mark + 1 >= caption.size()) {
        return 0;
    }
    return static_cast<char>(std::tolower(static_cast<unsigned char>(caption[mark + 1])));
}

}  // namespace melvanda
