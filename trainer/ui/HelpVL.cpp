#include "trainer/ui/HelpVL.h"

TFmHelp* FmHelp = nullptr;

TFmHelp::TFmHelp(QWidget* parent) : QWidget(parent) {}
