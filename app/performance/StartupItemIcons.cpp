/*
 * Finds icons in the desktop theme for startup items and processes and paints them into
 * transparent images of a requested size. For an agent it falls back from the program's name, to
 * the program's file type, to the unit file's type. For a process it gives up at the first missing
 * step.
 */
#include "performance/StartupItemIcons.h"

#include <QFileInfo>
#include <QIcon>
#include <QMimeDatabase>
#include <QPainter>

namespace StartupItemIcons {
namespace {

QIcon fileTypeIcon(const QString& path)
{
    const QMimeType type = QMimeDatabase().mimeTypeForFile(path);
    // Asks for the specific MIME icon, with the family's generic icon as the theme's fallback.
    return QIcon::fromTheme(type.iconName(), QIcon::fromTheme(type.genericIconName()));
}

QImage render(const QIcon& icon, QSize size)
{
    // The image is cleared to transparent before any painting, so a null icon or an empty size
    // still returns an image of the requested size.
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    if (!icon.isNull() && !size.isEmpty()) {
        QPainter painter(&image);
        icon.paint(&painter, image.rect());
    }
    return image;
}

} // namespace

QImage launchAgentIcon(const LaunchAgent& agent, QSize size)
{
    const QString unitPath = QString::fromStdString(agent.url.path());
    QIcon icon;
    if (agent.programArguments && !agent.programArguments->empty()) {
        const QString program = QString::fromStdString(agent.programArguments->front());
        // Only the program's file name is looked up, e.g. "/usr/bin/foo" asks the theme for "foo".
        icon = QIcon::fromTheme(QFileInfo(program).fileName());
        if (icon.isNull())
            icon = fileTypeIcon(program);
    }
    if (icon.isNull())
        icon = fileTypeIcon(unitPath);
    return render(icon, size);
}

std::optional<QImage> processIcon(int32_t pid, QSize size, const QString& procRoot)
{
    if (pid <= 0)
        return std::nullopt;
    // An empty target means the exe link could not be read, for example because the process has
    // gone.
    const QString executable = QFileInfo(procRoot + QStringLiteral("/%1/exe").arg(pid)).symLinkTarget();
    if (executable.isEmpty())
        return std::nullopt;
    const QIcon icon = QIcon::fromTheme(QFileInfo(executable).fileName());
    if (icon.isNull())
        return std::nullopt;
    return render(icon, size);
}

} // namespace StartupItemIcons
