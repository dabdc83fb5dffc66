#pragma once

// The window's side of a sound device that plays one sound at a time and returns when it has
// been played out: the sounds are played on a thread of their own, in the order they were
// started, and each one's end is handed back to the window's thread, so that the window goes on
// drawing and taking input while a key sounds.

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "services/sound.h"

namespace melvanda {

class BackgroundSound final : public SoundPlayer {
  public:
    // Plays `name` and returns once it has been played out, calling `starting` just before it
    // goes out.
    using PlayBlocking =
        std::function<void(const std::string& name, const std::function<void()>& starting)>;
    // Runs a function on the window's thread, later, in the order handed over.
    using Post = std::function<void(std::function<void()> call)>;

    BackgroundSound(PlayBlocking playBlocking, Post post);
    // Waits for the sound being played, if any, which its player bounds; the ends of the
    // sounds not yet played are never reported.
    ~BackgroundSound() override;
    BackgroundSound(const BackgroundSound&) = delete;
    BackgroundSound& operator=(const BackgroundSound&) = delete;

    void play(std::string_view name, Ended ended, Starting starting) override;

  private:
    struct Request {
        std::string name;
        Ended ended;
        Starting starting;
    };
    void work();

    PlayBlocking playBlocking_;
    Post post_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Request> requests_;
    bool stopping_ = false;
    std::thread worker_;
};

}  // namespace melvanda
