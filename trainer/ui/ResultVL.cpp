#include "trainer/ui/ResultVL.h"

TFmResult* FmResult = nullptr;
int32_t SelExercise = 0;
int32_t SelSet = 0;

TFmResult::TFmResult(QWidget* parent) : QWidget(parent) {}
void TFmResult::FillTree() {}
