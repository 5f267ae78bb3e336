/*
 * Gives GoogleTest printers for Qt strings, string lists and dates, so that failed checks show
 * their text.
 */
#pragma once
// Readable failures for Qt's strings and dates.
#include <QDate>
#include <QString>
#include <QStringList>
#include <ostream>

inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}
// Joins with quotes between the items, then quotes both ends: {"a", "b"}. An empty list prints
// {""}.
inline void PrintTo(const QStringList& texts, std::ostream* os) {
    *os << '{' << texts.join("\", \"").prepend('"').append('"').toStdString() << '}';
}
inline void PrintTo(const QDate& date, std::ostream* os) {
    *os << date.toString(Qt::ISODate).toStdString();
}
