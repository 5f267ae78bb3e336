#include "spool.h"

#include "platform/chart/chart.h"
#include "platform/ui/full_disk.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <unistd.h>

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

// A file of the temporary folder with no name, open to read and write: a program killed while it is
// open leaves nothing behind. Where the file system cannot make one unnamed, a named one loses its
// name as soon as it is made. -1, with `why`, when there is none.
int unnamedTemporaryFile(const QString& folder, QString* why) {
    const QByteArray path = QFile::encodeName(folder);
#ifdef O_TMPFILE
    const int unnamed = ::open(path.constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (unnamed >= 0) return unnamed;
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
        *why = QString::fromLocal8Bit(std::strerror(errno));
        return -1;
    }
#endif
    QByteArray name = path + "/pelmo-pages-XXXXXX";
    const int named = ::mkostemp(name.data(), O_CLOEXEC);
    if (named < 0) {
        *why = QString::fromLocal8Bit(std::strerror(errno));
        return -1;
    }
    ::unlink(name.constData());
    return named;
}

} // namespace

struct SpooledPages::State {
    QString name;
    qint64 heldLimit = 0, budget = 0;
    // Held whole: every page, until they take more than the limit.
    Document document;
    qint64 held = 0;
    // Spooled: the temporary archive, written as the pages come, then read a page at a time.
    QString folder; // the temporary folder it is in, or was to be made in
    int descriptor = -1;
    std::unique_ptr<QFile> file;
    std::unique_ptr<ArchiveStream> stream;
    std::unique_ptr<ArchivePages> pages;
    int written = 0;
    // Why no temporary file could be made: tried once, the pages are then held, within the budget.
    QString noTemporaryFile;
    // Why the pages cannot be shown, found as they came: the rest are then let go as they come.
    QString failed;
    std::vector<OutlineEntry> outline;
    // What the archive's pages are given back with, by page: the page counts filled in after they
    // were written, and the charts as they were laid out (the chart held is the one that was
    // filled for its place). By the item's place on the page, which the archive keeps whole.
    std::map<int, std::vector<std::pair<size_t, QString>>> texts;
    std::map<int, std::vector<std::pair<size_t, std::shared_ptr<const chart::Chart>>>> charts;

    bool spooled() const { return file != nullptr; }

    // The pages so far go to a temporary archive, and those that follow; false, with the pages
    // still held, when no temporary file can be made.
    bool startSpooling() {
        // A temporary folder that is not there is named as it was given.
        folder = QDir::tempPath();
        if (folder.isEmpty()) folder = QDir::cleanPath(qEnvironmentVariable("TMPDIR"));
        QString why;
        descriptor = unnamedTemporaryFile(folder, &why);
        if (descriptor < 0) {
            noTemporaryFile = why;
            return false;
        }
        file = std::make_unique<QFile>();
        // Unbuffered: each page is one write, and one that fails is told at that page.
        file->open(descriptor, QIODevice::ReadWrite | QIODevice::Unbuffered, QFileDevice::DontCloseHandle);
        stream = std::make_unique<ArchiveStream>(*file, name);
        for (Page& page : document.pages)
            write(page);
        document.pages.clear();
        document.pages.shrink_to_fit();
        held = 0;
        return true;
    }

    void write(const Page& page) {
        if (!failed.isEmpty()) return;
        const int index = written++;
        for (size_t i = 0; i < page.items.size(); ++i)
            if (page.items[i].kind == ItemKind::Chart && page.items[i].chart)
                charts[index].emplace_back(i, page.items[i].chart);
        if (!stream->add(page)) failed = notWritten();
    }

    // Why the temporary archive could not be written: a full disk said as such, with its folder.
    QString notWritten() const {
        const QString why =
            pelmo::ui::ranOutOfRoom(file->error(), file->errorString(), folder, stream->failedWrite())
                ? QStringLiteral("the disk is full")
                : file->errorString();
        return QStringLiteral("The report's pages could not be written to a temporary file in \"%1\": %2")
            .arg(QDir::toNativeSeparators(folder), why);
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

SpooledPages::SpooledPages(QString name, qint64 heldMemory, qint64 memoryBudget)
    : state_(std::make_unique<State>()) {
    state_->name = std::move(name);
    state_->heldLimit = heldMemory;
    state_->budget = memoryBudget;
}

SpooledPages::~SpooledPages() {
    // The reader's and the writer's handles go before the descriptor they use.
    state_->pages.reset();
    state_->stream.reset();
    state_->file.reset();
    if (state_->descriptor >= 0) ::close(state_->descriptor);
}

void SpooledPages::add(Page page) {
    State& s = *state_;
    if (!s.failed.isEmpty()) return;
    if (s.spooled()) return s.write(page);
    s.held += heldBytes(page);
    s.document.pages.push_back(std::move(page));
    if (s.held > s.heldLimit && s.noTemporaryFile.isEmpty()) s.startSpooling();
    // With no temporary file the pages are held after all, but no more of them than an archive of
    // them may take to read.
    if (!s.noTemporaryFile.isEmpty() && s.held > s.budget) {
        s.failed = QStringLiteral(
                       "The report cannot be shown: its pages would take more than %1 MB of memory, and no "
                       "temporary file can be made in \"%2\": %3")
                       .arg(s.budget >> 20)
                       .arg(QDir::toNativeSeparators(s.folder), s.noTemporaryFile);
        s.document = Document();
        s.held = 0;
    }
}

void SpooledPages::fill(int page, size_t item, const QString& text) {
    State& s = *state_;
    if (!s.failed.isEmpty()) return;
    if (!s.spooled()) {
        s.document.pages.at(size_t(page)).items.at(item).text = text;
        return;
    }
    s.texts[page].emplace_back(item, text);
}

QString SpooledPages::finish(std::vector<OutlineEntry> outline) {
    State& s = *state_;
    if (!s.failed.isEmpty()) return s.failed;
    if (!s.spooled()) {
        s.document.outline = std::move(outline);
        return {};
    }
    const bool written = s.stream->finish(outline);
    if (!written) s.failed = s.notWritten();
    s.stream.reset();
    if (!written) return s.failed;
    QString error;
    s.pages = ArchivePages::openSpool(s.descriptor, s.folder, &error, s.budget);
    if (!s.pages) {
        const QString why = error.section(QStringLiteral("cannot be read: "), 1);
        return QStringLiteral("The report cannot be shown: %1").arg(why.isEmpty() ? error : why);
    }
    s.outline = s.pages->outline();
    return {};
}

bool SpooledPages::spooled() const {
    return state_->spooled();
}

int SpooledPages::pageCount() const {
    const State& s = *state_;
    if (!s.spooled()) return int(s.document.pages.size());
    return s.pages ? s.pages->pageCount() : 0;
}

std::shared_ptr<const Page> SpooledPages::page(int index) const {
    const State& s = *state_;
    if (!s.spooled())
        return std::shared_ptr<const Page>(std::shared_ptr<const Page>(),
                                           &s.document.pages.at(size_t(index)));
    return s.restored(index, s.pages->page(index));
}

const std::vector<OutlineEntry>& SpooledPages::outline() const {
    const State& s = *state_;
    return s.spooled() ? s.outline : s.document.outline;
}

const Document* SpooledPages::whole() const {
    return state_->spooled() ? nullptr : &state_->document;
}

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
