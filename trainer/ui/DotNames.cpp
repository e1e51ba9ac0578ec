/*
 * Tells whether a directory entry name is the current or the parent directory.
 */
#include "trainer/ui/DotNames.h"

bool IsDotOrDotDot(const std::string& name) { return name == "." || name == ".."; }
