#include "reports/report_printing.h"

#include "platform/db/connection.h"
#include "platform/db/error.h"
#include "platform/report/hooks.h"
#include "platform/report/layout.h"
#include "platform/report/pipeline.h"
#include "platform/report/spool.h"
#include "platform/report/template.h"
#include "platform/report/viewer.h"
#include "platform/ui/busy_cursor.h"

#include <QCoreApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace pelmo::reports {

namespace {

// "Page N" while a report is laid out (the data set's name while its statement runs), and the
// Cancel that stops it. The layout runs on this thread and lets events through between pages and
// while a statement runs; the dialog is modal so that none of them starts another report over the
// same pipelines meanwhile.
class LayoutProgress : public QDialog {
public:
    explicit LayoutProgress(QWidget* parent) : QDialog(parent) {
        setObjectName(QStringLiteral("ReportProgress"));
        setWindowTitle(QStringLiteral("Printing"));
        page_ = new QLabel(this);
        page_->setObjectName(QStringLiteral("PageLabel"));
        page_->setMinimumWidth(240);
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

    void reading(const QString& dataSet) {
        page_->setText(QStringLiteral("Reading \"%1\"...").arg(dataSet));
        QCoreApplication::processEvents();
        pumped_.start();
    }

    // Asked as a statement runs, thousands of times a second: the box answers every 50 ms.
    bool stopAsked() {
        if (!pumped_.isValid() || pumped_.elapsed() >= 50) {
            QCoreApplication::processEvents();
            pumped_.start();
        }
        return cancelled_;
    }

    bool cancelled() const { return cancelled_; }

private:
    QLabel* page_ = nullptr;
    bool cancelled_ = false;
    QElapsedTimer pumped_;
};

// While it lives, the connection's statements ask `stop` whether to stop. A handle opened meanwhile
// keeps asking through it, so once this is gone it asks what the connection asked before.
class StatementStop {
public:
    StatementStop(db::Connection& connection, std::function<bool()> stop)
        : connection_(connection), previous_(connection.cancelCheck()),
          stop_(std::make_shared<std::function<bool()>>(std::move(stop))) {
        connection.setCancelCheck([stop = std::weak_ptr<std::function<bool()>>(stop_), previous = previous_] {
            if (const auto now = stop.lock()) return (*now)();
            return previous && previous();
        });
    }
    ~StatementStop() { connection_.setCancelCheck(previous_); }
    StatementStop(const StatementStop&) = delete;
    StatementStop& operator=(const StatementStop&) = delete;

private:
    db::Connection& connection_;
    std::function<bool()> previous_;
    std::shared_ptr<std::function<bool()>> stop_;
};

std::unique_ptr<report::SpooledPages> layOut(const report::ReportDef& def, report::Pipelines& pipelines,
                                             const report::Hooks& hooks, LayoutProgress& progress,
                                             const QDateTime& printTime, qint64 rowMemoryLimit = 0) {
    const ui::BusyCursor busy;
    // The pages held beside the rows are a small part of what the rows may take.
    const qint64 held = rowMemoryLimit > 0 ? std::min(report::kHeldPagesMemory, rowMemoryLimit / 32)
                                           : report::kHeldPagesMemory;
    auto pages = std::make_unique<report::SpooledPages>(def.name, held);
    report::LayoutOptions options;
    options.printTime = printTime;
    options.progress = [&progress](int page) { return progress.pageStarted(page); };
    options.spool = pages.get();
    std::optional<report::Document> laidOut = report::layout(def, pipelines, hooks, options);
    if (!laidOut) return nullptr;
    if (const QString error = pages->finish(std::move(laidOut->outline)); !error.isEmpty())
        throw std::runtime_error(error.toStdString());
    return pages;
}

} // namespace

std::unique_ptr<report::SpooledPages> layoutReport(const report::ReportDef& def, report::Pipelines& pipelines,
                                                   const report::Hooks& hooks, QWidget* parent,
                                                   const QDateTime& printTime) {
    report::checkTemplate(def, pipelines.catalog(), hooks, def.name);
    LayoutProgress progress(parent);
    return layOut(def, pipelines, hooks, progress, printTime);
}

std::unique_ptr<report::SpooledPages> layoutWithDataSets(const report::ReportDef& def,
                                                         report::Pipelines& pipelines, db::Connection& readOnly,
                                                         const report::Hooks& hooks, QWidget* parent) {
    // A data set nothing of the report reads is not run: its statement may be slow, or fail.
    const QSet<QString> read = report::pipelinesRead(def);
    std::vector<const report::SqlDataSetDef*> used;
    for (const report::SqlDataSetDef& dataSet : def.sqlDataSets)
        if (read.contains(dataSet.name.toCaseFolded())) used.push_back(&dataSet);
    if (used.empty()) return layoutReport(def, pipelines, hooks, parent);
    LayoutProgress progress(parent);
    {
        const StatementStop stop(readOnly, [&progress] { return progress.stopAsked(); });
        for (const report::SqlDataSetDef* usedSet : used) {
            const report::SqlDataSetDef& dataSet = *usedSet;
            progress.reading(dataSet.name);
            QElapsedTimer clock;
            clock.start();
            try {
                pipelines.addSqlDataSet(dataSet, readOnly);
            } catch (const db::RowMemoryError& e) {
                throw db::Error(QStringLiteral("The data set \"%1\" was stopped: it would take more than %2 MB of memory.")
                                    .arg(dataSet.name)
                                    .arg(e.limit() >> 20));
            } catch (const db::Error& e) {
                if (progress.cancelled()) return nullptr;
                if (readOnly.timeLimit() > 0 && clock.elapsed() >= readOnly.timeLimit())
                    throw db::Error(
                        QStringLiteral("The data set \"%1\" was stopped: it ran longer than %2 seconds.")
                            .arg(dataSet.name)
                            .arg(readOnly.timeLimit() / 1000.0));
                // A table another program holds is said as such wherever it is met.
                if (dynamic_cast<const db::BusyError*>(&e)) throw;
                // What only running the statement finds is said with the data set it came from.
                throw db::Error(
                    QStringLiteral("The data set \"%1\" cannot be read: %2").arg(dataSet.name, e.message()),
                    e.kind());
            }
        }
    }
    report::checkTemplate(def, pipelines.catalog(), hooks, def.name);
    return layOut(def, pipelines, hooks, progress, {}, readOnly.rowMemoryLimit());
}

bool printReport(const report::ReportDef& def, report::Pipelines& pipelines, const report::Hooks& hooks,
                 const report::ViewOptions& options, QWidget* parent, const QDateTime& printTime) {
    return usePages(layoutReport(def, pipelines, hooks, parent, printTime),
                    [&](report::SpooledPages& pages) { report::Viewer::instance().showPages(pages, options); });
}

bool usePages(std::unique_ptr<report::SpooledPages> pages, const std::function<void(report::SpooledPages&)>& use) {
    if (!pages) return false;
    use(*pages);
    pages.reset();
    giveBackFreedMemory();
    return true;
}

namespace {
int givenBack = 0;
}

void giveBackFreedMemory() {
    ++givenBack;
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

int freedMemoryGivenBack() { return givenBack; }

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
