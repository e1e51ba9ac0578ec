/*
 * The names are compared whole, so "..." or ".hidden" never match.
 */
#include "platform/core/DotNames.h"

bool IsDotOrDotDot(const std::string& name) { return name == "." || name == ".."; }
