// One chirp: short tones rising by a fixed step, each followed by a silence.
#include "game/game.h"
#include "pc/dos/calls.h"

namespace zapnik {

void tone_sweep(int16_t start_hz, int16_t on_ms, int16_t off_ms, int16_t steps, int16_t step_hz)
{
    // 16-bit pitch arithmetic; the loop tests for inequality, so it always ends.
    uint16_t pitch = static_cast<uint16_t>(start_hz);
    const uint16_t end_hz = static_cast<uint16_t>(
        pitch + static_cast<uint16_t>(uint32_t{static_cast<uint16_t>(steps)} * static_cast<uint16_t>(step_hz)));

    nosound();
    delay(static_cast<uint16_t>(off_ms));
    while (pitch != end_hz) {
        sound(pitch);
        delay(static_cast<uint16_t>(on_ms));
        if (off_ms > 0) {
            nosound();
            delay(static_cast<uint16_t>(off_ms));
        }
        pitch = static_cast<uint16_t>(pitch + static_cast<uint16_t>(step_hz));
    }
    nosound();
}

}  // namespace zapnik
