#include "engine/qt/refused_popups.h"

namespace quillon {

namespace {

constexpr char kRefusedPopupsScript[] = R"JS((function () {
  var open = window.open;
  Object.defineProperty(window, 'open', { configurable: true, writable: true, value: {
    open: function (url, target, features) {
      open.apply(this, arguments);
      return null;
    } }.open });
})();
)JS";

}  // namespace

QWebEngineScript RefusedPopupsScript()
{
    QWebEngineScript script;
    script.setName(QStringLiteral("quillon-refused-popups"));
    script.setSourceCode(QString::fromLatin1(kRefusedPopupsScript));
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(QWebEngineScript::MainWorld);
    script.setRunsOnSubFrames(true);
    return script;
}

}  // namespace quillon
