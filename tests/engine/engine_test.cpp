/*
 * Builds the shared fixture for the engine tests: a real engine on a temporary profile, a shown
 * 800×600 host window and the test extension bound to the scripted handler. Its helpers open
 * browsers and turn the engine's asynchronous answers into plain values by running the event loop
 * until they arrive or time out. Opened clients are kept so teardown can drop their browsers and
 * frames before the engine is reset.
 */
#include "engine_test.h"

#include "engine/qt/browser_page.h"

#include <QTest>
#include <QWebEngineScript>

namespace quillon {

// t.Call always passes exactly three arguments to the native Call, so any argument a page leaves
// out reaches the handler as undefined.
const char EngineTest::kExtensionSource[] =
    "var t = {}; (function () { t.Call = function (a, b, c) { native function Call(); return Call(a, b, c); }; })();";

bool ScriptedHandler::Execute(const QString& name, const ScriptValueList& arguments, std::optional<ScriptValue>& retval)
{
    // Arguments are recorded before answering, so tests can check calls even when no execute is
    // set; such calls report false.
    calls.push_back(arguments);
    return execute ? execute(name, arguments, retval) : false;
}

EngineTest::EngineTest() : m_engine(std::make_unique<QtEngine>(m_profileDir.path()))
{
    m_window.resize(800, 600);
    m_window.show();
    m_engine->RegisterExtension(QStringLiteral("test"), QString::fromLatin1(kExtensionSource), &m_handler);
}

EngineTest::~EngineTest()
{
    // Pages go before the profile they live in.
    for (const auto& client : m_clients) {
        client->browser.reset();
        client->endedFrames.clear();
    }
    m_engine.reset();
}

std::shared_ptr<QtBrowser> EngineTest::Open(const std::shared_ptr<RecordingClient>& client, const QString& url,
                                            bool servesExtension)
{
    m_clients.push_back(client);
    m_engine->CreateBrowser(&m_window, QRect(0, 0, 800, 600), client, url, servesExtension);
    // CreateBrowser is expected to have set client->browser by the time it returns; a missing or
    // non-Qt browser comes back as null.
    return std::dynamic_pointer_cast<QtBrowser>(client->browser);
}

QVariant EngineTest::Evaluate(QtBrowser& browser, const QString& code)
{
    // Shared so that the callback can still write safely if it fires after the wait has timed out
    // and this call has returned.
    auto result = std::make_shared<std::optional<QVariant>>();
    browser.Page()->runJavaScript(code, QWebEngineScript::MainWorld, [result](const QVariant& value) { *result = value; });
    EXPECT_TRUE(WaitFor([&] { return result->has_value(); })) << code.toStdString();
    // On timeout the failure is already recorded, and an invalid QVariant is returned.
    return result->value_or(QVariant());
}

void EngineTest::Start(QtBrowser& browser, const QString& code)
{
    browser.Page()->runJavaScript(code, QWebEngineScript::MainWorld);
}

QString EngineTest::Source(Frame& frame)
{
    auto source = std::make_shared<std::optional<QString>>();
    frame.GetSource([source](const QString& text) { *source = text; });
    // A source that never arrives fails the test and reads as an empty string.
    EXPECT_TRUE(WaitFor([&] { return source->has_value(); }));
    return source->value_or(QString());
}

bool EngineTest::WaitFor(const std::function<bool()>& condition, int ms)
{
    return QTest::qWaitFor(condition, ms);
}

bool EngineTest::WaitForLine(const RecordingClient& client, const QString& line, int ms)
{
    if (WaitFor([&] { return client.lines.contains(line); }, ms))
        return true;
    // The failure lists every line the client saw, one per line.
    ADD_FAILURE() << "no \"" << line.toStdString() << "\" in:\n" << client.lines.join('\n').toStdString();
    return false;
}

}  // namespace quillon
