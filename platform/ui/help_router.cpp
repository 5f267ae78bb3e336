/*
 * Turns a topic name into a help page path in the program folder and opens that page in the
 * desktop's browser. A topic with no page, or a page no browser could show, is reported by an
 * error message, and the call returns false.
 */
#include "platform/ui/help_router.h"

#include "platform/ui/dialogs.h"
#include "platform/ui/links.h"
#include "platform/ui/program_folder.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>

namespace pelmo::ui {

QString HelpRouter::topicPath(const QString& topic) {
    // Only letters, digits and '_' are accepted, so a name such as "../x" or "a.b" gives an empty
    // path instead of a file outside "help".
    static const QRegularExpression name(QStringLiteral("^[A-Za-z0-9_]+$"));
    if (!name.match(topic).hasMatch()) return {};
    return ProgramFolder::filePath(QStringLiteral("help/") + topic.toLower() + QLatin1String(".html"));
}

bool HelpRouter::showTopic(const QString& topic) {
    const QString path = topicPath(topic);
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        Dialogs::instance().error(QStringLiteral("There is no help page for the topic ") + topic +
                                  QLatin1Char('.'));
        return false;
    }
    // The message below also gives the page's path in native form, so the user can open it by
    // hand.
    if (openWithDesktop(QUrl::fromLocalFile(path))) return true;
    Dialogs::instance().error(QStringLiteral("The help page could not be opened: no web browser was found to "
                                             "show it.\rThe page is ") +
                              QDir::toNativeSeparators(path));
    return false;
}

} // namespace pelmo::ui
