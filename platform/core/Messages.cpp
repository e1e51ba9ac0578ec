/*
 * Routes every message, question and file dialog through one current sink: the one set by
 * SetMessageSink, or else a process-wide TRecordingSink. The recording sink keeps each call in
 * Shown and answers it from the fronts of the queued Answers and Files, so a test lays out replies
 * in call order. TScopedRecordingSink installs itself for its lifetime and then puts back the sink
 * current before it.
 */
#include "platform/core/Messages.h"

#include "platform/core/Files.h"

namespace {
TRecordingSink& DefaultSink() {
  static TRecordingSink sink;
  return sink;
}
// Null means the default recording sink, so SetMessageSink(nullptr) returns to it.
IMessageSink* current = nullptr;
}  // namespace

IMessageSink& Messages() { return current ? *current : DefaultSink(); }

void SetMessageSink(IMessageSink* sink) { current = sink; }

void ShowMessage(const std::string& text) { Messages().ShowMessage(text); }

TMsgResult MessageBox(const std::string& text, const std::string& caption, TMsgIcon icon,
                      TMsgButtons buttons) {
  return Messages().MessageBox(text, caption, icon, buttons);
}

void TRecordingSink::ShowMessage(const std::string& text) {
  Shown.push_back({"message", text, "", TMsgIcon::None, TMsgButtons::Ok});
}

TMsgResult TRecordingSink::MessageBox(const std::string& text, const std::string& caption,
                                      TMsgIcon icon, TMsgButtons buttons) {
  Shown.push_back({"box", text, caption, icon, buttons});
  if (!Answers.empty()) {
    TMsgResult r = Answers.front();
    Answers.pop_front();
    return r;
  }
  // With no queued answer, RetryCancel gives Cancel, YesNo and YesNoCancel give Yes, and any other
  // buttons give Ok.
  if (buttons == TMsgButtons::RetryCancel) return TMsgResult::Cancel;
  return buttons == TMsgButtons::YesNo || buttons == TMsgButtons::YesNoCancel ? TMsgResult::Yes
                                                                              : TMsgResult::Ok;
}

std::optional<std::string> TRecordingSink::SaveFileName(TFileDialog& dialog) {
  Shown.push_back({"save", dialog.FileName, dialog.Title, TMsgIcon::None, TMsgButtons::Ok});
  // Each queued name is tried in turn. An empty entry cancels. A target that exists is recorded as
  // a replace question, answered from Answers (Yes when none is queued), and any other answer
  // moves on to the next name. Running out of names cancels.
  while (!Files.empty()) {
    const auto chosen = Files.front();
    Files.pop_front();
    if (!chosen) return std::nullopt;
    dialog.FileName = *chosen;
    const std::string target = dialog.Target(*chosen);
    if (!FileExists(target)) return target;
    Shown.push_back({"replace", target, dialog.Title, TMsgIcon::Warning, TMsgButtons::YesNo});
    TMsgResult answer = TMsgResult::Yes;
    if (!Answers.empty()) {
      answer = Answers.front();
      Answers.pop_front();
    }
    if (answer == TMsgResult::Yes) return target;
  }
  return std::nullopt;
}

std::optional<std::string> TRecordingSink::OpenFileName(TFileDialog& dialog) {
  Shown.push_back({"open", dialog.FileName, dialog.Title, TMsgIcon::None, TMsgButtons::Ok});
  if (Files.empty()) return std::nullopt;
  auto r = Files.front();
  Files.pop_front();
  return r;
}

std::optional<std::string> TRecordingSink::SelectFolder(const std::string& title,
                                                        const std::string& start) {
  Shown.push_back({"folder", start, title, TMsgIcon::None, TMsgButtons::Ok});
  if (Files.empty()) return std::nullopt;
  auto r = Files.front();
  Files.pop_front();
  return r;
}

std::vector<std::string> TRecordingSink::Texts() const {
  std::vector<std::string> texts;
  for (const auto& s : Shown) texts.push_back(s.Text);
  return texts;
}

void TRecordingSink::Clear() {
  Shown.clear();
  Answers.clear();
  Files.clear();
}

// The sink saved here may be null, which restores the default on destruction.
TScopedRecordingSink::TScopedRecordingSink() : previous_(current) { SetMessageSink(this); }

TScopedRecordingSink::~TScopedRecordingSink() { SetMessageSink(previous_); }
