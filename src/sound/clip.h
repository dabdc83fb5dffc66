#pragma once

// Sample buffers for the key sounds and the shaping every key sound gets, whatever its source:
// the pitch of a key name, conversion to the output's rate and channels, the length limit, the
// release and the level.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace melvanda {

// Interleaved float samples, nominally within -1..1.
struct SoundClip {
    unsigned rate = 0;
    unsigned channels = 0;
    std::vector<float> samples;

    std::size_t frames() const { return channels == 0 ? 0 : samples.size() / channels; }
    double seconds() const { return rate == 0 ? 0.0 : static_cast<double>(frames()) / rate; }
};

struct OutputFormat {
    unsigned rate = 44100;
    unsigned channels = 2;
    friend bool operator==(const OutputFormat&, const OutputFormat&) = default;
};

// Every key sound is exactly this long: the tone, its release, then a little silence, so that one
// click never holds the window longer and consecutive sounds stay apart.
inline constexpr double KeySoundSeconds = 0.5;
inline constexpr double KeySoundSilenceSeconds = 0.03;
inline constexpr double KeySoundReleaseSeconds = 0.06;
// Peak level of every key sound, in dB below full scale.
inline constexpr double KeySoundPeakDbfs = -8.0;

// Equal temperament with A4 (MIDI 69) at 440 Hz.
double frequencyOfMidiKey(int midiKey);

// The clip resampled (windowed sinc, so the pitch is kept and nothing folds back) and remixed to
// the format. Channel counts that differ are mixed through mono, so no channel is lost.
SoundClip convertClip(const SoundClip& clip, OutputFormat format);

// Drops leading near-silence (below -40 dB of the clip's peak), so that a recording that starts
// late still sounds at once; a clip that is silent throughout stays as it is.
void trimLeadingSilence(SoundClip& clip);

// Makes a key sound of the clip: at most KeySoundSeconds - KeySoundSilenceSeconds of tone, any
// DC offset removed, a short fade-in when `fadeIn` (a recording may start on a non-zero sample),
// a raised-cosine release over the last KeySoundReleaseSeconds, the peak scaled to
// KeySoundPeakDbfs, then the silence. Non-finite samples become zero. A silent clip keeps its
// silence at that length.
void shapeKeySound(SoundClip& clip, bool fadeIn);

// A recording whose peak, once any DC offset is removed, stays below this is silence or noise,
// not a key: a struck key recorded on purpose peaks some 40 dB higher, and raising -60 dBFS to
// the key sounds' level would raise the recording's noise by more than 50 dB into a hiss.
inline constexpr double RecordingFloorDbfs = -60.0;

// A key sound from a decoded recording, whatever decoded it: DC offset removed, refused when
// below RecordingFloorDbfs, leading silence dropped, converted to the output format and shaped
// like every key sound. A refused recording gives nothing and `error` says why in a few words.
std::optional<SoundClip> recordingKeySound(SoundClip clip, OutputFormat format, std::string& error);

// Largest absolute sample value.
float peakOf(const SoundClip& clip);

// Subtracts each channel's mean. A recording made with a constant offset would otherwise keep it
// through normalising, and the fades at its ends would turn it into a thump.
void removeDcOffset(SoundClip& clip);

}  // namespace melvanda
