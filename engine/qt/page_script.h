#pragma once

#include <QJsonObject>
#include <QString>

namespace quillon {

// The source of one of the scripts we put into pages (resources/page/<name>.js):
// each file is a function expression taking its settings as one JSON object,
// and the source calls it with `settings`.
QString PageScript(const QString& name, const QJsonObject& settings);

}  // namespace quillon
