#include "engine/qt/refused_popups.h"

#include "engine/qt/page_script.h"

namespace quillon {

QWebEngineScript RefusedPopupsScript()
{
    // One more than the browser loads in place in 10 s (resources/page/refused_popups.js).
    const QJsonObject settings{{QStringLiteral("most"), 21}, {QStringLiteral("periodMs"), 10000}};
    QWebEngineScript script;
    script.setName(QStringLiteral("quillon-refused-popups"));
    script.setSourceCode(PageScript(QStringLiteral("refused_popups"), settings));
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(QWebEngineScript::MainWorld);
    script.setRunsOnSubFrames(true);
    return script;
}

}  // namespace quillon
