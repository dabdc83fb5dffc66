#include "sound/piano_sound.h"

#include <malloc.h>
#include <pthread.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <iostream>

#include "music/tables.h"
#include "sound/alsa_output.h"
#include "sound/key_sound_helper.h"

namespace melvanda {

std::vector<std::filesystem::path> PianoSoundOptions::defaultWavDirectories() {
    namespace fs = std::filesystem;
    std::vector<fs::path> dirs{"."};
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        dirs.push_back(
            (exe.parent_path().parent_path() / "share/melvanda/sounds").lexically_normal());
    }
    const fs::path installed = fs::path(MELVANDA_DATADIR) / "sounds";
    if (dirs.back() != installed) {
        dirs.push_back(installed);
    }
    return dirs;
}

std::filesystem::path PianoSoundOptions::defaultKeySoundHelper() {
    namespace fs = std::filesystem;
    const fs::path helper = "melvanda-keysounds";
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    std::vector<fs::path> candidates;
    if (!ec) {
        candidates.push_back(exe.parent_path().parent_path() / "libexec/melvanda" / helper);
    }
    candidates.push_back(fs::path(MELVANDA_LIBEXECDIR) / helper);
    for (const fs::path& candidate : candidates) {
        if (fs::is_regular_file(candidate, ec)) {
            return candidate.lexically_normal();
        }
    }
    return {};
}

// One ALSA stream and the thread that alone opens, feeds and closes it. Calls into alsa-lib can
// take any time where a plugin waits on the system (a FIFO that nobody opens, a pipe that
// nobody reads, a sound server that stalls), and so they never run on a thread that the window
// waits for without a bound: the window's thread hands a clip over and waits for the result
// until a deadline, under this link's own mutex, which the link's thread never holds while it
// is inside alsa-lib. A link given up on is left to its thread, which closes the stream when
// alsa-lib returns and then ends; the link is shared, so it outlives the PianoSound if need be.
struct PianoSound::Link {
    enum class State { Opening, Open, Failed };

    std::mutex mutex;
    std::condition_variable changed;
    State state = State::Opening;
    Clock::time_point openStarted = Clock::now();
    OutputFormat format;
    std::string error;
    // The clip handed over and its deadline; the thread clears `clip` when it is done with it.
    std::shared_ptr<const PcmClip> clip;
    AlsaOutput::Deadline deadline;
    std::uint64_t handedOver = 0;
    std::uint64_t finished = 0;
    bool lastOk = false;
    Clock::time_point firstWrite;
    bool closing = false;  // asked to close the stream and end
    bool ended = false;    // the thread has closed the stream (or never opened one)

    static void run(const std::shared_ptr<Link>& link, const std::string& device,
                    OutputFormat wanted);
};

void PianoSound::Link::run(const std::shared_ptr<Link>& link, const std::string& device,
                           OutputFormat wanted) {
    // A pipe whose reader has gone (the file plugin writing into one) fails this thread's write
    // instead of raising the signal that would end the program.
    sigset_t pipeSignal;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipeSignal, nullptr);
    std::string error;
    std::unique_ptr<AlsaOutput> output = AlsaOutput::open(device, wanted, error);
    std::unique_lock lock(link->mutex);
    if (output) {
        link->state = State::Open;
        link->format = output->format();
        link->changed.notify_all();
        for (;;) {
            link->changed.wait(lock, [&] { return link->clip || link->closing; });
            if (link->closing) {
                break;
            }
            const std::shared_ptr<const PcmClip> clip = link->clip;
            const AlsaOutput::Deadline deadline = link->deadline;
            lock.unlock();
            Clock::time_point first{};
            error.clear();
            const bool ok = output->play(
                *clip, [&] { first = Clock::now(); }, deadline, error);
            lock.lock();
            link->clip.reset();
            link->lastOk = ok;
            link->firstWrite = first;
            ++link->finished;
            if (!ok) {
                break;
            }
            link->changed.notify_all();
        }
    }
    if (link->state != State::Failed) {
        link->state = State::Failed;
        link->error = error.empty() ? "the sound device was closed" : error;
    }
    link->changed.notify_all();
    lock.unlock();
    // Closing can take a moment (a sound server says goodbye); nobody waits for it but the
    // destructor, and that only for a while.
    output.reset();
    lock.lock();
    link->ended = true;
    link->changed.notify_all();
}

PianoSound::PianoSound(Options options) : options_(std::move(options)) {
    renderFormat_ = options_.format;
    {
        std::lock_guard lock(mutex_);
        startLink();
    }
    worker_ = std::thread([this] { work(); });
}

PianoSound::~PianoSound() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    // The worker only renders, reads regular files of bounded size and reads from the helper,
    // which it gives up on within a few tens of milliseconds of being asked: it ends soon.
    worker_.join();
    // An open stream is closed before the program goes on (the file plugin completes its file
    // then); a stream still opening, or one whose thread hangs in the system, is left to its
    // thread.
    for (const auto& link : {link_, lost_}) {
        if (!link) {
            continue;
        }
        std::unique_lock lock(link->mutex);
        link->closing = true;
        link->changed.notify_all();
        if (link == link_ && link->state != Link::State::Opening) {
            link->changed.wait_for(lock, std::chrono::seconds(1), [&] { return link->ended; });
        }
    }
}

PianoSound::Clock::time_point PianoSound::now() const {
    return options_.now ? options_.now() : Clock::now();
}

void PianoSound::log(const std::string& line) {
    std::lock_guard lock(logMutex_);
    std::ostream& out = options_.log != nullptr ? *options_.log : std::cerr;
    out << line << '\n' << std::flush;
}

void PianoSound::startLink() {
    ++openAttempts_;
    lastOpenAttempt_ = now();
    link_ = std::make_shared<Link>();
    // Detached: a thread that hangs in the system must not hold up the program's end. It owns
    // a share of the link, so nothing it touches goes away under it.
    std::thread(&Link::run, link_, options_.device, options_.format).detach();
}

std::shared_ptr<PianoSound::Link> PianoSound::usableLink() {
    if (link_) {
        return link_;
    }
    if (now() - lastOpenAttempt_ < options_.retryInterval) {
        return nullptr;
    }
    if (lost_) {
        std::lock_guard lock(lost_->mutex);
        if (lost_->state == Link::State::Opening || lost_->clip) {
            // The last stream's thread has not come back from opening or playing: opening
            // another beside it would only pile up threads on a device that does not answer.
            return nullptr;
        }
    }
    lost_.reset();
    startLink();
    return link_;
}

void PianoSound::giveUp(const std::shared_ptr<Link>& link, const std::string& reason) {
    if (link_ == link) {
        link_.reset();
        lost_ = link;
        lastOpenAttempt_ = now();
    }
    if (!failureReported_) {
        failureReported_ = true;
        log("melvanda: no sound: " + reason + "; key clicks stay silent");
    }
}

void PianoSound::work() {
    // Rendering is background work: let the window's thread win any contest for a core.
    setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), 10);
    // Sounds are rendered in the format the device settles on, if it opens in good time.
    std::shared_ptr<Link> first;
    {
        std::lock_guard lock(mutex_);
        first = link_;
    }
    bool deviceOpened = false;
    if (first) {
        std::unique_lock lock(first->mutex);
        first->changed.wait_until(lock, first->openStarted + options_.openWait,
                                  [&] { return first->state != Link::State::Opening; });
        const Link::State state = first->state;
        const std::string error = first->error;
        const OutputFormat format = first->format;
        lock.unlock();
        std::lock_guard own(mutex_);
        if (state == Link::State::Open) {
            renderFormat_ = format;
            deviceOpened = true;
        } else if (state == Link::State::Failed) {
            giveUp(first, error);
        }
    }

    std::vector<std::string> ahead;
    if (options_.renderAhead) {
        for (const std::string& name : makeKeySoundNames()) {
            if (!name.empty()) {
                ahead.push_back(name);
            }
        }
    }
    // In this process, made when first needed: normally never, the helper renders.
    std::optional<KeySoundRenderer> renderer;
    bool helperTried = options_.keySoundHelper.empty();
    for (;;) {
        std::vector<std::string> wanted;
        {
            std::unique_lock lock(mutex_);
            for (;;) {
                if (stopping_) {
                    return;
                }
                const auto add = [&](const std::string& name) {
                    if (cache_.count(name) == 0 &&
                        std::find(wanted.begin(), wanted.end(), name) == wanted.end()) {
                        wanted.push_back(name);
                    }
                };
                std::for_each(requests_.begin(), requests_.end(), add);
                requests_.clear();
                // play() asks for a sound only while a device is open: one that opened late
                // sets the format instead of the first.
                if (!deviceOpened && !wanted.empty() && link_) {
                    std::lock_guard linkLock(link_->mutex);
                    if (link_->state == Link::State::Open) {
                        renderFormat_ = link_->format;
                    }
                }
                deviceOpened = deviceOpened || !wanted.empty();
                if (deviceOpened) {
                    std::for_each(ahead.begin(), ahead.end(), add);
                }
                if (!wanted.empty()) {
                    idle_ = false;
                    break;
                }
                if (!idle_) {
                    if (renderer && options_.renderAhead) {
                        // Every key is cached: the SoundFont's samples are no longer needed,
                        // and the heap they leave is handed back.
                        lock.unlock();
                        renderer->releaseSoundFont();
                        malloc_trim(0);
                        lock.lock();
                    }
                    idle_ = true;
                    changed_.notify_all();
                    continue;
                }
                changed_.wait(lock);
            }
        }
        if (!helperTried && wanted.size() > 1) {
            helperTried = true;
            renderInHelper(wanted);
            continue;
        }
        if (!renderer) {
            renderer.emplace(KeySoundSettings{options_.wavDirectories, options_.soundFontDirectory,
                                              renderFormat_},
                             [this](const std::string& line) { log(line); });
        }
        const std::string& name = wanted.front();
        std::optional<Cached> cached;
        if (const std::optional<KeySound> sound = renderer->render(name)) {
            cached = Cached{sound->source, std::make_shared<const PcmClip>(toPcm(*sound->clip))};
        }
        {
            std::lock_guard lock(mutex_);
            cache_.emplace(name, std::move(cached));
        }
        changed_.notify_all();
    }
}

bool PianoSound::renderInHelper(const std::vector<std::string>& names) {
    std::string error;
    const auto helper = KeySoundHelper::start(
        options_.keySoundHelper,
        KeySoundSettings{options_.wavDirectories, options_.soundFontDirectory, renderFormat_},
        names, error);
    if (!helper) {
        log("melvanda: " + error + "; key sounds are rendered in the program itself");
        return false;
    }
    const auto stop = [this] {
        std::lock_guard lock(mutex_);
        return stopping_;
    };
    for (;;) {
        KeySoundHelper::Record record = helper->next(stop);
        using Kind = KeySoundHelper::Record::Kind;
        switch (record.kind) {
            case Kind::Sound:
                if (std::find(names.begin(), names.end(), record.name) != names.end()) {
                    std::optional<Cached> cached;
                    if (record.source) {
                        cached = Cached{*record.source, std::move(record.clip)};
                    }
                    {
                        std::lock_guard lock(mutex_);
                        cache_.emplace(std::move(record.name), std::move(cached));
                    }
                    changed_.notify_all();
                }
                break;
            case Kind::Log:
                log(record.text);
                break;
            case Kind::End:
                return true;
            case Kind::Failed:
                if (!stop()) {
                    log("melvanda: the key sound helper " + options_.keySoundHelper.string() +
                        " failed (" + record.text +
                        "); key sounds are rendered in the program itself");
                }
                return false;
        }
    }
}

void PianoSound::play(std::string_view name) {
    playStarting(name, {});
}

void PianoSound::playStarting(std::string_view name, const std::function<void()>& starting) {
    const auto start = Clock::now();
    std::lock_guard playLock(playMutex_);
    PlayReport report;
    std::shared_ptr<Link> link;
    {
        std::lock_guard lock(mutex_);
        lastPlay_ = report;
        if (name.empty()) {
            return;
        }
        link = usableLink();
    }
    if (!link) {
        return;
    }

    // A device still opening is waited for only briefly after its open began.
    Link::State state;
    OutputFormat format;
    std::string error;
    {
        std::unique_lock lock(link->mutex);
        link->changed.wait_until(lock, link->openStarted + options_.openWait,
                                 [&] { return link->state != Link::State::Opening; });
        state = link->state;
        format = link->format;
        error = link->error;
    }
    if (state != Link::State::Open) {
        std::lock_guard lock(mutex_);
        if (state == Link::State::Failed) {
            giveUp(link, error);
        } else if (!failureReported_) {
            failureReported_ = true;
            log("melvanda: no sound yet: the ALSA device \"" + options_.device +
                "\" is still opening; key clicks stay silent until it opens");
        }
        return;
    }

    std::shared_ptr<const PcmClip> clip;
    {
        std::unique_lock lock(mutex_);
        auto found = cache_.find(name);
        if (found == cache_.end()) {
            requests_.emplace_back(name);
            changed_.notify_all();
            changed_.wait_until(lock, start + options_.renderWait, [&] {
                found = cache_.find(name);
                return found != cache_.end() || stopping_;
            });
            if (found == cache_.end()) {
                return;
            }
        }
        if (!found->second) {
            return;
        }
        report.source = found->second->source;
        clip = found->second->clip;
    }
    // A device reopened after a failure may have settled on another format than the one the
    // sounds were rendered in.
    if (OutputFormat{clip->rate, clip->channels} != format) {
        clip = std::make_shared<const PcmClip>(toPcm(convertClip(toFloat(*clip), format)));
    }
    report.frames = clip->frames();

    // The device gets the sound's own length and a margin to take it; the wait here ends a
    // little after that, so that the device's thread, which keeps the same deadline, normally
    // reports the failure itself and closes the stream.
    const auto length =
        std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(clip->seconds()));
    const AlsaOutput::Deadline deadline = Clock::now() + length + options_.playMargin;
    bool finished = false;
    bool ok = false;
    if (starting) {
        starting();
    }
    {
        std::unique_lock lock(link->mutex);
        if (link->state == Link::State::Open && !link->clip) {
            link->clip = clip;
            link->deadline = deadline;
            const std::uint64_t job = ++link->handedOver;
            link->changed.notify_all();
            finished = link->changed.wait_until(lock, deadline + std::chrono::milliseconds(100),
                                                [&] { return link->finished == job; });
            ok = finished && link->lastOk;
            if (finished && link->firstWrite != Clock::time_point{}) {
                report.toFirstWrite = link->firstWrite - start;
            }
            error = link->error;
        } else {
            error = link->error;
            finished = true;
        }
    }
    std::lock_guard lock(mutex_);
    report.played = ok;
    lastPlay_ = report;
    if (ok) {
        failureReported_ = false;
        return;
    }
    if (!finished) {
        // The device's thread hangs inside the system. It is asked to close the stream as
        // soon as it gets out; the click returns now.
        {
            std::lock_guard linkLock(link->mutex);
            link->closing = true;
            link->changed.notify_all();
        }
        char seconds[32];
        std::snprintf(seconds, sizeof seconds, "%.1f",
                      std::chrono::duration<double>(length + options_.playMargin).count());
        error = std::string("the sound device did not take the sound within ") + seconds + " s";
    }
    giveUp(link, error);
}

PianoSound::PlayReport PianoSound::lastPlay() const {
    std::lock_guard lock(mutex_);
    return lastPlay_;
}

int PianoSound::deviceOpenAttempts() const {
    std::lock_guard lock(mutex_);
    return openAttempts_;
}

std::size_t PianoSound::renderedCount() const {
    std::lock_guard lock(mutex_);
    return cache_.size();
}

void PianoSound::waitUntilRendered() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return idle_ || stopping_; });
}

}  // namespace melvanda
