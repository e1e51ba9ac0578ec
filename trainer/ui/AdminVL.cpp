#include "trainer/ui/AdminVL.h"

TFmAdmin* FmAdmin = nullptr;

TFmAdmin::TFmAdmin(QWidget* parent) : QWidget(parent) {}
void TFmAdmin::LoadSettings() {}
void TFmAdmin::FillBackgroundList(const QString&) {}
