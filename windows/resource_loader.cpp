/*
 * Finds images by id under the compiled-in resource tree, at paths of the form :/folder/id.suffix.
 * It registers that resource on first use; texts come from a fixed switch.
 */
#include "windows/resource_loader.h"

#include "windows/resource.h"

#include <QFile>

// The images live in a resource file compiled into a static library, which
// must be registered by hand.
static void RegisterImages()
{
    // Q_INIT_RESOURCE cannot be used inside a namespace, hence this function at file scope.
    Q_INIT_RESOURCE(quillon);
}

namespace quillon {

namespace {

QString ResourcePath(const char* folder, int id, const char* suffix)
{
    // A static local is set up once, even across threads, so registration runs before the first
    // path is used.
    static const bool registered = (RegisterImages(), true);
    (void)registered;
    // For example, ("bitmaps", 145, "bmp") gives ":/bitmaps/145.bmp".
    return QStringLiteral(":/%1/%2.%3").arg(QLatin1String(folder)).arg(id).arg(QLatin1String(suffix));
}

}  // namespace

QPixmap LoadBitmapResource(int id, qreal devicePixelRatio)
{
    if (devicePixelRatio > 1.0) {
        QPixmap sharp(ResourcePath("bitmaps", id, "bmp").replace(QLatin1String(".bmp"), QLatin1String("@2x.bmp")));
        if (!sharp.isNull()) {
            sharp.setDevicePixelRatio(2.0);
            return sharp;
        }
    }
    return QPixmap(ResourcePath("bitmaps", id, "bmp"));
}

QIcon LoadIconResource(int id)
{
    const QString path = ResourcePath("icons", id, "ico");
    // Checking first makes an unknown id give a null QIcon rather than one naming a missing file.
    return QFile::exists(path) ? QIcon(path) : QIcon();
}

QString LoadStringResource(int id)
{
    switch (id) {
    case IDS_ABOUT_MENU:
        return QStringLiteral("关于 Quillon(&A)...");
    default:
        return {};
    }
}

}  // namespace quillon
