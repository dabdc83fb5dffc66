#pragma once

// The last-resort key sound: a piano-like tone made by the program itself.

#include "sound/clip.h"

namespace melvanda {

// A struck-string tone at the key's equal-tempered pitch: slightly stretched partials that fade
// faster the higher they are, a quick attack, shaped like every key sound.
SoundClip synthesizePianoTone(int midiKey, OutputFormat format);

}  // namespace melvanda
