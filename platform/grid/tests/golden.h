/*
 * Provides a golden-file check for tests. expectGolden compares produced bytes with a file under
 * the source tree's tests/data folder. When the PELMO_UPDATE_GOLDEN environment variable is 1, it
 * writes the bytes to that file instead and checks nothing.
 */
#pragma once
#include <QByteArray>
#include <QFile>
#include <QString>
#include <gtest/gtest.h>

// Compares bytes with a file of tests/data; PELMO_UPDATE_GOLDEN=1 rewrites the file instead.
inline void expectGolden(const QByteArray& actual, const QString& name) {
    const QString path = QStringLiteral(PELMO_GRID_SOURCE_DIR "/tests/data/") + name;
    if (qEnvironmentVariableIntValue("PELMO_UPDATE_GOLDEN") == 1) {
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly)) << path.toStdString();
        out.write(actual);
        return;
    }
    QFile in(path);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly)) << "missing golden file " << path.toStdString();
    const QByteArray expected = in.readAll();
    // Both sides are compared as UTF-8 text, so a failure prints readable strings instead of raw
    // bytes.
    EXPECT_EQ(QString::fromUtf8(actual).toStdString(), QString::fromUtf8(expected).toStdString())
        << name.toStdString();
}
