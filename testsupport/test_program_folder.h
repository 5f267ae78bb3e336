#pragma once
#include <QString>
#include <QTemporaryDir>

namespace pelmo::test {

// A temporary program folder that the program uses as its own (ProgramFolder) while this object
// lives. By default it holds a small data folder (50 foods, the plans, every other table empty, the
// report explorer's too), built once per test process and copied for each folder.
class TestProgramFolder {
public:
    enum class Data { Small, None };
    explicit TestProgramFolder(Data data = Data::Small);
    ~TestProgramFolder();
    TestProgramFolder(const TestProgramFolder&) = delete;
    TestProgramFolder& operator=(const TestProgramFolder&) = delete;

    QString path() const { return dir_.path(); }
    QString dataPath() const;
    QString filePath(const QString& name) const;

    // The small data folder every instance copies (built on first use).
    static QString smallDataTemplate();

private:
    QTemporaryDir dir_;
};

} // namespace pelmo::test
