#pragma once
// The hours the clocks skip and repeat, in both hemispheres, and a scope that runs its body in one
// time zone: times of day are stored as written, so a time in such an hour comes back unchanged.
#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QTime>
#include <QTimeZone>
#include <QtGlobal>
#include <ctime>
#include <gtest/gtest.h>
#include <ostream>
#include <string>

namespace pelmo::test {

struct ClockChange {
    const char* zone;
    QDate day;
    QTime time;
    const char* hour; // "skipped" or "repeated"
};

inline std::ostream& operator<<(std::ostream& out, const ClockChange& c) {
    return out << c.zone << ' ' << c.day.toString(Qt::ISODate).toStdString() << ' '
               << c.time.toString(QStringLiteral("HH:mm")).toStdString() << " (" << c.hour << ')';
}

// From `zdump -v -c 2024,2025`: New York skips 02:00-03:00 on 10 March and repeats 01:00-02:00 on
// 3 November; Santiago skips 00:00-01:00 on 8 September and repeats 23:00-24:00 on 6 April.
inline const ClockChange clockChanges[] = {
    {"America/New_York", QDate(2024, 3, 10), QTime(2, 30), "skipped"},
    {"America/New_York", QDate(2024, 11, 3), QTime(1, 30), "repeated"},
    {"America/Santiago", QDate(2024, 9, 8), QTime(0, 30), "skipped"},
    {"America/Santiago", QDate(2024, 4, 6), QTime(23, 30), "repeated"},
};

// A time as a failure shows it, with its zone ("Z" for none), as Qt's own types print as bytes.
inline std::string isoText(const QDateTime& t) {
    return t.toString(Qt::ISODateWithMs).toStdString();
}

// Qt reads TZ afresh for each local time it converts, so setting it here is enough. A zone the
// machine lacks would leave the C library in UTC, where every case passes, so that fails.
class TimeZoneScope {
public:
    explicit TimeZoneScope(const char* zone) : had_(qEnvironmentVariableIsSet("TZ")), old_(qgetenv("TZ")) {
        if (!QTimeZone(zone).isValid())
            ADD_FAILURE() << zone << " is not among this machine's time zones (tzdata)";
        qputenv("TZ", zone);
        tzset();
    }
    ~TimeZoneScope() {
        if (had_)
            qputenv("TZ", old_);
        else
            qunsetenv("TZ");
        tzset();
    }
    TimeZoneScope(const TimeZoneScope&) = delete;
    TimeZoneScope& operator=(const TimeZoneScope&) = delete;

private:
    bool had_;
    QByteArray old_;
};

} // namespace pelmo::test
