#include "listen/talk_rules.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace melvanda {

namespace {

// Once the sound shows a voice's marks, the pitch must hold VoiceSteadyHops hops (120 ms) around
// one note before it answers. Those marks: pitch that moved without settling within the last
// moments (a decaying count of voiced hops that were not steady, with a time constant of
// VoiceMemorySeconds), a smooth glide seen lately, a level that jumps from hop to hop (a low
// voice's separate glottal pulses), or a pitch still drifting within the steady span. An
// instrument's attack seldom shows any of them, so its notes answer as quickly as before.
constexpr std::size_t VoiceSteadyHops = 30;
constexpr double VoiceTrend = 0.1;  // the trend across the span
constexpr double NarrowSwing = 0.15;
// (VibratoHops, 190 ms, a cycle of a slow vibrato: see pitch_track.h.)
constexpr double VoiceSwing = 0.8;  // a vibrato's reach either side of the note
constexpr double VibratoTrend = 0.2;
constexpr double VoiceMemorySeconds = 0.3;
constexpr double UnsteadyVoicedHops = 1;
constexpr std::size_t GlideHops = 8;
constexpr double GlideSemitones = 0.5;
constexpr double GlideStep = 0.4;  // larger steps are a jump between partials, not a glide
constexpr double GlideSeconds = 0.6;
constexpr double LevelJitterDb = 4;
constexpr double DriftPerHop = 0.04;  // semitones; 10 per second
constexpr double SlideSemitones = 0.1;
// A spoken syllable often opens with a consonant: a burst or hiss without a pitch that rises out
// of the pause before it and lies well below the vowel that follows. A struck or blown note's own
// noise comes with its attack, at its full level, and the hiss of a room does not rise. A pitch
// that sets in within ConsonantSeconds of such a burst (the next syllables of the phrase, which
// need not open with one), or goes on within BurstGapSeconds of a pitch that did, and sounds
// BurstBelowDb above the burst, bears a voice's marks for as long as it holds.
constexpr std::size_t BurstRiseHops = 8;
constexpr double BurstRiseDb = 10;
constexpr int BurstShortest = 9;
constexpr int BurstLongest = 50;
constexpr double ConsonantSeconds = 1;
constexpr double BurstGapSeconds = 0.1;
constexpr double BurstBelowDb = 8;
// Such a pitch, or one that slid into the note by SlideIntoSemitones or more since the sound
// began (a spoken phrase's intonation; a singer's scoop is smaller, a legato step comes from a note
// already answered), must hold narrowly for SyllableHops (200 ms), longer than a spoken vowel. A
// wide swing passes for vibrato only once it has turned back twice by VibratoTurnSemitones, as a
// cycle of vibrato does and the dip and return of a spoken syllable's pitch does not.
constexpr std::size_t SyllableHops = 50;
constexpr double SlideIntoSemitones = 1;
// Talk. A voice that speaks on holds some of its vowels' pitches for up to 300 ms now and then,
// smoothly enough for every test above. What gives it away is what came before: syllables, pitched
// sounds of SyllableShortest hops or more that answered nothing and fell TalkDipDb below their
// peak (the level taken over a few hops), as the consonants and pauses between syllables make
// them; the ring of a knock is one too. A note played or sung answers, and a chorus's or a bow's
// swells dip less. Within TalkSeconds of two syllables, a pitch must hold within TalkSpread for
// TalkHoldHops (400 ms) before it answers: longer than a spoken vowel holds still.
constexpr int SyllableShortest = 8;
constexpr double TalkDipDb = 15;
constexpr double TalkSeconds = 3;
constexpr std::size_t TalkHoldHops = 100;
constexpr double TalkSpread = 0.5;
// A struck note after talk answers sooner, unless its pitch wandered this much just before.
constexpr double StrikeUnsteady = 2;

}  // namespace

bool partialInterval(int from, int to) {
    const int d = to - from;
    return d == 12 || d == -12 || d == 19 || d == 24 || d == -24 || d == 28 || d == 31 || d == 36 ||
           d == -19;
}

TalkRules::TalkRules(double rate, std::size_t hop)
    : rate_(rate), unsteadyDecay_(std::exp(-double(hop) / (VoiceMemorySeconds * rate))) {}

void TalkRules::nextHop() {
    unsteadyVoiced_ *= unsteadyDecay_;
}

void TalkRules::followSyllable(const LevelMeter& levels, int heldNote, std::int64_t now) {
    const double level = levels.smoothed();
    if (syllableVoiced_ == 0) {
        syllablePeak_ = level;
        return;
    }
    syllablePeak_ = std::max(syllablePeak_, level);
    if (level > syllablePeak_ - TalkDipDb) {
        return;
    }
    // The held note's own pitch, or a partial of it, coming and going as it dies is no syllable.
    const int note = roundedNote(syllableSum_ / syllableVoiced_);
    if (syllableVoiced_ >= SyllableShortest && !syllableAnswered_ &&
        (heldNote < 0 || (note != heldNote && !partialInterval(heldNote, note)))) {
        syllableEnds_[0] = syllableEnds_[1];
        syllableEnds_[1] = now;
    }
    syllableVoiced_ = 0;
    syllableSum_ = 0;
    syllablePeak_ = level;
    syllableAnswered_ = false;
}

void TalkRules::unpitched(bool noisy, const LevelMeter& levels, std::int64_t now) {
    const double level = levels.level();
    if (!noisy) {
        if (burstRises_ && burstHops_ >= BurstShortest && burstHops_ <= BurstLongest) {
            lastBurst_ = now;
            burstDb_ = 10 * std::log10(burstEnergy_ / burstHops_);
        }
        burstHops_ = 0;
        return;
    }
    if (burstHops_ == 0) {
        double lowest = level;
        for (std::size_t hops = 1; hops <= BurstRiseHops; ++hops) {
            lowest = std::min(lowest, levels.ago(hops));
        }
        burstRises_ = level - lowest >= BurstRiseDb;
        burstEnergy_ = 0;
    }
    ++burstHops_;
    burstEnergy_ += std::pow(10.0, level / 10);
}

void TalkRules::trackStarts(std::int64_t now) {
    const auto within = [&](std::int64_t at, double seconds) {
        return at >= 0 && double(now - at) < seconds * rate_;
    };
    afterBurst_ = within(lastBurst_, ConsonantSeconds) ||
                  (afterBurst_ && within(lastTracked_, BurstGapSeconds));
}

void TalkRules::tracked(const PitchTrack& track, std::int64_t now) {
    ++syllableVoiced_;
    syllableSum_ += track.back();
    lastTracked_ = now;
    if (track.glides(GlideHops, GlideSemitones, GlideStep)) {
        lastGlide_ = now;
    }
}

bool TalkRules::voiceLike(const PitchTrack& track, const LevelMeter& levels) const {
    double jitter = 0;
    for (std::size_t hops = 0; hops < SteadyHops; ++hops) {
        jitter += std::fabs(levels.ago(hops) - levels.ago(hops + 1));
    }
    const double drift =
        std::fabs(track.back() - track.ago(SteadyHops - 1)) / double(SteadyHops - 1);
    // A spoken vowel's pitch slides evenly; an instrument's estimates scatter about the note.
    int rises = 0;
    for (std::size_t hops = 0; hops + 1 < SteadyHops; ++hops) {
        rises += track.ago(hops) > track.ago(hops + 1) ? 1 : -1;
    }
    const bool slides =
        std::abs(rises) == int(SteadyHops - 1) && drift * double(SteadyHops - 1) >= SlideSemitones;
    return (afterBurst_ && levels.peakSinceOnset() - burstDb_ >= BurstBelowDb) ||
           unsteadyVoiced_ > UnsteadyVoicedHops ||
           (lastGlide_ >= 0 && double(lastTracked_ - lastGlide_) < GlideSeconds * rate_) ||
           jitter / SteadyHops > LevelJitterDb || drift > DriftPerHop || slides;
}

bool TalkRules::holdsLikeVoice(const PitchTrack& track, bool noteHeld) const {
    const bool spoken = afterBurst_ || (!noteHeld && track.span() >= SlideIntoSemitones);
    return track.holdsAround(spoken ? SyllableHops : VoiceSteadyHops, NarrowSwing, VoiceTrend) ||
           (track.holdsAround(VibratoHops, VoiceSwing, VibratoTrend) &&
            track.swingsBack(VibratoHops, VibratoTurnSemitones));
}

bool TalkRules::talking(std::int64_t now) const {
    return syllableEnds_[0] >= 0 && double(now - syllableEnds_[0]) < TalkSeconds * rate_;
}

bool TalkRules::holdsThroughTalk(const PitchTrack& track) const {
    return track.steadyOver(TalkHoldHops, TalkSpread);
}

bool TalkRules::unsteadyLately() const {
    return unsteadyVoiced_ >= StrikeUnsteady;
}

}  // namespace melvanda
