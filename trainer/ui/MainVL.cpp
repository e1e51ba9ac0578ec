#include "trainer/ui/MainVL.h"

TMainForm* MainForm = nullptr;

TMainForm::TMainForm(QWidget* parent) : QWidget(parent) {}
TMainForm::~TMainForm() = default;
bool TMainForm::CheckPassword(const QString&) { return false; }
void TMainForm::SelectUser(const QString&) {}
void TMainForm::SignIn(bool) {}
