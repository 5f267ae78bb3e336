#pragma once
// On a small screen: the parts of a window the user cannot reach.
#include "platform/ui/ini_file.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRect>
#include <QScrollArea>
#include <QStringList>
#include <QTabBar>
#include <QTextEdit>
#include <QWidget>

namespace pelmo::test {

// Keeps a window's placement in its section of an ini file, as a larger screen would have left it.
inline bool keepPlacement(const QString& iniFile, const QString& section, const QRect& placement) {
    ui::IniFile ini(iniFile);
    ini.writeInteger(section, QStringLiteral("Left"), placement.left());
    ini.writeInteger(section, QStringLiteral("Top"), placement.top());
    ini.writeInteger(section, QStringLiteral("Width"), placement.width());
    ini.writeInteger(section, QStringLiteral("Height"), placement.height());
    ini.writeBool(section, QStringLiteral("Maximized"), false);
    return ini.save();
}

inline QRect onScreen(const QWidget* w) {
    return QRect(w->mapToGlobal(QPoint(0, 0)), w->size());
}

// The parts of `window` shown now (labels, buttons, edit boxes, spin and combo boxes, lists, grids and
// text boxes) that are not on `area` once each scroller they are in has scrolled to them, and the
// labels cut short. Of a part larger than its view, its leading part counts. Each is named by
// `where`, its class and its object name.
inline QStringList partsOutOfReach(QWidget& window, const QRect& area, const QString& where = {}) {
    QStringList outOfReach;
    for (QWidget* w : window.findChildren<QWidget*>()) {
        const bool part = qobject_cast<QLabel*>(w) || qobject_cast<QAbstractButton*>(w) ||
                          qobject_cast<QLineEdit*>(w) || qobject_cast<QAbstractSpinBox*>(w) ||
                          qobject_cast<QComboBox*>(w) || qobject_cast<QAbstractItemView*>(w) ||
                          qobject_cast<QTextEdit*>(w) || qobject_cast<QPlainTextEdit*>(w);
        if (!part || !w->isVisible() || w->window() != &window) continue;
        // The inner parts of a control come with it.
        bool inner = false;
        for (QWidget* p = w->parentWidget(); p && p != &window && !inner; p = p->parentWidget())
            inner = qobject_cast<QAbstractItemView*>(p) || qobject_cast<QTextEdit*>(p) ||
                    qobject_cast<QPlainTextEdit*>(p) ||
                    (p == w->parentWidget() && (qobject_cast<QAbstractSpinBox*>(p) ||
                                                qobject_cast<QComboBox*>(p) || qobject_cast<QTabBar*>(p)));
        if (inner) continue;
        // Scrolled into view by each scroller it is in, the innermost first; of a part wider or
        // taller than the view, its leading part.
        QList<QScrollArea*> scrollers;
        for (QWidget* p = w->parentWidget(); p; p = p->parentWidget())
            if (auto* scroller = qobject_cast<QScrollArea*>(p)) scrollers << scroller;
        const QSize lead = w->size().boundedTo(w->minimumSizeHint().expandedTo(QSize(1, 1)));
        for (QScrollArea* scroller : scrollers) {
            const QPoint at = w->mapTo(scroller->widget(), QPoint(0, 0));
            scroller->ensureVisible(at.x() + lead.width() / 2, at.y() + lead.height() / 2, (lead.width() + 1) / 2,
                                    (lead.height() + 1) / 2);
        }
        const QRect shown(w->mapToGlobal(QPoint(0, 0)), lead);
        const QString what = (where.isEmpty() ? QString() : where + ' ') + w->metaObject()->className() + ' ' +
                             w->objectName();
        bool inView = area.contains(shown);
        for (QScrollArea* scroller : scrollers)
            inView = inView && onScreen(scroller->viewport()).contains(shown);
        if (!inView) outOfReach << what;
        const auto* label = qobject_cast<QLabel*>(w);
        // A picture scaled to the label shows whole at any size.
        if (label && !label->wordWrap() && !label->hasScaledContents() &&
            label->width() < label->minimumSizeHint().width())
            outOfReach << what + " is cut";
    }
    return outOfReach;
}

} // namespace pelmo::test
