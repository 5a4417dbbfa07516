#include "engine/qt/refused_popups.h"

namespace quillon {

namespace {

// Every pop-up the browser refuses still costs the page's process a view made
// and dropped, and hundreds in one script keep the page busy for minutes, so
// a document asks at most 21 times in 10 s: one more than the browser loads in
// place in that time, so that the browser sees the surplus and says so.
constexpr char kRefusedPopupsScript[] = R"JS((function () {
  var open = window.open, now = Date.now, periodStart = -Infinity, asked = 0;
  Object.defineProperty(window, 'open', { configurable: true, writable: true, value: {
    open: function (url, target, features) {
      var time = now();
      if (time - periodStart >= 10000) { periodStart = time; asked = 0; }
      if (++asked <= 21) open.apply(this, arguments);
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
