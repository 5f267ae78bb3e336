#pragma once
// The DRI plan file: a chest file whose master image is one DRI_Plan row and whose detail image is
// that plan's DRI_Plan_Detail rows.
#include "datamodule/files/chest_file.h"

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <utility>
#include <vector>

namespace db {
class DataSet;
}
namespace memdata {
class MemTable;
}

namespace pelmo::files {

// "Country Plan_Name Gender Category Medical_Condition From_Age to To_Age" of the current plan,
// made fit for a file name. A file's title is its first 63 characters.
QString planFileDescription(const db::DataSet& plan);

// The file of the plan current in `plan`, whose row and nutrient rows the images hold.
QByteArray driPlanFileBytes(const db::DataSet& plan, const QByteArray& master, const QByteArray& detail);

// Reads and checks a DRI plan file whole: the plan row's values, returned, and its nutrient rows,
// left in `buffer` with the columns of `rows`. Throws db::Error with the message to show, naming the
// file, when it cannot be read, is of another kind, is damaged, or its images hold no plan.
RowValues readDriPlanFile(const QString& fileName, const db::DataSet& plans, const db::DataSet& rows,
                          memdata::MemTable& buffer);

} // namespace pelmo::files
