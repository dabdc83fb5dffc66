#include "microphone/alsa_microphone.h"

#include <alsa/asoundlib.h>

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "listen/chord_presence.h"
#include "listen/note_detector.h"

namespace melvanda {

namespace {

using Clock = std::chrono::steady_clock;

// alsa-lib prints several lines of its own for a missing device; the listener is told in one.
// The handler must be a real variadic function.
void quietAlsa(const char*, int, const char*, int, const char*, ...) {}

void silenceAlsa() {
    static std::once_flag once;
    std::call_once(once, [] { snd_lib_error_set_handler(quietAlsa); });
}

struct PcmCloser {
    snd_pcm_t* pcm = nullptr;
    ~PcmCloser() {
        if (pcm != nullptr) {
            snd_pcm_close(pcm);
        }
    }
};

// 16-bit mono at `rate`, read `periodFrames` at a time. A read returns as soon as one period is
// in, so the buffer behind it adds no delay: it is many periods long, so that a capture thread
// held up by a busy machine finds its sound still there rather than lost to an overrun (which
// cuts into a note, or makes a held one sound as if struck again).
int setUpCapture(snd_pcm_t* pcm, unsigned rate, unsigned periodFrames) {
    snd_pcm_hw_params_t* hw = nullptr;
    snd_pcm_hw_params_alloca(&hw);
    snd_pcm_uframes_t period = periodFrames;
    snd_pcm_uframes_t buffer = 32 * snd_pcm_uframes_t{periodFrames};
    int dir = 0;
    int err = 0;
    if ((err = snd_pcm_hw_params_any(pcm, hw)) < 0 ||
        (err = snd_pcm_hw_params_set_rate_resample(pcm, hw, 1)) < 0 ||
        (err = snd_pcm_hw_params_set_access(pcm, hw, SND_PCM_ACCESS_RW_INTERLEAVED)) < 0 ||
        (err = snd_pcm_hw_params_set_format(pcm, hw, SND_PCM_FORMAT_S16)) < 0 ||
        (err = snd_pcm_hw_params_set_channels(pcm, hw, 1)) < 0 ||
        (err = snd_pcm_hw_params_set_rate(pcm, hw, rate, 0)) < 0 ||
        (err = snd_pcm_hw_params_set_period_size_near(pcm, hw, &period, &dir)) < 0 ||
        (err = snd_pcm_hw_params_set_buffer_size_near(pcm, hw, &buffer)) < 0) {
        return err;
    }
    return snd_pcm_hw_params(pcm, hw);
}

}  // namespace

struct AlsaMicrophone::Capture {
    HeardNoteListener* listener;
    std::string device;
    AlsaMicrophoneOptions options;
    std::atomic<bool> stopping{false};

    // Held while the listener is called: close() takes it to know that no call is under way
    // and none will come. Recursive, for a listener that closes from within its call.
    std::recursive_mutex delivering;
    bool closed = false;

    std::mutex mutex;
    std::condition_variable finishedChanged;
    bool finished = false;
    struct OwnSound {
        int note;
        std::chrono::milliseconds length;
    };
    std::vector<OwnSound> ownSounds;  // told, not yet handed to the detector and chord listener
    struct Stack {
        std::vector<int> keys;
        bool anyOctave = false;
    };
    std::optional<Stack> stack;  // told, not yet handed to the chord listener

    std::thread thread;

    void run();
    bool capture(snd_pcm_t* pcm, std::string& error);
    void deliver(const std::vector<StackHearing::Report>& heard);
    void fail(MicrophoneTrouble trouble, const std::string& message);
};

void AlsaMicrophone::Capture::deliver(const std::vector<StackHearing::Report>& heard) {
    std::lock_guard lock(delivering);
    const auto now = Clock::now();
    for (const StackHearing::Report& report : heard) {
        if (closed) {
            return;
        }
        if (report.chord) {
            listener->chordStruck(report.struck.verdict.present, report.struck.verdict.extraNote,
                                  now);
        } else {
            listener->noteHeard(report.note.note, now);
        }
    }
}

void AlsaMicrophone::Capture::fail(MicrophoneTrouble trouble, const std::string& message) {
    std::lock_guard lock(delivering);
    if (!closed) {
        closed = true;
        listener->listeningFailed(trouble, message);
    }
}

void AlsaMicrophone::Capture::run() {
    silenceAlsa();
    PcmCloser closer;
    const std::string quoted = "ALSA capture device \"" + device + "\"";
    // Non-blocking: a device that another program holds fails at once instead of waiting.
    int err = snd_pcm_open(&closer.pcm, device.c_str(), SND_PCM_STREAM_CAPTURE, SND_PCM_NONBLOCK);
    std::string error;
    // A device that is not there is missing; one that opens and gives nothing has ended.
    MicrophoneTrouble trouble = MicrophoneTrouble::Unreadable;
    if (err < 0) {
        closer.pcm = nullptr;
        error = "cannot open " + quoted + " (" + snd_strerror(err) + ")";
        if (err == -ENOENT || err == -ENODEV || err == -ENXIO) {
            trouble = MicrophoneTrouble::Missing;
        }
    } else if ((err = setUpCapture(closer.pcm, options.rate, options.periodFrames)) < 0) {
        error = "cannot set up " + quoted + " for 16-bit mono capture at " +
                std::to_string(options.rate) + " Hz (" + snd_strerror(err) + ")";
    } else if (!capture(closer.pcm, error)) {
        error = quoted + " " + error;
        trouble = MicrophoneTrouble::Ended;
    }
    if (!error.empty() && !stopping) {
        fail(trouble, error);
    }
    std::lock_guard lock(mutex);
    finished = true;
    finishedChanged.notify_all();
}

bool AlsaMicrophone::Capture::capture(snd_pcm_t* pcm, std::string& error) {
    unsigned rate = options.rate;
    {
        snd_pcm_hw_params_t* params = nullptr;
        if (snd_pcm_hw_params_malloc(&params) == 0) {
            int dir = 0;
            unsigned actual = 0;
            if (snd_pcm_hw_params_current(pcm, params) == 0 &&
                snd_pcm_hw_params_get_rate(params, &actual, &dir) == 0 && actual > 0) {
                rate = actual;
            }
            snd_pcm_hw_params_free(params);
        }
    }
    NoteDetector detector(rate);
    StackHearing hearing(rate);
    std::vector<StackHearing::Report> reports;
    std::vector<std::int16_t> pcmFrames(options.periodFrames);
    std::vector<float> samples(options.periodFrames);
    std::vector<HeardNote> heard;
    std::vector<OwnSound> told;
    int err = snd_pcm_start(pcm);
    if (err < 0) {
        error = std::string("cannot start (") + snd_strerror(err) + ")";
        return false;
    }
    auto lastSound = Clock::now();
    int failures = 0;
    while (!stopping) {
        const snd_pcm_sframes_t n = snd_pcm_readi(pcm, pcmFrames.data(), options.periodFrames);
        if (n == -EAGAIN || n == 0) {
            if (Clock::now() - lastSound > options.stallLimit) {
                error = "stopped delivering sound";
                return false;
            }
            // Short waits, so that close() is seen within them.
            snd_pcm_wait(pcm, 50);
            continue;
        }
        if (n < 0) {
            // An overrun (the thread was held up) or a suspend is recovered; anything that keeps
            // failing is the end of the device.
            if (++failures > 8 || snd_pcm_recover(pcm, static_cast<int>(n), 1) < 0 ||
                snd_pcm_start(pcm) < 0) {
                error = std::string("failed (") + snd_strerror(static_cast<int>(n)) + ")";
                return false;
            }
            continue;
        }
        failures = 0;
        lastSound = Clock::now();
        std::optional<Stack> newStack;
        {
            std::lock_guard lock(mutex);
            told.swap(ownSounds);
            newStack.swap(stack);
        }
        if (newStack) {
            hearing.setStack(std::move(newStack->keys), newStack->anyOctave);
        }
        if (!told.empty()) {
            // The sound starts now, which is the newest frame the device holds for us.
            const snd_pcm_sframes_t waiting = std::max<snd_pcm_sframes_t>(0, snd_pcm_avail(pcm));
            for (const OwnSound& own : told) {
                const std::int64_t start = detector.framesFed() + n + waiting;
                const auto length = static_cast<double>(own.length.count());
                detector.ownSound(own.note, start, length);
                hearing.ownSound(own.note, start, length);
            }
            told.clear();
        }
        for (snd_pcm_sframes_t i = 0; i < n; ++i) {
            samples[static_cast<std::size_t>(i)] =
                pcmFrames[static_cast<std::size_t>(i)] / 32768.0f;
        }
        heard.clear();
        detector.feed({samples.data(), static_cast<std::size_t>(n)}, heard);
        reports.clear();
        hearing.feed({samples.data(), static_cast<std::size_t>(n)}, heard, reports);
        if (!reports.empty()) {
            deliver(reports);
        }
    }
    return true;
}

AlsaMicrophone::AlsaMicrophone(HeardNoteListener& listener, AlsaMicrophoneOptions options)
    : listener_(listener), options_(options) {}

AlsaMicrophone::~AlsaMicrophone() {
    close();
}

void AlsaMicrophone::open(const std::string& device) {
    close();
    auto capture = std::make_shared<Capture>();
    capture->listener = &listener_;
    capture->device = device;
    capture->options = options_;
    {
        std::lock_guard lock(captureMutex_);
        capture->stack = Capture::Stack{stack_, anyOctave_};
    }
    // The thread keeps the capture alive after a close() that stopped waiting for it.
    capture->thread = std::thread([capture] { capture->run(); });
    std::lock_guard lock(captureMutex_);
    capture_ = std::move(capture);
}

void AlsaMicrophone::setStack(std::vector<int> keys, bool anyOctave) {
    std::shared_ptr<Capture> capture;
    {
        std::lock_guard lock(captureMutex_);
        stack_ = keys;
        anyOctave_ = anyOctave;
        capture = capture_;
    }
    if (capture) {
        std::lock_guard lock(capture->mutex);
        capture->stack = Capture::Stack{std::move(keys), anyOctave};
    }
}

void AlsaMicrophone::close() {
    std::shared_ptr<Capture> capture;
    {
        std::lock_guard lock(captureMutex_);
        capture = std::move(capture_);
    }
    if (!capture) {
        return;
    }
    capture->stopping = true;
    {
        std::lock_guard lock(capture->delivering);
        capture->closed = true;
    }
    if (capture->thread.get_id() == std::this_thread::get_id()) {
        capture->thread.detach();  // closed by the listener, from within its call
        return;
    }
    std::unique_lock lock(capture->mutex);
    if (capture->finishedChanged.wait_for(lock, options_.closeLimit,
                                          [&] { return capture->finished; })) {
        lock.unlock();
        capture->thread.join();
    } else {
        lock.unlock();
        capture->thread.detach();  // stuck in the driver; it ends on its own
    }
}

void AlsaMicrophone::ownSound(int note, std::chrono::milliseconds length) {
    std::shared_ptr<Capture> capture;
    {
        std::lock_guard lock(captureMutex_);
        capture = capture_;
    }
    if (capture) {
        std::lock_guard lock(capture->mutex);
        capture->ownSounds.push_back({note, length});
    }
}

}  // namespace melvanda
