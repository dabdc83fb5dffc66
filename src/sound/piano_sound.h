#pragma once

// The program's sound service: piano key sounds played through ALSA.

#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "sound/clip.h"
#include "sound/key_sounds.h"

namespace melvanda {

struct PianoSoundOptions {
    // Where "<name>.wav" recordings are looked for, in order.
    std::vector<std::filesystem::path> wavDirectories = defaultWavDirectories();
    std::filesystem::path soundFontDirectory = "/usr/share/sounds/sf2";
    std::string device = "default";
    // Where the one-line reports go; null means std::cerr.
    std::ostream* log = nullptr;
    // Asked of the device; sounds are rendered in whatever it settles on.
    OutputFormat format{};
    // A failed device is tried again on a click at most this often.
    std::chrono::milliseconds retryInterval{5000};
    // A click waits for the device to take its sound for the sound's length plus this; then the
    // device counts as failed.
    std::chrono::milliseconds playMargin{1000};
    // A device still opening this long after its open began is not waited for: clicks stay
    // silent until it opens. Opening normally takes a few milliseconds.
    std::chrono::milliseconds openWait{500};
    // A click waits at most this long for its sound to be rendered, normally milliseconds (the
    // first SoundFont sound loads the synthesiser and the font); after that it is silent.
    std::chrono::milliseconds renderWait{3000};
    // Render all key names in the background once a device has opened; otherwise each on its
    // first play.
    bool renderAhead = true;
    // The program that renders key sounds in a process of its own, so that the synthesiser's
    // memory goes when it ends; empty, missing or failing, the sounds are rendered here.
    std::filesystem::path keySoundHelper = defaultKeySoundHelper();
    // The clock for the retry interval; the steady clock when empty.
    std::function<std::chrono::steady_clock::time_point()> now;

    // The working directory, share/melvanda/sounds beside the program's bin directory and the
    // installed data directory's sounds.
    static std::vector<std::filesystem::path> defaultWavDirectories();
    // libexec/melvanda/melvanda-keysounds beside the program's bin directory, else in the
    // installed libexec directory; empty when neither exists.
    static std::filesystem::path defaultKeySoundHelper();
};

// Plays key sounds synchronously through one ALSA stream opened at construction and kept. The
// constructor returns at once: the device is opened and every key sound rendered on background
// threads, so a click normally finds its sound ready. Without a device (or after it fails) a
// click returns at once, silent; the failure costs one line on the log, and the device is tried
// again on a later click once the retry interval has passed. Sounds are rendered only once a
// device has opened: without one they would never be heard, and they cost memory. They are kept
// as 16-bit samples in the device's format.
//
// No click waits on the system without a bound: not for a device that is still opening (see
// openWait), not for one that stops taking sound (see playMargin), not for rendering (see
// renderWait), and destruction does not wait for a device that hangs in the system.
class PianoSound final {
  public:
    using Options = PianoSoundOptions;

    explicit PianoSound(Options options = {});
    ~PianoSound();
    PianoSound(const PianoSound&) = delete;
    PianoSound& operator=(const PianoSound&) = delete;

    // Plays the sound of a key by its name and returns when it has been played out (see
    // BackgroundSound for the window's side, which does not wait). An empty or unknown name
    // plays nothing.
    void play(std::string_view name);
    // The same, calling `starting` just before the sound goes out: after any wait for the device
    // or for the sound to be made, which on a busy machine can be longer than the sound.
    void playStarting(std::string_view name, const std::function<void()>& starting);

    // What the last play() did, for the benchmarks and tests.
    struct PlayReport {
        bool played = false;  // samples reached the device and were played out
        std::optional<SoundSource> source;
        std::size_t frames = 0;
        std::chrono::nanoseconds toFirstWrite{0};  // from the call to the first samples written
    };
    PlayReport lastPlay() const;
    int deviceOpenAttempts() const;
    std::size_t renderedCount() const;
    // Blocks until the background rendering has nothing left to do: every key name is rendered,
    // or there is no device to render for.
    void waitUntilRendered();

  private:
    using Clock = std::chrono::steady_clock;
    struct Link;
    Clock::time_point now() const;
    void log(const std::string& line);
    void work();
    // Renders the names in the helper process, caching each sound as it arrives; false when the
    // helper could not be used (what it delivered is kept).
    bool renderInHelper(const std::vector<std::string>& names);
    // With mutex_ held: the device to play on, opening a new one when a retry is due.
    std::shared_ptr<Link> usableLink();
    void startLink();
    // With mutex_ held: the device stops being used; the first failure costs one line.
    void giveUp(const std::shared_ptr<Link>& link, const std::string& reason);

    Options options_;
    std::mutex logMutex_;
    std::mutex playMutex_;  // one sound at a time

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    bool stopping_ = false;
    bool idle_ = false;  // the worker waits for work
    // The device in use or being opened; null while there is none.
    std::shared_ptr<Link> link_;
    // A device given up on whose thread has not returned from the system yet.
    std::shared_ptr<Link> lost_;
    OutputFormat renderFormat_;
    Clock::time_point lastOpenAttempt_{};
    int openAttempts_ = 0;
    bool failureReported_ = false;
    struct Cached {
        SoundSource source;
        std::shared_ptr<const PcmClip> clip;
    };
    // A name with no sound has an empty entry.
    std::map<std::string, std::optional<Cached>, std::less<>> cache_;
    std::deque<std::string> requests_;
    PlayReport lastPlay_;

    std::thread worker_;
};

}  // namespace melvanda
