#include "platform/grid/field_link.h"

#include "platform/db/datasource.h"
#include "platform/ui/dialogs.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <exception>

namespace pelmo::people {

namespace {

QString text(const QVariant& value) {
    return value.isValid() && !value.isNull() ? value.toString() : QString();
}

// An emptied editor holds no value.
QVariant orNull(const QString& text) {
    return text.isEmpty() ? QVariant() : QVariant(text);
}

} // namespace

FieldLink::FieldLink(QWidget* widget, db::DataSource* source, QString fieldName)
    : QObject(widget), source_(source), fieldName_(std::move(fieldName)) {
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
    try {
        db::DataSet& ds = f->dataSet();
        if (!ds.editing()) ds.edit();
        f->setValue(value);
    } catch (const std::exception& e) {
        pelmo::ui::Dialogs::instance().error(QString::fromUtf8(e.what()));
    }
    busy_ = false;
    // What the field holds now (a cut text, a refused change) is what the widget shows, unless it
    // already does: a text editor keeps its cursor while the user types.
    const db::Field* after = field();
    if (!after || text(after->value()) != text(value)) refresh();
}

FieldLink* FieldLink::bind(QLineEdit* edit, db::DataSource* source, const QString& field) {
    auto* link = new FieldLink(edit, source, field);
    link->show_ = [edit](const QVariant& value) { edit->setText(text(value)); };
    connect(edit, &QLineEdit::textEdited, link, [link](const QString& t) { link->write(orNull(t)); });
    if (const db::Field* f = link->field(); f && f->size() > 0) edit->setMaxLength(f->size());
    link->refresh();
    return link;
}

FieldLink* FieldLink::bind(QLabel* label, db::DataSource* source, const QString& field) {
    auto* link = new FieldLink(label, source, field);
    link->show_ = [label](const QVariant& value) { label->setText(text(value)); };
    link->refresh();
    return link;
}

FieldLink* FieldLink::bind(QComboBox* combo, db::DataSource* source, const QString& field) {
    auto* link = new FieldLink(combo, source, field);
    link->show_ = [combo](const QVariant& value) {
        const QString t = text(value);
        if (combo->isEditable())
            combo->setEditText(t);
        else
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
        link->write(date == edit->minimumDate() ? QVariant() : QVariant(date.startOfDay()));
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

} // namespace pelmo::people
