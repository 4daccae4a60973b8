// The screensaver's settings box: its controls' numbers, shared with its layout in
// zapnik_scr.rc.
#pragma once

#define ZAPNIK_SETTINGS_BOX 100
#define ZAPNIK_BOX_SOUND 101
#define ZAPNIK_BOX_LOOK 102
#define ZAPNIK_BOX_BUGS 103
