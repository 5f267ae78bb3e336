#include "pipeline.h"

#include "report_def.h"
#include "template.h"

#include "platform/db/dataset.h"
#include "platform/db/query.h"

namespace report {

Pipeline::Pipeline(QString name, db::DataSet& data) : name_(std::move(name)), data_(data) {}

QStringList Pipeline::fieldNames() const {
    QStringList names;
    for (int i = 0; i < data_.fieldCount(); ++i) names << data_.field(i).name();
    return names;
}

std::vector<ValueKind> Pipeline::fieldKinds() const {
    if (kinds_) return *kinds_;
    std::vector<ValueKind> kinds;
    // A statement's column takes its type from its first row where its declaration does not settle it.
    const bool settled = !dynamic_cast<const db::Query*>(&data_);
    for (int i = 0; i < data_.fieldCount(); ++i)
        kinds.push_back(settled ? valueKindOf(data_.field(i).type()) : ValueKind::Unknown);
    return kinds;
}

ValueKind valueKindOf(db::FieldType type) {
    switch (type) {
    case db::FieldType::AutoInc:
    case db::FieldType::Integer:
    case db::FieldType::Float:
        return ValueKind::Number;
    case db::FieldType::String:
    case db::FieldType::Memo:
        return ValueKind::Text;
    case db::FieldType::Date:
    case db::FieldType::DateTime:
        return ValueKind::Date;
    case db::FieldType::Boolean:
        return ValueKind::Logical;
    case db::FieldType::Blob:
        break;
    }
    return ValueKind::Unknown;
}

std::vector<ValueKind> valueKindsOf(const std::vector<std::optional<db::FieldType>>& settled) {
    std::vector<ValueKind> kinds;
    for (const std::optional<db::FieldType>& type : settled)
        kinds.push_back(type ? valueKindOf(*type) : ValueKind::Unknown);
    return kinds;
}

int Pipeline::fieldIndex(const QString& field) const {
    const db::Field* f = data_.findField(field);
    return f ? f->index() : -1;
}

QVariant Pipeline::value(int fieldIndex) const {
    if (!data_.active() || data_.bookmark() == db::DataSet::NoBookmark) return {};
    return data_.field(fieldIndex).value();
}

void Pipeline::first() { data_.first(); }
void Pipeline::next() { data_.next(); }
bool Pipeline::eof() const { return data_.eof(); }
bool Pipeline::isEmpty() const { return data_.isEmpty(); }

Pipelines::Pipelines() = default;
Pipelines::~Pipelines() = default;

void Pipelines::add(const QString& name, db::DataSet& data) {
    pipelines_.push_back(std::make_unique<Pipeline>(name, data));
}

void Pipelines::addSqlDataSets(const ReportDef& def, db::Connection& readOnly) {
    for (const SqlDataSetDef& s : def.sqlDataSets)
        addSqlDataSet(s, readOnly);
}

void Pipelines::addSqlDataSet(const SqlDataSetDef& s, db::Connection& readOnly) {
    auto query = std::make_unique<db::Query>(readOnly, s.name);
    query->setSql(QStringList{s.sql});
    for (const SqlParam& p : s.params)
        query->setParam(p.name, p.value);
    query->open();
    add(s.name, *query);
    pipelines_.back()->setFieldKinds(valueKindsOf(query->settledColumnTypes()));
    queries_.push_back(std::move(query));
}

Pipeline* Pipelines::find(const QString& name) {
    for (const auto& p : pipelines_)
        if (p->name().compare(name, Qt::CaseInsensitive) == 0) return p.get();
    return nullptr;
}

Catalog Pipelines::catalog() const {
    Catalog catalog;
    for (const auto& p : pipelines_)
        catalog.addPipeline(p->name(), p->fieldNames(), p->fieldKinds());
    return catalog;
}

Pipelines::Walk::Walk(Pipelines& pipelines) : pipelines_(pipelines) {
    for (const Pipelines::Freeze& freeze : pipelines.freezes_) frozen_.push_back(freeze());
    // The whole report reads the rows as they are when it starts, each file's read taken once.
    for (const auto& p : pipelines.pipelines_)
        if (std::shared_ptr<void> read = p->dataSet().holdReading()) reads_.push_back(std::move(read));
    for (const auto& p : pipelines.pipelines_)
        bookmarks_.push_back(p->dataSet().active() ? p->dataSet().bookmark() : db::DataSet::NoBookmark);
}

Pipelines::Walk::~Walk() {
    // Masters first: each detail's row is looked for among the rows its master's row shows.
    for (size_t i = 0; i < pipelines_.pipelines_.size(); ++i) {
        db::DataSet& data = pipelines_.pipelines_[i]->dataSet();
        if (!data.active()) continue;
        try {
            if (bookmarks_[i] == db::DataSet::NoBookmark || !data.gotoBookmark(bookmarks_[i])) data.first();
        } catch (...) {
            // A cursor that cannot go back stays where the walk left it; the walk's own error,
            // if any, is what the caller hears.
        }
    }
    // The views redraw once, on the rows the cursors are back on, as the files hold them now.
    reads_.clear();
    while (!frozen_.empty()) frozen_.pop_back();
}

} // namespace report
