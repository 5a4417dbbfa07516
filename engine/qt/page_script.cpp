#include "engine/qt/page_script.h"

#include <QFile>
#include <QJsonDocument>

namespace quillon {

QString PageScript(const QString& name, const QJsonObject& settings)
{
    QFile file(QStringLiteral(":/page/") + name + QStringLiteral(".js"));
    // Built into the program: a missing one is a broken build.
    if (!file.open(QIODevice::ReadOnly))
        qFatal("The page script %s is not in the program's resources", qPrintable(name));
    return QString::fromUtf8(file.readAll()).trimmed() + QLatin1Char('(') +
           QString::fromUtf8(QJsonDocument(settings).toJson(QJsonDocument::Compact)) + QStringLiteral(");\n");
}

}  // namespace quillon
