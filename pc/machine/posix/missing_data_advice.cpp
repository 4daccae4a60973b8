// What to do without the data files on a POSIX host: the program was started elsewhere than
// the folder that holds them, or from a launcher of a build that is not installed.
#include "pc/machine/told_user.h"

namespace pc {

const char* missing_data_advice() { return "give the folder of the data files with --data=DIR"; }

}  // namespace pc
