#include "sound/piano_sound.h"

#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <iostream>

#include "music/tables.h"
#include "sound/alsa_output.h"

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

PianoSound::PianoSound(Options options) : options_(std::move(options)) {
    renderFormat_ = options_.format;
    worker_ = std::thread([this] { work(); });
}

PianoSound::~PianoSound() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    worker_.join();
}

PianoSound::Clock::time_point PianoSound::now() const {
    return options_.now ? options_.now() : Clock::now();
}

void PianoSound::log(const std::string& line) {
    std::lock_guard lock(logMutex_);
    std::ostream& out = options_.log != nullptr ? *options_.log : std::cerr;
    out << line << '\n' << std::flush;
}

bool PianoSound::tryOpenDevice() {
    ++openAttempts_;
    lastOpenAttempt_ = now();
    std::string error;
    device_ = AlsaOutput::open(options_.device, options_.format, error);
    if (!device_ && !failureReported_) {
        failureReported_ = true;
        log("melvanda: no sound: " + error + "; key clicks stay silent");
    }
    return device_ != nullptr;
}

void PianoSound::work() {
    // Rendering is background work: let the window's thread win any contest for a core.
    setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), 10);
    {
        std::lock_guard lock(mutex_);
        tryOpenDevice();
        if (device_) {
            renderFormat_ = device_->format();
        }
        deviceStepDone_ = true;
    }
    changed_.notify_all();

    KeySoundRenderer renderer(
        KeySoundSettings{options_.wavDirectories, options_.soundFontDirectory, renderFormat_},
        [this](const std::string& line) { log(line); });
    std::vector<std::string> ahead;
    if (options_.renderAhead) {
        for (const std::string& name : makeKeySoundNames()) {
            if (!name.empty()) {
                ahead.push_back(name);
            }
        }
    }
    std::size_t next = 0;
    for (;;) {
        std::string name;
        {
            std::unique_lock lock(mutex_);
            for (;;) {
                if (stopping_) {
                    return;
                }
                while (!requests_.empty() && cache_.count(requests_.front()) != 0) {
                    requests_.pop_front();
                }
                if (!requests_.empty()) {
                    name = requests_.front();
                    break;
                }
                while (next < ahead.size() && cache_.count(ahead[next]) != 0) {
                    ++next;
                }
                if (next < ahead.size()) {
                    name = ahead[next];
                    break;
                }
                if (!aheadDone_) {
                    if (options_.renderAhead) {
                        // Every key is cached: the SoundFont's samples are no longer needed,
                        // and the heap they leave is handed back.
                        lock.unlock();
                        renderer.releaseSoundFont();
                        malloc_trim(0);
                        lock.lock();
                    }
                    aheadDone_ = true;
                    changed_.notify_all();
                    continue;
                }
                changed_.wait(lock);
            }
        }
        std::optional<KeySound> sound = renderer.render(name);
        {
            std::lock_guard lock(mutex_);
            cache_.emplace(name, std::move(sound));
        }
        changed_.notify_all();
    }
}

void PianoSound::play(std::string_view name) {
    const auto start = Clock::now();
    std::lock_guard playLock(playMutex_);
    PlayReport report;
    std::shared_ptr<const SoundClip> clip;
    AlsaOutput* device = nullptr;
    {
        std::unique_lock lock(mutex_);
        lastPlay_ = report;
        if (name.empty()) {
            return;
        }
        changed_.wait(lock, [this] { return deviceStepDone_; });
        if (!device_ && now() - lastOpenAttempt_ >= options_.retryInterval) {
            tryOpenDevice();
        }
        if (!device_) {
            return;
        }
        device = device_.get();
        auto found = cache_.find(name);
        if (found == cache_.end()) {
            requests_.emplace_back(name);
            changed_.notify_all();
            changed_.wait(lock, [&] {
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
    SoundClip converted;
    const SoundClip* toPlay = clip.get();
    if (OutputFormat{clip->rate, clip->channels} != device->format()) {
        converted = convertClip(*clip, device->format());
        toPlay = &converted;
    }
    report.frames = toPlay->frames();
    std::string error;
    const bool ok = device->play(
        *toPlay, [&] { report.toFirstWrite = Clock::now() - start; }, error);
    std::lock_guard lock(mutex_);
    report.played = ok;
    lastPlay_ = report;
    if (ok) {
        failureReported_ = false;
        return;
    }
    device_.reset();
    lastOpenAttempt_ = now();
    if (!failureReported_) {
        failureReported_ = true;
        log("melvanda: no sound: " + error + "; key clicks stay silent");
    }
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
    changed_.wait(lock, [this] { return aheadDone_ || stopping_; });
}

}  // namespace melvanda
