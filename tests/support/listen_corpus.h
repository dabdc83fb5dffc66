#pragma once

// Sound for the microphone's tests and benchmark, made when they run: notes of General MIDI
// instruments from a SoundFont (FluidSynth), speech (espeak-ng), and claps, knocks, typing and
// noise synthesised here.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace melvanda::test {

struct PlayedNote {
    int note = 0;
    std::int64_t onsetFrame = 0;  // the frame of the note-on
    // Where the note's sound begins: the first millisecond within 18 dB of its loudest in its
    // first 200 ms (a SoundFont's sample can start with a little silence).
    std::int64_t soundFrame = 0;
};

struct Recording {
    unsigned rate = 48000;
    std::vector<float> samples;  // mono
    std::vector<PlayedNote> notes;
};

class GmRenderer {
  public:
    // Null with `error` when FluidSynth or the SoundFont cannot be had.
    static std::unique_ptr<GmRenderer> load(const std::filesystem::path& soundFont, unsigned rate,
                                            std::string& error);
    ~GmRenderer();
    GmRenderer(const GmRenderer&) = delete;
    GmRenderer& operator=(const GmRenderer&) = delete;

    // Appends `gap` seconds of what still sounds, then `note` of General MIDI `program` (0 is
    // the acoustic grand piano) struck at `velocity` and held `seconds`.
    void play(Recording& recording, int program, int note, int velocity, double seconds,
              double gap = 0.25);
    // Appends `seconds` of the release of what sounds.
    void rest(Recording& recording, double seconds);
    // Silences what still sounds, appends `gap` seconds of silence, then the notes struck together
    // (each `strumMs` after the one below, as a guitar's strings are strummed), held `seconds` from
    // the first. The recording's notes get the first note's onset.
    void playChord(Recording& recording, int program, const std::vector<int>& notes, int velocity,
                   double seconds, double strumMs = 0, double gap = 0.25);

  private:
    GmRenderer() = default;
    void render(Recording& recording, double seconds);
    struct Handles;
    std::unique_ptr<Handles> handles_;
    unsigned rate_ = 48000;
};

// Marks the note whose sound was just added at `start` of `recording`: where its sound begins,
// the first millisecond within 18 dB of its loudest in its first 200 ms.
void markNote(Recording& recording, int note, std::size_t start);

// Writes the recording as a 16-bit WAV file; false when it cannot.
bool writeRecording(const std::filesystem::path& path, const Recording& recording);

// The loudest stretch's level (RMS over 50 ms windows), the level notes are judged by.
double signalRms(const std::vector<float>& samples, unsigned rate);
// Adds white noise `snrDb` below signalRms().
void addNoise(Recording& recording, double snrDb, std::uint32_t seed);

// Sound without a note, `seconds` long: "speech" (espeak-ng, several voices; empty when it is
// not installed), "flite" (a teacher's words in flite's five voices, the same whatever the seed;
// empty without flite), "noise" (white and pink bursts), "claps", "knocks", "typing".
Recording soundWithoutNotes(const std::string& kind, unsigned rate, double seconds,
                            std::uint32_t seed);

}  // namespace melvanda::test
