#pragma once
// A window's widget or menu item by its object name, as the tests reach them: the windows keep their
// parts private.
#include <QObject>
#include <QString>
#include <stdexcept>

namespace pelmo::test {

// The one descendant of `window` of that type and name. A missing one ends the test with its name
// (a throw the test runner reports), rather than a crash on a null pointer.
template <class T> T* child(const QObject& window, const QString& name) {
    T* found = window.findChild<T*>(name);
    if (!found)
        throw std::logic_error("no " + name.toStdString() + " in " + window.objectName().toStdString());
    return found;
}

} // namespace pelmo::test
