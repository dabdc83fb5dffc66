/*
 * Loads FluidSynth and libsndfile at run time with dlopen and fills tables of function pointers
 * from them. Each public accessor keeps its one load attempt in a function-local static, so a
 * library is opened on the first call only. A failure is remembered with its reason, and every
 * later call returns that message instead of trying again. load opens and binds; loaded turns the
 * stored outcome into a pointer or an error.
 */
#include "sound/libraries.h"

#include "system/run_time_library.h"

#include <dlfcn.h>

#include <cstring>
#include <optional>

namespace melvanda {

namespace {

// Outcome of one load attempt: a fully bound table, or no table and the reason.
template <typename Library>
struct Loaded {
    std::optional<Library> library;
    std::string error;
};

// Opens the library with global binding, so that FluidSynth's own dependencies (GLib) can be
// looked up by name too, and binds every function the program uses.
template <typename Library>
Loaded<Library> load(const char* soname, bool (*bindAll)(void* handle, Library& library)) {
    // RTLD_NOW resolves every symbol while opening, so a library with a missing dependency fails
    // here rather than at a later call.
    void* handle = dlopen(soname, RTLD_NOW | RTLD_GLOBAL);
    if (handle == nullptr) {
        // dlerror can return null, in which case the message shows "?".
        const char* why = dlerror();
        return {std::nullopt,
                std::string(soname) + " cannot be loaded (" + (why ? why : "?") + ")"};
    }
    Library library{};
    // The && chain in bindAll stops at the first function that cannot be bound, and then the whole
    // library counts as unusable.
    if (!bindAll(handle, library)) {
        return {std::nullopt, std::string(soname) + " lacks a function this program uses"};
    }
    return {library, {}};
}

template <typename Library>
const Library* loaded(const Loaded<Library>& result, std::string& error) {
    if (!result.library) {
        error = result.error;
        return nullptr;
    }
    // Points into the static result held by each accessor, so it stays valid for the rest of the
    // program.
    return &*result.library;
}

}  // namespace

const FluidSynthLibrary* fluidSynthLibrary(std::string& error) {
    // Initialised on the first call only: a failed load is not retried, and its message is handed
    // back on every call.
    static const auto library =
        load<FluidSynthLibrary>("libfluidsynth.so.3", [](void* h, FluidSynthLibrary& f) {
            return bindFunction(h, "fluid_set_log_function", f.fluid_set_log_function) &&
                   bindFunction(h, "new_fluid_settings", f.new_fluid_settings) &&
                   bindFunction(h, "delete_fluid_settings", f.delete_fluid_settings) &&
                   bindFunction(h, "fluid_settings_setnum", f.fluid_settings_setnum) &&
                   bindFunction(h, "fluid_settings_setint", f.fluid_settings_setint) &&
                   bindFunction(h, "new_fluid_synth", f.new_fluid_synth) &&
                   bindFunction(h, "delete_fluid_synth", f.delete_fluid_synth) &&
                   bindFunction(h, "fluid_synth_sfload", f.fluid_synth_sfload) &&
                   bindFunction(h, "fluid_synth_program_select", f.fluid_synth_program_select) &&
                   bindFunction(h, "fluid_synth_all_sounds_off", f.fluid_synth_all_sounds_off) &&
                   bindFunction(h, "fluid_synth_noteon", f.fluid_synth_noteon) &&
                   bindFunction(h, "fluid_synth_noteoff", f.fluid_synth_noteoff) &&
                   bindFunction(h, "fluid_synth_write_float", f.fluid_synth_write_float);
        });
    return loaded(library, error);
}

const SndFileLibrary* sndFileLibrary(std::string& error) {
    static const auto library =
        load<SndFileLibrary>("libsndfile.so.1", [](void* h, SndFileLibrary& s) {
            return bindFunction(h, "sf_open_virtual", s.sf_open_virtual) &&
                   bindFunction(h, "sf_strerror", s.sf_strerror) &&
                   bindFunction(h, "sf_readf_float", s.sf_readf_float) &&
                   bindFunction(h, "sf_close", s.sf_close);
        });
    return loaded(library, error);
}

}  // namespace melvanda
