/*
 * Checks texts before anything reaches the desktop. safeUrl accepts only "mailto:" with nothing or
 * one plain address, or an http or https URL with a host, and returns an empty QUrl for anything
 * else. openUrl and openWebAddress show the refusal through Dialogs and return false. openFile
 * checks the path and the file it resolves to against the document kinds. Every accepted URL goes
 * through openWithDesktop, which uses the replaceable opener if one is set and QDesktopServices
 * otherwise.
 */
#include "platform/ui/links.h"

#include "platform/ui/dialogs.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace pelmo::ui {

namespace {

// A function-local static, built on first use, so setUrlOpener and openWithDesktop share this one
// instance.
UrlOpener& opener() {
    static UrlOpener current;
    return current;
}

// One address: no blanks, no second address, no "?" that would add headers, a body or attachments.
bool isMailAddress(const QString& address) {
    static const QRegularExpression pattern(QStringLiteral(R"(^[^\s@?&,;:<>"'()\[\]\\/%]+@[A-Za-z0-9.-]+$)"));
    return pattern.match(address).hasMatch();
}

// The document kinds the program writes and may hand to their viewers.
bool isDocument(const QFileInfo& file) {
    static const QStringList kinds{QStringLiteral("xls"), QStringLiteral("xml"),   QStringLiteral("html"),
                                   QStringLiteral("htm"), QStringLiteral("xhtml"), QStringLiteral("txt"),
                                   QStringLiteral("rtf"), QStringLiteral("pdf"),   QStringLiteral("csv"),
                                   QStringLiteral("jpg"), QStringLiteral("jpeg"),  QStringLiteral("bmp"),
                                   QStringLiteral("png"), QStringLiteral("svg")};
    return kinds.contains(file.suffix().toLower());
}

} // namespace

QUrl safeUrl(const QString& text) {
    QString t = text.trimmed();
    if (t.startsWith(QLatin1String("mailto:"), Qt::CaseInsensitive)) {
        // mid(7) drops the seven letters of "mailto:". A bare "mailto:" leaves an empty address,
        // which is accepted and opens a blank mail.
        const QString address = t.mid(7).trimmed();
        if (!address.isEmpty() && !isMailAddress(address)) return {};
        QUrl url;
        url.setScheme(QStringLiteral("mailto"));
        url.setPath(address);
        return url;
    }
    if (t.startsWith(QLatin1String("www."), Qt::CaseInsensitive)) t.prepend(QLatin1String("http://"));
    const QUrl url(t, QUrl::TolerantMode);
    // An empty host also refuses forms such as "http:foo".
    if (!url.isValid() || url.host().isEmpty()) return {};
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) return {};
    return url;
}

bool openUrl(const QString& text) {
    const QUrl url = safeUrl(text);
    if (url.isEmpty()) {
        Dialogs::instance().error(QStringLiteral("This address cannot be opened: ") + text);
        return false;
    }
    return openWithDesktop(url);
}

bool openWebAddress(const QString& text) {
    // A mailto text yields the scheme "mailto" and a refused text an empty one, so both stop here.
    // openUrl then checks the text again and opens it.
    const QString scheme = safeUrl(text).scheme();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) {
        Dialogs::instance().information(QStringLiteral("This address cannot be opened: ") + text);
        return false;
    }
    return openUrl(text);
}

bool openFile(const QString& path) {
    const QFileInfo file(path);
    // Both the path as given and its canonical target must carry a document suffix. So a link
    // named "report.pdf" that resolves to a file of another kind is refused.
    if (!file.isAbsolute() || !file.isFile() || !isDocument(file) ||
        !isDocument(QFileInfo(file.canonicalFilePath()))) {
        Dialogs::instance().error(QStringLiteral("This file cannot be opened: ") + path);
        return false;
    }
    // The canonical path is opened, so the viewer gets the same file whose suffix was checked.
    if (openWithDesktop(QUrl::fromLocalFile(file.canonicalFilePath()))) return true;
    // The file was written whole; only the viewer is missing. So the user learns where it is, not
    // that something failed.
    Dialogs::instance().information(QStringLiteral("The file was saved as ") +
                                    QDir::toNativeSeparators(path) +
                                    QStringLiteral("\rNo program is set to open files of this kind, so it "
                                                   "was not opened."));
    return false;
}

void setUrlOpener(UrlOpener replacement) {
    opener() = std::move(replacement);
}

bool openWithDesktop(const QUrl& url) {
    // An empty std::function tests false, so setting an empty opener falls back to
    // QDesktopServices.
    return opener() ? opener()(url) : QDesktopServices::openUrl(url);
}

} // namespace pelmo::ui
