/*
 * Turns a key sound name into a SoundClip in the configured output format from one of three
 * sources. render tries them in a fixed order and logs each fallback: WAV files in each directory,
 * then the SoundFont, then synthesis. renderFrom uses only the source asked for and says in error
 * why it gives nothing. The SoundFont is loaded on first need and kept; releaseSoundFont drops it
 * so that the next use loads it again.
 */
#include "sound/key_sounds.h"

#include "music/tables.h"
#include "sound/soundfont.h"
#include "sound/synth.h"
#include "sound/wav.h"

namespace melvanda {

std::string_view sourceName(SoundSource source) {
    switch (source) {
        case SoundSource::Wav:
            return "WAV file";
        case SoundSource::SoundFont:
            return "SoundFont";
        case SoundSource::Synthesis:
            return "synthesis";
    }
    // Reached only for a value outside the enumerators.
    return "?";
}

namespace {

// A name becomes part of a file name: nothing that could leave the directory.
bool usableAsFileName(std::string_view name) {
    // The string_view of length 3 includes the NUL, where a plain literal would end. Both slash
    // and backslash are refused.
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
}

}  // namespace

KeySoundRenderer::KeySoundRenderer(KeySoundSettings settings, Log log)
    : settings_(std::move(settings)), log_(std::move(log)) {}

KeySoundRenderer::~KeySoundRenderer() = default;

std::vector<std::filesystem::path> KeySoundRenderer::wavFilesFor(std::string_view name) const {
    std::vector<std::filesystem::path> files;
    if (!usableAsFileName(name)) {
        return files;
    }
    const std::string file = std::string(name) + ".wav";
    // Directories are searched in their configured order. exists with an error_code counts an
    // unreadable path as absent instead of throwing.
    for (const auto& dir : settings_.wavDirectories) {
        std::error_code ec;
        const auto path = dir / file;
        if (std::filesystem::exists(path, ec)) {
            files.push_back(path);
        }
    }
    return files;
}

bool KeySoundRenderer::loadSoundFont() {
    // A failed load is remembered too, so later calls return false at once without logging again
    // until releaseSoundFont.
    if (soundFontTried_) {
        return soundFont_ != nullptr;
    }
    soundFontTried_ = true;
    const auto candidates = soundFontCandidates(settings_.soundFontDirectory);
    if (candidates.empty()) {
        log_("melvanda: no SoundFont in " + settings_.soundFontDirectory.string() +
             "; key sounds are synthesised");
        return false;
    }
    // Candidates are tried in order and the first that loads is kept; each failure is logged.
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        std::string error;
        soundFont_ = SoundFontRenderer::load(candidates[i], settings_.format, error);
        if (soundFont_) {
            soundFontPath_ = candidates[i];
            return true;
        }
        const bool last = i + 1 == candidates.size();
        log_("melvanda: the SoundFont " + candidates[i].string() + " " + error +
             (last ? "; key sounds are synthesised" : "; trying the next SoundFont"));
    }
    return false;
}

void KeySoundRenderer::releaseSoundFont() {
    soundFont_.reset();
    soundFontPath_.clear();
    // Clearing the flag makes the next loadSoundFont search the directory again.
    soundFontTried_ = false;
}

std::optional<SoundClip> KeySoundRenderer::renderFrom(SoundSource source, std::string_view name,
                                                      std::string& error) {
    if (source == SoundSource::Wav) {
        const auto files = wavFilesFor(name);
        if (files.empty()) {
            error = "no file " + std::string(name) + ".wav";
            return std::nullopt;
        }
        // Only the first file found is used; render instead falls through to the next file.
        auto clip = loadWavKeySound(files.front(), settings_.format, error);
        if (!clip) {
            error = files.front().string() + " " + error;
        }
        return clip;
    }
    const auto key = midiKeyOfSoundName(name);
    if (!key) {
        // Built step by step: GCC 12 at -O3 reports a false overlap in the concatenated form.
        error.assign(1, '"');
        error.append(name);
        error.append("\" is not a key name");
        return std::nullopt;
    }
    if (source == SoundSource::Synthesis) {
        return synthesizePianoTone(*key, settings_.format);
    }
    if (!loadSoundFont()) {
        error = "no usable SoundFont in " + settings_.soundFontDirectory.string();
        return std::nullopt;
    }
    auto clip = soundFont_->render(*key);
    if (!clip) {
        error =
            "the SoundFont " + soundFontPath_.string() + " has no sound for " + std::string(name);
    }
    return clip;
}

std::optional<KeySound> KeySoundRenderer::render(std::string_view name) {
    // A WAV file that fails to load is logged, and the file in the next directory is tried.
    for (const auto& file : wavFilesFor(name)) {
        std::string error;
        if (auto clip = loadWavKeySound(file, settings_.format, error)) {
            return KeySound{SoundSource::Wav, std::make_shared<const SoundClip>(std::move(*clip))};
        }
        log_("melvanda: the key sound file " + file.string() + " " + error +
             "; using the next source");
    }
    const auto key = midiKeyOfSoundName(name);
    // Once no WAV file served, a name that is not a key name has no sound.
    if (!key) {
        return std::nullopt;
    }
    if (loadSoundFont()) {
        if (auto clip = soundFont_->render(*key)) {
            return KeySound{SoundSource::SoundFont,
                            std::make_shared<const SoundClip>(std::move(*clip))};
        }
        log_("melvanda: the SoundFont " + soundFontPath_.string() + " has no sound for " +
             std::string(name) + "; it is synthesised");
    }
    // Synthesis takes any key name, so every key name ends here with a sound.
    return KeySound{SoundSource::Synthesis,
                    std::make_shared<const SoundClip>(synthesizePianoTone(*key, settings_.format))};
}

}  // namespace melvanda
