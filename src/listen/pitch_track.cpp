/*
 * Keeps a rolling history of up to Limit pitch estimates in fractional MIDI notes, dropping the
 * oldest first, and judges the shape of its recent part. Most tests read only the last few
 * estimates, through trend (a least-squares fit) and steadyOver. settled chains these into the
 * decision that a note has answered, while holdsAround, swingsBack, glides and smallSteps are
 * separate shape tests. Only push and clear change the history.
 */
#include "listen/pitch_track.h"

#include <algorithm>
#include <cmath>

namespace melvanda {

// Halves round away from zero, so 60.5 gives 61 and 59.5 gives 60.
int roundedNote(double note) {
    return static_cast<int>(std::lround(note));
}

void PitchTrack::push(double note) {
    // Erasing the front keeps the vector within the Limit reserved by the constructor, so it never
    // reallocates.
    if (notes_.size() == Limit) {
        notes_.erase(notes_.begin());
    }
    notes_.push_back(note);
}

bool PitchTrack::steadyOver(std::size_t hops, double spread) const {
    if (notes_.size() < hops) {
        return false;
    }
    const auto [low, high] =
        std::minmax_element(notes_.end() - static_cast<std::ptrdiff_t>(hops), notes_.end());
    // The midpoint picks the note, and both ends must round to it too: 60.4 and 60.6 fail, though
    // they lie only 0.2 apart.
    const int note = roundedNote((*low + *high) / 2);
    // Astride two semitones is not steady either.
    return *high - *low <= spread && roundedNote(*low) == note && roundedNote(*high) == note;
}

double PitchTrack::trend(std::size_t hops, std::size_t before) const {
    // Expects at least hops+before estimates, and hops of two or more.
    const auto end = notes_.end() - static_cast<std::ptrdiff_t>(before);
    const auto first = end - static_cast<std::ptrdiff_t>(hops);
    const double k = double(hops);
    double sumXY = 0;
    for (auto it = first; it != end; ++it) {
        sumXY += (double(it - first) - (k - 1) / 2) * *it;
    }
    // The fitted slope is the sum of centred index times note, divided by k(k²−1)/12. Multiplied
    // by k−1, it gives the fitted change from first to last: six estimates rising 0.01 per hop
    // give 0.05.
    return sumXY / (k * (k * k - 1) / 12) * (k - 1);
}

bool PitchTrack::settled(bool struck) const {
    if (!steadyOver(SteadyHops, SteadySpread)) {
        return false;
    }
    double sum = 0;
    for (std::size_t i = 0; i < SteadyHops; ++i) {
        sum += ago(i);
    }
    const double mean = sum / double(SteadyHops);
    // A struck note needs only the steady spread and skips every trend test below.
    if (struck) {
        return true;
    }
    // A mean of 60.35, more than 0.3 from 60, is off key, unless the recent estimates turned back
    // twice as a vibrato crest does.
    const bool offKey = std::fabs(mean - roundedNote(mean)) > OffKeySemitones &&
                        !swingsBack(VibratoHops, VibratoTurnSemitones);
    if (offKey &&
        (!steadyOver(OffKeyHops, SteadySpread) || std::fabs(trend(OffKeyHops)) > OffKeyTrend)) {
        return false;
    }
    const double now = trend(SteadyHops);
    // Needs two windows of history, so that the window before this one can be fitted too.
    if (offKey && notes_.size() >= 2 * SteadyHops && std::fabs(now) >= SpeedingTrend) {
        const double before = trend(SteadyHops, SteadyHops);
        if (before * now >= 0 && std::fabs(now) >= 2 * std::fabs(before)) {
            return false;
        }
    }
    if (notes_.size() >= DriftHops) {
        const double longer = trend(DriftHops);
        // Compares paces per step. A fitted 0.17 across 18 estimates is 0.01 per step, so a
        // same-direction trend of 0.025 or more across 6 (0.005 per step) still glides.
        if (std::fabs(longer) >= DriftSemitones && longer * now > 0 &&
            std::fabs(now) / double(SteadyHops - 1) >=
                0.5 * std::fabs(longer) / double(DriftHops - 1)) {
            return false;
        }
    }
    if (std::fabs(now) > SteadyTrend) {
        // A pitch slowing into its note, as a bow's, a breath's or a brass player's lips bend
        // into it, settles; a glide goes on at its pace.
        if (notes_.size() < 2 * SteadyHops || std::fabs(now) > SlowingTrend) {
            return false;
        }
        // The raw move from ago(11) to ago(5). A trend of 0.1 with a move of 0.3 before it passes,
        // since 0.1 ≤ 0.5×0.3.
        const double before = (notes_.end()[-static_cast<std::ptrdiff_t>(SteadyHops)] -
                               notes_.end()[-static_cast<std::ptrdiff_t>(2 * SteadyHops)]);
        if (before * now <= 0 || std::fabs(now) > SlowingShare * std::fabs(before)) {
            return false;
        }
    }
    // Back from the last estimate while the pitch moved by small steps.
    const double last = notes_.back();
    // The walk stops at a jump of GlideStepSemitones or more, or after GlideFromHops steps.
    for (std::size_t i = notes_.size() - 1, hops = 0; i > 0 && hops < GlideFromHops; --i, ++hops) {
        if (std::fabs(notes_[i] - notes_[i - 1]) >= GlideStepSemitones) {
            break;
        }
        if (std::fabs(notes_[i - 1] - last) > GlideFromSemitones) {
            return false;
        }
    }
    return true;
}

bool PitchTrack::holdsAround(std::size_t hops, double swing, double trend) const {
    if (notes_.size() < hops) {
        return false;
    }
    const auto first = notes_.end() - static_cast<std::ptrdiff_t>(hops);
    double sum = 0;
    for (auto it = first; it != notes_.end(); ++it) {
        sum += *it;
    }
    const double mean = sum / double(hops);
    const bool near = std::all_of(first, notes_.end(),
                                  [&](double note) { return std::fabs(note - mean) <= swing; });
    // The parameter trend hides the method of that name, hence this->trend.
    return near && std::fabs(this->trend(hops)) <= trend &&
           roundedNote(mean) == roundedNote(notes_.back());
}

bool PitchTrack::swingsBack(std::size_t hops, double turn) const {
    if (notes_.size() < hops) {
        return false;
    }
    int turns = 0;
    int direction = 0;
    double extreme = notes_[notes_.size() - hops];
    // For 60, 60.3, 60.05, 59.9, 60.15 with turn 0.2, each fall or rise of 0.25 from the extreme
    // counts, giving two turns.
    for (auto it = notes_.end() - static_cast<std::ptrdiff_t>(hops) + 1; it != notes_.end(); ++it) {
        if (direction >= 0 && *it > extreme) {
            extreme = *it, direction = 1;
        } else if (direction <= 0 && *it < extreme) {
            extreme = *it, direction = -1;
        } else if (std::fabs(*it - extreme) >= turn) {
            // The first move only sets a direction, so a turn counts only once a direction exists.
            turns += direction != 0;
            direction = -direction;
            extreme = *it;
        }
    }
    return turns >= 2;
}

bool PitchTrack::glides(std::size_t hops, double semitones, double step) const {
    if (notes_.size() < hops) {
        return false;
    }
    const auto first = notes_.end() - static_cast<std::ptrdiff_t>(hops);
    double path = 0;
    for (auto it = first + 1; it != notes_.end(); ++it) {
        const double s = std::fabs(*it - *(it - 1));
        if (s >= step) {
            return false;
        }
        path += s;
    }
    // Mostly one way: vibrato and jitter travel far and arrive nowhere.
    const double net = std::fabs(notes_.back() - *first);
    // A net move of 0.6 allows a path of at most 0.9.
    return net >= semitones && path <= 1.5 * net;
}

bool PitchTrack::smallSteps(std::size_t hops, double step) const {
    // Expects 1 ≤ hops ≤ size, and checks the hops−1 steps between the last hops estimates.
    for (std::size_t i = notes_.size() - hops + 1; i < notes_.size(); ++i) {
        if (std::fabs(notes_[i] - notes_[i - 1]) >= step) {
            return false;
        }
    }
    return true;
}

double PitchTrack::span() const {
    // Needs at least one estimate.
    const auto [low, high] = std::minmax_element(notes_.begin(), notes_.end());
    return *high - *low;
}

}  // namespace melvanda
