// The window's side of a device that plays one sound at a time: the window's thread never waits
// for a sound, the sounds go out in the order they were started, each announced as it starts,
// and each one's end comes back through the window's thread once it has been played out.

#include "sound/background_sound.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace melvanda {
namespace {

TEST(BackgroundSound, PlaysInOrderAwayFromTheWindowAndReportsEachEndThroughIt) {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::string> journal;
    std::vector<std::function<void()>> posted;  // the window's thread's queue
    bool release = false;
    const auto note = [&](const std::string& entry) {
        std::lock_guard lock(mutex);
        journal.push_back(entry);
        changed.notify_all();
    };
    const std::thread::id window = std::this_thread::get_id();
    BackgroundSound sound(
        [&](const std::string& name, const std::function<void()>& starting) {
            EXPECT_NE(std::this_thread::get_id(), window);
            starting();
            note("playing " + name);
            std::unique_lock lock(mutex);
            // The first sound lasts until the test lets it end.
            changed.wait(lock, [&] { return release || name != "C2"; });
        },
        [&](std::function<void()> call) {
            std::lock_guard lock(mutex);
            posted.push_back(std::move(call));
            changed.notify_all();
        });
    for (const char* name : {"C2", "Ciss2", ""}) {
        sound.play(
            name, [&, name] { journal.push_back(std::string("ended ") + name); },
            [&, name] { note(std::string("starting ") + name); });
    }
    std::unique_lock lock(mutex);
    // play() returned at once, while the first sound is still going out.
    changed.wait(lock, [&] { return journal.size() == 2; });
    EXPECT_TRUE(posted.empty());
    release = true;
    changed.notify_all();
    ASSERT_TRUE(
        changed.wait_for(lock, std::chrono::seconds(10), [&] { return posted.size() == 3; }));
    // Nothing ends until the window's thread runs what was handed to it.
    EXPECT_EQ(journal.size(), 6U);
    for (auto& call : posted) {
        call();
    }
    EXPECT_EQ(journal, (std::vector<std::string>{"starting C2", "playing C2", "starting Ciss2",
                                                 "playing Ciss2", "starting ", "playing ",
                                                 "ended C2", "ended Ciss2", "ended "}));
}

}  // namespace
}  // namespace melvanda
