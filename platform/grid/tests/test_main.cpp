// Widget tests need an application object for the whole run; they draw offscreen.
#include <QApplication>
#include <gtest/gtest.h>

namespace {
// QAbstractItemModelTester reports through warnings of its own category, and a view handed another
// view's cell editor says so: make each a failure.
void failOnModelTesterWarnings(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type != QtDebugMsg && type != QtInfoMsg && qstrcmp(context.category, "qt.modeltest") == 0)
        ADD_FAILURE() << "model tester: " << message.toStdString();
    else if (type == QtWarningMsg && message.contains(QLatin1String("does not belong to this view")))
        ADD_FAILURE() << message.toStdString();
    else if (type != QtDebugMsg && !message.contains(QLatin1String("propagateSizeHints")))
        fprintf(stderr, "%s\n", qPrintable(message));
}
} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    qInstallMessageHandler(failOnModelTesterWarnings);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
