#pragma once

// The toolkit's own texts in Swedish, as the program's are: the file dialog's labels and buttons,
// the yes/no of its questions, the line edits' menus. Debian's translations of Qt
// (qt6-translations-l10n) come first; the texts a Qt 6 dialog shows that they lack are the
// program's own. Without the package, only those are Swedish.

class QCoreApplication;

namespace melvanda {

// Installs the translations in `app`, which must outlive nothing that was installed: they live
// as long as the program.
void installSwedishToolkitTexts(QCoreApplication& app);

}  // namespace melvanda
