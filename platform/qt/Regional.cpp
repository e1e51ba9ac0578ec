#include "platform/qt/Regional.h"

#include "platform/core/Cp1251.h"

namespace {

QLocale Russian() { return QLocale(QLocale::Russian, QLocale::Russia); }

// The locale of one category as the C library chooses it: the first of LC_ALL, the
// category's own variable and LANG that is set and not empty.
QLocale RegionalLocale(const char* category) {
  for (const char* variable : {"LC_ALL", category, "LANG"}) {
    const QByteArray value = qgetenv(variable);
    if (value.isEmpty()) continue;
    const QLocale locale(QString::fromLocal8Bit(value));
    if (locale.language() == QLocale::C) break;  // C, POSIX or no known locale
    return locale;
  }
  return Russian();
}

// A format without its time zone ("t", outside quotes) and the brackets or blanks that
// only framed it.
QString WithoutTimeZone(const QString& format) {
  QString out;
  bool quoted = false;
  for (const QChar c : format) {
    if (c == QLatin1Char('\'')) quoted = !quoted;
    if (!quoted && c == QLatin1Char('t')) continue;
    out += c;
  }
  out.remove(QLatin1String("()"));
  out.remove(QLatin1String("[]"));
  return out.simplified();
}

bool FitsCp1251(const std::string& text) { return Cp1251ToUtf8(Utf8ToCp1251(text)) == text; }

std::string pinnedSeparator;

}  // namespace

QLocale NumberLocale() { return RegionalLocale("LC_NUMERIC"); }
QLocale TimeLocale() { return RegionalLocale("LC_TIME"); }

std::string DecimalSeparator() {
  const std::string separator = NumberLocale().decimalPoint().toStdString();
  return !separator.empty() && FitsCp1251(separator) ? separator : std::string(",");
}

std::string DecimalPoint() {
  if (!pinnedSeparator.empty()) return pinnedSeparator;
  return DecimalSeparator();
}

void SetDecimalPoint(const std::string& separator) { pinnedSeparator = separator; }

QString DateTimeText(const QDateTime& when, const QLocale& locale) {
  return locale.toString(when.date(), QLocale::ShortFormat) + QLatin1Char(' ') +
         locale.toString(when.time(), WithoutTimeZone(locale.timeFormat(QLocale::LongFormat)));
}

std::string StoredDateTimeText(const QDateTime& when, std::size_t capacity) {
  const std::string regional = DateTimeText(when, TimeLocale()).toStdString();
  if (Utf8Length(regional) <= capacity && FitsCp1251(regional)) return regional;
  return Utf8Left(DateTimeText(when, Russian()).toStdString(), capacity);
}
