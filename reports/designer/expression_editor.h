// ExpressionEditor "Expression": the text of a variable's, a calculated field's, a chart point's or a
// group's break expression, with the pipelines and their fields, the components, the functions and
// the registered hooks to pick from; "Check" parses it and works it out on the rows the pipelines
// stand on.
#pragma once

#include "platform/report/expression.h"
#include "reports/designer/property_panel.h"

#include <QDialog>
#include <QVariant>
#include <functional>

class QLabel;
class QPlainTextEdit;

namespace pelmo::reports {

// What the values of a pipeline's field are, where its data set settles that.
using FieldKind = std::function<report::ValueKind(const QString& pipeline, const QString& field)>;

// Why `text` cannot be used as an expression over these pipelines and components ("... at position
// n"), or empty when it can: the judgement of the editor's Check and OK, without the editor.
QString expressionFault(const QString& text, const PipelineFields& pipelines, const QStringList& components,
                        const FieldKind& kind = {});

class ExpressionEditor : public QDialog {
    Q_OBJECT
public:
    // The value of a pipeline's field on its current row (null when there is none).
    using CurrentValue = std::function<QVariant(const QString& pipeline, const QString& field)>;

    ExpressionEditor(const QString& text, const PipelineFields& pipelines, const QStringList& components,
                     const QStringList& hooks, CurrentValue currentValue, QWidget* parent = nullptr);

    QString text() const;
    void setText(const QString& text);
    // Check and OK refuse a field used as what its values are not (a text field times a number).
    void setFieldKind(FieldKind kind) { fieldKind_ = std::move(kind); }
    // Puts `text` in at the cursor.
    void insert(const QString& text);
    // Parses and works out the text; what it shows: "Value: ..." or the error with its position,
    // whose character is selected in the text.
    QString check();
    // Closes the editor only on a text Check finds no error in (or none).
    void accept() override;

private:
    PipelineFields pipelines_;
    QStringList components_;
    CurrentValue currentValue_;
    FieldKind fieldKind_;
    QPlainTextEdit* edit_ = nullptr;
    QLabel* result_ = nullptr;
};

} // namespace pelmo::reports
