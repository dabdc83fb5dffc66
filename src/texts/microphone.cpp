/*
 * Chooses the sentence for each microphone trouble; all but Ended's say the microphone cannot be
 * used and why, while Ended's asks the pupil to check the connection and listen again.
 */
#include "texts/microphone.h"

namespace melvanda {

std::string_view microphoneTroubleText(MicrophoneTrouble trouble) {
    switch (trouble) {
        case MicrophoneTrouble::Refused:
            return "Mikrofonen kan inte användas: webbläsaren fick inte tillåtelse att använda "
                   "den.";
        case MicrophoneTrouble::Missing:
            return "Mikrofonen kan inte användas: ingen mikrofon hittades.";
        case MicrophoneTrouble::Unsupported:
            return "Mikrofonen kan inte användas: webbläsaren kan inte ta emot ljud från "
                   "mikrofonen på den här sidan.";
        case MicrophoneTrouble::Ended:
            return "Mikrofonen slutade ge ljud. Kontrollera att den är ansluten och välj Lyssna i "
                   "mikrofonen igen.";
        // Unreadable leaves the switch for the last return, which also serves any value outside
        // the enum.
        case MicrophoneTrouble::Unreadable:
            break;
    }
    return "Mikrofonen kan inte användas: den ger inget ljud. Den kan vara upptagen av ett annat "
           "program.";
}

}  // namespace melvanda
