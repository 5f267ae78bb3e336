#include "spool.h"

#include "platform/chart/chart.h"

#include <QDir>
#include <QTemporaryFile>
#include <map>

namespace report {

namespace {

// What a page takes held, near enough to tell a report of a few pages from one of thousands: its
// items and what each holds outside itself.
qint64 heldBytes(const Page& page) {
    qint64 bytes = qint64(sizeof(Page)) + qint64(page.items.capacity()) * qint64(sizeof(DrawItem));
    for (const DrawItem& item : page.items) {
        bytes += 2 * (qint64(item.text.capacity()) + qint64(item.font.family.size())) + item.jpeg.size();
        if (item.raw.typeId() == QMetaType::QString) bytes += 2 * qint64(item.raw.toString().size());
        if (item.chart)
            for (int s = 0; s < item.chart->seriesCount(); ++s)
                bytes += 4096 + qint64(item.chart->series(s).points().size()) * 64;
    }
    return bytes;
}

} // namespace

struct SpooledPages::State {
    QString name;
    qint64 heldLimit = 0, budget = 0;
    // Held whole: every page, until they take more than the limit.
    Document document;
    qint64 held = 0;
    // Spooled: the temporary archive, written as the pages come, then read a page at a time.
    std::unique_ptr<QTemporaryFile> file;
    std::unique_ptr<ArchiveStream> stream;
    std::unique_ptr<ArchivePages> pages;
    int written = 0;
    bool noTemporaryFile = false; // tried once: the pages are then held, as they come
    std::vector<OutlineEntry> outline;
    // What the archive's pages are given back with, by page: the page counts filled in after they
    // were written, and the charts as they were laid out (the chart held is the one that was
    // filled for its place, whatever an archive keeps of it). By the item's place in the archive.
    std::map<int, std::vector<std::pair<size_t, QString>>> texts;
    std::map<int, std::vector<std::pair<size_t, std::shared_ptr<const chart::Chart>>>> charts;
    // Of the pages with items the archive leaves out, the places of those items on the page.
    std::map<int, std::vector<size_t>> leftOut;

    bool spooled() const { return file != nullptr; }

    // The pages so far go to a temporary archive, and those that follow; false, with the pages
    // still held, when no temporary file can be made.
    bool startSpooling() {
        auto temporary = std::make_unique<QTemporaryFile>(QDir::temp().filePath(QStringLiteral("pelmo-pages-XXXXXX.raf")));
        if (!temporary->open()) {
            noTemporaryFile = true;
            return false;
        }
        file = std::move(temporary);
        stream = std::make_unique<ArchiveStream>(*file, name);
        for (Page& page : document.pages) write(page);
        document.pages.clear();
        document.pages.shrink_to_fit();
        held = 0;
        return true;
    }

    void write(const Page& page) {
        const int index = written++;
        std::vector<size_t> out;
        for (size_t i = 0; i < page.items.size(); ++i) {
            const DrawItem& item = page.items[i];
            if (!keptInArchive(item)) {
                out.push_back(i);
                continue;
            }
            if (item.kind == ItemKind::Chart && item.chart)
                charts[index].emplace_back(i - out.size(), item.chart);
        }
        if (!out.empty()) leftOut[index] = std::move(out);
        stream->add(page);
    }

    // The place in the archive of item `item` of page `page` as laid out; -1 when it is left out.
    qint64 archived(int page, size_t item) const {
        const auto out = leftOut.find(page);
        if (out == leftOut.end()) return qint64(item);
        qint64 before = 0;
        for (size_t i : out->second) {
            if (i == item) return -1;
            if (i < item) ++before;
        }
        return qint64(item) - before;
    }

    // The page as the archive gives it, with what was laid out on it put back.
    std::shared_ptr<const Page> restored(int index, std::shared_ptr<const Page> read) const {
        const auto text = texts.find(index);
        const auto chart = charts.find(index);
        if ((text == texts.end() && chart == charts.end()) || read->items.empty()) return read;
        auto page = std::make_shared<Page>(*read);
        if (text != texts.end())
            for (const auto& [item, value] : text->second)
                if (item < page->items.size() && page->items[item].kind == ItemKind::Text)
                    page->items[item].text = value;
        if (chart != charts.end())
            for (const auto& [item, held] : chart->second)
                if (item < page->items.size() && page->items[item].kind == ItemKind::Chart)
                    page->items[item].chart = held;
        return page;
    }
};

SpooledPages::SpooledPages(QString name, qint64 heldMemory, qint64 memoryBudget) : state_(std::make_unique<State>()) {
    state_->name = std::move(name);
    state_->heldLimit = heldMemory;
    state_->budget = memoryBudget;
}

SpooledPages::~SpooledPages() {
    // The reader's file handle goes before the temporary file it reads.
    state_->pages.reset();
}

void SpooledPages::add(Page page) {
    State& s = *state_;
    if (s.spooled()) return s.write(page);
    s.held += heldBytes(page);
    s.document.pages.push_back(std::move(page));
    if (s.held > s.heldLimit && !s.noTemporaryFile) s.startSpooling();
}

void SpooledPages::fill(int page, size_t item, const QString& text) {
    State& s = *state_;
    if (!s.spooled()) {
        s.document.pages.at(size_t(page)).items.at(item).text = text;
        return;
    }
    if (const qint64 at = s.archived(page, item); at >= 0) s.texts[page].emplace_back(size_t(at), text);
}

QString SpooledPages::finish(std::vector<OutlineEntry> outline) {
    State& s = *state_;
    if (!s.spooled()) {
        s.document.outline = std::move(outline);
        return {};
    }
    const bool written = s.stream->finish(outline) && s.file->flush();
    s.stream.reset();
    if (!written) return QStringLiteral("The report's pages could not be written to a temporary file: %1").arg(s.file->errorString());
    s.file->close();
    QString error;
    s.pages = ArchivePages::open(s.file->fileName(), &error, s.budget);
    if (!s.pages) {
        const QString why = error.section(QStringLiteral("cannot be read: "), 1);
        return QStringLiteral("The report cannot be shown: %1").arg(why.isEmpty() ? error : why);
    }
    s.outline = s.pages->outline();
    return {};
}

bool SpooledPages::spooled() const { return state_->spooled(); }

int SpooledPages::pageCount() const {
    const State& s = *state_;
    if (!s.spooled()) return int(s.document.pages.size());
    return s.pages ? s.pages->pageCount() : 0;
}

std::shared_ptr<const Page> SpooledPages::page(int index) const {
    const State& s = *state_;
    if (!s.spooled()) return std::shared_ptr<const Page>(std::shared_ptr<const Page>(), &s.document.pages.at(size_t(index)));
    return s.restored(index, s.pages->page(index));
}

const std::vector<OutlineEntry>& SpooledPages::outline() const {
    const State& s = *state_;
    return s.spooled() ? s.outline : s.document.outline;
}

const Document* SpooledPages::whole() const { return state_->spooled() ? nullptr : &state_->document; }

QString SpooledPages::failure() const {
    const State& s = *state_;
    return s.spooled() && s.pages ? s.pages->failure() : QString();
}

bool SpooledPages::readWhole(Document& into, QString* error) const {
    const State& s = *state_;
    if (!s.spooled()) {
        into = s.document;
        return true;
    }
    if (!s.pages->readWhole(into, error)) return false;
    for (int p = 0; p < int(into.pages.size()); ++p)
        if (s.texts.count(p) || s.charts.count(p)) {
            const auto read = std::make_shared<const Page>(std::move(into.pages[size_t(p)]));
            into.pages[size_t(p)] = *s.restored(p, read);
        }
    return true;
}

} // namespace report
