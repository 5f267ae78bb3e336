// The template format: a report as versioned JSON (TEMPLATE.md), one codec for the templates the
// program ships, its built-in reports and the designer. Loading checks a template whole before
// anything of it runs, and never writes.
#pragma once

#include "expression.h"
#include "report_def.h"

#include <QByteArray>
#include <QSet>
#include <QString>
#include <QStringList>
#include <map>
#include <stdexcept>
#include <vector>

class QIODevice;

namespace report {

class Hooks;

constexpr int kTemplateVersion = 1;
// A stored template larger than this is refused before it is read.
constexpr qint64 kMaxTemplateBytes = 16 * 1024 * 1024;
constexpr int kMaxSubReportNesting = 8;

// Why a template cannot be used; what() and message() read
// "The report template "<name>" cannot be used: <what>, at <where>".
class TemplateError : public std::runtime_error {
public:
    TemplateError(const QString& templateName, const QString& fault);
    const QString& message() const { return message_; }

private:
    QString message_;
};

// The pipelines a template may name, and their fields (names ignore case), with what each field's
// values are where its data set settles that (`kinds` in the order of `fields`, or none).
class Catalog {
public:
    void addPipeline(const QString& name, const QStringList& fields,
                     const std::vector<ValueKind>& kinds = {});
    bool hasPipeline(const QString& name) const;
    bool hasField(const QString& pipeline, const QString& field) const;
    ValueKind fieldKind(const QString& pipeline, const QString& field) const;

private:
    std::map<QString, QStringList> pipelines_; // by case-folded name
    std::map<QString, std::vector<ValueKind>> kinds_;
};

// The longest name a component, group, pipeline or hook may have.
constexpr int kMaxNameLength = 64;

// Why `name` cannot name a component, group, pipeline or hook, or empty when it can: letters,
// digits and _, not starting with a digit, at most kMaxNameLength characters. Templates are read
// and the designer takes names by this one rule.
QString nameFault(const QString& name);
// Why `name` cannot be given to a component, group or data set where one is named: nameFault's rule,
// and no word expressions read as their own (isExpressionWord), which an expression would read in
// the named one's place. A stored name that is such a word is still read, as it still prints.
QString givenNameFault(const QString& name);
// Why `name` cannot be given to a component, group or data set beside the others of its `kind`
// ("component", "group"), named `others`: givenNameFault's rule, then a name one of the others has
// in any letter case, where the report would find one of them for the other. The one rule of every
// place that names such a thing, a paste included; `taken`, when given, says whether the fault is
// the name another has.
QString givenNameFault(const QString& name, const QStringList& others, const QString& kind,
                       bool* taken = nullptr);

// Reads the JSON: its shape and types, sizes, counts, nesting and text lengths. Unknown keys are
// ignored; a newer version is refused. Throws TemplateError.
ReportDef readTemplate(const QByteArray& json, const QString& templateName);
// The same for a template opened to be mended: a name that breaks the rule for names is kept as it
// stands and its fault, with where it is, added to `nameFaults`, where readTemplate refuses it.
ReportDef readTemplateToMend(const QByteArray& json, const QString& templateName, QStringList& nameFaults);
// The same from a device, refusing one larger than kMaxTemplateBytes before reading it.
ReportDef readTemplate(QIODevice& device, const QString& templateName);

// Checks what the JSON alone cannot tell: the pipelines, fields and hooks a template names exist,
// its expressions compile, a field whose kind the catalog knows is used as that kind. The
// template's own SQL data sets belong in the catalog by then. Throws TemplateError.
void checkTemplate(const ReportDef& def, const Catalog& catalog, const Hooks& hooks, const QString& templateName);

// The pipelines the report reads, each once, folded: those its bodies and components name and
// those its expressions read fields of. An expression that does not compile names none.
QSet<QString> pipelinesRead(const ReportDef& def);

QByteArray writeTemplate(const ReportDef& def);

} // namespace report
