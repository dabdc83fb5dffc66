#pragma once

// The platform services of the browser page. A sound or a box is started by the page's script,
// which reports back through the export melvanda_done once the sound has ended or the box has
// been closed: the module never waits for the page.

#include <functional>

#include "services/message_box.h"
#include "services/pictures.h"
#include "services/sound.h"
#include "services/timer.h"

namespace melvanda {

// What the page will report back on: `reported` is kept under a number, handed to the page's
// function, and called with the page's value when melvanda_done(number, value) comes.
int awaitPage(std::function<void(int value)> reported);
// The same where the page's value does not matter.
int awaitPage(std::function<void()> reported);
// The page reports back on number `id` with `value`; an unknown number is ignored.
void pageDone(int id, int value);

// Plays a key's sound with the page's WebAudio; a recording `<name>.wav` beside the page takes
// the place of the key's own sound.
class WebSound final : public SoundPlayer {
  public:
    void play(std::string_view name, Ended ended, Starting starting) override;
};

// A modal dialog of the page.
class WebMessageBox final : public MessageBoxService {
  public:
    void show(std::string_view title, std::string_view text, Icon icon, Closed closed) override;
    void ask(std::string_view title, std::string_view text, Answered answered) override;
};

// A moment of the page's own timer (setTimeout), reported back like a sound's end.
class WebTimer final : public Timer {
  public:
    void after(std::chrono::milliseconds delay, Elapsed elapsed) override;
};

// The clef pictures as the page loaded them beside itself. The page keeps the decoded image and
// draws it; the picture handed to the drawing carries its name and size only.
class WebPictures final : public PictureLoader {
  public:
    std::shared_ptr<const Picture> load(std::string_view name) override;
};

}  // namespace melvanda
