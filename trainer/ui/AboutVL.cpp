#include "trainer/ui/AboutVL.h"

TAbout* About = nullptr;

TAbout::TAbout(QWidget* parent) : QDialog(parent) {}
