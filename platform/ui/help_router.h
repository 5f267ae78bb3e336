#pragma once
#include <QString>

namespace pelmo::ui {

// Opens a named help topic: the page "<topic>.html" (topic in lower case) of the program folder's
// "help", shown by the desktop's browser. A topic that has no page says "There is no help page for
// the topic " + topic + "."; a desktop that cannot show the page says so too.
class HelpRouter {
public:
    static bool showTopic(const QString& topic);
    // The page of a topic, or an empty text for a name that is not a topic name (letters, digits, '_').
    static QString topicPath(const QString& topic);
};

} // namespace pelmo::ui
