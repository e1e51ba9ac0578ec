#include "trainer/ui/EditVL.h"

TFEdit* FEdit = nullptr;

TFEdit::TFEdit(QWidget* parent) : QDialog(parent) {}
