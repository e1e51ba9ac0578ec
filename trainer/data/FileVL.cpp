#include "trainer/data/FileVL.h"

struct TUserFile::TImpl {};
TUserFile::TUserFile() : impl_(std::make_unique<TImpl>()) {}
TUserFile::~TUserFile() = default;
