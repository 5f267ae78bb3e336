#pragma once
// Someone born on 1 June 1980 turns 45 at 06:00 on 1 June 2025 (45 x 365.25 = 16436.25 days), on
// the clock of whatever zone the program runs in: moments around that, and the zones to read them in.
// Every age shown or printed is expected to agree with this table.
#include <QDate>
#include <QDateTime>
#include <QTime>
#include <ostream>

namespace pelmo::test {

inline const QDate birthdayBirth(1980, 6, 1);

struct BirthdayMoment {
    QDate day;
    QTime time;
    int years, months;
    // On the local clock of the zone the test runs in at the time.
    QDateTime now() const { return QDateTime(day, time); }
};

inline std::ostream& operator<<(std::ostream& out, const BirthdayMoment& m) {
    return out << m.day.toString(Qt::ISODate).toStdString() << ' '
               << m.time.toString(Qt::ISODate).toStdString();
}

inline const BirthdayMoment birthdayMoments[] = {
    {QDate(2025, 5, 31), QTime(18, 0), 44, 11},
    {QDate(2025, 6, 1), QTime(2, 0), 44, 11},
    {QDate(2025, 6, 1), QTime(5, 59, 59), 44, 11},
    {QDate(2025, 6, 1), QTime(6, 0), 45, 0},
    {QDate(2025, 6, 1), QTime(6, 0, 30), 45, 0},
    {QDate(2025, 6, 1), QTime(18, 0), 45, 0},
};

// Far ahead of UTC, behind it in summer time, on it, and half an hour off the hour.
inline const char* const birthdayZones[] = {"Pacific/Auckland", "America/New_York", "UTC", "Asia/Kolkata"};

} // namespace pelmo::test
