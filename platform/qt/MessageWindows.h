#pragma once
// The real message windows and file dialogs behind the sink of platform/core/Messages.h.
#include "platform/core/Messages.h"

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
