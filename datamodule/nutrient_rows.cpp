/*
 * Reads, derives and copies the nutrient columns of db::DataSet rows. rowNutrients looks a field
 * up by name on each call. nutrientFields keeps a per-thread table of fields keyed on the data
 * set's fieldsId, and writeDerivedNutrients uses that table to feed nutrition::deriveNutrients and
 * write its three results back. NutrientCopyPlan resolves the source and target fields once in its
 * constructor, and run copies values column by column, optionally staging every write first;
 * copyNutrients builds a plan and runs it once.
 */
#include "datamodule/nutrient_rows.h"

#include "nutrition/derived.h"
#include "platform/db/dataset.h"
#include "platform/ui/dialogs.h"
#include "schema/columns.h"

#include <cmath>

namespace pelmo {

NutrientValue rowNutrients(const db::DataSet& row) {
    // The row is captured by reference, so it must outlive the returned NutrientValue.
    return [&row](Nutrient n) -> std::optional<double> {
        const db::Field* field = row.findField(nutrientName(n));
        if (!field || field->isNull()) return std::nullopt;
        return field->asFloat();
    };
}

const std::array<db::Field*, NutrientCount>& nutrientFields(const db::DataSet& row) {
    struct Looked {
        quint64 fieldsId = 0;
        std::array<db::Field*, NutrientCount> fields{};
    };
    static thread_local Looked last;
    // There is one cache per thread, so two data sets asked in turn rebuild it each time, and a
    // reference handed out earlier then shows the other set's fields.
    if (last.fieldsId != row.fieldsId()) {
        for (const NutrientInfo& nutrient : nutrientBlock())
            last.fields[size_t(nutrient.id)] = row.findField(QLatin1String(nutrient.name));
        last.fieldsId = row.fieldsId();
    }
    return last.fields;
}

void writeDerivedNutrients(db::DataSet& row) {
    const auto& fields = nutrientFields(row);
    const nutrition::DerivedNutrients derived = nutrition::deriveNutrients([&fields](Nutrient n) -> std::optional<double> {
        const db::Field* f = fields[size_t(n)];
        if (!f || f->isNull()) return std::nullopt;
        return f->asFloat();
    });
    // Taken before the first write: what a write sets off may look up another row's fields.
    const auto target = [&](Nutrient n) {
        db::Field* f = fields[size_t(n)];
        return f ? f : &row.fieldByName(nutrientName(n)); // says which is missing
    };
    // The load is written only when the row has a Glycemic_Index field; whether that field holds a
    // value does not matter.
    db::Field* load = fields[size_t(Nutrient::Glycemic_Index)] ? target(Nutrient::Glycemic_Load) : nullptr;
    db::Field* atkins = target(Nutrient::Atkins_Carbs);
    db::Field* renal = target(Nutrient::Pot_Renal_Acid_Load);
    // A derived value of nullopt is written as null.
    const auto write = [](db::Field* f, const std::optional<double>& v) { f->setValue(v ? QVariant(*v) : QVariant()); };
    if (load) write(load, derived.glycemicLoad);
    write(atkins, derived.atkinsCarbs);
    write(renal, derived.potRenalAcidLoad);
}

NutrientCopyPlan::NutrientCopyPlan(const db::DataSet& source, const db::DataSet& target, NutrientCopy copy)
    : copy_(std::move(copy)), inPlace_(&source == &target) {
    struct Named {
        int position;
        QString name;
    };
    std::vector<Named> walked;
    if (copy_.layout) {
        for (size_t i = 0; i < copy_.layout->size(); ++i)
            walked.push_back({int(i), (*copy_.layout)[i].name});
    } else {
        for (int i = 0; i < source.fieldCount(); ++i)
            walked.push_back({i, source.field(i).name()});
    }
    // If no column matches scaled.first, firstScaled stays past the end and no column counts as
    // scaled.
    int firstScaled = int(walked.size());
    for (const Named& c : walked)
        if (c.name.compare(copy_.scaled.first, Qt::CaseInsensitive) == 0) {
            firstScaled = c.position;
            break;
        }
    // For example, with from 2 and the first scaled column at 10, columns 2 to 9 are copied
    // unscaled and columns before 2 are not copied at all.
    for (size_t i = size_t(copy_.from >= 0 ? copy_.from : firstScaled); i < walked.size(); ++i) {
        const Named& c = walked[i];
        const bool scaled = c.position >= firstScaled && copy_.scaled.scales(c.name);
        // A row copied into itself changes only its scaled columns, so the others are left out of
        // the plan.
        if (inPlace_ && !scaled) continue;
        // Without a layout the walk is the source's own columns: no lookup by name needed.
        db::Field* from = copy_.layout ? source.findField(c.name) : &source.field(c.position);
        db::Field* to = inPlace_ ? from : target.findField(c.name);
        columns_.push_back({c.position, c.name, from, to, scaled});
    }
}

bool NutrientCopyPlan::run(double factor) const {
    const auto say = [this](const Column& c) {
        QString text = QStringLiteral("ERROR: i is ") + QString::number(c.position);
        if (!copy_.tableWord.isEmpty()) text += QLatin1Char(' ') + copy_.tableWord;
        ui::Dialogs::instance().error(text + QStringLiteral(" is ") + c.name + copy_.suffix);
    };

    struct Write {
        const Column* column;
        QVariant value;
    };
    std::vector<Write> writes;
    if (copy_.wholeRowOrNothing) writes.reserve(columns_.size());
    bool allCopied = true;
    for (const Column& c : columns_) {
        try {
            if (!c.from) throw db::Error(QStringLiteral("no such column"), db::Error::Kind::NotFound);
            // A null source is skipped before the target is checked, so a missing target column
            // goes unreported when the source value is null.
            if (c.from->isNull() && !copy_.clearNulls) continue;
            if (!c.to) throw db::Error(QStringLiteral("no such column"), db::Error::Kind::NotFound);
            QVariant value;
            if (!c.from->isNull()) {
                if (c.scaled) {
                    const double product = c.from->asFloat() * factor;
                    // An overflowing or NaN product fails the column instead of being written.
                    if (!std::isfinite(product)) throw db::Error(QStringLiteral("not a number"));
                    value = product;
                } else {
                    value = c.from->value();
                }
            }
            if (copy_.wholeRowOrNothing)
                writes.push_back({&c, std::move(value)});
            else
                c.to->setValue(value);
        } catch (const db::Error&) {
            say(c);
            // In whole-row mode the first failure ends the copy before any write has happened.
            if (copy_.wholeRowOrNothing) return false;
            allCopied = false;
        }
    }
    // Staged writes go in column order, and a failure here leaves the earlier writes in place.
    for (const Write& w : writes) {
        try {
            w.column->to->setValue(w.value);
        } catch (const db::Error&) {
            say(*w.column);
            return false;
        }
    }
    return allCopied;
}

bool copyNutrients(const db::DataSet& source, db::DataSet& target, const NutrientCopy& copy) {
    return NutrientCopyPlan(source, target, copy).run(copy.factor);
}

} // namespace pelmo
