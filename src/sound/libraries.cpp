#include "sound/libraries.h"

#include <dlfcn.h>

#include <cstring>
#include <optional>

namespace melvanda {

namespace {

template <typename Function>
bool bind(void* library, const char* name, Function& function) {
    void* symbol = dlsym(library, name);
    // A function pointer and an object pointer have the same representation on this platform;
    // copying the bits keeps the conversion free of undefined casts.
    static_assert(sizeof function == sizeof symbol);
    std::memcpy(&function, &symbol, sizeof function);
    return symbol != nullptr;
}

struct Loaded {
    void* handle = nullptr;
    std::string error;
};

// Global binding, so that FluidSynth's own dependencies (GLib) can be looked up by name too.
Loaded open(const char* soname) {
    Loaded loaded;
    loaded.handle = dlopen(soname, RTLD_NOW | RTLD_GLOBAL);
    if (loaded.handle == nullptr) {
        const char* why = dlerror();
        loaded.error = std::string(soname) + " cannot be loaded (" + (why ? why : "?") + ")";
    }
    return loaded;
}

}  // namespace

const FluidSynthLibrary* fluidSynthLibrary(std::string& error) {
    static const auto library = []() -> std::pair<std::optional<FluidSynthLibrary>, std::string> {
        const Loaded loaded = open("libfluidsynth.so.3");
        if (!loaded.handle) {
            return {std::nullopt, loaded.error};
        }
        FluidSynthLibrary f{};
        void* h = loaded.handle;
        const bool complete = bind(h, "fluid_set_log_function", f.fluid_set_log_function) &&
                              bind(h, "new_fluid_settings", f.new_fluid_settings) &&
                              bind(h, "delete_fluid_settings", f.delete_fluid_settings) &&
                              bind(h, "fluid_settings_setnum", f.fluid_settings_setnum) &&
                              bind(h, "fluid_settings_setint", f.fluid_settings_setint) &&
                              bind(h, "new_fluid_synth", f.new_fluid_synth) &&
                              bind(h, "delete_fluid_synth", f.delete_fluid_synth) &&
                              bind(h, "fluid_synth_sfload", f.fluid_synth_sfload) &&
                              bind(h, "fluid_synth_program_select", f.fluid_synth_program_select) &&
                              bind(h, "fluid_synth_all_sounds_off", f.fluid_synth_all_sounds_off) &&
                              bind(h, "fluid_synth_noteon", f.fluid_synth_noteon) &&
                              bind(h, "fluid_synth_noteoff", f.fluid_synth_noteoff) &&
                              bind(h, "fluid_synth_write_float", f.fluid_synth_write_float);
        if (!complete) {
            return {std::nullopt, "libfluidsynth.so.3 lacks a function this program uses"};
        }
        return {f, {}};
    }();
    if (!library.first) {
        error = library.second;
        return nullptr;
    }
    return &*library.first;
}

const SndFileLibrary* sndFileLibrary(std::string& error) {
    static const auto library = []() -> std::pair<std::optional<SndFileLibrary>, std::string> {
        const Loaded loaded = open("libsndfile.so.1");
        if (!loaded.handle) {
            return {std::nullopt, loaded.error};
        }
        SndFileLibrary s{};
        void* h = loaded.handle;
        const bool complete = bind(h, "sf_open_virtual", s.sf_open_virtual) &&
                              bind(h, "sf_strerror", s.sf_strerror) &&
                              bind(h, "sf_readf_float", s.sf_readf_float) &&
                              bind(h, "sf_close", s.sf_close);
        if (!complete) {
            return {std::nullopt, "libsndfile.so.1 lacks a function this program uses"};
        }
        return {s, {}};
    }();
    if (!library.first) {
        error = library.second;
        return nullptr;
    }
    return &*library.first;
}

}  // namespace melvanda
