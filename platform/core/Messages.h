#pragma once
// Every message window, question and file dialog of the system goes through one sink, so
// the data layer can report without a window and tests can record what was shown and
// answer it. The Qt layer installs the real windows at start-up; until then (and in the
// data-layer tests) a recording sink stands in.
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

enum class TMsgIcon { None, Warning, Information, Error, Question };
enum class TMsgButtons { Ok, OkCancel, YesNo, YesNoCancel, RetryCancel };
enum class TMsgResult { Ok, Cancel, Yes, No, Retry };

struct TFileDialog {
  std::string Title;
  std::string FileName;              // proposed name (save) or starting file
  std::string Folder;                // starting folder
  std::vector<std::string> Filters;  // "Текст (*.txt)" style entries
  int FilterIndex = 0;               // in: proposed filter; out: the one chosen
  // Save dialogs: the file a chosen name is saved as, where the program adds a suffix of its
  // own; unset, the name itself. The question before a file is replaced asks about this
  // file, so the file asked about is the file written.
  std::function<std::string(const std::string& chosen)> SavedAs;

  std::string Target(const std::string& chosen) const { return SavedAs ? SavedAs(chosen) : chosen; }
};

class IMessageSink {
public:
  virtual ~IMessageSink() = default;
  // A plain message window with an OK button and the application's title.
  virtual void ShowMessage(const std::string& text) = 0;
  // A message box with a caption, an icon and buttons; returns the button pressed
  // (closing the window counts as Cancel, or No where there is no Cancel).
  virtual TMsgResult MessageBox(const std::string& text, const std::string& caption, TMsgIcon icon,
                                TMsgButtons buttons) = 0;
  // The save dialog: the file to write, the name chosen through dialog.SavedAs, or nothing
  // when the person cancels. A file that is there already is replaced only when the person
  // says so; "Нет" leaves the dialog open for another name. dialog.FileName becomes the name
  // chosen.
  virtual std::optional<std::string> SaveFileName(TFileDialog& dialog) = 0;
  // The open dialog: the file chosen, or nothing when the person cancels.
  virtual std::optional<std::string> OpenFileName(TFileDialog& dialog) = 0;
  virtual std::optional<std::string> SelectFolder(const std::string& title,
                                                  const std::string& start) = 0;
};

// The sink in use. Never null: a recording sink until one is installed.
IMessageSink& Messages();
// Installs a sink (not owned); null puts the default recording sink back.
void SetMessageSink(IMessageSink* sink);

// Shorthands for the sink in use.
void ShowMessage(const std::string& text);
TMsgResult MessageBox(const std::string& text, const std::string& caption, TMsgIcon icon,
                      TMsgButtons buttons);

// Records what was shown and answers from a queue: the stand-in for a person in tests.
class TRecordingSink : public IMessageSink {
public:
  struct TShown {
    std::string Kind;  // "message", "box", "save", "replace" (the question), "open", "folder"
    std::string Text;
    std::string Caption;
    TMsgIcon Icon = TMsgIcon::None;
    TMsgButtons Buttons = TMsgButtons::Ok;
  };
  std::vector<TShown> Shown;
  // Next answers of MessageBox and of the question before a file is replaced; when empty
  // Ok / Yes, and Cancel to "try again?".
  std::deque<TMsgResult> Answers;
  // Next answers of the file dialogs. After "No" to replacing a file, the save dialog takes
  // the next one as the name typed instead.
  std::deque<std::optional<std::string>> Files;

  void ShowMessage(const std::string& text) override;
  TMsgResult MessageBox(const std::string& text, const std::string& caption, TMsgIcon icon,
                        TMsgButtons buttons) override;
  std::optional<std::string> SaveFileName(TFileDialog& dialog) override;
  std::optional<std::string> OpenFileName(TFileDialog& dialog) override;
  std::optional<std::string> SelectFolder(const std::string& title,
                                          const std::string& start) override;

  std::vector<std::string> Texts() const;  // the texts shown, in order
  void Clear();
};

// Installs a recording sink for the lifetime of the object (tests).
class TScopedRecordingSink : public TRecordingSink {
public:
  TScopedRecordingSink();
  ~TScopedRecordingSink() override;
  TScopedRecordingSink(const TScopedRecordingSink&) = delete;
  TScopedRecordingSink& operator=(const TScopedRecordingSink&) = delete;

private:
  IMessageSink* previous_;
};
