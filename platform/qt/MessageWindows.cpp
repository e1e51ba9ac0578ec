#include "platform/qt/MessageWindows.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QTreeView>

#include <algorithm>

#include "platform/core/Files.h"
#include "platform/qt/Conversions.h"
#include "platform/qt/Regional.h"

namespace {

// Texts break lines with CR LF or with a lone CR (messages built with CR alone); both show
// as line breaks.
QString ShownText(const std::string& text) {
  QString s = Q(text);
  s.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return s;
}

QMessageBox::Icon QtIcon(TMsgIcon icon) {
  switch (icon) {
    case TMsgIcon::Warning: return QMessageBox::Warning;
    case TMsgIcon::Information: return QMessageBox::Information;
    case TMsgIcon::Error: return QMessageBox::Critical;
    case TMsgIcon::Question: return QMessageBox::Question;
    case TMsgIcon::None: break;
  }
  return QMessageBox::NoIcon;
}

// Over the window that holds the program at the moment: a modal window (the full-screen run)
// even before the system has made it the active one, else the active window. A message under
// a full-screen window would hold the keyboard unseen. A modal window that was minimised
// would hide its messages with it.
QWidget* DialogParent() {
  QWidget* modal = QApplication::activeModalWidget();
  if (modal && modal->isVisible() && !modal->isMinimized()) return modal;
  return QApplication::activeWindow();
}

QStringList QtStrings(const std::vector<std::string>& list) {
  QStringList out;
  for (const auto& s : list) out << Q(s);
  return out;
}

// A file size: bytes below a KiB ("1 байт", "3 байта", "12 байт"), else KiB, MiB, ... with
// two decimals and the regional separator.
QString SizeText(qint64 bytes) {
  if (bytes < 1024) {
    const qint64 ones = bytes % 10, tens = bytes % 100;
    const char* word = ones == 1 && tens != 11                              ? "байт"
                       : ones >= 2 && ones <= 4 && (tens < 12 || tens > 14) ? "байта"
                                                                            : "байт";
    return QString::number(bytes) + QLatin1Char(' ') + QString::fromUtf8(word);
  }
  const QLocale russian(QLocale::Russian, QLocale::Russia);
  return russian.formattedDataSize(bytes).replace(russian.decimalPoint(),
                                                  NumberLocale().decimalPoint());
}

// The file list of Qt's file dialogs writes sizes and dates in the system's regional
// formats, which under C are English ("14 Dec 2026", "bytes"): here they are the regional
// formats of Regional.h, with Russian words.
class TRegionalFileList : public QIdentityProxyModel {
public:
  using QIdentityProxyModel::QIdentityProxyModel;
  QVariant data(const QModelIndex& index, int role) const override {
    auto* files = qobject_cast<QFileSystemModel*>(sourceModel());
    if (role == Qt::DisplayRole && files && index.isValid()) {
      const QModelIndex source = mapToSource(index);
      if (index.column() == 1 && !files->isDir(source)) return SizeText(files->size(source));
      if (index.column() == 3)
        return TimeLocale().toString(files->lastModified(source), QLocale::ShortFormat);
    }
    return QIdentityProxyModel::data(index, role);
  }
};

// Qt's own dialog, never the desktop's: only Qt's speaks Russian whatever the system
// language.
void UseQtDialog(QFileDialog& dialog) {
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setProxyModel(new TRegionalFileList(&dialog));
  // Room for the Russian headings and whole dates: the name takes what the other columns
  // leave, and the places on the left show "Компьютер" whole.
  dialog.resize(dialog.sizeHint().expandedTo(QSize(800, 480)));
  if (auto* list = dialog.findChild<QTreeView*>()) {
    list->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    list->header()->setSectionResizeMode(0, QHeaderView::Stretch);
  }
  if (auto* splitter = dialog.findChild<QSplitter*>()) splitter->setSizes({150, 650});
}

// The save dialog asks before it replaces a file, as Qt's own does, but about the file that
// will be written: the name chosen with the program's suffix (TFileDialog::SavedAs), where
// Qt's question would name the file as typed. "Нет" leaves the dialog open.
class TSaveDialog : public QFileDialog {
public:
  TSaveDialog(const TFileDialog& d, QWidget* parent) : QFileDialog(parent, Q(d.Title)), d_(d) {
    setOption(QFileDialog::DontConfirmOverwrite);
  }

  void accept() override {
    const QStringList chosen = selectedFiles();
    // A folder typed is opened by the dialog itself.
    if (!chosen.isEmpty() && !QFileInfo(chosen.first()).isDir()) {
      const std::string target = d_.Target(chosen.first().toStdString());
      if (FileExists(target) && !MayReplace(Q(target))) return;
    }
    QFileDialog::accept();
  }

private:
  // Qt's own question, words and buttons, with "Нет" as the default.
  bool MayReplace(const QString& target) {
    QMessageBox box(QMessageBox::Warning, windowTitle(),
                    QCoreApplication::translate("QFileDialog",
                                                "%1 already exists.\nDo you want to replace it?")
                        .arg(QFileInfo(target).fileName()),
                    QMessageBox::Yes | QMessageBox::No, this);
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
  }

  const TFileDialog& d_;
};

std::optional<std::string> RunFileDialog(QFileDialog& dialog, TFileDialog& d,
                                         QFileDialog::AcceptMode mode) {
  UseQtDialog(dialog);
  dialog.setAcceptMode(mode);
  dialog.setFileMode(mode == QFileDialog::AcceptSave ? QFileDialog::AnyFile
                                                     : QFileDialog::ExistingFile);
  dialog.setLabelText(QFileDialog::Accept, mode == QFileDialog::AcceptSave
                                               ? QStringLiteral("Сохранить")
                                               : QStringLiteral("Открыть"));
  dialog.setLabelText(QFileDialog::Reject, QStringLiteral("Отмена"));
  dialog.setLabelText(QFileDialog::LookIn, QStringLiteral("Папка:"));
  dialog.setLabelText(QFileDialog::FileName, QStringLiteral("Имя файла:"));
  dialog.setLabelText(QFileDialog::FileType, QStringLiteral("Тип файла:"));
  const QStringList filters = QtStrings(d.Filters);
  if (!filters.isEmpty()) {
    dialog.setNameFilters(filters);
    const int index = d.FilterIndex >= 0 && d.FilterIndex < filters.size() ? d.FilterIndex : 0;
    dialog.selectNameFilter(filters[index]);
  }
  if (!d.Folder.empty()) dialog.setDirectory(Q(d.Folder));
  if (!d.FileName.empty()) dialog.selectFile(Q(d.FileName));
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  const QStringList chosen = dialog.selectedFiles();
  if (chosen.isEmpty()) return std::nullopt;
  if (!filters.isEmpty()) {
    const int index = static_cast<int>(filters.indexOf(dialog.selectedNameFilter()));
    if (index >= 0) d.FilterIndex = index;
  }
  return chosen.first().toStdString();
}

// The least width of a window whose title bar shows `caption` whole. The window manager draws
// the caption there in the title font, most often bold, beside the window's icon and its
// buttons (about four squares of the bar's height).
int CaptionWidth(const QString& caption) {
  QFont font = QFontDatabase::systemFont(QFontDatabase::TitleFont);
  font.setBold(true);
  const QFontMetrics metrics(font);
  return metrics.horizontalAdvance(caption) + 4 * metrics.height();
}

class TCaptionFit : public QObject {
public:
  using QObject::QObject;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    const bool show = event->type() == QEvent::Show;
    if ((!show && event->type() != QEvent::LayoutRequest) || watched == passing_) return false;
    auto* dialog = qobject_cast<QDialog*>(watched);
    // Only a window in a frame of its own shows a caption: not one that fills the screen.
    if (!dialog || !dialog->isWindow() || dialog->windowTitle().isEmpty() ||
        (dialog->windowFlags() & Qt::FramelessWindowHint) ||
        (dialog->windowState() & (Qt::WindowFullScreen | Qt::WindowMaximized)) ||
        (!show && !dialog->isVisible()))
      return false;
    // A message box settles its size as it is shown and again at each new layout: let it,
    // then widen it (when shown, before the window is mapped).
    const QPointer<QDialog> alive(dialog);
    QObject* outer = passing_;
    passing_ = dialog;
    QCoreApplication::sendEvent(dialog, event);
    passing_ = outer;
    if (alive && Widen(dialog, show))
      // As the message box does after its own sizing: the layout needs no second pass.
      QCoreApplication::removePostedEvents(dialog, QEvent::LayoutRequest);
    return true;
  }

private:
  // Whether the dialog had to be widened.
  static bool Widen(QDialog* dialog, bool centre) {
    int least = CaptionWidth(dialog->windowTitle());
    if (const QScreen* screen = dialog->screen())
      least = std::min(least, screen->availableGeometry().width());
    const int grow = least - dialog->width();
    if (grow <= 0) return false;
    if (dialog->minimumWidth() == dialog->maximumWidth())
      dialog->setFixedWidth(least);  // a message box's own fixed size
    else
      dialog->setMinimumWidth(least);
    if (centre) dialog->move(dialog->x() - grow / 2, dialog->y());  // where it was placed
    return true;
  }

  QObject* passing_ = nullptr;  // the dialog whose event is being passed on
};

}  // namespace

void FitDialogsToCaptions(QCoreApplication* app) { app->installEventFilter(new TCaptionFit(app)); }

void TQtMessageSink::ShowMessage(const std::string& text) {
  QMessageBox box(QMessageBox::NoIcon, QApplication::applicationDisplayName(), ShownText(text),
                  QMessageBox::NoButton, DialogParent());
  box.setTextFormat(Qt::PlainText);
  QPushButton* ok = box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
  box.setDefaultButton(ok);
  box.setEscapeButton(ok);
  box.exec();
}

TMsgResult TQtMessageSink::MessageBox(const std::string& text, const std::string& caption,
                                      TMsgIcon icon, TMsgButtons buttons) {
  QMessageBox box(QtIcon(icon), Q(caption), ShownText(text), QMessageBox::NoButton, DialogParent());
  // Names in messages are the users' own text: "<Вася>" must show as typed, not as markup.
  box.setTextFormat(Qt::PlainText);
  struct TChoice {
    QPushButton* Button;
    TMsgResult Result;
  };
  std::vector<TChoice> choices;
  auto add = [&](const char* label, QMessageBox::ButtonRole role, TMsgResult result) {
    choices.push_back({box.addButton(QString::fromUtf8(label), role), result});
  };
  switch (buttons) {
    case TMsgButtons::Ok: add("OK", QMessageBox::AcceptRole, TMsgResult::Ok); break;
    case TMsgButtons::OkCancel:
      add("OK", QMessageBox::AcceptRole, TMsgResult::Ok);
      add("Отмена", QMessageBox::RejectRole, TMsgResult::Cancel);
      break;
    case TMsgButtons::YesNo:
      add("Да", QMessageBox::YesRole, TMsgResult::Yes);
      add("Нет", QMessageBox::NoRole, TMsgResult::No);
      break;
    case TMsgButtons::YesNoCancel:
      add("Да", QMessageBox::YesRole, TMsgResult::Yes);
      add("Нет", QMessageBox::NoRole, TMsgResult::No);
      add("Отмена", QMessageBox::RejectRole, TMsgResult::Cancel);
      break;
    case TMsgButtons::RetryCancel:
      add("Повторить", QMessageBox::AcceptRole, TMsgResult::Retry);
      add("Отмена", QMessageBox::RejectRole, TMsgResult::Cancel);
      break;
  }
  box.setDefaultButton(choices.front().Button);
  // Closing the window answers as the last button: Cancel, or No where there is no Cancel.
  box.setEscapeButton(choices.back().Button);
  box.exec();
  for (const auto& c : choices)
    if (box.clickedButton() == c.Button) return c.Result;
  return choices.back().Result;
}

std::optional<std::string> TQtMessageSink::SaveFileName(TFileDialog& d) {
  TSaveDialog dialog(d, DialogParent());
  const auto chosen = RunFileDialog(dialog, d, QFileDialog::AcceptSave);
  if (!chosen) return std::nullopt;
  d.FileName = *chosen;
  return d.Target(*chosen);
}

std::optional<std::string> TQtMessageSink::OpenFileName(TFileDialog& d) {
  QFileDialog dialog(DialogParent(), Q(d.Title));
  return RunFileDialog(dialog, d, QFileDialog::AcceptOpen);
}

std::optional<std::string> TQtMessageSink::SelectFolder(const std::string& title,
                                                        const std::string& start) {
  // The chooser puts a start that is no folder (a prompt, a path typed half-way) into its
  // name box as if it were one: such a start gives the current folder and an empty box.
  QString from = Q(start);
  if (!QFileInfo(from).isDir()) from.clear();
  QFileDialog dialog(DialogParent(), Q(title), from);
  UseQtDialog(dialog);
  dialog.setFileMode(QFileDialog::Directory);
  dialog.setOption(QFileDialog::ShowDirsOnly);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  const QString folder = dialog.selectedFiles().value(0);
  if (folder.isEmpty()) return std::nullopt;
  return folder.toStdString();
}

void InstallQtMessageSink() {
  static TQtMessageSink sink;
  SetMessageSink(&sink);
}
