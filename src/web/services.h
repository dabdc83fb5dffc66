#pragma once

// The platform services of the browser page. Sound and message boxes wait, as on the desktop, but
// the page cannot block: the module is built with asyncify, so that the program pauses inside
// these calls and the page goes on until the sound has ended or the box has been closed.

#include "services/event_pump.h"
#include "services/message_box.h"
#include "services/pictures.h"
#include "services/sound.h"

namespace melvanda {

// Plays a key's sound with the page's WebAudio and returns when it has ended; a recording
// `<name>.wav` beside the page takes the place of the key's own sound.
class WebSound final : public SoundPlayer {
  public:
    void play(std::string_view name) override;
};

// A modal dialog of the page.
class WebMessageBox final : public MessageBoxService {
  public:
    void show(std::string_view title, std::string_view text, Icon icon) override;
    bool ask(std::string_view title, std::string_view text) override;
};

// The clef pictures as the page loaded them beside itself. The page keeps the decoded image and
// draws it; the picture handed to the drawing carries its name and size only.
class WebPictures final : public PictureLoader {
  public:
    std::shared_ptr<const Picture> load(std::string_view name) override;
};

// The page paints whenever the program waits (a sound, a box) or a handler has finished, so
// everything drawn before a wait is on screen during it, which is what the desktop's pump points
// are for; input that arrives meanwhile is held back by the page and released, in order, when
// the handler has finished.
class WebPump final : public EventPump {
  public:
    void pump() override {}
};

}  // namespace melvanda
