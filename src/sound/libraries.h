#pragma once

// The SoundFont synthesiser and the sound-file reader, loaded when the first key sound is
// prepared (on the sound thread, after the window's first frame) rather than when the program
// starts: together they pull in some forty shared libraries whose loading and relocation would
// otherwise delay the window.

#include <fluidsynth.h>
#include <sndfile.h>

#include <string>

namespace melvanda {

struct FluidSynthLibrary {
    decltype(&::fluid_set_log_function) fluid_set_log_function;
    decltype(&::new_fluid_settings) new_fluid_settings;
    decltype(&::delete_fluid_settings) delete_fluid_settings;
    decltype(&::fluid_settings_setnum) fluid_settings_setnum;
    decltype(&::fluid_settings_setint) fluid_settings_setint;
    decltype(&::new_fluid_synth) new_fluid_synth;
    decltype(&::delete_fluid_synth) delete_fluid_synth;
    decltype(&::fluid_synth_sfload) fluid_synth_sfload;
    decltype(&::fluid_synth_program_select) fluid_synth_program_select;
    decltype(&::fluid_synth_all_sounds_off) fluid_synth_all_sounds_off;
    decltype(&::fluid_synth_noteon) fluid_synth_noteon;
    decltype(&::fluid_synth_noteoff) fluid_synth_noteoff;
    decltype(&::fluid_synth_write_float) fluid_synth_write_float;
};

struct SndFileLibrary {
    decltype(&::sf_open_virtual) sf_open_virtual;
    decltype(&::sf_strerror) sf_strerror;
    decltype(&::sf_readf_float) sf_readf_float;
    decltype(&::sf_close) sf_close;
};

// The library, loaded on the first call; null (with the reason in `error`) when it cannot be
// loaded. Safe to call from any thread.
const FluidSynthLibrary* fluidSynthLibrary(std::string& error);
const SndFileLibrary* sndFileLibrary(std::string& error);

}  // namespace melvanda
