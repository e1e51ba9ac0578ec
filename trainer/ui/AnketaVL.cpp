#include "trainer/ui/AnketaVL.h"

TFAnketa* FAnketa = nullptr;
bool TFAnketa::EditMode = false;

TFAnketa::TFAnketa(QWidget* parent) : QDialog(parent) {}
