// The ALSA microphone service on devices of ALSA's file plugin, which capture a raw file's
// samples (as fast as they are read, not in real time): the notes in it are heard; a device
// that does not exist costs one message and no note. Neither keeps close() waiting.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>

#include "microphone/alsa_microphone.h"
#include "support/listen_corpus.h"

namespace melvanda {
namespace {

// Collects the microphone's reports under one mutex and wakes waitFor on each report, so the test
// stops waiting as soon as its case is met.
class RecordingListener : public HeardNoteListener {
  public:
    // Notes are appended in the order heard, so the test compares the whole sequence, repeats
    // included.
    void noteHeard(int note, std::chrono::steady_clock::time_point) override {
        std::lock_guard lock(mutex_);
        notes.push_back(note);
        changed_.notify_all();
    }
    void listeningFailed(MicrophoneTrouble trouble, const std::string& message) override {
        troubles.push_back(trouble);
        std::lock_guard lock(mutex_);
        failures.push_back(message);
        changed_.notify_all();
    }
    // Waits up to five seconds for `done` to hold.
    template <typename Done>
    void waitFor(Done done) {
        std::unique_lock lock(mutex_);
        // The predicate runs with the mutex held, so it reads notes and failures together; on
        // timeout it returns quietly and the expectations below show what is missing.
        changed_.wait_for(lock, std::chrono::seconds(5), [&] { return done(*this); });
    }
    std::vector<int> notes;
    std::vector<std::string> failures;
    std::vector<MicrophoneTrouble> troubles;

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
};

struct Case {
    const char* device;
    std::vector<int> notes;
    // With null, the device must give its notes and no message at all.
    const char* failure;  // a part of the one message, or null for none
};

TEST(AlsaMicrophone, HearsTheDeviceOrSaysWhyNot) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                      ("melvanda-microphone-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    std::string error;
    // The SoundFont must be installed; without it the test stops here with the loader's error.
    auto renderer = test::GmRenderer::load("/usr/share/sounds/sf2/TimGM6mb.sf2", 48000, error);
    ASSERT_TRUE(renderer) << error;
    test::Recording recording;
    for (int note : {60, 64, 67, 48}) {
        renderer->play(recording, 0, note, 90, 0.5);
    }
    // The trailing rest keeps the last note from being cut off at the end of the file.
    renderer->rest(recording, 0.5);
    {
        std::ofstream raw(dir / "notes.raw", std::ios::binary);
        for (float s : recording.samples) {
            // Each sample is clamped, then scaled to 16 bits: 0.5 gives lround(16383.5) = 16384.
            const auto v =
                static_cast<std::int16_t>(std::lround(std::clamp(s, -1.0f, 1.0f) * 32767));
            raw.write(reinterpret_cast<const char*>(&v), sizeof v);
        }
    }
    std::ofstream(dir / "asound.conf")
        << "pcm.melvanda_notes { type file slave.pcm \"null\" file \"/dev/null\" infile \""
        << (dir / "notes.raw").string() << "\" format \"raw\" }\n";
    // The system configuration is read first, then this file, so the name melvanda_notes resolves
    // for devices opened later in this process.
    setenv("ALSA_CONFIG_PATH",
           ("/usr/share/alsa/alsa.conf:" + (dir / "asound.conf").string()).c_str(), 1);

    for (const Case& c : {Case{"melvanda_notes", {60, 64, 67, 48}, nullptr},
                          Case{"melvanda_no_such_device", {}, "\"melvanda_no_such_device\""}}) {
        RecordingListener listener;
        AlsaMicrophone microphone(listener);
        microphone.open(c.device);
        // For the missing device no notes are expected, so the wait ends on the first failure; for
        // the file device it ends on the fourth note.
        listener.waitFor([&](const RecordingListener& l) {
            return l.notes.size() >= c.notes.size() &&
                   (c.failure == nullptr || !l.failures.empty());
        });
        const auto closing = std::chrono::steady_clock::now();
        microphone.close();
        EXPECT_LT(std::chrono::steady_clock::now() - closing, std::chrono::seconds(1));
        EXPECT_EQ(listener.notes, c.notes) << c.device;
        if (c.failure == nullptr) {
            EXPECT_TRUE(listener.failures.empty()) << listener.failures.front();
        } else {
            ASSERT_EQ(listener.failures.size(), 1u) << c.device;
            EXPECT_NE(listener.failures[0].find(c.failure), std::string::npos)
                << listener.failures[0];
            // The message must stay on one line.
            EXPECT_EQ(listener.failures[0].find('\n'), std::string::npos);
            EXPECT_EQ(listener.troubles,
                      std::vector<MicrophoneTrouble>{MicrophoneTrouble::Missing});
        }
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace melvanda
