#include "progress/csv.h"

#include <array>
#include <cstdio>

#include "exercise/note_set.h"
#include "progress/statistics.h"
#include "progress/store.h"

namespace melvanda {

namespace {

// Semicolons part the cells: a spreadsheet set to Swedish, where the comma is the decimal sign,
// takes them as the list separator and opens the file as columns.
constexpr char Separator = ';';

// A cell with the separator, a quote or a line break is quoted, its quotes doubled. A text that
// a spreadsheet would take for a formula (a key typed as "=1+2", "@SUM(...)" or "+46 70 123")
// is shown as the text it is: a quote mark before it, inside the quotes, as spreadsheets read
// it.
void addText(std::string& row, std::string_view field) {
    if (!row.empty()) {
        row += Separator;
    }
    const bool formula =
        !field.empty() && std::string_view("=+-@\t\r").find(field[0]) != std::string_view::npos;
    if (!formula && field.find_first_of(";\"\r\n") == std::string_view::npos) {
        row += field;
        return;
    }
    row += formula ? "\"'" : "\"";
    for (const char c : field) {
        row += c;
        if (c == '"') {
            row += '"';
        }
    }
    row += '"';
}

// A number the program wrote (a staff position may be negative): never a formula.
void addNumber(std::string& row, long long number) {
    if (!row.empty()) {
        row += Separator;
    }
    row += std::to_string(number);
}

std::string_view signName(DrawnSign sign) {
    switch (sign) {
        case DrawnSign::Flat:
            return "b";
        case DrawnSign::Sharp:
            return "#";
        case DrawnSign::Natural:
            return "återställningstecken";
        case DrawnSign::None:
            break;
    }
    return "";
}

std::string_view sourceName(AnswerSource source) {
    static constexpr std::array<std::string_view, 4> names{"mus", "pekskärm", "MIDI", "mikrofon"};
    const auto index = static_cast<std::size_t>(source);
    return index < names.size() ? names[index] : "?";
}

}  // namespace

std::string isoTime(std::int64_t utcMs) {
    const std::int64_t day = localDay(utcMs, 0);
    const std::int64_t inDay = utcMs - day * MsPerDay;
    const CivilDate date = dateOfDay(day);
    char text[40];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", date.year, date.month,
                  date.day, static_cast<int>(inDay / 3'600'000),
                  static_cast<int>(inDay / 60'000 % 60), static_cast<int>(inDay / 1000 % 60),
                  static_cast<int>(inDay % 1000));
    return text;
}

std::string csvHeader() {
    return "tid;klav och omfång;tonart;notposition;förtecken;ton;midi-ton;svarad tangent;rätt;"
           "svarstid (ms);svarssätt;övning;intervall eller ackord;toner\r\n";
}

std::string csvRow(const AnswerRecord& a, NameStyle style) {
    std::string row;
    addText(row, isoTime(a.whenMs));
    const std::optional<NoteSet> set = a.range < 0 ? NoteSet::fromCode(a.set) : std::nullopt;
    addText(row, set ? describeSet(*set, style) : std::string(rangeName(a.range)));
    addText(row, a.key.shownText());
    addNumber(row, a.position);
    addText(row, signName(a.sign));
    addText(row, panelNameOf(a.note(), style));
    addNumber(row, a.midi);
    // No key pressed is an empty cell.
    addText(row, a.answered < 0                ? std::string()
                 : style == NameStyle::Swedish ? std::string(soundNameOfEntry(a.answered))
                                               : keyNameOfEntry(a.answered, style));
    addText(row, a.right ? "ja" : "nej");
    addNumber(row, a.timeMs);
    addText(row, sourceName(a.source));
    // What was read: a single note, or a stack named with its notes from the lowest.
    const std::optional<Stack> stack = a.stack();
    static constexpr std::array<std::string_view, 4> practices{"enstaka toner", "intervall",
                                                               "treklang", "fyrklang"};
    addText(row, practices[stack ? static_cast<std::size_t>(familyOf(stack->kind)) + 1 : 0]);
    addText(row, stack ? stackName(*stack, style) : std::string());
    std::string notes;
    if (stack) {
        for (const Pitch& p : notesOf(*stack)) {
            // Appended piece by piece: GCC 12's -O3 takes a string put together here for an
            // overlapping copy.
            if (!notes.empty()) {
                notes += ' ';
            }
            notes += noteNameInOctave(p.step(), p.alteration, p.octave(), style);
        }
    }
    addText(row, notes);
    row += "\r\n";
    return row;
}

void writeCsv(const ProgressStore& store, const std::function<void(std::string_view)>& write,
              NameStyle style) {
    // The byte-order mark tells a spreadsheet the file is UTF-8, so that å, ä and ö come out
    // whole.
    write(ByteOrderMark);
    write(csvHeader());
    std::string chunk;
    store.forEachAnswer(Beginning, [&](const AnswerRecord& a) {
        chunk += csvRow(a, style);
        if (chunk.size() > 60'000) {
            write(chunk);
            chunk.clear();
        }
    });
    if (!chunk.empty()) {
        write(chunk);
    }
}

}  // namespace melvanda
