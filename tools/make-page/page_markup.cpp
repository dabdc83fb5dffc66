/*
 * Builds the page's markup from the program's layout and text tables: each public function turns
 * one table into HTML text, and pageFromTemplate pastes those texts over the template's
 * placeholders. Captions, names and titles go through escaped before landing in element content or
 * double-quoted attributes. Frames pull their child controls out of the same Controls table by
 * name, and submenus nest through recursion, so the output's indentation grows two spaces per
 * level. A placeholder the template lacks stops the build with std::invalid_argument.
 */
#include "page_markup.h"

#include <cstdio>
#include <span>
#include <stdexcept>

#include "progress/statistics.h"
#include "texts/about.h"
#include "window/layout.h"

namespace melvanda {

namespace {

// Replaces the four characters &, <, > and " with entities, so the result can go in element text
// or in a double-quoted attribute value.
std::string escaped(std::string_view text) {
    std::string out;
    for (const char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

// A caption with its access key underlined.
std::string underlined(std::string_view caption) {
    // Only the first '&' marks the key and it is dropped from the output; with no '&', or one at
    // the very end, the whole caption is written as text and any '&' comes out as &amp;.
    const std::size_t mark = caption.find('&');
    if (mark == std::string_view::npos || mark + 1 >= caption.size()) {
        return escaped(caption);
    }
    // The key is one character, one to four bytes of UTF-8.
    std::size_t end = mark + 2;
    // UTF-8 continuation bytes match 10xxxxxx. For "S&äng", where ä is the bytes C3 A4 at indexes
    // 2 and 3, end starts at 3, steps past A4 to 4, and the result is "S<u>ä</u>ng".
    while (end < caption.size() && (static_cast<unsigned char>(caption[end]) & 0xC0) == 0x80) {
        ++end;
    }
    return escaped(caption.substr(0, mark)) + "<u>" +
           escaped(caption.substr(mark + 1, end - mark - 1)) + "</u>" +
           escaped(caption.substr(end));
}

std::string number(double value) {
    char text[32];
    // %g drops trailing zeros, so 9 gives "9" and 10.5 gives "10.5".
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

std::string hexColour(Rgb c) {
    // Room for '#', six hex digits and the terminating zero.
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", c.r, c.g, c.b);
    return text;
}

std::string style(const ControlSpec& c) {
    const PixelRect r = pixels(c.place);
    std::string s = "left:" + std::to_string(r.left) + "px;top:" + std::to_string(r.top) +
                    "px;width:" + std::to_string(r.width) +
                    "px;height:" + std::to_string(r.height) + "px";
    // A size of exactly 7.5 points writes no font-size, so the element keeps the size the style
    // sheet gives it.
    if (c.points != 7.5) {
        s += ";font-size:" + number(c.points) + "pt";
    }
    if (c.bold) {
        s += ";font-weight:bold";
    }
    if (c.background) {
        s += ";background:" + hexColour(*c.background);
    }
    return " style=\"" + s + "\"";
}

std::string attributes(const ControlSpec& c) {
    std::string a;
    // Zero or a negative index writes no tabindex, leaving the element in the browser's default
    // keyboard order.
    if (c.tabIndex > 0) {
        a += " tabindex=\"" + std::to_string(c.tabIndex) + "\"";
    }
    if (!c.accessibleName.empty()) {
        a += " aria-label=\"" + escaped(c.accessibleName) + "\"";
    }
    if (!c.accessibleDescription.empty()) {
        a += " aria-description=\"" + escaped(c.accessibleDescription) + "\"";
    }
    return a;
}

std::string control(const ControlSpec& c, const std::string& indent) {
    const std::string id = " id=\"" + escaped(c.name) + "\"";
    const std::string caption = escaped(c.caption);
    const std::string checked = c.checked ? " checked" : "";
    switch (c.kind) {
        case ControlKind::Frame: {
            std::string children;
            // Scans the whole table for controls naming this frame as parent, so children come out
            // in table order. A child frame recurses the same way, two spaces further in.
            for (const ControlSpec& child : Controls) {
                if (child.parent == c.name) {
                    children += control(child, indent + "  ");
                }
            }
            return indent + "<div class=\"frame\"" + id + style(c) + ">\n" + children + indent +
                   "</div>\n";
        }
        case ControlKind::OptionButton:
        case ControlKind::CheckBox: {
            const bool option = c.kind == ControlKind::OptionButton;
            return indent + "<label class=\"control " + (option ? "option" : "check") + "\"" + id +
                   style(c) + "><input type=\"" + (option ? "radio" : "checkbox") + "\"" +
                   attributes(c) + checked + "><span>" + caption + "</span></label>\n";
        }
        case ControlKind::Label:
            return indent + "<div class=\"label\"" + id + style(c) + ">" + caption + "</div>\n";
        // The text field, its drop button and its list share the control's name with the suffixes
        // "Text" and "List"; aria-controls ties the field to the list. The button has tabindex -1,
        // so Tab skips it.
        case ControlKind::ComboBox:
            // The field starts empty: start-up fills the list and sets the field's text.
            return indent + "<div class=\"control\"" + id + style(c) +
                   "><input type=\"text\" id=\"" + escaped(c.name) + "Text\"" + attributes(c) +
                   " role=\"combobox\" aria-expanded=\"false\" aria-controls=\"" + escaped(c.name) +
                   "List\" autocomplete=\"off\" spellcheck=\"false\"><button type=\"button\" "
                   "class=\"drop\" tabindex=\"-1\" aria-label=\"Visa tonarter\"></button><ul "
                   "id=\"" +
                   escaped(c.name) + "List\" role=\"listbox\" hidden></ul></div>\n";
        case ControlKind::TextBox:
            // The caption becomes the field's starting value.
            return indent + "<input class=\"control\"" + id + style(c) + " type=\"text\" value=\"" +
                   caption + "\"" + attributes(c) + " autocomplete=\"off\" spellcheck=\"false\">\n";
        case ControlKind::Button:
            return indent + "<button class=\"control\"" + id + style(c) + " type=\"button\"" +
                   attributes(c) + ">" + caption + "</button>\n";
        case ControlKind::Lamp:
            return indent + "<div class=\"control\"" + id + style(c) + attributes(c) +
                   " role=\"img\"></div>\n";
        case ControlKind::Panel:
            return indent + "<div class=\"control\"" + id + style(c) + attributes(c) +
                   "><canvas></canvas></div>\n";
        case ControlKind::CountBox:
            // A live box is announced politely by screen readers when its text changes.
            return indent + "<div class=\"box" + (c.centred ? " centred" : "") + "\"" + id +
                   style(c) + (c.live ? " aria-live=\"polite\"" : "") + ">" + caption + "</div>\n";
    }
    // A kind missing from the switch produces no element.
    return {};
}

void replace(std::string& text, std::string_view placeholder, const std::string& by) {
    // Fills only the first occurrence. The exception names the missing placeholder, and make_page
    // prints it after the template's path.
    const std::size_t at = text.find(placeholder);
    if (at == std::string::npos) {
        throw std::invalid_argument("the page template has no " + std::string(placeholder));
    }
    text.replace(at, placeholder.size(), by);
}

}  // namespace

namespace {

// A menu's entries, each on its own line at `indent`: separators, commands, check boxes, radio
// items, and a submenu as its button followed by its own popup.
std::string menuItemsMarkup(std::span<const MenuItemSpec> items, const std::string& indent) {
    std::string out;
    for (const MenuItemSpec& item : items) {
        // An entry with no name is a separator, identified by its separatorName.
        if (item.name.empty()) {
            out += indent + "<hr id=\"" + escaped(item.separatorName) + "\" role=\"separator\">\n";
            continue;
        }
        // The role string carries its own closing quote and opens aria-checked, so the quote
        // written after it closes that attribute. A checked check item gives
        // role="menuitemcheckbox" aria-checked="true".
        const std::string role =
            item.checkable() ? std::string("menuitemcheckbox\" aria-checked=\"") +
                                   (item.checked ? "true" : "false")
            : item.radio()
                ? std::string("menuitemradio\" aria-checked=\"") + (item.checked ? "true" : "false")
                : std::string("menuitem");
        out += indent + "<button type=\"button\" role=\"" + role + "\" tabindex=\"-1\" id=\"" +
               escaped(item.name) + "\"" +
               (item.submenu.empty() ? "" : " aria-haspopup=\"menu\" aria-expanded=\"false\"") +
               " data-caption=\"" + escaped(item.caption) + "\" data-key=\"" +
               std::string(1, accessKey(item.caption)) + "\"" +
               (item.needsKeptAnswers ? " data-needs-kept-answers" : "") + ">" +
               underlined(item.caption) + "</button>\n";
        if (!item.submenu.empty()) {
            // The popup's id is the item's id plus "Menu", and its items are written one level
            // deeper.
            out += indent + "<div class=\"popup sub\" role=\"menu\" id=\"" + escaped(item.name) +
                   "Menu\" hidden>\n" + menuItemsMarkup(item.submenu, indent + "  ") + indent +
                   "</div>\n";
        }
    }
    return out;
}

}  // namespace

std::string menuBarMarkup() {
    std::string out;
    for (const MenuSpec& menu : Menus) {
        // Each top-level menu button gets an accesskey and sits beside its hidden popup, whose
        // entries are indented four spaces.
        out += "<div class=\"menu\" id=\"" + escaped(menu.name) +
               "\"><button type=\"button\" role=\"menuitem\" aria-haspopup=\"menu\" "
               "tabindex=\"-1\" accesskey=\"" +
               std::string(1, accessKey(menu.caption)) + "\" data-caption=\"" +
               escaped(menu.caption) + "\">" + underlined(menu.caption) + "</button>\n";
        out += "  <div class=\"popup\" role=\"menu\" hidden>\n";
        out += menuItemsMarkup(menu.items, "    ");
        out += "  </div>\n</div>\n";
    }
    return out;
}

std::string controlsMarkup() {
    // The staff canvas comes first. Only controls without a parent are written here, because
    // frames write their own children.
    std::string out =
        "<canvas id=\"staff\" aria-label=\"" + escaped(StaffAccessibleName) + "\"></canvas>\n";
    for (const ControlSpec& c : Controls) {
        if (c.parent.empty()) {
            out += control(c, "");
        }
    }
    return out;
}

std::string touchMarkup() {
    // Both elements start hidden.
    return "<button type=\"button\" id=\"cmdSettings\" aria-expanded=\"false\" hidden>" +
           escaped(SettingsButtonCaption) + "</button>\n<p id=\"turnHint\" hidden>" +
           escaped(TurnDeviceHint) + "</p>\n";
}

std::string statisticsMarkup() {
    std::string out =
        "<dialog id=\"statisticsBox\" aria-labelledby=\"statisticsBoxTitle\">\n"
        "  <div class=\"title\" id=\"statisticsBoxTitle\">" +
        escaped(StatisticsTitle) + "</div>\n<fieldset class=\"periods\"><legend>" +
        escaped(PeriodChoiceCaption) + "</legend>\n";
    for (std::size_t i = 0; i < Periods.size(); ++i) {
        // Each radio's value is the period's index in Periods, and LastWeek starts checked.
        out += "  <label><input type=\"radio\" name=\"period\" value=\"" + std::to_string(i) +
               "\"" + (Periods[i] == Period::LastWeek ? " checked" : "") + "> " +
               escaped(periodName(Periods[i])) + "</label>\n";
    }
    out += "  <label class=\"allKeys\"><input type=\"checkbox\" name=\"allKeys\"> " +
           escaped(AllKeysCaption) + "</label>\n</fieldset>\n";
    // The close button sits in a method="dialog" form, so pressing it closes the dialog with the
    // return value "close".
    out += "  <div class=\"picture\"><div><canvas id=\"statistics\" aria-label=\"" +
           escaped(StatisticsTitle) +
           "\"></canvas></div></div>\n  <form class=\"buttons\" method=\"dialog\"><button "
           "value=\"close\">" +
           escaped(StatisticsCloseCaption) + "</button></form>\n</dialog>\n";
    return out;
}

std::string pageFromTemplate(std::string_view pageTemplate) {
    std::string page(pageTemplate);
    // Each marker except the title includes its trailing newline, so the whole comment line is
    // replaced. Its text must appear exactly like this, newline included, or the call throws.
    replace(page, "@TITLE@", escaped(ProgramTitle));
    replace(page, "<!-- @MENUS@ -->\n", menuBarMarkup());
    replace(page, "<!-- @CONTROLS@ -->\n", controlsMarkup());
    replace(page, "<!-- @TOUCH@ -->\n", touchMarkup());
    replace(page, "<!-- @STATISTICS@ -->\n", statisticsMarkup());
    return page;
}

}  // namespace melvanda
