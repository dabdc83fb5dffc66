// The layout table feeds both skins: every control of the table stands in the desktop window
// and in the page at the table's place with the table's caption, and so does every menu entry.

#include <gtest/gtest.h>

#include <QAction>
#include <QVariant>

#include "app/frm_fixture.h"
#include "page_markup.h"
#include "qt/strings.h"
#include "window/layout.h"

namespace melvanda {
namespace {

// Builds the id-and-style run the page must contain for a control, with the table's place
// converted to pixels; the text stops after the height's "px" without a closing quote, so the
// search still matches if more style follows.
std::string pageStyle(const ControlSpec& c) {
    const PixelRect r = pixels(c.place);
    return "id=\"" + std::string(c.name) + "\" style=\"left:" + std::to_string(r.left) +
           "px;top:" + std::to_string(r.top) + "px;width:" + std::to_string(r.width) +
           "px;height:" + std::to_string(r.height) + "px";
}

TEST(LayoutTable, BothSkinsShowEveryControlAndMenuEntryAsTheTableSays) {
    testing::Fakes fakes;
    frmMain form(fakes.services());
    // The page text joins the controls' and the menu bar's markup, so one search per entry covers
    // both.
    const std::string page = controlsMarkup() + menuBarMarkup();
    for (const ControlSpec& entry : Controls) {
        SCOPED_TRACE(entry.name);
        const auto* widget = form.findChild<QWidget*>(qs(entry.name));
        ASSERT_NE(widget, nullptr);
        const PixelRect r = pixels(entry.place);
        EXPECT_EQ(widget->geometry(), QRect(r.left, r.top, r.width, r.height));
        // An empty parent in the table means the control sits directly on the widget named
        // "staff".
        EXPECT_EQ(widget->parentWidget()->objectName(),
                  entry.parent.empty() ? QStringLiteral("staff") : qs(entry.parent));
        EXPECT_NE(page.find(pageStyle(entry)), std::string::npos);
        // Controls without a caption skip both text checks, and the caption is only looked for
        // somewhere in the page, not at the control's element.
        if (!entry.caption.empty()) {
            EXPECT_EQ(widget->property("text").toString(), qs(entry.caption));
            EXPECT_NE(page.find(std::string(entry.caption)), std::string::npos);
        }
    }
    for (const MenuSpec& menu : Menus) {
        for (const MenuItemSpec& item : menu.items) {
            // A separator has no name, so its separatorName identifies both its QAction and its hr
            // element.
            const std::string name(item.name.empty() ? item.separatorName : item.name);
            SCOPED_TRACE(name);
            const auto* action = form.findChild<QAction*>(QString::fromStdString(name));
            ASSERT_NE(action, nullptr);
            EXPECT_EQ(action->text(), qs(item.caption));
            // Radio items are checkable actions too; only their role in the page tells them apart.
            EXPECT_EQ(action->isCheckable(), item.checkable() || item.radio());
            EXPECT_EQ(action->isChecked(), item.checked);
            const std::string checked = item.checked ? "true" : "false";
            // The role carries its own closing quote; a checked checkbox item gives
            // role="menuitemcheckbox" aria-checked="true" tabindex="-1" id="name", and a plain
            // item gives role="menuitem" tabindex="-1" id="name".
            const std::string role =
                item.checkable() ? "menuitemcheckbox\" aria-checked=\"" + checked + "\""
                : item.radio()   ? "menuitemradio\" aria-checked=\"" + checked + "\""
                                 : "menuitem\"";
            EXPECT_NE(page.find(item.name.empty()
                                    ? "<hr id=\"" + name + "\""
                                    : "role=\"" + role + " tabindex=\"-1\" id=\"" + name + "\""),
                      std::string::npos);
        }
    }
}

}  // namespace
}  // namespace melvanda
