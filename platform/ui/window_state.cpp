/*
 * Saves a window's placement and a list of registered properties into one section of an ini file,
 * and reads them back. The program's own Show of the window restores and its Hide stores; an
 * application quit also stores a window that is still shown. Both paths store only while the
 * window's class is still the one it was shown as. Each property is a pair of functions: write
 * puts its keys into the section, and read only checks them and returns a deferred action. As a
 * result, restore applies nothing unless every property and the placement read cleanly, and on
 * damage it reports one of three messages and leaves the window as it was.
 */
#include "platform/ui/window_state.h"

#include "platform/ui/dialogs.h"
#include "platform/ui/full_disk.h"
#include "platform/ui/gradient_panel.h"
#include "platform/ui/ini_file.h"

#include <QAction>
#include <QCoreApplication>
#include <QEvent>
#include <QFont>
#include <QGuiApplication>
#include <QListWidget>
#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace pelmo::ui {

// How one stored property is written and read back. read() checks the stored text and returns what
// applies it (an empty function when nothing is stored), or nullopt when the text is damaged.
struct WindowState::Property {
    std::function<void(IniFile&, const QString&)> write;
    // Three outcomes: nullopt for damaged text, an empty function for a key not stored (the widget
    // keeps what it has), otherwise a function that sets the value read.
    std::function<std::optional<std::function<void()>>(const IniFile&, const QString&)> read;
};

namespace {

// One key holding one value in its text form.
template <typename T, typename Prop>
Prop single(const QString& name, std::function<T()> get, std::function<void(T)> set,
            std::function<QString(const T&)> toText,
            std::function<std::optional<T>(const QString&)> fromText) {
    Prop p;
    p.write = [=](IniFile& ini, const QString& section) { ini.writeString(section, name, toText(get())); };
    p.read = [=](const IniFile& ini, const QString& section) -> std::optional<std::function<void()>> {
        const auto text = ini.value(section, name);
        // A missing key is not damage: the empty function makes restore skip this property.
        if (!text) return std::function<void()>();
        const std::optional<T> value = fromText(*text);
        if (!value) return std::nullopt;
        // The value is captured now and set only later, once restore has read every property, so
        // one damaged key leaves nothing half applied.
        return std::function<void()>([set, v = *value] { set(v); });
    };
    return p;
}

std::optional<QColor> colorFromText(const QString& text) {
    const QColor color = QColor::fromString(text.trimmed());
    return color.isValid() ? std::optional<QColor>(color) : std::nullopt;
}

std::optional<QFont> fontFromText(const QString& text) {
    QFont font;
    // QFont::fromString returns false on a text it cannot read, which here becomes damage.
    return font.fromString(text) ? std::optional<QFont>(font) : std::nullopt;
}

} // namespace

// Parented to the window, so the state object goes with it; the filter sees the window's Show and
// Hide.
WindowState::WindowState(QWidget* window) : QObject(window), window_(window) {
    window_->installEventFilter(this);
    // Windows still open at the end are destroyed without a close; they store while they are whole.
    if (QCoreApplication* app = QCoreApplication::instance()) {
        connect(app, &QCoreApplication::aboutToQuit, this, [this] {
            // The same conditions as the Hide path in eventFilter, checked here because a window
            // destroyed without a close gets no hide while it is whole.
            if (storeAtHide_ && window_->isVisible() && window_->metaObject() == shownAs_) store();
        });
    }
}

void WindowState::setIniFile(const QString& path) {
    iniFile_ = path;
}

// An explicit section wins, then the object name, then the class name: an unnamed window of class
// MainWindow stores under "MainWindow", and two unnamed windows of one class share a section.
QString WindowState::section() const {
    if (!section_.isEmpty()) return section_;
    if (!window_->objectName().isEmpty()) return window_->objectName();
    return QString::fromLatin1(window_->metaObject()->className());
}

void WindowState::add(Property property) {
    // Properties keep their registration order, and restore applies them in that order.
    properties_.push_back(std::make_shared<Property>(std::move(property)));
}

void WindowState::addBool(const QString& name, std::function<bool()> get, std::function<void(bool)> set) {
    add(single<bool, Property>(
        name, get, set, [](const bool& v) { return v ? QStringLiteral("1") : QStringLiteral("0"); },
        &IniFile::toBool));
}

void WindowState::addInt(const QString& name, std::function<int()> get, std::function<void(int)> set) {
    add(single<int, Property>(
        name, get, set, [](const int& v) { return QString::number(v); }, &IniFile::toInteger));
}

void WindowState::addString(const QString& name, std::function<QString()> get,
                            std::function<void(const QString&)> set) {
    add(single<QString, Property>(
        name, get, [set](QString v) { set(v); }, [](const QString& v) { return v; },
        [](const QString& text) { return std::optional<QString>(text); }));
}

void WindowState::addColor(const QString& name, std::function<QColor()> get,
                           std::function<void(const QColor&)> set) {
    add(single<QColor, Property>(
        name, get, [set](QColor v) { set(v); }, [](const QColor& v) { return v.name(); }, &colorFromText));
}

void WindowState::addFont(const QString& name, std::function<QFont()> get,
                          std::function<void(const QFont&)> set) {
    add(single<QFont, Property>(
        name, get, [set](QFont v) { set(v); }, [](const QFont& v) { return v.toString(); }, &fontFromText));
}

void WindowState::addStringList(const QString& name, std::function<QStringList()> get,
                                std::function<void(const QStringList&)> set) {
    // A list is stored as a count and one key per item: ["a","b"] under "Recent" becomes
    // Recent.Count=2, Recent.Item0=a, Recent.Item1=b.
    const QString countKey = name + QLatin1String(".Count");
    auto itemKey = [name](int i) { return name + QLatin1String(".Item") + QString::number(i); };
    Property p;
    p.write = [=](IniFile& ini, const QString& section) {
        const QStringList items = get();
        ini.writeInteger(section, countKey, int(items.size()));
        for (int i = 0; i < items.size(); ++i)
            ini.writeString(section, itemKey(i), items[i]);
    };
    p.read = [=](const IniFile& ini, const QString& section) -> std::optional<std::function<void()>> {
        const auto countText = ini.value(section, countKey);
        if (!countText) return std::function<void()>();
        const auto count = IniFile::toInteger(*countText);
        // A count that is not a number or is negative is damage, as is a missing item below the
        // count.
        if (!count || *count < 0) return std::nullopt;
        QStringList items;
        for (int i = 0; i < *count; ++i) {
            const auto item = ini.value(section, itemKey(i));
            if (!item) return std::nullopt;
            items << *item;
        }
        return std::function<void()>([set, items] { set(items); });
    };
    add(std::move(p));
}

// The key is built from the object name, so each action registered this way needs a name of its
// own.
void WindowState::addChecked(QAction* action) {
    addBool(
        action->objectName() + QLatin1String(".Checked"), [action] { return action->isChecked(); },
        [action](bool v) { action->setChecked(v); });
}

// isHidden, not isVisible: a widget on a hidden page or a window not yet shown still reports the
// visibility it was set to.
void WindowState::addVisible(QWidget* widget) {
    addBool(
        widget->objectName() + QLatin1String(".Visible"), [widget] { return !widget->isHidden(); },
        [widget](bool v) { widget->setVisible(v); });
}

void WindowState::addFont(QWidget* widget) {
    addFont(
        widget->objectName() + QLatin1String(".Font"), [widget] { return widget->font(); },
        [widget](const QFont& f) { widget->setFont(f); });
}

void WindowState::addItems(QListWidget* list) {
    addStringList(
        list->objectName() + QLatin1String(".Items"),
        [list] {
            QStringList items;
            for (int i = 0; i < list->count(); ++i)
                items << list->item(i)->text();
            return items;
        },
        [list](const QStringList& items) {
            // The stored items replace the list's whole contents.
            list->clear();
            list->addItems(items);
        });
}

void WindowState::addGradient(GradientPanel* gradient) {
    const QString name = gradient->objectName();
    addColor(
        name + QLatin1String(".FromColor"), [gradient] { return gradient->fromColor(); },
        [gradient](const QColor& c) { gradient->setFromColor(c); });
    addColor(
        name + QLatin1String(".ToColor"), [gradient] { return gradient->toColor(); },
        [gradient](const QColor& c) { gradient->setToColor(c); });
    add(single<GradientPanel::Direction, Property>(
        name + QLatin1String(".Direction"), [gradient] { return gradient->direction(); },
        [gradient](GradientPanel::Direction d) { gradient->setDirection(d); },
        [](const GradientPanel::Direction& d) { return GradientPanel::directionName(d); },
        &GradientPanel::directionFromName));
}

void WindowState::addCustomColors() {
    for (int i = 0; i < Dialogs::customColorCount; ++i)
        addColor(
            QStringLiteral("ColorDialog1.CustomColors.Color") + QChar(u'A' + i),
            [i] { return Dialogs::instance().customColors().value(i); },
            [i](const QColor& c) {
                QList<QColor> colors = Dialogs::instance().customColors();
                colors[i] = c;
                Dialogs::instance().setCustomColors(colors);
            });
}

bool WindowState::restore() {
    // With no file or while inactive, only the window's first size is fitted, and that counts as
    // success.
    if (!active_ || iniFile_.isEmpty()) {
        fitFirstSize();
        return true;
    }
    const IniFile ini(iniFile_);
    const QString sec = section();
    std::vector<std::function<void()>> apply;
    // A file that cannot be read is damage before any property is read.
    bool damaged = !ini.isValid();
    for (const auto& p : properties_) {
        if (damaged) break;
        const auto action = p->read(ini, sec);
        if (!action)
            damaged = true;
        else if (*action)
            apply.push_back(*action);
    }
    std::optional<QRect> placement;
    bool maximized = false;
    // Width decides whether a placement was stored at all; once it was, all four numbers and the
    // flag must read, and width and height must be positive. Maximized reads as "0" when absent.
    if (!damaged && storePlacement_ && ini.valueExists(sec, QStringLiteral("Width"))) {
        const auto left = IniFile::toInteger(ini.readString(sec, QStringLiteral("Left")));
        const auto top = IniFile::toInteger(ini.readString(sec, QStringLiteral("Top")));
        const auto width = IniFile::toInteger(ini.readString(sec, QStringLiteral("Width")));
        const auto height = IniFile::toInteger(ini.readString(sec, QStringLiteral("Height")));
        const auto max =
            IniFile::toBool(ini.readString(sec, QStringLiteral("Maximized"), QStringLiteral("0")));
        if (!left || !top || !width || !height || !max || *width <= 0 || *height <= 0)
            damaged = true;
        else {
            placement = QRect(*left, *top, *width, *height);
            maximized = *max;
        }
    }
    if (damaged) {
        switch (loadMessage_) {
        case LoadMessage::FileName:
            Dialogs::instance().error(QStringLiteral("Error while loading ini file: ") + iniFile_);
            break;
        case LoadMessage::Section:
            Dialogs::instance().error(QStringLiteral("Error while loading ini file section: ") + sec);
            break;
        case LoadMessage::CouldNotLoad:
            Dialogs::instance().error(QStringLiteral("Could not load ") + iniFile_);
            break;
        }
        // Nothing was applied, so the window keeps the values it had.
        return false;
    }
    for (const auto& a : apply)
        a();
    if (placement) {
        // A placement on a screen that is no longer there would put the window out of reach.
        bool onScreen = false;
        const QScreen* most = nullptr; // the screen with the most of the placement on it
        // Starting below zero makes the first screen the choice even when no screen overlaps the
        // placement.
        int mostArea = -1;
        for (const QScreen* screen : QGuiApplication::screens()) {
            const QRect common = screen->availableGeometry().intersected(*placement);
            onScreen = onScreen || screen->availableGeometry().intersects(*placement);
            // A window straddling two screens with 300×400 on one and 100×400 on the other is
            // fitted to the first.
            if (const int area = common.isEmpty() ? 0 : common.width() * common.height(); area > mostArea) {
                mostArea = area;
                most = screen;
            }
        }
        if (onScreen && fitToScreen_ && most) *placement = fitted(*placement, most->availableGeometry());
        // A placement on no screen is not applied: the window keeps its own geometry, though the
        // maximised flag still applies.
        if (onScreen) window_->setGeometry(*placement);
        if (maximized) window_->setWindowState(window_->windowState() | Qt::WindowMaximized);
    } else {
        fitFirstSize();
    }
    return true;
}

void WindowState::fitFirstSize() {
    if (!fitToScreen_ || !window_->screen()) return;
    // Without a stored placement the window's own first size is fitted the same way; where it goes is
    // the window manager's, unless the window placed itself.
    const QRect own = fitted(window_->geometry(), window_->screen()->availableGeometry());
    // WA_Moved means the program placed the window itself, so its fitted position is kept;
    // otherwise only the size changes and the window manager places it.
    if (window_->testAttribute(Qt::WA_Moved))
        window_->setGeometry(own);
    else
        window_->resize(own.size());
}

// Fits the placement's outer frame into the area. Worked example: area 0,0 1920×1040, frame
// margins 8,31,8,8, placement 1800,100 400×300. The outer rectangle is 1792,69 416×339; its left
// clamps to 1920−416=1504, giving an inner left of 1512, while the top stays at 100.
QRect WindowState::fitted(const QRect& placement, const QRect& area) const {
    // The frame is known once the window has shown; before, its owner's stands in for it.
    QMargins frame;
    // The window itself first, then the window its parent belongs to; the first whose frame
    // differs from its geometry supplies the margins.
    for (const QWidget* w : std::initializer_list<const QWidget*>{window_, window_->parentWidget()}) {
        if (!w) continue;
        const QWidget* top = w->window();
        const QRect outer = top->frameGeometry(), inner = top->geometry();
        if (outer != inner) {
            frame = QMargins(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                             outer.bottom() - inner.bottom());
            break;
        }
    }
    const QSize room = area.size().shrunkBy(frame);
    // The minimum size wins over the room, so the result can be larger than the area; the max() in
    // the clamps below then keeps its left and top edges on the area.
    QRect placed(placement.topLeft(), placement.size().boundedTo(room).expandedTo(window_->minimumSize()));
    const QRect outer = placed.marginsAdded(frame);
    placed.moveLeft(std::clamp(outer.left(), area.left(), std::max(area.left(), area.right() + 1 - outer.width())) +
                    frame.left());
    placed.moveTop(std::clamp(outer.top(), area.top(), std::max(area.top(), area.bottom() + 1 - outer.height())) +
                   frame.top());
    return placed;
}

bool WindowState::store() {
    if (!active_ || iniFile_.isEmpty()) return true;
    IniFile ini(iniFile_);
    const QString sec = section();
    // Erasing first drops keys of properties no longer registered and list items beyond a shorter
    // count.
    ini.eraseSection(sec);
    if (storePlacement_) {
        // Qt forgets the normal rectangle of a window that had to be resized while maximised.
        const QRect normal = window_->normalGeometry();
        // A maximised window stores its normal rectangle, so a restore that maximises again still
        // has its unmaximised size to return to.
        const QRect r = window_->isMaximized() && normal.isValid() ? normal : window_->geometry();
        ini.writeInteger(sec, QStringLiteral("Left"), r.x());
        ini.writeInteger(sec, QStringLiteral("Top"), r.y());
        ini.writeInteger(sec, QStringLiteral("Width"), r.width());
        ini.writeInteger(sec, QStringLiteral("Height"), r.height());
        ini.writeBool(sec, QStringLiteral("Maximized"), window_->isMaximized());
    }
    for (const auto& p : properties_)
        p->write(ini, sec);
    if (ini.save()) return true;
    // Any other failure is left unsaid, as a window's settings always were.
    if (ini.diskFull()) sayDiskFull(settingsDiskFullMessage(iniFile_));
    return false;
}

bool WindowState::eventFilter(QObject* watched, QEvent* event) {
    // Only the program's own show and hide count; those the window system sends, as on minimising,
    // are spontaneous and pass without a store.
    if (watched == window_ && !event->spontaneous()) {
        if (event->type() == QEvent::Show) {
            // The class is recorded at show so that a hide sent while the window is being
            // destroyed, when its dynamic class has become a base class, stores nothing from parts
            // already gone.
            shownAs_ = window_->metaObject();
            restore();
        } else if (event->type() == QEvent::Hide && storeAtHide_ && window_->metaObject() == shownAs_) {
            store();
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace pelmo::ui
