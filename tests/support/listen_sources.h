#pragma once

// The instruments a pupil plays, as sound sources for the microphone's benchmark and tests, each
// in one of two sets: the development set, on which the detector may be tuned, and the held-out
// set of other sources, which is only measured. A source is an instrument of a General MIDI
// SoundFont (FluidSynth), of a sample set of GUS patches (read here), or an instrument modelled
// here from its physics (a plucked string, a singing voice, a bowed string, a reed, a bar struck
// by a mallet, ...); a model's development and held-out variants differ in their make (other
// vowels and voices, other strings, other bars). The conditions put the notes where a pupil plays
// them: in a room heard through a laptop's or a phone's microphone, in noise, with mains hum, at
// a level that clips.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "support/listen_corpus.h"

namespace melvanda::test {

enum class Family { Piano, Plucked, Bowed, Woodwind, Brass, Voice, Organ, FreeReed, Mallets };
inline constexpr int FamilyCount = 9;
const char* familyName(Family family);

enum class Model {
    None,
    PluckedString,  // a string plucked at a point along it, ringing through a body
    Voice,          // glottal pulses through a singer's formants, with vibrato and a scoop
    Breathy,        // a flute's or recorder's nearly sine tone, with breath and a chiff
    Reed,           // a clarinet's odd partials, or a double reed's pulse
    Bowed,          // a bowed string's sawtooth through a body
    Lips,           // brass: partials that brighten with the level, lips bending up into the note
    Pipes,          // an organ's pipes of one note and its octaves
    FreeReed,       // an accordion's two reeds beating, or a harmonica's one
    Bars,           // a bar struck by a mallet: a few inharmonic modes
};

struct Source {
    std::string name;  // as the tables say it: "csound violin", "model: sung i, soprano"
    Family family = Family::Piano;
    bool heldOut = false;
    int lowest = 36, highest = 85;  // the notes played, within the panel's keys
    std::filesystem::path file;     // a SoundFont or a GUS patch; empty for a model
    int program = 0;                // General MIDI program, for a SoundFont
    Model model = Model::None;
    int variant = 0;  // the make of a model: see listen_sources.cpp
};

// Every source: the SoundFonts and patches that `dataDir` holds (as bench/listen/sources.sh
// unpacks them) or the system has, and the models.
std::vector<Source> listenSources(const std::filesystem::path& dataDir);
// The same source by its name; null when there is none.
const Source* findSource(const std::vector<Source>& sources, const std::string& name);
// Where a source comes from and under which licence, one line for each kind.
std::vector<std::string> sourceLicences();

// Plays notes of one source into a recording.
class NotePlayer {
  public:
    // Null with `error` when the source's file cannot be read.
    static std::unique_ptr<NotePlayer> open(const Source& source, unsigned rate,
                                            std::string& error);
    virtual ~NotePlayer() = default;
    // Appends `gap` seconds of what still sounds, then `note` at `velocity` (1..127) held
    // `seconds`; the note is marked in the recording with where its sound begins.
    virtual void play(Recording& recording, int note, int velocity, double seconds, double gap) = 0;
    // Appends `seconds` of the release of what sounds.
    virtual void rest(Recording& recording, double seconds) = 0;
};

enum class Condition { Clean, Noise20, Noise10, Hum, Clipped, Room, RoomNoise20 };
inline constexpr int ConditionCount = 7;
const char* conditionName(Condition condition);
// Puts the recording in `condition`; the held-out set's room, microphone and noise are other
// than the development set's.
void applyCondition(Recording& recording, Condition condition, bool heldOut, std::uint32_t seed);

// Sound whose pitch never settles, `seconds` long: a siren, a sung glissando, a trombone's slide,
// sliding through 150-600 Hz (MIDI 50-74) in a few ways drawn by `seed`.
Recording glides(unsigned rate, double seconds, std::uint32_t seed);
// Mains hum alone: 50 Hz and its harmonics, as a badly earthed microphone hums, coming and going.
Recording mainsHum(unsigned rate, double seconds, std::uint32_t seed);

}  // namespace melvanda::test
