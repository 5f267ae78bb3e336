#pragma once
// A file of the tests' own bytes in a temporary folder, as a crafted or copied archive arrives.
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace report::test_files {

inline QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes) {
    QFile file(dir.filePath(name));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return file.fileName();
}

} // namespace report::test_files
