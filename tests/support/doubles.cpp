/*
 * Replays the test's script of numbers in a loop, counting every draw and throwing past a million
 * so a runaway caller fails.
 */
#include "support/doubles.h"

#include <stdexcept>

namespace melvanda {

double ScriptedRandom::next() {
    if (++drawn > 1'000'000) {
        throw std::logic_error(
            "ScriptedRandom: a million numbers drawn; the script never lets "
            "its caller finish");
    }
    if (script_.empty()) {
        return 0.0;
    }
    if (position_ >= script_.size()) {
        position_ = 0;
    }
    return script_[position_++];
}

void ScriptedRandom::setScript(std::vector<double> script) {
    script_ = std::move(script);
    position_ = 0;
    // Zeroing drawn restarts the million-draw limit and makes wrapped() measure against the new
    // script alone.
    drawn = 0;
}

}  // namespace melvanda
