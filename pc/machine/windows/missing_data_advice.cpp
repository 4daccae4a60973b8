// What to do without the data files on Windows: most often zapnik.exe was started from
// inside the zip, which Explorer opens as a folder but which gives the program alone.
#include "pc/machine/told_user.h"

namespace pc {

const char* missing_data_advice()
{
    return "extract the whole folder from the zip and start zapnik.exe there, beside its data files, or give the "
           "folder of the data files with --data=DIR";
}

}  // namespace pc
