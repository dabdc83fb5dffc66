#pragma once

// Key sounds rendered offline from a General MIDI SoundFont with FluidSynth: no audio driver, no
// reverb or chorus, program 0 (acoustic grand piano).

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "sound/clip.h"

namespace melvanda {

// The SoundFonts of a directory in the order to try them: default-GM.sf2 (the system's chosen
// General MIDI font) first, then every other *.sf2 by name, each file once however many links
// lead to it. An unreadable or missing directory has none.
std::vector<std::filesystem::path> soundFontCandidates(const std::filesystem::path& directory);

class SoundFontRenderer {
  public:
    // Loads the SoundFont for rendering at the format's rate, or returns null with `error` saying
    // why in a few words (not a SoundFont, unreadable, no piano).
    static std::unique_ptr<SoundFontRenderer> load(const std::filesystem::path& path,
                                                   OutputFormat format, std::string& error);
    ~SoundFontRenderer();
    SoundFontRenderer(const SoundFontRenderer&) = delete;
    SoundFontRenderer& operator=(const SoundFontRenderer&) = delete;

    // One key sound: the key struck at a moderate velocity, released before the end, shaped like
    // every key sound. Null when the SoundFont is silent for that key.
    std::optional<SoundClip> render(int midiKey);

    OutputFormat format() const { return format_; }

  private:
    SoundFontRenderer() = default;
    struct Handles;
    std::unique_ptr<Handles> handles_;
    OutputFormat format_;
};

}  // namespace melvanda
