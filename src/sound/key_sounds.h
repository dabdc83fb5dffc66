#pragma once

// Finding a key sound for a name: a WAV recording, else the SoundFont piano, else the
// synthesised tone. Usable without any sound device.

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sound/clip.h"

namespace melvanda {

class SoundFontRenderer;

enum class SoundSource { Wav, SoundFont, Synthesis };

std::string_view sourceName(SoundSource source);

struct KeySound {
    SoundSource source = SoundSource::Synthesis;
    std::shared_ptr<const SoundClip> clip;
};

struct KeySoundSettings {
    // Searched in order for "<name>.wav"; a relative directory is taken from the working
    // directory at the time of rendering.
    std::vector<std::filesystem::path> wavDirectories;
    std::filesystem::path soundFontDirectory;
    OutputFormat format;
};

// Not thread-safe: one thread renders. Every fall-through from a source that is there but
// unusable costs one line on the log.
class KeySoundRenderer {
  public:
    using Log = std::function<void(const std::string& line)>;

    KeySoundRenderer(KeySoundSettings settings, Log log);
    ~KeySoundRenderer();
    KeySoundRenderer(const KeySoundRenderer&) = delete;
    KeySoundRenderer& operator=(const KeySoundRenderer&) = delete;

    // The sound for a name from the first source that has one; null for an empty name, or for a
    // name with no pitch (not a key name) and no recording.
    std::optional<KeySound> render(std::string_view name);

    // The sound for a name from one source only, or null with `error` saying why.
    std::optional<SoundClip> renderFrom(SoundSource source, std::string_view name,
                                        std::string& error);

    // Loads the first usable SoundFont of the directory, once; later calls do nothing. True when
    // one is loaded.
    bool loadSoundFont();
    // The loaded SoundFont's file, empty when none.
    std::filesystem::path soundFontPath() const { return soundFontPath_; }
    // Frees the SoundFont (some 20 MB) once every wanted note has been rendered; a later
    // SoundFont rendering loads it again.
    void releaseSoundFont();

  private:
    std::vector<std::filesystem::path> wavFilesFor(std::string_view name) const;

    KeySoundSettings settings_;
    Log log_;
    std::unique_ptr<SoundFontRenderer> soundFont_;
    std::filesystem::path soundFontPath_;
    bool soundFontTried_ = false;
};

}  // namespace melvanda
