#pragma once

// The browser page's window, written from the layout table: the menu bar with its menus, and
// every control as an element at its place (twips / 15 CSS pixels) with its caption, font,
// colour, keyboard order and start state. The page's style sheet gives the controls their look;
// where they are and what they say comes from here.

#include <string>
#include <string_view>

namespace melvanda {

std::string menuBarMarkup();
std::string controlsMarkup();

// The touch layout's settings button and the line that asks to turn the device, both hidden
// until the page's script shows them.
std::string touchMarkup();

// The statistics window: its title, the choice of period and of every key, the picture and the
// close button, with the captions the desktop's has.
std::string statisticsMarkup();

// The page template with its placeholders filled: @TITLE@, <!-- @MENUS@ -->,
// <!-- @CONTROLS@ -->, <!-- @TOUCH@ --> and <!-- @STATISTICS@ -->. Throws std::invalid_argument
// naming a placeholder the template lacks.
std::string pageFromTemplate(std::string_view pageTemplate);

}  // namespace melvanda
