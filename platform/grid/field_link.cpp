#include "platform/grid/field_link.h"

#include "platform/db/datasource.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/formats.h"
#include "platform/ui/nullable_spin_box.h"
#include "platform/ui/typed_date_time.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <cmath>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <exception>

namespace grid {

namespace {

QString text(const QVariant& value) {
    return value.isValid() && !value.isNull() ? value.toString() : QString();
}

// An emptied editor holds no value.
QVariant orNull(const QString& text) {
    return text.isEmpty() ? QVariant() : QVariant(text);
}

} // namespace

QString fieldDisplayText(const db::Field& field) {
    if (field.isNull()) return {};
    const QString& format = field.displayFormat();
    if (format.isEmpty()) return field.asString();
    switch (field.type()) {
    case db::FieldType::Float:
        return pelmo::ui::Formats::number(field.asFloat(), format);
    case db::FieldType::Date:
        return pelmo::ui::Formats::date(field.asDate(), format);
    case db::FieldType::DateTime:
        return pelmo::ui::Formats::dateTime(field.asDateTime(), format);
    default:
        return field.asString();
    }
}

FieldLink::FieldLink(QObject* owner, db::DataSource* source, QString fieldName)
    : QObject(owner), source_(source), fieldName_(std::move(fieldName)) {
    connect(source_, &db::DataSource::activeChanged, this, &FieldLink::refresh);
    connect(source_, &db::DataSource::scrolled, this, &FieldLink::refresh);
    connect(source_, &db::DataSource::dataChanged, this, &FieldLink::refresh);
    connect(source_, &db::DataSource::stateChanged, this, &FieldLink::refresh);
    connect(source_, &db::DataSource::recordChanged, this, [this](db::Field* changed) {
        if (!changed || changed == field()) refresh();
    });
}

db::Field* FieldLink::field() const {
    db::DataSet* ds = source_->dataSet();
    return ds && ds->active() ? ds->findField(fieldName_) : nullptr;
}

void FieldLink::refresh() {
    if (busy_) return;
    busy_ = true;
    const db::Field* f = field();
    db::DataSet* ds = source_->dataSet();
    show_(f && (ds->editing() || !ds->isEmpty()) ? f->value() : QVariant());
    busy_ = false;
}

void FieldLink::write(const QVariant& value) {
    if (busy_) return;
    db::Field* f = field();
    if (!f) return;
    busy_ = true;
    bool written = false;
    try {
        db::DataSet& ds = f->dataSet();
        if (!ds.editing()) ds.edit();
        f->setValue(value);
        written = true;
    } catch (const std::exception& e) {
        pelmo::ui::Dialogs::instance().error(QString::fromUtf8(e.what()));
    }
    busy_ = false;
    // What the field holds now (a cut text, a refused change) is what the widget shows, unless it
    // already does: a text editor keeps its cursor while the user types.
    const db::Field* after = field();
    if (!after || text(after->value()) != text(value)) refresh();
    if (written) emit edited();
}

void FieldLink::beginEdit() {
    db::Field* f = field();
    if (busy_ || !f || f->dataSet().editing()) return;
    // The widget keeps what the user is typing: the row going into edit is not shown back to it.
    busy_ = true;
    try {
        f->dataSet().edit();
    } catch (const std::exception& e) {
        pelmo::ui::Dialogs::instance().error(QString::fromUtf8(e.what()));
    }
    busy_ = false;
}

bool FieldLink::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == pelmo::ui::wholeTypingStarted()) beginEdit();
    return QObject::eventFilter(watched, event);
}

FieldLink* FieldLink::bind(QLineEdit* edit, db::DataSource* source, const QString& field) {
    auto* link = new FieldLink(edit, source, field);
    // A number shows in its column's display format ("54.733", not 54.732749999999996); what the
    // user types stays as typed, since a write that the field keeps is not shown back.
    link->show_ = [link, edit](const QVariant& value) {
        const db::Field* f = link->field();
        edit->setText(f && value.isValid() && f->type() == db::FieldType::Float ? fieldDisplayText(*f)
                                                                                  : text(value));
        // A box too narrow for its text shows its start, unless the user is in it.
        if (!edit->hasFocus()) edit->setCursorPosition(0);
    };
    connect(edit, &QLineEdit::textEdited, link, [link](const QString& t) { link->write(orNull(t)); });
    if (const db::Field* f = link->field(); f && f->size() > 0) edit->setMaxLength(f->size());
    link->refresh();
    return link;
}

FieldLink* FieldLink::bind(QLabel* label, db::DataSource* source, const QString& field) {
    auto* link = new FieldLink(label, source, field);
    link->show_ = [link, label](const QVariant& value) {
        const db::Field* f = link->field();
        label->setText(f && value.isValid() ? fieldDisplayText(*f) : QString());
    };
    link->refresh();
    return link;
}

FieldLink* FieldLink::bind(pelmo::ui::NullableSpinBox* box, db::DataSource* source, const QString& field) {
    auto* link = new FieldLink(box, source, field);
    link->show_ = [box](const QVariant& value) {
        box->setNumber(value.isValid() && !value.isNull() ? std::optional(value.toDouble()) : std::nullopt);
    };
    connect(box, &pelmo::ui::NullableSpinBox::numberChanged, link, [link, box] {
        const std::optional<double> number = box->number();
        link->write(number ? QVariant(*number) : QVariant());
    });
    link->refresh();
    return link;
}

FieldLink* FieldLink::bind(QButtonGroup* group, QWidget* owner, db::DataSource* source, const QString& field) {
    auto* link = new FieldLink(owner, source, field);
    link->show_ = [group](const QVariant& value) {
        QAbstractButton* chosen = nullptr;
        if (value.isValid() && !value.isNull()) chosen = group->button(int(std::lround(value.toDouble())));
        // An exclusive group keeps one button checked; none is checked only outside it.
        group->setExclusive(false);
        for (QAbstractButton* b : group->buttons())
            b->setChecked(b == chosen);
        group->setExclusive(true);
    };
    connect(group, &QButtonGroup::idClicked, link, [link](int id) { link->write(id); });
    link->refresh();
    return link;
}

FieldLink* FieldLink::bind(QComboBox* combo, db::DataSource* source, const QString& field) {
    auto* link = new FieldLink(combo, source, field);
    link->show_ = [combo](const QVariant& value) {
        const QString t = text(value);
        if (combo->isEditable()) {
            combo->setEditText(t);
            // As a line edit's: a box too narrow for its text ("cup, quartered or chopped") shows
            // its start, unless the user is in it.
            if (QLineEdit* edit = combo->lineEdit(); edit && !combo->hasFocus()) edit->setCursorPosition(0);
        } else
            combo->setCurrentIndex(combo->findText(t));
    };
    connect(combo, &QComboBox::activated, link, [link, combo](int index) {
        link->write(orNull(index >= 0 ? combo->itemText(index) : QString()));
    });
    if (QLineEdit* edit = combo->lineEdit())
        connect(edit, &QLineEdit::textEdited, link, [link](const QString& t) { link->write(orNull(t)); });
    link->refresh();
    return link;
}

FieldLink* FieldLink::bind(QDateEdit* edit, db::DataSource* source, const QString& field) {
    auto* link = new FieldLink(edit, source, field);
    edit->setSpecialValueText(QStringLiteral(" "));
    link->show_ = [edit](const QVariant& value) {
        const QDate date = value.toDate();
        edit->setDate(date.isValid() ? date : edit->minimumDate());
    };
    connect(edit, &QDateEdit::dateChanged, link, [link, edit](const QDate& date) {
        // A date-and-time column keeps the day alone: the editor shows no time.
        link->write(date == edit->minimumDate() ? QVariant() : QVariant(date.startOfDay(Qt::UTC)));
    });
    // A date typed over the whole box reaches the field only once it is read: the row is in edit from
    // the first key, as with any other box, and a post or a move of the row reads the date first,
    // whatever command asked for it.
    edit->installEventFilter(link);
    connect(source, &db::DataSource::editsDue, link, [edit](bool* refused) {
        if (!pelmo::ui::readTypedText(*edit)) *refused = true;
    });
    link->refresh();
    return link;
}

FieldLink* FieldLink::bind(QPlainTextEdit* memo, db::DataSource* source, const QString& field) {
    auto* link = new FieldLink(memo, source, field);
    link->show_ = [memo](const QVariant& value) { memo->setPlainText(text(value)); };
    connect(memo, &QPlainTextEdit::textChanged, link,
            [link, memo] { link->write(orNull(memo->toPlainText())); });
    link->refresh();
    return link;
}

FieldLink* FieldLink::bind(QWidget* widget, db::DataSource* source, const QString& field,
                           std::function<void(const QVariant&)> show) {
    auto* link = new FieldLink(widget, source, field);
    link->show_ = std::move(show);
    link->refresh();
    return link;
}

DBText::DBText(db::DataSource* source, const QString& field, QWidget* parent) : QLabel(parent) {
    FieldLink::bind(this, source, field);
}

void DBText::mouseDoubleClickEvent(QMouseEvent* event) {
    QLabel::mouseDoubleClickEvent(event);
    emit doubleClicked();
}

} // namespace grid
