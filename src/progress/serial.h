#pragma once

// The kept records as short lines of text, for a store that keeps strings (the browser's
// IndexedDB): "A1;" and the answer's fields, or "E1;" and the exercise's, separated by ';', a
// typed key text last and as it is. An answer to a set of one's own is "A2;": the same fields,
// then the clef of the note's staff and the set's code, before the typed text; the lines
// written before sets existed read as they always did.

#include <string>
#include <string_view>

#include "progress/records.h"

namespace melvanda {

class ProgressStore;

std::string encodeRecord(const AnswerRecord& answer);
std::string encodeRecord(const ExerciseRecord& exercise);

// Appends the record that `line` holds to `store`; false, and nothing appended, for a line that
// no MELVANDA writes (another version's, or damaged).
bool decodeRecord(std::string_view line, ProgressStore& store);

}  // namespace melvanda
