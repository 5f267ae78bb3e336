#pragma once
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QtCore/qnamespace.h>
#include <functional>
#include <optional>

namespace db {
class DataSet;
class Field;
} // namespace db

namespace grid {

// How a column's cells are edited (and, for check boxes and pictures, drawn).
enum class EditorKind {
    Default, // by the field's type: text, number, date, time stamp, check box, memo, picture
    Text,
    Number,
    Date,
    Time,         // a time of day, shown and edited with the column's clock settings
    DropDownList, // text chosen from a list (or typed)
    Lookup,       // a key chosen by the text of another data set's rows
    Memo,
    CheckBox,
    Picture,
};

struct ColumnEditor {
    EditorKind kind = EditorKind::Default;

    // DropDownList: fixed items, or the values of `itemsField` in `itemsDataSet` read when the
    // list opens (e.g. the meal names).
    QStringList items;
    db::DataSet* itemsDataSet = nullptr;
    QString itemsField;
    bool sortedItems = false;
    int dropDownRows = 8;
    // Only the items can be chosen, nothing typed; a value outside them is shown as it is and
    // stays until an item is chosen.
    bool fixedItems = false;

    // A button drawn at the right of every data cell, editing or not; a click on it makes the row
    // current and emits GridView::cellButtonClicked instead of editing the cell.
    bool button = false;

    // Lookup: this column holds a value of `lookupKeyField` in `lookupDataSet`; the grid shows
    // the row's `lookupListField`.
    db::DataSet* lookupDataSet = nullptr;
    QString lookupKeyField;
    QString lookupListField;

    // Date: the calendar that drops down has a "Today" button, which picks today's date.
    bool todayButton = false;

    // Time: 24-hour clock or 12-hour with AM/PM; seconds shown in the editor.
    bool use24Hour = false;
    bool showSeconds = false;

    // Number: decimals the editor offers; -1 any.
    int decimals = -1;

    // Post the row as soon as a value is chosen (drop-down lookups of the recipe header).
    bool postImmediately = false;

    // Why a value typed into a cell cannot be stored (empty: it can), given as the field would
    // store it (null for an emptied cell). A refused value is said through the view's error and the
    // cell keeps what it held.
    std::function<QString(const QVariant&)> refusal;
};

// One column of a grid view. Columns are made from a data set's fields and then adjusted by the
// window that owns the view (captions, editors, read-only, hidden, band).
struct GridColumn {
    QString name; // the column's name in layout files; the field name unless set
    QString fieldName;
    QString caption; // empty: the field's display label
    int width = 80;  // pixels
    bool visible = true;
    bool chooserAllowed = true; // the user may show it from the column chooser
    bool readOnly = false;
    bool filterable = true;
    bool sortable = true;
    bool groupable = true;
    int band = 0;
    QString displayFormat;                  // empty: the field's
    std::optional<Qt::Alignment> alignment; // default: numbers right, the rest left
    ColumnEditor editor;
    int maxBestFitWidth = 0; // 0: no limit

    static GridColumn forField(const db::Field& field);
};

} // namespace grid
