// A laid-out report's pages, so that a report of any length is shown in the memory of a few of its
// pages: held whole while they take little, and past that written into a temporary archive as the
// layout goes, then read back a page at a time (ArchivePages) once it has ended. Either way they are
// the same pages: the archive is the program's own (ArchivePages::openSpool) and keeps whatever the
// layout made. It is a file with no name, so a program killed while it is open leaves nothing. A
// temporary folder that has no room is said as such, with the folder; where no temporary file can
// be made, the pages are held, up to what the archive could have taken to read.
#pragma once

#include "archive.h"
#include "layout.h"

#include <QString>
#include <memory>
#include <vector>

namespace report {

// What the pages of a report may take held whole before they go to a temporary archive.
inline constexpr qint64 kHeldPagesMemory = qint64(16) << 20;

class SpooledPages : public PageSpool, public PageSource {
public:
    // `heldMemory`: what the pages may take held; `memoryBudget`: what the temporary archive may
    // take to read, as Archive Reader's, and what the pages may take held with no temporary file.
    explicit SpooledPages(QString name, qint64 heldMemory = kHeldPagesMemory,
                          qint64 memoryBudget = kArchiveMemoryBudget);
    ~SpooledPages() override;
    SpooledPages(const SpooledPages&) = delete;
    SpooledPages& operator=(const SpooledPages&) = delete;

    // ---- PageSpool, as the layout goes ----
    void add(Page page) override;
    void fill(int page, size_t item, const QString& text) override;
    // Once the layout has ended, with its outline: empty, or why the pages cannot be shown.
    QString finish(std::vector<OutlineEntry> outline);
    // Whether the pages went to a temporary archive.
    bool spooled() const;

    // ---- PageSource, once finished ----
    int pageCount() const override;
    std::shared_ptr<const Page> page(int index) const override;
    const std::vector<OutlineEntry>& outline() const override;
    const Document* whole() const override;
    QString failure() const override;
    bool readWhole(Document& into, QString* error) const override;

private:
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace report
