#pragma once

namespace melvanda {

// How an answer reached the session: the panel clicked with a mouse or pressed with a finger or
// pen, a key of a MIDI keyboard, or a tone sung or played into the microphone.
enum class AnswerSource { Mouse, Touch, Midi, Microphone };

}  // namespace melvanda
