#pragma once
#include <string>

// True exactly for the directory entries "." and "..". The set editor uses it too.
bool IsDotOrDotDot(const std::string& name);
