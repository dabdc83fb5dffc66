#include "sound/soundfont.h"

#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <mutex>
#include <set>

#include "sound/libraries.h"

namespace melvanda {

namespace {

// FluidSynth logs through one process-wide function; its messages are kept for the thread that
// caused them, so a failed load can say why in our own one line instead of several of its own.
thread_local std::string lastFluidError;

void keepFluidMessage(int level, const char* message, void*) {
    if (level <= FLUID_ERR && message != nullptr) {
        lastFluidError = message;
    }
}

void routeFluidLog(const FluidSynthLibrary& fluid) {
    static std::once_flag once;
    std::call_once(once, [&] {
        for (int level : {FLUID_PANIC, FLUID_ERR, FLUID_WARN, FLUID_INFO, FLUID_DBG}) {
            fluid.fluid_set_log_function(level, keepFluidMessage, nullptr);
        }
    });
}

// A file FluidSynth's own reader rejects is offered to libinstpatch, which complains through
// GLib's log straight to stderr. While this thread loads a SoundFont, GLib's default log handler
// drops such messages; every other message, and every other thread's, goes where it went before.
// GLib is only reached through FluidSynth, so its function is looked up at run time.
extern "C" {
using GLibLogFunc = void (*)(const char* domain, int level, const char* message, void* data);
using GLibSetDefaultHandler = GLibLogFunc (*)(GLibLogFunc handler, void* data);
}
thread_local bool loadingSoundFont = false;
GLibLogFunc previousGLibHandler = nullptr;

extern "C" void filterGLibLog(const char* domain, int level, const char* message, void* data) {
    if (loadingSoundFont) {
        if (lastFluidError.empty() && message != nullptr) {
            lastFluidError = message;
        }
        return;
    }
    if (previousGLibHandler != nullptr) {
        previousGLibHandler(domain, level, message, data);
    }
}

void filterGLibLogWhileLoading() {
    static std::once_flag once;
    std::call_once(once, [] {
        void* symbol = dlsym(RTLD_DEFAULT, "g_log_set_default_handler");
        if (symbol != nullptr) {
            const auto setHandler = reinterpret_cast<GLibSetDefaultHandler>(symbol);
            previousGLibHandler = setHandler(filterGLibLog, nullptr);
        }
    });
}

struct LoadingSoundFont {
    LoadingSoundFont() { loadingSoundFont = true; }
    ~LoadingSoundFont() { loadingSoundFont = false; }
};

// FluidSynth hands files it does not recognise to libinstpatch, which prints straight to stderr;
// only real SoundFonts are passed on.
bool hasSoundFontHeader(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    char head[12] = {};
    if (!in.read(head, sizeof head)) {
        return false;
    }
    return std::memcmp(head, "RIFF", 4) == 0 && std::memcmp(head + 8, "sfbk", 4) == 0;
}

bool isSoundFontName(const std::filesystem::path& path) {
    std::string ext = path.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext == ".sf2";
}

}  // namespace

std::vector<std::filesystem::path> soundFontCandidates(const std::filesystem::path& directory) {
    namespace fs = std::filesystem;
    std::error_code ec;
    std::vector<fs::path> found;
    for (fs::directory_iterator it(directory, ec), end; !ec && it != end; it.increment(ec)) {
        if (isSoundFontName(it->path()) && fs::is_regular_file(it->path(), ec)) {
            found.push_back(it->path());
        }
    }
    std::sort(found.begin(), found.end(), [](const fs::path& a, const fs::path& b) {
        const bool aDefault = a.filename() == "default-GM.sf2";
        const bool bDefault = b.filename() == "default-GM.sf2";
        return aDefault != bDefault ? aDefault : a.filename() < b.filename();
    });
    std::vector<fs::path> unique;
    std::set<fs::path> seen;
    for (const fs::path& p : found) {
        const fs::path real = fs::weakly_canonical(p, ec);
        if (seen.insert(ec ? p : real).second) {
            unique.push_back(p);
        }
    }
    return unique;
}

struct SoundFontRenderer::Handles {
    const FluidSynthLibrary& fluid;
    fluid_settings_t* settings = nullptr;
    fluid_synth_t* synth = nullptr;
    explicit Handles(const FluidSynthLibrary& library) : fluid(library) {}
    ~Handles() {
        if (synth != nullptr) {
            fluid.delete_fluid_synth(synth);
        }
        if (settings != nullptr) {
            fluid.delete_fluid_settings(settings);
        }
    }
};

SoundFontRenderer::~SoundFontRenderer() = default;

std::unique_ptr<SoundFontRenderer> SoundFontRenderer::load(const std::filesystem::path& path,
                                                           OutputFormat format,
                                                           std::string& error) {
    const FluidSynthLibrary* fluid = fluidSynthLibrary(error);
    if (fluid == nullptr) {
        return nullptr;
    }
    routeFluidLog(*fluid);
    if (!hasSoundFontHeader(path)) {
        std::error_code ec;
        error = std::filesystem::exists(path, ec) ? "is not a SoundFont" : "does not exist";
        return nullptr;
    }
    std::unique_ptr<SoundFontRenderer> renderer(new SoundFontRenderer());
    renderer->format_ = format;
    renderer->handles_ = std::make_unique<Handles>(*fluid);
    Handles& h = *renderer->handles_;
    h.settings = fluid->new_fluid_settings();
    if (h.settings == nullptr) {
        error = "cannot be used (FluidSynth has no settings)";
        return nullptr;
    }
    fluid->fluid_settings_setnum(h.settings, "synth.sample-rate", format.rate);
    fluid->fluid_settings_setint(h.settings, "synth.reverb.active", 0);
    fluid->fluid_settings_setint(h.settings, "synth.chorus.active", 0);
    // Locking the samples in memory fails quietly or loudly depending on RLIMIT_MEMLOCK; the
    // renderer reads them a few dozen times, so paging is no concern.
    fluid->fluid_settings_setint(h.settings, "synth.lock-memory", 0);
    fluid->fluid_settings_setint(h.settings, "synth.cpu-cores", 1);
    // Only the piano is played: its samples alone are read from the file, when it is selected,
    // instead of the whole SoundFont's (148 MB for FluidR3_GM).
    fluid->fluid_settings_setint(h.settings, "synth.dynamic-sample-loading", 1);
    // One key sounds at a time, a few voices each; the default of 256 voices is memory unused.
    fluid->fluid_settings_setint(h.settings, "synth.polyphony", 16);
    fluid->fluid_settings_setnum(h.settings, "synth.gain", 0.5);
    h.synth = fluid->new_fluid_synth(h.settings);
    if (h.synth == nullptr) {
        error = "cannot be used (FluidSynth cannot start)";
        return nullptr;
    }
    lastFluidError.clear();
    filterGLibLogWhileLoading();
    const int id = [&] {
        LoadingSoundFont quiet;
        // No preset is chosen for every channel (the drum kit's samples would load too): the
        // piano is chosen below, on the one channel played.
        return fluid->fluid_synth_sfload(h.synth, path.c_str(), 0);
    }();
    if (id == FLUID_FAILED) {
        error = "cannot be loaded" + (lastFluidError.empty() ? "" : " (" + lastFluidError + ")");
        return nullptr;
    }
    if (fluid->fluid_synth_program_select(h.synth, 0, id, 0, 0) != FLUID_OK) {
        error = "has no acoustic grand piano (bank 0, program 0)";
        return nullptr;
    }
    return renderer;
}

std::optional<SoundClip> SoundFontRenderer::render(int midiKey) {
    const FluidSynthLibrary& fluid = handles_->fluid;
    fluid_synth_t* synth = handles_->synth;
    const unsigned rate = format_.rate;
    const auto toneFrames =
        static_cast<int>(std::lround((KeySoundSeconds - KeySoundSilenceSeconds) * rate));
    // Released in time for the key's own release to begin under the final fade.
    const auto holdFrames = static_cast<int>(
        std::lround((KeySoundSeconds - KeySoundSilenceSeconds - KeySoundReleaseSeconds) * rate));

    std::vector<float> left(static_cast<std::size_t>(toneFrames));
    std::vector<float> right(static_cast<std::size_t>(toneFrames));
    fluid.fluid_synth_all_sounds_off(synth, -1);
    fluid.fluid_synth_noteon(synth, 0, midiKey, 100);
    fluid.fluid_synth_write_float(synth, holdFrames, left.data(), 0, 1, right.data(), 0, 1);
    fluid.fluid_synth_noteoff(synth, 0, midiKey);
    fluid.fluid_synth_write_float(synth, toneFrames - holdFrames, left.data(), holdFrames, 1,
                                  right.data(), holdFrames, 1);
    fluid.fluid_synth_all_sounds_off(synth, -1);

    SoundClip stereo{rate, 2, std::vector<float>(static_cast<std::size_t>(toneFrames) * 2)};
    for (std::size_t f = 0; f < left.size(); ++f) {
        stereo.samples[2 * f] = left[f];
        stereo.samples[2 * f + 1] = right[f];
    }
    SoundClip clip = convertClip(stereo, format_);
    // Below -100 dBFS: the SoundFont has no sample for this key.
    if (peakOf(clip) < 1e-5f) {
        return std::nullopt;
    }
    shapeKeySound(clip, false);
    return clip;
}

}  // namespace melvanda
