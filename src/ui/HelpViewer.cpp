// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/HelpViewer.h"

#include "ui/DialogSupport.h"
#include "ui/PictureFile.h"
#include "ui/Pictures.h"

#include <QBuffer>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lumetick {

namespace {
const QString kTitle = QStringLiteral("Lumetick Help");
// The guide is a few tens of kilobytes; anything far larger is not ours.
constexpr qint64 kHelpLimitBytes = 8 * 1024 * 1024;

bool isHelpDocument(const QFileInfo& fi) {
    const QString suffix = fi.suffix().toLower();
    return fi.isFile()
           && (suffix == QLatin1String("hlp") || suffix == QLatin1String("htm") || suffix == QLatin1String("html"));
}

bool isInside(const QString& path, const QString& folder) {
    return !folder.isEmpty() && path.startsWith(folder + QLatin1Char('/'));
}

// The bytes of the regular file at `canonical`, read within the size limit,
// or nothing. Anything but a regular file is never opened (opening a pipe
// lets a writer waiting on it go on; opening a device can act on it). The
// file is opened without waiting and without following a link, and looked
// at again once open: a pipe or a device put in its place since it was
// looked at would otherwise hold the window or never end.
std::optional<QByteArray> readGuideFile(const QString& canonical) {
    const QByteArray name = QFile::encodeName(canonical);
    struct stat st {};
    if (::lstat(name.constData(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > kHelpLimitBytes)
        return std::nullopt;
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    QFile file;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > kHelpLimitBytes
        || !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return std::nullopt;
    }
    return file.read(kHelpLimitBytes);
}

// The text browser of the help window. Everything a document refers to (its
// pictures, style sheets, the document itself) is read only from a regular
// file inside the guide's own folder (after following links and "..") and
// within the size limit; anything else reads as nothing, so that a picture
// named /dev/zero, a pipe or a file elsewhere on the disk is never opened.
class GuideBrowser final : public QTextBrowser {
public:
    using QTextBrowser::QTextBrowser;
    QString root; // canonical path of the guide's folder

    QVariant loadResource(int type, const QUrl& name) override {
        const QUrl url = name.isRelative() ? source().resolved(name) : name;
        if (!url.isLocalFile())
            return nothing(type);
        const QString canonical = QFileInfo(url.toLocalFile()).canonicalFilePath();
        if (canonical.isEmpty() || !isInside(canonical, root))
            return nothing(type);
        const std::optional<QByteArray> bytes = readGuideFile(canonical);
        if (!bytes)
            return nothing(type);
        if (type == QTextDocument::ImageResource) {
            QBuffer buffer;
            buffer.setData(*bytes);
            buffer.open(QIODevice::ReadOnly);
            const QImage image = readPicture(buffer, {"png", "jpeg", "gif", "bmp"});
            return image.isNull() ? nothing(type) : QVariant(image);
        }
        return *bytes;
    }

private:
    // An empty value rather than no value: with no value the document
    // would go and read the file itself. For a picture that is a blank
    // pixel, as the document opens a picture's name itself when it is
    // given a null one.
    static QVariant nothing(int type) {
        if (type == QTextDocument::ImageResource) {
            QImage blank(1, 1, QImage::Format_ARGB32);
            blank.fill(Qt::transparent);
            return blank;
        }
        return QByteArray("");
    }
};
} // namespace

HelpViewer::HelpViewer(QWidget* owner) : QWidget(owner, Qt::Window) {
    setObjectName(QStringLiteral("HelpViewer"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(kTitle);
    setWindowIcon(pictureIcon(Picture::HelpBubble));

    browser_ = new GuideBrowser(this);
    browser_->setObjectName(QStringLiteral("helpBrowser"));
    // Every link comes to followLink, which decides; the browser itself
    // neither follows links nor hands them to the desktop.
    browser_->setOpenExternalLinks(false);
    browser_->setOpenLinks(false);
    connect(browser_, &QTextBrowser::anchorClicked, this, &HelpViewer::followLink);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(browser_);
    resize(640, 560);
    settleWindow(this, nullptr);
}

HelpViewer* HelpViewer::of(const QWidget* owner) {
    if (!owner)
        return nullptr;
    for (HelpViewer* v : owner->findChildren<HelpViewer*>(Qt::FindDirectChildrenOnly))
        if (!v->closing_)
            return v;
    return nullptr;
}

HelpViewer* HelpViewer::showHelpFile(QWidget* owner, const QString& path) {
    HelpViewer* v = of(owner);
    if (!v)
        v = new HelpViewer(owner);
    const QString canonical = QFileInfo(path).canonicalFilePath();
    if (v->file_.isEmpty() || v->file_ != canonical)
        v->showFile(path);
    v->setWindowState(v->windowState() & ~Qt::WindowMinimized);
    v->show();
    v->raise();
    v->activateWindow();
    return v;
}

void HelpViewer::showFile(const QString& path) {
    root_ = QFileInfo(path).absoluteDir().canonicalPath();
    static_cast<GuideBrowser*>(browser_)->root = root_;
    load(path);
}

void HelpViewer::load(const QString& path) {
    const QFileInfo fi(path);
    const QString shown = QDir::toNativeSeparators(fi.absoluteFilePath());
    file_.clear();
    if (!fi.exists()) {
        showMessage(tr("The help file %1 was not found.").arg(shown));
        return;
    }
    if (!fi.isFile() || !fi.isReadable() || !QFile(path).open(QIODevice::ReadOnly)) {
        showMessage(tr("The help file %1 could not be read.").arg(shown));
        return;
    }
    if (fi.size() > kHelpLimitBytes) {
        showMessage(tr("The help file %1 is too large to be a help document.").arg(shown));
        return;
    }
    file_ = fi.canonicalFilePath();
    browser_->setSource(QUrl::fromLocalFile(file_), QTextDocument::HtmlResource);
    updateTitle();
}

void HelpViewer::showMessage(const QString& text) {
    browser_->clearHistory();
    browser_->setHtml(QStringLiteral("<p>%1</p>").arg(text.toHtmlEscaped()));
    updateTitle();
}

void HelpViewer::updateTitle() {
    const QString docTitle = file_.isEmpty() ? QString() : browser_->documentTitle().trimmed();
    setWindowTitle(docTitle.isEmpty() ? kTitle : docTitle);
}

void HelpViewer::followLink(const QUrl& link) {
    // A link to a place in the same page.
    if (link.isRelative() && link.path().isEmpty()) {
        if (link.hasFragment())
            browser_->scrollToAnchor(link.fragment());
        return;
    }
    if (file_.isEmpty())
        return;
    const QUrl target = QUrl::fromLocalFile(file_).resolved(link);
    // Web addresses, mail and every other kind of link are not opened.
    if (!target.isLocalFile())
        return;
    const QFileInfo fi(target.toLocalFile());
    const QString canonical = fi.canonicalFilePath();
    if (canonical.isEmpty() || !isInside(canonical, root_) || !isHelpDocument(fi))
        return;
    if (canonical != file_)
        load(canonical);
    if (target.hasFragment())
        browser_->scrollToAnchor(target.fragment());
}

void HelpViewer::closeEvent(QCloseEvent* e) {
    closing_ = true;
    e->accept();
}

} // namespace lumetick
