#include "web/services.h"

#include "web/page.h"

namespace melvanda {

namespace {

int length(std::string_view text) {
    return static_cast<int>(text.size());
}

}  // namespace

void WebSound::play(std::string_view name) {
    // The margin right of the last key has no sound and does not wait.
    if (!name.empty()) {
        page_play_sound(name.data(), length(name));
    }
}

void WebMessageBox::show(std::string_view title, std::string_view text, Icon icon) {
    page_message_box(title.data(), length(title), text.data(), length(text),
                     icon == Icon::Information ? 1 : 0);
}

bool WebMessageBox::ask(std::string_view title, std::string_view text) {
    return page_ask(title.data(), length(title), text.data(), length(text)) != 0;
}

std::shared_ptr<const Picture> WebPictures::load(std::string_view name) {
    const int size = page_picture_size(name.data(), length(name));
    if (size == 0) {
        return nullptr;
    }
    auto picture = std::make_shared<Picture>();
    picture->width = size >> 16;
    picture->height = size & 0xffff;
    picture->origin = std::string(name);
    return picture;
}

}  // namespace melvanda
