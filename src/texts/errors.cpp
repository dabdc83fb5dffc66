/*
 * Turns an errno value into a short Swedish phrase, with codes the pupil need not tell apart
 * sharing one.
 */
#include "texts/errors.h"

#include <cerrno>

namespace melvanda {

std::string systemErrorText(int error) {
    switch (error) {
        case ENOENT:
            return "filen eller mappen finns inte";
        case EACCES:
        case EPERM:
            return "åtkomst nekad";
        case ENOSPC:
            return "disken är full";
        case EDQUOT:
            return "diskkvoten är slut";
        case EROFS:
            return "filsystemet är skrivskyddat";
        case EISDIR:
            return "det är en mapp";
        case ENOTDIR:
            return "en del av sökvägen är ingen mapp";
        case ENAMETOOLONG:
            return "namnet är för långt";
        case EIO:
            return "fel vid läsning eller skrivning";
        // EBUSY and ETXTBSY both read as the file being in use.
        case EBUSY:
        case ETXTBSY:
            return "filen används";
        case EMFILE:
        case ENFILE:
            return "för många öppna filer";
        case ENOMEM:
            return "minnet räcker inte";
        case EFBIG:
            return "filen blir för stor";
        default:
            // Any other code, zero included, is named by its number, so the result is never empty:
            // 9999 gives "systemfel 9999".
            return "systemfel " + std::to_string(error);
    }
}

}  // namespace melvanda
