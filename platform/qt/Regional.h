#pragma once
// Regional formats: numbers, dates and times as the system's regional settings give them
// (LC_ALL, else LC_NUMERIC or LC_TIME, else LANG, read at every call), and the Russian
// formats where the system gives none (C, POSIX, nothing set or a name that is no locale).
#include <QDateTime>
#include <QLocale>
#include <QString>

#include <cstddef>
#include <string>

QLocale NumberLocale();
QLocale TimeLocale();

// The decimal separator of NumberLocale(), as UTF-8; the Russian comma where cp1251 has no
// code for it, since every file the programs write is cp1251.
std::string DecimalSeparator();

// The separator the windows write seconds with: DecimalSeparator(), unless SetDecimalPoint
// pinned another one (an empty text goes back to the regional one). Tests and the screenshots
// pin it, so that their figures do not depend on the system's settings.
std::string DecimalPoint();
void SetDecimalPoint(const std::string& separator);

// The short date, a blank and the long time without its time zone, in `locale`.
QString DateTimeText(const QDateTime& when, const QLocale& locale);

// The date and time for a text field of `capacity` cp1251 characters (the start of an
// exercise block in Users.dat): the regional text where it fits whole and cp1251 holds
// every character of it, else the Russian text ("14.12.2026 11:44:24"), which always
// does; a field that is cut or full of "?" would be read by nobody.
std::string StoredDateTimeText(const QDateTime& when, std::size_t capacity);
