/*
 * Carries finished key sounds from a helper process to the program over one pipe. The helper
 * writes records, each a fixed 32-byte header followed by a text (a name or a log line) and, for a
 * sound, its 16-bit samples. The program starts the helper with a command line that
 * keySoundHelperArguments builds and parseKeySoundHelperArguments reads back, then calls next
 * until it gets End or Failed. next checks each header against fixed limits before it allocates or
 * reads the rest. End and Failed both close the pipe and reap the helper, after which next only
 * fails.
 */
#include "sound/key_sound_helper.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

extern char** environ;

namespace melvanda {

namespace {

// Both ends are the same build on the same machine: the header goes as it is in memory.
struct Header {
    char magic[4] = {'M', 'K', 'S', '1'};
    char kind = 0;  // 'S' a sound, 'N' no sound for the name, 'L' a log line
    std::uint8_t source = 0;
    std::uint16_t reserved = 0;
    std::uint32_t textLength = 0;  // the name, or the log line
    std::uint32_t rate = 0;
    std::uint32_t channels = 0;
    // A count of int16 samples over all channels, not of frames.
    std::uint64_t samples = 0;
};
// Fixes the size that both ends read and write, so a layout change fails to compile.
static_assert(sizeof(Header) == 32);

// These bound what one header can make the reader allocate or accept.
constexpr std::uint32_t maxText = 4096;
constexpr std::uint32_t maxRate = 768000;
constexpr std::uint32_t maxChannels = 8;

// Loops because write may take only part of the buffer. An interrupted write is retried, and an
// error or a zero-byte write gives false.
bool writeAll(int fd, const void* data, std::size_t size) {
    const auto* bytes = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = ::write(fd, bytes, size);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        bytes += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// header is taken by value and completed here, so callers set only kind and source. The samples go
// raw, two bytes each, as next reads them.
bool writeRecord(int fd, Header header, std::string_view text, const PcmClip* clip) {
    header.textLength = static_cast<std::uint32_t>(text.size());
    if (clip != nullptr) {
        header.rate = clip->rate;
        header.channels = clip->channels;
        header.samples = clip->samples.size();
    }
    return writeAll(fd, &header, sizeof header) && writeAll(fd, text.data(), text.size()) &&
           (clip == nullptr ||
            writeAll(fd, clip->samples.data(), clip->samples.size() * sizeof(std::int16_t)));
}

}  // namespace

bool writeKeySound(int fd, std::string_view name, const std::optional<KeySound>& sound) {
    Header header;
    // A missing sound and a sound without a clip both become an 'N' record carrying only the name,
    // which next turns into a Sound record with no source.
    if (!sound || !sound->clip) {
        header.kind = 'N';
        return writeRecord(fd, header, name, nullptr);
    }
    header.kind = 'S';
    header.source = static_cast<std::uint8_t>(sound->source);
    const PcmClip pcm = toPcm(*sound->clip);
    return writeRecord(fd, header, name, &pcm);
}

bool writeLogLine(int fd, std::string_view line) {
    Header header;
    header.kind = 'L';
    // Cut to maxText bytes, the most next accepts, so a long line does not make the reader fail
    // the helper.
    return writeRecord(fd, header, line.substr(0, maxText), nullptr);
}

std::vector<std::string> keySoundHelperArguments(const KeySoundSettings& settings,
                                                 const std::vector<std::string>& names) {
    // For example, 44100 Hz stereo, SoundFont directory sf, WAV directories a and b, and the name
    // C4 give 44100 2 sf 2 a b C4.
    std::vector<std::string> args{
        std::to_string(settings.format.rate), std::to_string(settings.format.channels),
        settings.soundFontDirectory.string(), std::to_string(settings.wavDirectories.size())};
    for (const auto& dir : settings.wavDirectories) {
        args.push_back(dir.string());
    }
    args.insert(args.end(), names.begin(), names.end());
    return args;
}

std::optional<std::pair<KeySoundSettings, std::vector<std::string>>> parseKeySoundHelperArguments(
    const std::vector<std::string>& arguments) {
    // Only digits, and at most nine of them, so stoul can neither overflow nor throw. The value
    // must lie in 1..max, so zero is refused here.
    const auto number = [](const std::string& text, unsigned long max) -> std::optional<unsigned> {
        if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos ||
            text.size() > 9) {
            return std::nullopt;
        }
        const unsigned long value = std::stoul(text);
        return value >= 1 && value <= max ? std::optional(static_cast<unsigned>(value))
                                          : std::nullopt;
    };
    if (arguments.size() < 4) {
        return std::nullopt;
    }
    const auto rate = number(arguments[0], maxRate);
    const auto channels = number(arguments[1], maxChannels);
    // A WAV directory count of zero is let through separately, since number refuses zero; at most
    // 64 directories are allowed.
    const auto wavCount = arguments[3] == "0" ? std::optional(0u) : number(arguments[3], 64);
    // The count must not point past the arguments. Nothing after the directories means no names,
    // which is accepted.
    if (!rate || !channels || !wavCount || arguments.size() < 4 + *wavCount) {
        return std::nullopt;
    }
    KeySoundSettings settings{{}, arguments[2], OutputFormat{*rate, *channels}};
    const auto names = arguments.begin() + 4 + *wavCount;
    settings.wavDirectories.assign(arguments.begin() + 4, names);
    return std::pair{settings, std::vector<std::string>(names, arguments.end())};
}

std::unique_ptr<KeySoundHelper> KeySoundHelper::start(const std::filesystem::path& program,
                                                      const KeySoundSettings& settings,
                                                      const std::vector<std::string>& names,
                                                      std::string& error) {
    int fds[2];
    // O_CLOEXEC keeps both ends out of anything this process runs. The write end reaches the
    // helper only through the dup2 below, which clears the flag on its standard output.
    if (pipe2(fds, O_CLOEXEC) != 0) {
        error = std::string("no pipe (") + std::strerror(errno) + ")";
        return nullptr;
    }
    std::vector<std::string> args = keySoundHelperArguments(settings, names);
    args.insert(args.begin(), program.string());
    std::vector<char*> argv;
    for (auto& arg : args) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    // Nothing of the program's (its display connection, its sound device) reaches the helper.
    posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigemptyset(&none);
    sigset_t pipeSignal;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    // An empty mask, so the helper does not inherit signals blocked in the calling thread.
    posix_spawnattr_setsigmask(&attributes, &none);
    // A helper whose reader has gone ends at its next write.
    posix_spawnattr_setsigdefault(&attributes, &pipeSignal);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    pid_t pid = 0;
    const int spawned =
        posix_spawn(&pid, program.c_str(), &actions, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    // The parent's copy of the write end is closed at once; while it stays open, the read end
    // never sees end of stream when the helper exits.
    close(fds[1]);
    if (spawned != 0) {
        close(fds[0]);
        error = "cannot start " + program.string() + " (" + std::strerror(spawned) + ")";
        return nullptr;
    }
    return std::unique_ptr<KeySoundHelper>(new KeySoundHelper(pid, fds[0]));
}

KeySoundHelper::~KeySoundHelper() {
    end(false);
}

// Calling this again does nothing, since fd_ and pid_ are set to −1.
void KeySoundHelper::end(bool finished) {
    if (fd_ >= 0) {
        close(fd_);
        fd_ = -1;
    }
    if (pid_ > 0) {
        // A helper that has sent everything is exiting; one that has not is not waited for.
        if (!finished) {
            // SIGKILL comes first so that waiting on a helper that still runs cannot block;
            // waitpid then reaps it either way.
            kill(pid_, SIGKILL);
        }
        int status = 0;
        while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
        pid_ = -1;
    }
}

// Polls in 50 ms slices and asks stop before each one. quiet grows by 50 ms for each poll that
// returns nothing, so the default 10 s stall is 200 empty polls. The count starts over on every
// call, so stall bounds each wait, not a whole record. A closed write end also makes poll report
// ready, and the following read then sees end of stream.
bool KeySoundHelper::readable(const std::function<bool()>& stop, std::chrono::milliseconds stall,
                              std::string& error) {
    constexpr auto slice = std::chrono::milliseconds(50);
    for (auto quiet = std::chrono::milliseconds(0);; quiet += slice) {
        if (stop && stop()) {
            error = "stopped";
            return false;
        }
        if (quiet >= stall) {
            error = "it stopped sending";
            return false;
        }
        pollfd p{fd_, POLLIN, 0};
        const int ready = poll(&p, 1, static_cast<int>(slice.count()));
        if (ready > 0) {
            return true;
        }
        if (ready < 0 && errno != EINTR) {
            error = std::string("cannot wait for it (") + std::strerror(errno) + ")";
            return false;
        }
    }
}

// Each chunk waits through readable first, so stop and stall apply between partial reads. End of
// stream in the middle is an error.
bool KeySoundHelper::read(void* data, std::size_t size, const std::function<bool()>& stop,
                          std::chrono::milliseconds stall, std::string& error) {
    auto* bytes = static_cast<char*>(data);
    while (size > 0) {
        if (!readable(stop, stall, error)) {
            return false;
        }
        const ssize_t n = ::read(fd_, bytes, size);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            error = n == 0 ? std::string("it ended early")
                           : std::string("cannot read from it (") + std::strerror(errno) + ")";
            return false;
        }
        bytes += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

KeySoundHelper::Record KeySoundHelper::next(const std::function<bool()>& stop,
                                            std::chrono::milliseconds stall) {
    Record record;
    const auto fail = [&](std::string why) {
        end(false);
        record.kind = Record::Kind::Failed;
        record.text = std::move(why);
        return record;
    };
    if (fd_ < 0) {
        return fail("it has ended");
    }
    // The end of the stream between two records is the normal end.
    std::string error;
    if (!readable(stop, stall, error)) {
        return fail(error);
    }
    Header header;
    auto* bytes = reinterpret_cast<char*>(&header);
    ssize_t n = 0;
    // One byte is read first. End of stream here, at a record boundary, is the normal End; after
    // this byte, end of stream fails through read.
    do {
        n = ::read(fd_, bytes, 1);
    } while (n < 0 && errno == EINTR);
    if (n == 0) {
        end(true);
        record.kind = Record::Kind::End;
        return record;
    }
    if (n < 0) {
        return fail(std::string("cannot read from it (") + std::strerror(errno) + ")");
    }
    if (!read(bytes + 1, sizeof header - 1, stop, stall, error)) {
        return fail(error);
    }
    const Header expected;
    const bool sound = header.kind == 'S';
    // Every header is checked before its text or samples are allocated. A sound holds at most four
    // seconds, for example 352800 samples at 44100 Hz stereo, with the product taken in 64 bits.
    // It must be whole frames, and its source must be at most Synthesis. 'N' and 'L' records are
    // checked only for magic, kind and length.
    if (std::memcmp(header.magic, expected.magic, sizeof header.magic) != 0 ||
        (header.kind != 'S' && header.kind != 'N' && header.kind != 'L') ||
        header.textLength > maxText ||
        (sound && (header.rate == 0 || header.rate > maxRate || header.channels == 0 ||
                   header.channels > maxChannels || header.samples % header.channels != 0 ||
                   header.samples > std::uint64_t{header.rate} * header.channels * 4 ||
                   header.source > static_cast<std::uint8_t>(SoundSource::Synthesis)))) {
        return fail("it sent what is not a key sound");
    }
    std::string text(header.textLength, '\0');
    if (!read(text.data(), text.size(), stop, stall, error)) {
        return fail(error);
    }
    if (header.kind == 'L') {
        record.kind = Record::Kind::Log;
        record.text = std::move(text);
        return record;
    }
    record.kind = Record::Kind::Sound;
    record.name = std::move(text);
    // An 'N' record stays a Sound with a name but no source and no clip.
    if (sound) {
        auto clip = std::make_shared<PcmClip>();
        clip->rate = header.rate;
        clip->channels = header.channels;
        clip->samples.resize(header.samples);
        if (!read(clip->samples.data(), clip->samples.size() * sizeof(std::int16_t), stop, stall,
                  error)) {
            return fail(error);
        }
        record.source = static_cast<SoundSource>(header.source);
        record.clip = std::move(clip);
    }
    return record;
}

}  // namespace melvanda
