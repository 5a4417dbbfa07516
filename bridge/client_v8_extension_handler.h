#pragma once

#include "bridge/request_settings.h"
#include "engine/frame.h"
#include "engine/native_handler.h"

#include <QPointer>
#include <QWidget>
#include <memory>

namespace quillon {

// Serves the six native functions of the page's `cef.test` extension:
// SetUrl, Login, OpenUrl, OpenUrlPost, OpenExplorer and WindowShow.
class ClientV8ExtensionHandler : public NativeHandler
{
public:
    // The extension's name and its script source, as the page sees it.
    static const char kExtensionName[];
    static const char kExtensionSource[];

    ClientV8ExtensionHandler(QWidget* mainDlg, QWidget* loginDlg, RequestSettings settings = {});

    bool Execute(const QString& name, const ScriptValueList& arguments,
                 std::optional<ScriptValue>& retval) override;
    // SetUrl's fetch, which its script waits for.
    PendingWork TakePendingWork() override;

    // Reports a login-browser frame whose load ended to the page: an empty
    // "OnLoginResult('%s')" at once, then one with the frame's source.
    static void LoginEnd(const std::shared_ptr<Frame>& frame);

private:
    bool SetUrl(const ScriptValueList& arguments);
    bool Login(const ScriptValueList& arguments);
    bool OpenUrl(const ScriptValueList& arguments);
    bool OpenUrlPost(const ScriptValueList& arguments);
    bool OpenExplorer(const ScriptValueList& arguments);
    bool WindowShow(std::optional<ScriptValue>& retval);

    QPointer<QWidget> m_mainDlg;
    QPointer<QWidget> m_loginDlg;
    RequestSettings m_settings;
    PendingWork m_pendingWork;
};

}  // namespace quillon
