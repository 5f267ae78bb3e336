#include "datamodule/nutrient_rows.h"

#include "nutrition/derived.h"
#include "platform/db/dataset.h"
#include "platform/ui/dialogs.h"
#include "schema/columns.h"

#include <cmath>

namespace pelmo {

NutrientValue rowNutrients(const db::DataSet& row) {
    return [&row](Nutrient n) -> std::optional<double> {
        const db::Field* field = row.findField(nutrientName(n));
        if (!field || field->isNull()) return std::nullopt;
        return field->asFloat();
    };
}

void writeDerivedNutrients(db::DataSet& row) {
    const nutrition::DerivedNutrients derived = nutrition::deriveNutrients(rowNutrients(row));
    auto write = [&](Nutrient n, const std::optional<double>& v) {
        row.fieldByName(nutrientName(n)).setValue(v ? QVariant(*v) : QVariant());
    };
    if (row.findField(col::Glycemic_Index)) write(Nutrient::Glycemic_Load, derived.glycemicLoad);
    write(Nutrient::Atkins_Carbs, derived.atkinsCarbs);
    write(Nutrient::Pot_Renal_Acid_Load, derived.potRenalAcidLoad);
}

namespace {

struct Column {
    int position;
    QString name;
};

std::vector<Column> walkedColumns(const db::DataSet& source, const NutrientCopy& copy) {
    std::vector<Column> columns;
    if (copy.layout) {
        for (size_t i = 0; i < copy.layout->size(); ++i)
            columns.push_back({int(i), (*copy.layout)[i].name});
    } else {
        for (int i = 0; i < source.fieldCount(); ++i)
            columns.push_back({i, source.field(i).name()});
    }
    return columns;
}

} // namespace

bool copyNutrients(const db::DataSet& source, db::DataSet& target, const NutrientCopy& copy) {
    const std::vector<Column> columns = walkedColumns(source, copy);
    int firstScaled = int(columns.size());
    for (const Column& c : columns)
        if (c.name.compare(copy.scaled.first, Qt::CaseInsensitive) == 0) {
            firstScaled = c.position;
            break;
        }
    const bool inPlace = &source == &target;
    const auto say = [&copy](const Column& c) {
        QString text = QStringLiteral("ERROR: i is ") + QString::number(c.position);
        if (!copy.tableWord.isEmpty()) text += QLatin1Char(' ') + copy.tableWord;
        ui::Dialogs::instance().error(text + QStringLiteral(" is ") + c.name + copy.suffix);
    };

    struct Write {
        const Column* column;
        db::Field* field;
        QVariant value;
    };
    std::vector<Write> writes;
    bool allCopied = true;
    for (size_t i = size_t(copy.from >= 0 ? copy.from : firstScaled); i < columns.size(); ++i) {
        const Column& c = columns[i];
        try {
            const bool scaled = c.position >= firstScaled && copy.scaled.scales(c.name);
            if (inPlace && !scaled) continue;
            const db::Field& from = source.fieldByName(c.name);
            if (from.isNull() && !copy.clearNulls) continue;
            db::Field& to = target.fieldByName(c.name);
            QVariant value;
            if (!from.isNull()) {
                if (scaled) {
                    const double product = from.asFloat() * copy.factor;
                    if (!std::isfinite(product)) throw db::Error(QStringLiteral("not a number"));
                    value = product;
                } else {
                    value = from.value();
                }
            }
            if (copy.wholeRowOrNothing)
                writes.push_back({&c, &to, value});
            else
                to.setValue(value);
        } catch (const db::Error&) {
            say(c);
            if (copy.wholeRowOrNothing) return false;
            allCopied = false;
        }
    }
    for (const Write& w : writes) {
        try {
            w.field->setValue(w.value);
        } catch (const db::Error&) {
            say(*w.column);
            return false;
        }
    }
    return allCopied;
}

} // namespace pelmo
