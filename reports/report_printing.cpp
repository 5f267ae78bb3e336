#include "reports/report_printing.h"

#include "platform/report/hooks.h"
#include "platform/report/layout.h"
#include "platform/report/pipeline.h"
#include "platform/report/template.h"
#include "platform/report/viewer.h"
#include "platform/ui/busy_cursor.h"

#include <QCoreApplication>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace pelmo::reports {

namespace {

// "Page N" while a report is laid out, and the Cancel that stops it. The layout runs on this
// thread and lets events through between pages; the dialog is modal so that none of them starts
// another report over the same pipelines meanwhile.
class LayoutProgress : public QDialog {
public:
    explicit LayoutProgress(QWidget* parent) : QDialog(parent) {
        setObjectName(QStringLiteral("ReportProgress"));
        setWindowTitle(QStringLiteral("Printing"));
        page_ = new QLabel(this);
        page_->setObjectName(QStringLiteral("PageLabel"));
        page_->setMinimumWidth(160);
        auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
        cancel->setObjectName(QStringLiteral("CancelButton"));
        connect(cancel, &QPushButton::clicked, this, [this] { cancelled_ = true; });
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(page_);
        layout->addWidget(cancel, 0, Qt::AlignHCenter);
        setWindowModality(Qt::ApplicationModal);
        show();
    }

    bool pageStarted(int page) {
        page_->setText(QStringLiteral("Page %1").arg(page));
        QCoreApplication::processEvents();
        return !cancelled_;
    }

private:
    QLabel* page_ = nullptr;
    bool cancelled_ = false;
};

} // namespace

std::optional<report::Document> layoutReport(const report::ReportDef& def, report::Pipelines& pipelines,
                                             const report::Hooks& hooks, QWidget* parent, const QDateTime& printTime) {
    report::checkTemplate(def, pipelines.catalog(), hooks, def.name);
    LayoutProgress progress(parent);
    const ui::BusyCursor busy;
    report::LayoutOptions options;
    options.printTime = printTime;
    options.progress = [&progress](int page) { return progress.pageStarted(page); };
    return report::layout(def, pipelines, hooks, options);
}

bool printReport(const report::ReportDef& def, report::Pipelines& pipelines, const report::Hooks& hooks,
                 const report::ViewOptions& options, QWidget* parent, const QDateTime& printTime) {
    const std::optional<report::Document> document = layoutReport(def, pipelines, hooks, parent, printTime);
    if (!document) return false;
    report::Viewer::instance().show(*document, options);
    return true;
}

QString reportTitle(const report::ReportDef& def) {
    for (const report::BandKind kind : {report::BandKind::Title, report::BandKind::PageHeader}) {
        const report::Band* band = def.body.band(kind);
        if (!band) continue;
        QString title;
        double size = 0;
        for (const report::Component& c : band->components) {
            const QString text = c.text.simplified();
            if (c.kind != report::ComponentKind::Label || !c.visible || text.isEmpty() ||
                text == QLatin1String("Corvanne") || c.font.size <= size)
                continue;
            title = text;
            size = c.font.size;
        }
        if (!title.isEmpty()) return title;
    }
    return def.name;
}

} // namespace pelmo::reports
