// Golden files: what a test prints, kept beside the test and compared whole. PELMO_UPDATE_GOLDEN=1
// writes them anew instead.
#pragma once

#include <QDir>
#include <QFile>
#include <QString>
#include <gtest/gtest.h>

namespace pelmo::test {

// `relativePath` is from the top of the source tree, e.g. "reports/tests/golden/MealChart1.txt".
inline void expectGoldenText(const QString& text, const QString& relativePath) {
    const QString path = QDir(qEnvironmentVariable("PELMO_SOURCE_DIR")).filePath(relativePath);
    QFile file(path);
    if (qEnvironmentVariableIsSet("PELMO_UPDATE_GOLDEN")) {
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
        file.write(text.toUtf8());
        return;
    }
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    EXPECT_EQ(QString::fromUtf8(file.readAll()).toStdString(), text.toStdString());
}

} // namespace pelmo::test
