// Widget tests need an application object for the whole run, the programs' own with its backstop
// behind the command boundary; they draw offscreen.
#include "platform/ui/guarded_application.h"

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
    pelmo::ui::GuardedApplication app(argc, argv);
    app.onEscape([](const std::exception_ptr& error) {
        ADD_FAILURE() << "An error reached Qt's event dispatch: "
                      << pelmo::ui::GuardedApplication::describe(error).toStdString();
    });
    qInstallMessageHandler(failOnModelTesterWarnings);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
