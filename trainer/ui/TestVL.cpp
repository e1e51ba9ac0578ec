#include "trainer/ui/TestVL.h"

TFTest* FTest = nullptr;

TFTest::TFTest(QWidget* parent) : QDialog(parent) {}
