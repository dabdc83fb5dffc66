/*
 * Bridges the platform services to the page's script without waiting on it. Each call that the
 * page answers later stores its callback under a fresh number, passes that number to a page
 * function and returns at once. When the page reports back, pageDone finds the number, drops the
 * entry and only then runs the callback. Pictures are asked for synchronously, their size packed
 * in one integer.
 */
#include "web/services.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "web/page.h"

namespace melvanda {

namespace {

int length(std::string_view text) {
    return static_cast<int>(text.size());
}

// Rarely more than one at a time: a sound or a box.
std::vector<std::pair<int, std::function<void(int)>>>& awaited() {
    static std::vector<std::pair<int, std::function<void(int)>>> calls;
    return calls;
}

}  // namespace

int awaitPage(std::function<void(int value)> reported) {
    static int last = 0;
    // Numbers start at 1 and only grow, so a number is not handed out twice; a second report on
    // the same number finds nothing.
    const int id = ++last;
    awaited().emplace_back(id, std::move(reported));
    return id;
}

int awaitPage(std::function<void()> reported) {
    return awaitPage([reported = std::move(reported)](int) { reported(); });
}

void pageDone(int id, int value) {
    const auto found = std::find_if(awaited().begin(), awaited().end(),
                                    [id](const auto& call) { return call.first == id; });
    if (found == awaited().end()) {
        return;
    }
    // The callback is moved out and erased before it runs, so it may call awaitPage itself without
    // disturbing the search.
    const auto reported = std::move(found->second);
    awaited().erase(found);
    reported(value);
}

void WebSound::play(std::string_view name, Ended ended, Starting starting) {
    // The margin right of the last key has no sound and does not wait.
    if (name.empty()) {
        ended();
        return;
    }
    if (starting) {
        starting();
    }
    page_play_sound(name.data(), length(name), awaitPage(std::move(ended)));
}

void WebMessageBox::show(std::string_view title, std::string_view text, Icon icon, Closed closed) {
    page_message_box(title.data(), length(title), text.data(), length(text),
                     icon == Icon::Information ? 1 : 0, awaitPage(std::move(closed)));
}

void WebMessageBox::ask(std::string_view title, std::string_view text, Answered answered) {
    page_ask(title.data(), length(title), text.data(), length(text),
             awaitPage([answered = std::move(answered)](int yes) { answered(yes != 0); }));
}

void WebTimer::after(std::chrono::milliseconds delay, Elapsed elapsed) {
    page_timer(static_cast<int>(delay.count()), awaitPage(std::move(elapsed)));
}

std::shared_ptr<const Picture> WebPictures::load(std::string_view name) {
    const int size = page_picture_size(name.data(), length(name));
    if (size == 0) {
        return nullptr;
    }
    auto picture = std::make_shared<Picture>();
    // Width sits above the low 16 bits, height in them: 0x00C80064 gives 200 by 100.
    picture->width = size >> 16;
    picture->height = size & 0xffff;
    picture->origin = std::string(name);
    return picture;
}

}  // namespace melvanda
