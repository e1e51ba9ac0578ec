#pragma once
// The real message windows and file dialogs behind the sink of platform/core/Messages.h.
#include <QString>

#include "platform/core/Messages.h"

class QCoreApplication;

class TQtMessageSink : public IMessageSink {
public:
  void ShowMessage(const std::string& text) override;
  TMsgResult MessageBox(const std::string& text, const std::string& caption, TMsgIcon icon,
                        TMsgButtons buttons) override;
  std::optional<std::string> SaveFileName(TFileDialog& dialog) override;
  std::optional<std::string> OpenFileName(TFileDialog& dialog) override;
  std::optional<std::string> SelectFolder(const std::string& title,
                                          const std::string& start) override;
};

// Installs one TQtMessageSink for the rest of the run.
void InstallQtMessageSink();

// Widens every dialog window of the application that is narrower than its caption (as far as
// the screen allows) before it reaches the screen: a message, question or prompt sizes itself
// by its own text, and the title bar would cut a longer caption in the middle ("Пароль а…
// стратора"). Qt's own dialogs too, such as the question before a file is replaced, which
// takes the file dialog's title. Installed once, on the application object.
void FitDialogsToCaptions(QCoreApplication* app);
