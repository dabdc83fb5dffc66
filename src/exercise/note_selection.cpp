#include "exercise/note_selection.h"

#include <algorithm>
#include <cmath>

#include "exercise/answer.h"
#include "services/random.h"
#include "staff/staff.h"

namespace melvanda {

namespace {

// Int(n * r + 1): uniform over 1..n.
int roll(RandomSource& random, int n) {
    return static_cast<int>(std::floor(n * random.next() + 1));
}

// Int(3 * r - 1): -1, 0 or +1, one third each.
int rollSign(RandomSource& random) {
    return static_cast<int>(std::floor(3 * random.next() - 1));
}

// The note at `note` with the sign the random mode drew (`randomAccidental`) or, in a key whose
// signature holds its letter, a natural sign (`naturalRoll`), and the answer that goes with it.
NoteChoice buildChoice(int note, Clef clef, const Key& key, int randomAccidental,
                       bool naturalRoll) {
    NoteChoice choice;
    choice.drawnPosition = note;
    NoteState& answer = choice.answer;
    answer.CurrentNote = static_cast<std::int16_t>(note);

    const bool randomMode = key.kind == KeyKind::RandomAccidentals;
    answer.NoteAccidental = static_cast<std::int16_t>(randomMode ? randomAccidental : 0);
    choice.drawnAccidental = answer.NoteAccidental;
    answer.NoteName = letterOfPosition(note, clef);

    const char letter = answer.NoteName;
    choice.clef = clef;
    int sounding = answer.NoteAccidental;
    if (!randomMode && !naturalRoll && key.letters.find(letter) != std::string_view::npos) {
        sounding = key.accidental();
    }
    choice.pitch = {diatonicOfPosition(note, clef), sounding};
    if (randomMode) {
        // E sharp, H sharp, C flat and F flat have no black key: the neighbouring white key
        // answers them; the drawn note keeps its sign.
        if ((letter == 'E' || letter == 'H') && answer.NoteAccidental == 1) {
            --answer.CurrentNote;
            answer.NoteAccidental = 0;
        } else if ((letter == 'C' || letter == 'F') && answer.NoteAccidental == -1) {
            ++answer.CurrentNote;
            answer.NoteAccidental = 0;
        }
    } else if (key.letters.find(letter) != std::string_view::npos) {
        if (naturalRoll) {
            choice.naturalSign = true;
        } else if (key.prefix == "F#-du" && letter == 'E') {
            --answer.CurrentNote;
        } else if (key.prefix == "Gb-du" && letter == 'C') {
            ++answer.CurrentNote;
        } else {
            answer.NoteAccidental = static_cast<std::int16_t>(key.accidental());
        }
    }
    return choice;
}

NoteChoice chooseOnce(RandomSource& random, int previousNote, int rangeSize, Clef clef,
                      std::string_view keyText) {
    int note = 0;
    do {
        note = roll(random, rangeSize);
        if (rangeSize == LargeRangeSize) {
            note -= 4;
        }
    } while (note == previousNote);

    const Key key = keyFromText(keyText);
    const int sign = rollSign(random);
    const bool randomMode = key.kind == KeyKind::RandomAccidentals;
    return buildChoice(note, clef, key, randomMode ? sign : 0, !randomMode && sign == 1);
}

NoteChoice chooseWeighted(RandomSource& random, int previousNote, int rangeSize, Clef clef,
                          std::string_view keyText, const NoteWeights& weights) {
    const Key key = keyFromText(keyText);
    const bool randomMode = key.kind == KeyKind::RandomAccidentals;
    struct Candidate {
        NoteChoice choice;
        double weight;
    };
    std::array<Candidate, 51> candidates{};
    std::size_t count = 0;
    double total = 0;
    auto consider = [&](const NoteChoice& choice, int alteration, double share) {
        // The redraw of chooseNote: a note off the keyboard is never put to the pupil.
        if (!answerOnKeyboard(choice.answer, clef)) {
            return;
        }
        const double weight = share * weights.of(choice.drawnPosition, alteration);
        if (weight > 0) {
            candidates[count++] = {choice, weight};
            total += weight;
        }
    };
    for (int note = lowestPosition(rangeSize); note <= highestPosition(rangeSize); ++note) {
        if (note == previousNote) {
            continue;
        }
        const char letter = letterOfPosition(note, clef);
        if (randomMode) {
            for (int sign = -1; sign <= 1; ++sign) {
                consider(buildChoice(note, clef, key, sign, false), sign, 1.0 / 3);
            }
        } else if (key.letters.find(letter) != std::string_view::npos) {
            consider(buildChoice(note, clef, key, 0, false), key.accidental(), 2.0 / 3);
            consider(buildChoice(note, clef, key, 0, true), 0, 1.0 / 3);
        } else {
            consider(buildChoice(note, clef, key, 0, false), 0, 1.0);
        }
    }
    if (count == 0) {
        // Weights of nothing but zeros leave the plain choice.
        return chooseNote(random, previousNote, rangeSize, clef, keyText);
    }
    double r = random.next() * total;
    for (std::size_t i = 0; i + 1 < count; ++i) {
        if (r < candidates[i].weight) {
            return candidates[i].choice;
        }
        r -= candidates[i].weight;
    }
    return candidates[count - 1].choice;
}

}  // namespace

NoteState answerOf(int position, int alteration, Clef clef) {
    NoteState state;
    state.CurrentNote = static_cast<std::int16_t>(position);
    state.NoteAccidental = static_cast<std::int16_t>(alteration);
    state.NoteName = letterOfPosition(position, clef);
    const char letter = state.NoteName;
    if ((letter == 'E' || letter == 'H') && alteration == 1) {
        --state.CurrentNote;
        state.NoteAccidental = 0;
    } else if ((letter == 'C' || letter == 'F') && alteration == -1) {
        ++state.CurrentNote;
        state.NoteAccidental = 0;
    }
    return state;
}

bool answerOnKeyboard(const NoteState& answer, Clef clef) {
    const int whiteKey = whiteKeyNumberOf(answer.CurrentNote, clef);  // 1-based
    switch (answer.NoteAccidental) {
        case 0:
            return whiteKey >= 1 && whiteKey <= WhiteKeys;
        case 1:
            return whiteKey >= 1 && whiteKey <= WhiteKeys && hasBlackKeyRightOf(whiteKey - 1);
        case -1:
            return whiteKey >= 2 && whiteKey <= WhiteKeys + 1 && hasBlackKeyRightOf(whiteKey - 2);
        default:
            return false;
    }
}

NoteChoice chooseNote(RandomSource& random, int previousNote, int rangeSize, Clef clef,
                      std::string_view keyText) {
    NoteChoice choice = chooseOnce(random, previousNote, rangeSize, clef, keyText);
    // Only the lowest C of the large bass range, flattened, lands off the keyboard (on the H
    // below it); no click could answer it, so such a note is never put to the pupil.
    while (!answerOnKeyboard(choice.answer, clef)) {
        choice = chooseOnce(random, previousNote, rangeSize, clef, keyText);
    }
    return choice;
}

NoteChoice chooseNote(RandomSource& random, int previousNote, int rangeSize, Clef clef,
                      std::string_view keyText, const NoteWeights* weights) {
    return weights ? chooseWeighted(random, previousNote, rangeSize, clef, keyText, *weights)
                   : chooseNote(random, previousNote, rangeSize, clef, keyText);
}

namespace {

// Numbers that make chooseNote draw a chosen position and sign. A note redrawn because it lies
// off the keyboard gets the range's lowest position and the middle sign roll instead: a note the
// range can ask for too, so it widens nothing.
class ScriptedRandom final : public RandomSource {
  public:
    ScriptedRandom(int draw, int rangeSize, int sign)
        : first_((draw - 0.5) / rangeSize), second_((sign + 1.5) / 3), fallback_(0.5 / rangeSize) {}
    double next() override {
        ++calls_;
        return calls_ == 1 ? first_ : calls_ == 2 ? second_ : calls_ % 2 ? fallback_ : 0.5;
    }
    void reseed() override {}

  private:
    double first_, second_, fallback_;
    int calls_ = 0;
};

}  // namespace

WhiteKeySpan answerKeySpan(int rangeSize, Clef clef) {
    WhiteKeySpan span{WhiteKeys + 1, 0};
    for (const std::string_view keyText : KeyEntries) {
        for (int draw = 1; draw <= rangeSize; ++draw) {
            for (int sign = -1; sign <= 1; ++sign) {
                ScriptedRandom random(draw, rangeSize, sign);
                const NoteState answer =
                    chooseNote(random, lowestPosition(rangeSize) - 1, rangeSize, clef, keyText)
                        .answer;
                const ClickedKey key = expectedKey(answer, clef);
                const bool black = key.blackKey != ClickedKey::noBlackKey;
                span.first = std::min(span.first, black ? key.blackKey : key.whiteKey);
                span.last = std::max(span.last, black ? key.blackKey + 1 : key.whiteKey);
            }
        }
    }
    return span;
}

NoteChoice Rita_Not(Staff& staff, RandomSource& random, NoteState& state, std::string_view keyText,
                    int rangeSize, Clef clef, const NoteWeights* weights) {
    staff.Rita_Notrader_Förtecken(keyText, clef);
    const NoteChoice choice =
        chooseNote(random, state.CurrentNote, rangeSize, clef, keyText, weights);
    state = choice.answer;
    staff.RitaEnNot(choice.drawnPosition, choice.drawnAccidental, rangeSize);
    if (choice.naturalSign) {
        staff.Rita_Återställningstecken(staff.NoteX - 800, staffY(choice.drawnPosition));
    }
    return choice;
}

}  // namespace melvanda
