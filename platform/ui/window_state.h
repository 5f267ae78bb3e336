#pragma once
#include <QObject>
#include <QRect>
#include <QString>
#include <functional>
#include <optional>

class QAction;
class QColor;
class QFont;
class QListWidget;
class QWidget;

namespace pelmo::ui {

class GradientPanel;

// Keeps a window's placement and a list of its properties in an ini file. The file name is set at run
// time; once it is set, the stored values are restored when the window is shown (before the window's own
// show handler runs) and written when it is hidden by a close, or when the program quits while it is
// still open. A file that cannot be read, or a stored
// value that is not of its property's type, shows "Error while loading ini file: " + the file name (or
// "Error while loading ini file section: " + the section) and the window keeps its defaults; nothing of
// the file is applied then.
class WindowState : public QObject {
    Q_OBJECT
public:
    // What a damaged file is said as: "Error while loading ini file: " + the file, "Error while
    // loading ini file section: " + the section, or "Could not load " + the file.
    enum class LoadMessage { FileName, Section, CouldNotLoad };

    explicit WindowState(QWidget* window);

    void setIniFile(const QString& path);
    QString iniFile() const { return iniFile_; }
    // The section of the file; the window's objectName by default.
    void setSection(const QString& section) { section_ = section; }
    QString section() const;
    void setLoadMessage(LoadMessage message) { loadMessage_ = message; }
    // A window that is not active restores and stores nothing.
    void setActive(bool active) { active_ = active; }
    bool isActive() const { return active_; }
    void setStorePlacement(bool store) { storePlacement_ = store; }
    // On unless the window says otherwise: a stored placement is fitted, frame and all, onto the
    // screen it opens on, made smaller and moved as far as it must be, so that a placement kept on a
    // larger screen is wholly in reach; so is the window's own first size, also where nothing is
    // restored (no ini file, or the state is not active). A window that cannot be made that small
    // (its layout's minimum) keeps its minimum and is moved as far up and left as it must be.
    void setFitToScreen(bool fit) { fitToScreen_ = fit; }
    // Off: nothing is stored when the window is hidden; the window calls store() itself, e.g. in its
    // close handler before work that must come after the store (deleting settings files at exit).
    void setStoreAtHide(bool store) { storeAtHide_ = store; }

    // Stored properties, in the order added. `name` is the key in the file, e.g. "ShowPies1.Checked".
    void addBool(const QString& name, std::function<bool()> get, std::function<void(bool)> set);
    void addInt(const QString& name, std::function<int()> get, std::function<void(int)> set);
    void addString(const QString& name, std::function<QString()> get,
                   std::function<void(const QString&)> set);
    void addColor(const QString& name, std::function<QColor()> get, std::function<void(const QColor&)> set);
    void addFont(const QString& name, std::function<QFont()> get, std::function<void(const QFont&)> set);
    // Kept as "<name>.Count" and "<name>.Item0", "<name>.Item1", ...
    void addStringList(const QString& name, std::function<QStringList()> get,
                       std::function<void(const QStringList&)> set);

    // Shorthands keyed by the object's name: "<name>.Checked", "<name>.Visible", "<name>.Font",
    // "<name>.Items", and a gradient's "<name>.FromColor", "<name>.ToColor", "<name>.Direction".
    void addChecked(QAction* action);
    void addVisible(QWidget* widget);
    void addFont(QWidget* widget);
    void addItems(QListWidget* list);
    void addGradient(GradientPanel* gradient);
    // The shared colour dialog's custom colours, as "ColorDialog1.CustomColors.ColorA" to "...ColorP".
    void addCustomColors();

    // What happens at show and at hide. restore() returns false after showing the load message; store()
    // returns false when the file could not be written, after saying so where the disk is full.
    bool restore();
    bool store();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Property;
    void add(Property property);
    QRect fitted(const QRect& placement, const QRect& area) const;
    void fitFirstSize();

    QWidget* window_;
    QString iniFile_;
    QString section_;
    LoadMessage loadMessage_ = LoadMessage::FileName;
    bool active_ = true;
    bool storePlacement_ = true;
    bool fitToScreen_ = true;
    bool storeAtHide_ = true;
    // The window's class as it was shown. A hide seen while the window is another class is its
    // destructor's: the window's own members are gone, so nothing of it can be read any more.
    const QMetaObject* shownAs_ = nullptr;
    std::vector<std::shared_ptr<Property>> properties_;
};

} // namespace pelmo::ui
