#pragma once
#include "platform/report/report_def.h"
#include <QByteArray>
#include <QString>
#include <vector>

// The report templates a data folder ships in its report explorer folder "Production Reports":
// the reports the main program asks the reporting program for by name. They are made by code from
// a few layout kinds, so that the same build gives the same bytes.
namespace pelmo::mkdata {

struct ProductionTemplate {
    QString name; // as the reporting program loads it
    report::ReportDef def;
    QByteArray json() const;
};

// The name of the report explorer folder the templates are stored in.
QString productionFolderName();

// The templates of the foods, favorites, recipes, nutrient plans, shopping lists, meal days, the
// tracker tables and the pictures.
std::vector<ProductionTemplate> productionTemplates();

} // namespace pelmo::mkdata
