#pragma once

#include "engine/qt/qt_browser.h"
#include "engine/qt/qt_engine.h"
#include "loopback_server.h"
#include "recording_client.h"

#include <QTemporaryDir>
#include <QVariant>
#include <QWidget>
#include <gtest/gtest.h>
#include <functional>
#include <ostream>
#include <memory>
#include <optional>
#include <vector>

// Lets test failures show texts as text.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace quillon {

// A native handler whose calls a test scripts: `execute` answers each call,
// `pending` is the work handed out after the next call.
class ScriptedHandler : public NativeHandler
{
public:
    using Execution = std::function<bool(const QString&, const ScriptValueList&, std::optional<ScriptValue>&)>;

    bool Execute(const QString& name, const ScriptValueList& arguments, std::optional<ScriptValue>& retval) override;
    PendingWork TakePendingWork() override { return std::exchange(pending, {}); }

    Execution execute;
    PendingWork pending;
    std::vector<ScriptValueList> calls;
};

// The real engine on a profile of its own, a loopback server, and a window
// for browsers; as the program runs it, offscreen.
class EngineTest : public testing::Test
{
protected:
    // The test extension: t.Call(a, b, c) is the native function Call.
    static const char kExtensionSource[];

    EngineTest();
    ~EngineTest() override;

    // A browser for `client` on `url`, once the engine has created it.
    std::shared_ptr<QtBrowser> Open(const std::shared_ptr<RecordingClient>& client, const QString& url,
                                    bool servesExtension = false);
    // What `code` gives in the browser's page.
    QVariant Evaluate(QtBrowser& browser, const QString& code);
    // Starts `code` in the page without waiting for it.
    void Start(QtBrowser& browser, const QString& code);
    // The frame's source, as its visitor gets it.
    QString Source(Frame& frame);
    // Runs events until `condition` holds; false after `ms`.
    static bool WaitFor(const std::function<bool()>& condition, int ms = 20000);
    // Waits until the client has seen `line`.
    static bool WaitForLine(const RecordingClient& client, const QString& line, int ms = 20000);

    QTemporaryDir m_profileDir;
    LoopbackServer m_server;
    QWidget m_window;
    ScriptedHandler m_handler;
    std::unique_ptr<QtEngine> m_engine;

private:
    std::vector<std::shared_ptr<RecordingClient>> m_clients;
};

}  // namespace quillon
