#pragma once

// Key sounds rendered in a helper process (melvanda-keysounds). The SoundFont synthesiser costs
// far more memory than the sounds it makes: its libraries, its voices and the SoundFont's
// samples. In a process of their own they are all gone the moment the last key is rendered,
// and the program keeps only the finished 16-bit sounds, which arrive one by one through a pipe.

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sound/clip.h"
#include "sound/key_sounds.h"

namespace melvanda {

// The helper's side: one record per name (with no sound for a name that has none) and one per
// log line, on `fd`. False when the reader has gone.
bool writeKeySound(int fd, std::string_view name, const std::optional<KeySound>& sound);
bool writeLogLine(int fd, std::string_view line);

// The helper's command line: rate, channels, the SoundFont directory, the number of WAV
// directories, those directories, then the names in the order to render them.
std::vector<std::string> keySoundHelperArguments(const KeySoundSettings& settings,
                                                 const std::vector<std::string>& names);
// The settings and names of such a command line (without the program name); null when it is
// not one.
std::optional<std::pair<KeySoundSettings, std::vector<std::string>>> parseKeySoundHelperArguments(
    const std::vector<std::string>& arguments);

// A running helper, read record by record. Destruction ends it if it still runs and reaps it.
class KeySoundHelper {
  public:
    // Starts `program` on the names; null with `error` saying why when it cannot be started.
    static std::unique_ptr<KeySoundHelper> start(const std::filesystem::path& program,
                                                 const KeySoundSettings& settings,
                                                 const std::vector<std::string>& names,
                                                 std::string& error);
    ~KeySoundHelper();
    KeySoundHelper(const KeySoundHelper&) = delete;
    KeySoundHelper& operator=(const KeySoundHelper&) = delete;

    struct Record {
        enum class Kind { Sound, Log, End, Failed } kind = Kind::Failed;
        std::string name;                     // Sound
        std::optional<SoundSource> source;    // Sound: none when the name has no sound
        std::shared_ptr<const PcmClip> clip;  // Sound, with a source
        std::string text;                     // Log: the line; Failed: why
    };
    // The next record. While waiting for it, `stop` is asked every few tens of milliseconds; when
    // it says so, or the helper sends nothing for `stall`, or sends what is not a record, the
    // helper is ended and the record says Failed.
    Record next(const std::function<bool()>& stop,
                std::chrono::milliseconds stall = std::chrono::seconds(10));

  private:
    KeySoundHelper(pid_t pid, int fd) : pid_(pid), fd_(fd) {}
    bool readable(const std::function<bool()>& stop, std::chrono::milliseconds stall,
                  std::string& error);
    bool read(void* data, std::size_t size, const std::function<bool()>& stop,
              std::chrono::milliseconds stall, std::string& error);
    void end(bool finished);

    pid_t pid_;
    int fd_;
};

}  // namespace melvanda
