#include "trainer/ui/UserMenu.h"

TFmMenu* FmMenu = nullptr;

TFmMenu::TFmMenu(QWidget* parent) : QWidget(parent) {}
void TFmMenu::RefreshMenu() {}
