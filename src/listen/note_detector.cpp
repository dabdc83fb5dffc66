#include "listen/note_detector.h"

#include <algorithm>
#include <cmath>

namespace melvanda {

namespace {

constexpr double HopSeconds = 0.004;

// Below this level (dB of full scale, over one hop) nothing is analysed: room noise.
constexpr double FloorDb = -66;
// Past this much below the note's peak its pitch is left alone: the tail of a note, where the
// room's noise takes over.
constexpr double DecayDb = 35;
// The octave of a note is left open while the window is shorter than two periods of the lowest
// pitch, or the note began less than this ago.
constexpr double OpenOctaveSeconds = 0.08;

// A pitch that answers must still sound near its loudest: a knock's ring has died 10 to 30 dB
// by the time it could answer, a struck or plucked string a few dB.
constexpr double MaxDropDb = 12;
// ... and not be dying fast: a knock's ring loses this much within SteadyHops hops, a note's
// sound seldom half of it.
constexpr double MaxFallDb = 4.5;
// ... nor still swelling by more than this: a syllable's vowel grows louder over its first
// tens of milliseconds while its pitch already holds, an instrument's attack is quicker.
constexpr double MaxRiseDb = 5;
// A change to another note without a new strike (a voice or flute moving legato) must hold
// this many times longer, so that the partials of a dying note that trade places answer nothing.
constexpr std::size_t LegatoFactor = 3;
// The held note struck again answers no sooner than this after its last answer.
constexpr double RestrikeSeconds = 0.3;
// ... and one a partial's interval away must have risen this much above the quietest moment
// since the last note answered: a slow bow or breath starting the note an octave up.
constexpr double SlowRiseDb = 10;
// A new pitch that has so risen after the held note died this far below the level it answered
// at is a new note, struck too slowly to count as a strike: it need not hold as a legato step.
constexpr double DiedAwayDb = 20;
// Noise under a note lowers the clarity of its period by its share of the sound: a note 10 dB
// above the room's noise, a tenth. The least clarity asked falls by as much, to no less than
// NoisyMinClarity.
constexpr double NoisyMinClarity = 0.7;
// A sound within NoiseOutDb of the room's noise (and above quiet(), below which nothing answers)
// has the noise's correlations taken out before its pitch is judged: a soft note in a noisy room
// then shows the clarity it has in a quiet one. Further above the noise they matter little, and
// the errors of what was learnt would matter more. The noise is learnt from stretches of it
// alone, each with NoiseLearnWeight (a time constant of some 50 such hops).
constexpr double NoiseOutDb = 10;
constexpr double NoiseLearnWeight = 0.02;
// After talk, a struck or plucked note (a piano's or a guitar's high notes die away before a
// spoken vowel's hold is up) answers once its pitch has held this long (100 ms).
constexpr std::size_t StrikeHoldHops = 25;

}  // namespace

NoteDetector::NoteDetector(unsigned sampleRate)
    : inputRate_(std::clamp(sampleRate, 8000u, 192000u)),
      input_(inputRate_),
      rate_(BandLimiter::Rate),
      pitch_(rate_),
      levels_(rate_, static_cast<std::size_t>(std::lround(rate_ * HopSeconds))),
      talk_(rate_, static_cast<std::size_t>(std::lround(rate_ * HopSeconds))),
      own_(inputRate_) {
    hop_ = static_cast<std::size_t>(std::lround(rate_ * HopSeconds));
    windowMax_ = pitch_.windowMax();
    ring_.assign(2 * windowMax_, 0.0f);
}

void NoteDetector::reset() {
    *this = NoteDetector(inputRate_);
}

void NoteDetector::ownSound(int note, std::int64_t startFrame, double lengthMs) {
    own_.add(note, startFrame, lengthMs, framesFed_);
}

void NoteDetector::feed(std::span<const float> samples, std::vector<HeardNote>& heard) {
    for (float s : samples) {
        ++framesFed_;
        float y = 0;
        if (input_.push(std::isfinite(s) ? s : 0.0f, y)) {
            take(y, heard);
        }
    }
}

void NoteDetector::take(float y, std::vector<HeardNote>& heard) {
    ring_[ringAt_] = y;
    ring_[ringAt_ + windowMax_] = y;
    ringAt_ = ringAt_ + 1 == windowMax_ ? 0 : ringAt_ + 1;
    levels_.add(y);
    ++analysed_;
    if (analysed_ % static_cast<std::int64_t>(hop_) == 0) {
        analyse(heard);
    }
}

void NoteDetector::analyse(std::vector<HeardNote>& heard) {
    talk_.nextHop();
    const bool onset = levels_.endHop(analysed_);
    const double level = levels_.level();
    const std::int64_t onsetAt = levels_.onset();
    if (onset) {
        track_.clear();
        trackStart_ = onsetAt;
        // The held note struck again answers again, but not within moments of its answer: what
        // rises then is the swell of a bowed or sung note, or a sample's second stage.
        attackPending_ = heldNote_ >= 0 && analysed_ - heldSince_ >=
                                               static_cast<std::int64_t>(RestrikeSeconds * rate_);
        changeNote_ = -1;
        changeCount_ = 0;
    }
    quietestSinceHeld_ = std::min(quietestSinceHeld_, level);
    talk_.followSyllable(levels_, heldNote_, analysed_);

    // A note whose sound has died away, into silence or into the room's noise, is no longer
    // held.
    if (!levels_.quiet()) {
        lastAboveFloor_ = analysed_;
    } else if (analysed_ - lastAboveFloor_ > static_cast<std::int64_t>(0.1 * rate_)) {
        heldNote_ = -1;
        attackPending_ = false;
    }
    if (level < FloorDb) {
        talk_.unpitched(false, levels_, analysed_);
        track_.clear();
        return;
    }
    if (level < levels_.peakSinceOnset() - DecayDb) {
        talk_.unpitched(false, levels_, analysed_);
        track_.clear();
        return;
    }

    std::size_t length = windowMax_;
    if (onsetAt >= 0 && analysed_ - onsetAt < static_cast<std::int64_t>(windowMax_)) {
        length = static_cast<std::size_t>(analysed_ - onsetAt);
    }
    length = std::min<std::size_t>(length, static_cast<std::size_t>(analysed_));
    const bool early = length < windowMax_ ||
                       (onsetAt >= 0 && double(analysed_ - onsetAt) < OpenOctaveSeconds * rate_);
    const bool nearNoise = !levels_.quiet() && level <= levels_.noise() + NoiseOutDb;
    const PitchEstimator::Estimate estimate =
        pitch_.estimate(ring_.data() + ringAt_ + windowMax_, length, early, minClarity(),
                        nearNoise ? levels_.noisePower() : 0.0);
    if (levels_.atNoiseFloor()) {
        pitch_.learnNoise(NoiseLearnWeight);
    }
    if (estimate.note < 0) {
        return;  // too little of the note yet to tell its octave
    }
    if (estimate.note == 0) {
        talk_.unpitched(estimate.clarity < TalkRules::NoisyClarity, levels_, analysed_);
        track_.clear();
        changeNote_ = -1;
        changeCount_ = 0;
        return;
    }
    talk_.unpitched(false, levels_, analysed_);
    if (track_.empty()) {
        talk_.trackStarts(analysed_);
        trackStart_ =
            onsetAt >= 0 && analysed_ - onsetAt < static_cast<std::int64_t>(4 * windowMax_)
                ? onsetAt
                : analysed_ - static_cast<std::int64_t>(length);
    }
    track_.push(estimate.note);
    talk_.tracked(track_, analysed_);
    if (track_.size() < SteadyHops) {
        return;
    }
    if (!track_.settled(levels_.fellLikeAString())) {
        // A voice's pitch wanders by small steps; a jump is a change of note or of partial,
        // and what follows it has not had the time to settle yet. A pitch that holds but still
        // slides into its note is no sign of a voice by itself (a bow's or a breath's attack).
        if (!track_.steadyOver(SteadyHops, SteadySpread) && track_.smallSteps(SteadyHops, 1)) {
            talk_.wandered();
        }
        changeNote_ = -1;
        changeCount_ = 0;
        return;
    }
    const int note = roundedNote(track_.back());
    if (note == heldNote_ && !attackPending_) {
        talk_.answered();
        return;  // still ringing
    }
    // A note died away into the room's noise, whose pitch still shows through it, is that
    // note's tail: it was answered while it sounded.
    if (levels_.quiet()) {
        return;
    }
    if (!mayAnswer(note)) {
        return;
    }
    heldNote_ = note;
    talk_.answered();
    quietestSinceHeld_ = level;
    heldLevel_ = level;
    heldSince_ = analysed_;
    attackPending_ = false;
    changeNote_ = -1;
    changeCount_ = 0;
    const std::int64_t now = framesFed_;
    if (note < LowestHeardNote || note > HighestHeardNote || own_.suppressed(note, now)) {
        return;
    }
    heard.push_back(HeardNote{note, input_.inputFrameOf(trackStart_), now});
}

double NoteDetector::minClarity() const {
    const double noiseShare = std::pow(10.0, (levels_.noise() - levels_.level()) / 10);
    return std::max(NoisyMinClarity, PitchEstimator::MinClarity - std::min(1.0, noiseShare));
}

bool NoteDetector::mayAnswer(int note) {
    const double level = levels_.level();
    // The same note struck again must hold longer: the onset of the next note of a slow
    // instrument can come while the last one's release still sounds.
    if (note == heldNote_ && !track_.steadyOver(2 * SteadyHops, SteadySpread)) {
        return false;
    }
    // Another pitch without a new strike: a legato step, or the dying note's partials. A sound
    // that has risen well above the quietest moment since the held note answered, after the held
    // note had died well away, is a new note whose attack was too slow to count as a strike (a
    // bow, a breath, a voice).
    const bool risen = level >= quietestSinceHeld_ + SlowRiseDb;
    const bool slowAttack = risen && quietestSinceHeld_ <= heldLevel_ - DiedAwayDb;
    if (heldNote_ >= 0 && note != heldNote_ && !attackPending_ && !slowAttack) {
        if (partialInterval(heldNote_, note) && !risen) {
            return false;
        }
        if (note != changeNote_) {
            changeNote_ = note;
            changeCount_ = 0;
        }
        if (++changeCount_ < static_cast<int>((LegatoFactor - 1) * SteadyHops)) {
            return false;
        }
    }
    if (talk_.voiceLike(track_, levels_) && !talk_.holdsLikeVoice(track_, heldNote_ >= 0)) {
        return false;
    }
    const bool struck = levels_.fellLikeAString() &&
                        double(analysed_ - levels_.onset()) >= StrikeHoldHops * double(hop_) &&
                        track_.steadyOver(StrikeHoldHops, SteadySpread) && !talk_.unsteadyLately();
    if (talk_.talking(analysed_) && !talk_.holdsThroughTalk(track_) && !struck) {
        return false;
    }
    return levels_.peakSinceOnset() - level <= MaxDropDb &&
           levels_.ago(SteadyHops) - level <= MaxFallDb &&
           level - levels_.ago(SteadyHops) <= MaxRiseDb;
}

}  // namespace melvanda
