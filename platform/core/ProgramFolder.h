#pragma once
// The folder of the running program's executable, ending with "/" ("./" where the system
// cannot tell). Both programs find what is installed with them there: the skins, the help's
// module, and for the training program its data. Needs no application object, so a program
// may ask before it makes one.
#include <string>

std::string ExecutableFolder();
