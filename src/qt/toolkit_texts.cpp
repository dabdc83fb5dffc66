/*
 * Makes Qt's own dialog and question texts Swedish by installing two translators on the
 * application: the system's Swedish Qt catalogue, when one of its files loads, and a built-in
 * table for the texts that catalogue lacks. Qt asks the translator installed last first and falls
 * through to the next on an empty answer, so the catalogue wins where it has a text and
 * MissingTexts only fills its gaps. Without a catalogue, only the table's texts appear in Swedish.
 */
#include "qt/toolkit_texts.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>
#include <array>
#include <string_view>

namespace melvanda {

namespace {

struct Text {
    std::string_view context, english, swedish;
};

// What Debian's Swedish catalogue of Qt 6.4 leaves in English in the file dialog and the boxes
// it asks with.
constexpr std::array<Text, 24> Missing{{
    {"QFileDialog", "Look in:", "Leta i:"},
    {"QFileDialog", "&New Folder", "&Ny mapp"},
    {"QFileDialog", "Are you sure you want to delete '%1'?", "Vill du ta bort '%1'?"},
    {"QFileDialog", "Recent Places", "Senaste platser"},
    {"QFileDialog", "Go back", "Gå tillbaka"},
    {"QFileDialog", "Go forward", "Gå framåt"},
    {"QFileDialog", "Go to the parent directory", "Gå till mappen ovanför"},
    {"QFileDialog", "Create a New Folder", "Skapa en ny mapp"},
    {"QFileDialog", "Change to list view mode", "Visa som lista"},
    {"QFileDialog", "Change to detail view mode", "Visa med detaljer"},
    {"QFileDialog", "Sidebar", "Sidopanel"},
    {"QFileDialog", "Files", "Filer"},
    {"QFileDialog", "Remove", "Ta bort"},
    {"QFileDialog", "Clear", "Rensa"},
    {"QFileDialog", "Folder", "Mapp"},
    {"QFileDialog", "File Folder", "Filmapp"},
    {"QFileDialog", "Shortcut", "Genväg"},
    {"QFileSystemModel", "Computer", "Dator"},
    {"QPlatformTheme", "Cancel", "Avbryt"},
    {"QPlatformTheme", "OK", "OK"},
    {"QPlatformTheme", "&Yes", "&Ja"},
    {"QPlatformTheme", "&No", "&Nej"},
    {"QPlatformTheme", "Save", "Spara"},
    {"QPlatformTheme", "Close", "Stäng"},
}};

class MissingTexts : public QTranslator {
  public:
    using QTranslator::QTranslator;
    // No file is ever loaded into this translator, since it answers from the table, so it reports
    // itself as not empty.
    bool isEmpty() const override { return false; }
    QString translate(const char* context, const char* sourceText, const char* /*disambiguation*/,
                      int /*n*/) const override {
        for (const Text& t : Missing) {
            // Both pointers are checked before comparing, because a string_view cannot be built
            // from null; the plural count and disambiguation are ignored.
            if (context && sourceText && t.context == context && t.english == sourceText) {
                return QString::fromUtf8(t.swedish.data(),
                                         static_cast<qsizetype>(t.swedish.size()));
            }
        }
        // An empty answer makes Qt ask the next translator, or show the English source text.
        return {};
    }
};

}  // namespace

// Both translators are children of `app` and are deleted with it.
void installSwedishToolkitTexts(QCoreApplication& app) {
    // The translator installed last is asked first: Debian's catalogue, then the texts it lacks.
    QCoreApplication::installTranslator(new MissingTexts(&app));
    auto* catalogue = new QTranslator(&app);
    // Only the first file that loads is installed; the loop stops there, so at most one catalogue
    // is asked.
    for (const char* name : {"qtbase_sv", "qt_sv"}) {
        if (catalogue->load(QString::fromLatin1(name),
                            QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
            QCoreApplication::installTranslator(catalogue);
            break;
        }
    }
}

}  // namespace melvanda
