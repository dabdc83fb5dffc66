#pragma once

// The weights of "Öva mest på svåra toner": each note of the chosen range and key is drawn more
// often the more it was missed and the slower it was answered lately.

#include <cstdint>
#include <span>
#include <string_view>

#include "exercise/note_selection.h"
#include "exercise/note_set.h"
#include "exercise/stack_selection.h"
#include "progress/records.h"

namespace melvanda {

class ProgressStore;

// How far back the weights look: the last answers of each note within these days.
inline constexpr int RecentDays = 30;
inline constexpr int RecentAnswersPerNote = 6;

// The weight of every note that `rangeSize` and `keyText` can put on the staff in `clef`, from
// `history` (oldest first; answers before `nowMs` less RecentDays, or of the other clef, are
// not looked at): the note's difficulty (difficultyOf) over its last RecentAnswersPerNote
// answers, its median time compared with the median of all the clef's answers looked at. A note
// with no recent answers has weight 1.
NoteWeights noteWeights(std::span<const AnswerRecord> history, std::int64_t nowMs, Clef clef,
                        int rangeSize, std::string_view keyText);
// The same from the answers a store keeps, without copying them.
NoteWeights noteWeights(const ProgressStore& store, std::int64_t nowMs, Clef clef, int rangeSize,
                        std::string_view keyText);
// The weight of every note of a set of one's own: the notes of each of its staves by the
// answers in that staff's clef (whatever was practised then), as above.
NoteWeights noteWeights(const ProgressStore& store, std::int64_t nowMs, const NoteSet& set,
                        std::string_view keyText);

// The weights of stacks of notes: each kind by its last RecentAnswersPerNote answers within
// RecentDays in the clefs of `range` (or of `set`, for OwnSetRange), as a note is weighed
// against the median of those stacks' answers; each note within a stack as the same note alone
// on its staff.
StackWeights stackWeights(const ProgressStore& store, std::int64_t nowMs, int range,
                          const NoteSet& set, std::string_view keyText);

}  // namespace melvanda
