// melvanda-keysounds: renders key sounds for the program and sends them on standard output (see
// sound/key_sound_helper.h). Not for people: the program starts it with its own arguments.
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>

#include "sound/key_sound_helper.h"

int main(int argc, char** argv) {
    using namespace melvanda;
    const auto parsed =
        parseKeySoundHelperArguments(std::vector<std::string>(argv + 1, argv + argc));
    if (!parsed) {
        std::fprintf(stderr,
                     "melvanda-keysounds: renders key sounds for melvanda, which starts it; "
                     "not to be run by hand\n");
        return 2;
    }
    // Background work: the window's process wins any contest for a core.
    setpriority(PRIO_PROCESS, 0, 10);
    const auto& [settings, names] = *parsed;
    bool open = true;
    KeySoundRenderer renderer(settings, [&open](const std::string& line) {
        open = open && writeLogLine(STDOUT_FILENO, line);
    });
    for (std::size_t i = 0; open && i < names.size(); ++i) {
        open = writeKeySound(STDOUT_FILENO, names[i], renderer.render(names[i]));
    }
    // Nothing to tidy: the synthesiser, its libraries and the SoundFont all go with the process.
    _exit(open ? 0 : 1);
}
