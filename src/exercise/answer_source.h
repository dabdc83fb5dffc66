#pragma once

namespace melvanda {

// How an answer was given.
enum class AnswerSource { Mouse, Touch, Midi, Microphone };

}  // namespace melvanda
