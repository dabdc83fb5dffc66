#pragma once

#include <memory>
#include <string>

#include "midi/midi_input.h"

namespace melvanda {

// This computer's MIDI system through RtMidi: the ALSA sequencer when it can be opened, else a
// JACK server, looked for again while none runs. Never both: a keyboard that a sound server
// bridges from one to the other would be heard twice. RtMidi and JACK are loaded here, on the
// caller's thread, not when the program starts. Null when RtMidi cannot be loaded. Nothing is
// printed: a computer without MIDI is no fault.
std::unique_ptr<MidiBackend> openSystemMidi(const std::string& clientName = "MELVANDA");

}  // namespace melvanda
