#pragma once
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

namespace memdata {

// Text in data files and exports is ANSI: Windows-1252, one byte per character.
// Qt has no codec for it, so this is ours.

// Every character that Windows-1252 lacks becomes one '?' (a surrogate pair counts as one
// character). The five byte values the code page leaves undefined map to U+0081, U+008D,
// U+008F, U+0090 and U+009D, as Windows itself maps them, so that any byte string survives a
// round trip.
QByteArray toAnsi(QStringView text);
// As above; `whole` turns false when a character had to become '?'.
QByteArray toAnsi(QStringView text, bool& whole);
QString fromAnsi(QByteArrayView bytes);

} // namespace memdata
