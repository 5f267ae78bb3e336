#pragma once
#include <QLabel>
#include <QObject>
#include <QString>
#include <QVariant>
#include <functional>

class QButtonGroup;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPlainTextEdit;
class QWidget;

namespace pelmo::ui {
class NullableSpinBox;
}

namespace db {
class DataSet;
class DataSource;
class Field;
} // namespace db

namespace grid {

// A field's value as labels show it: numbers and dates in the field's display format, empty for null.
QString fieldDisplayText(const db::Field& field);

// Makes a standard widget show one field of a data source's current row and write the user's
// changes back: the first change puts the data set into edit state, every change goes into the
// field, and nothing is posted here (the data set's own post or cancel settles it). The link
// belongs to its widget.
class FieldLink : public QObject {
    Q_OBJECT
public:
    // A text editor; an emptied editor writes null. The field's size limits the length.
    static FieldLink* bind(QLineEdit* edit, db::DataSource* source, const QString& field);
    // A label that shows the field's text, numbers and dates in the field's display format.
    static FieldLink* bind(QLabel* label, db::DataSource* source, const QString& field);
    // A number editor; an emptied editor writes null.
    static FieldLink* bind(pelmo::ui::NullableSpinBox* box, db::DataSource* source, const QString& field);
    // Radio buttons whose ids are the field's values; a value no button has leaves none checked.
    // The link belongs to `owner`, the widget that holds the buttons.
    static FieldLink* bind(QButtonGroup* group, QWidget* owner, db::DataSource* source, const QString& field);
    // A combo box: a fixed list writes the chosen item, an editable one what is typed too.
    static FieldLink* bind(QComboBox* combo, db::DataSource* source, const QString& field);
    // A date editor; its minimum date stands for null and shows empty.
    static FieldLink* bind(QDateEdit* edit, db::DataSource* source, const QString& field);
    // A memo.
    static FieldLink* bind(QPlainTextEdit* memo, db::DataSource* source, const QString& field);
    // A widget of its own kind, which `show` fills with the field's value (null while there is no
    // row) and which writes its changes through write().
    static FieldLink* bind(QWidget* widget, db::DataSource* source, const QString& field,
                           std::function<void(const QVariant&)> show);

    // Shows the field's value as the current row holds it.
    void refresh();
    // Writes a value as if the user had entered it.
    void write(const QVariant& value);

signals:
    // The user's value went into the field (the field refusing it emits nothing); what the field's
    // own refresh shows never does.
    void edited();

private:
    FieldLink(QObject* owner, db::DataSource* source, QString fieldName);
    db::Field* field() const; // nullptr while the data set is closed or has no such field
    // Puts the row in edit for a change the widget holds and writes later.
    void beginEdit();
    bool eventFilter(QObject* watched, QEvent* event) override;

    db::DataSource* source_;
    QString fieldName_;
    std::function<void(const QVariant&)> show_;
    bool busy_ = false; // showing or writing: the widget's change signals are our own
};

// A label that shows one field of a data source's current row in the field's display format (nothing
// while the data set is closed, empty or has no such field) and reports a double click.
class DBText : public QLabel {
    Q_OBJECT
public:
    DBText(db::DataSource* source, const QString& field, QWidget* parent = nullptr);

signals:
    void doubleClicked();

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
};

} // namespace grid
