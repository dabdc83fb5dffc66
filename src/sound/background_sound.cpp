/*
 * Plays key sounds one after another on a worker thread. play() queues a request and returns; the
 * worker takes requests in order, runs playBlocking_ with the lock released, then hands `ended` to
 * post_. Destruction does not interrupt a sound already playing: join waits for it to finish.
 */
#include "sound/background_sound.h"

namespace melvanda {

BackgroundSound::BackgroundSound(PlayBlocking playBlocking, Post post)
    : playBlocking_(std::move(playBlocking)), post_(std::move(post)) {
    worker_ = std::thread([this] { work(); });
}

BackgroundSound::~BackgroundSound() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        // Sounds still queued are dropped unplayed, and their `ended` never runs.
        requests_.clear();
    }
    changed_.notify_all();
    worker_.join();
}

void BackgroundSound::play(std::string_view name, Ended ended, Starting starting) {
    {
        std::lock_guard lock(mutex_);
        requests_.push_back({std::string(name), std::move(ended), std::move(starting)});
    }
    changed_.notify_all();
}

void BackgroundSound::work() {
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return stopping_ || !requests_.empty(); });
        if (stopping_) {
            return;
        }
        Request request = std::move(requests_.front());
        requests_.pop_front();
        lock.unlock();
        playBlocking_(
            request.name, request.starting ? request.starting : [] {});
        post_(std::move(request.ended));
        lock.lock();
    }
}

}  // namespace melvanda
