#include "progress/csv.h"

#include <array>
#include <cstdio>

#include "exercise/note_set.h"
#include "progress/statistics.h"
#include "progress/store.h"

namespace melvanda {

namespace {

// A field with a comma, a quote or a line break is quoted, its quotes doubled.
void addField(std::string& row, std::string_view field) {
    if (!row.empty()) {
        row += ',';
    }
    if (field.find_first_of(",\"\r\n") == std::string_view::npos) {
        row += field;
        return;
    }
    row += '"';
    for (const char c : field) {
        row += c;
        if (c == '"') {
            row += '"';
        }
    }
    row += '"';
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
    return "tid,klav och omfång,tonart,notposition,förtecken,ton,midi-ton,svarad tangent,rätt,"
           "svarstid (ms),svarssätt\r\n";
}

std::string csvRow(const AnswerRecord& a, NameStyle style) {
    std::string row;
    addField(row, isoTime(a.whenMs));
    const std::optional<NoteSet> set = a.range < 0 ? NoteSet::fromCode(a.set) : std::nullopt;
    addField(row, set ? describeSet(*set, style) : std::string(rangeName(a.range)));
    addField(row, a.key.shownText());
    addField(row, std::to_string(a.position));
    addField(row, signName(a.sign));
    addField(row, panelNameOf(a.note(), style));
    addField(row, std::to_string(a.midi));
    addField(row, style == NameStyle::Swedish ? std::string(soundNameOfEntry(a.answered))
                                              : keyNameOfEntry(a.answered, style));
    addField(row, a.right ? "ja" : "nej");
    addField(row, std::to_string(a.timeMs));
    addField(row, sourceName(a.source));
    row += "\r\n";
    return row;
}

void writeCsv(const ProgressStore& store, const std::function<void(std::string_view)>& write,
              NameStyle style) {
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
