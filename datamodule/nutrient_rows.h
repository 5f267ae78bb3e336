#pragma once
// The nutrient block of a table row as the data module reads and writes it: the row's values for the
// food rules of nutrition/, its derived columns written back, and its copy into another row (or
// itself) at another amount.
#include "nutrition/scaling.h"
#include "schema/nutrients.h"

#include <QString>
#include <array>
#include <vector>

namespace db {
class DataSet;
class Field;
struct FieldDef;
} // namespace db

namespace pelmo {

// The row's nutrient values as the row holds them at each call: null, or a column the row does not
// have, gives none.
NutrientValue rowNutrients(const db::DataSet& row);

// The row's field of each nutrient, by its place in the block (null where the row has none), looked
// up once for its data set's fields as they stand: every post of a food row asks, and a file load or
// a data upgrade posts thousands. Good until the data set's fields change or another data set asks.
const std::array<db::Field*, NutrientCount>& nutrientFields(const db::DataSet& row);

// Writes the derived columns (nutrition::deriveNutrients) into the row a data set is editing, from
// that row's own values. A row without Glycemic_Index (Recipe) leaves its Glycemic_Load alone.
void writeDerivedNutrients(db::DataSet& row);

// How one row's columns go into another row at another amount, by column name.
struct NutrientCopy {
    // The columns that follow the amount, multiplied by `factor`.
    nutrition::ScaledColumns scaled;
    double factor = 1;
    // The columns walked, in order and with the positions a message gives them: those of a table's
    // layout (looked up by name in both rows), or without one the source row's own. The walk starts
    // at position `from`, or without one at the set's first column; a column before that one, or one
    // the set keeps, is copied as it is.
    const std::vector<db::FieldDef>* layout = nullptr;
    int from = -1;
    // A null source value is skipped, or written as null.
    bool clearNulls = false;
    // Every new value is worked out before any is written, and the first column that fails ends the
    // copy, with nothing written when it failed before the writes began.
    bool wholeRowOrNothing = false;
    // How a failing column is named: "ERROR: i is <position>[ <tableWord>] is <column><suffix>".
    QString tableWord{}, suffix{};
};

// Copies the source's current row into the row `target` is editing (a row copied into itself
// changes only its scaled columns). A column that cannot be read or written, or whose product is no
// finite number, is said as NutrientCopy names it; the copy then goes on with the next column, or
// stops (wholeRowOrNothing). False when a column failed.
bool copyNutrients(const db::DataSet& source, db::DataSet& target, const NutrientCopy& copy);

// The same copy with its columns looked up once, for a run of rows between the same two data sets
// (their columns must stay as they are while the plan is used). run() copies the current rows, its
// scaled columns multiplied by `factor` in place of the copy's own.
class NutrientCopyPlan {
public:
    NutrientCopyPlan(const db::DataSet& source, const db::DataSet& target, NutrientCopy copy);
    bool run(double factor) const;

private:
    struct Column {
        int position;
        QString name;
        db::Field* from; // null: neither row has it, said when a row is copied
        db::Field* to;
        bool scaled;
    };
    NutrientCopy copy_;
    bool inPlace_;
    std::vector<Column> columns_;
};

} // namespace pelmo
