#pragma once

#include "clients/client_base.h"

#include <QObject>
#include <memory>
#include <string>

namespace quillon {

// The login browser's client: opens a login address with a done mark, says
// when the browser's address contains the mark, and hands every frame whose
// load ends to whoever reports logins to the page. Pop-ups and load errors are
// handled as in the main browser; its context menu and downloads are the
// engine's, and its closing does not end the program.
class ChromeLoginHandle : public QObject, public ClientBase
{
    Q_OBJECT
public:
    ChromeLoginHandle();
    ~ChromeLoginHandle() override;

    // Both texts are GBK narrow text. Before the browser exists the loads wait
    // for it.
    void StartLogin(const std::string& loginAddress, const std::string& doneMark);
    // The mark of the login under way (GBK narrow text).
    const std::string& DoneMark() const { return m_strDoneMark; }

    void OnAfterCreated(const std::shared_ptr<Browser>& browser) override;
    // Every load end is reported to the page with its frame's source.
    bool WantsFrameSources() const override { return true; }
    bool OnBeforeBrowse(Browser& browser, Frame& frame, const QString& url) override;
    void OnAddressChange(Browser& browser, Frame& frame, const QString& url) override;
    void OnLoadEnd(Browser& browser, const std::shared_ptr<Frame>& frame, int httpStatusCode) override;

signals:
    // The browser's address now contains the done mark: the login is over.
    void doneMarkFound();
    // A frame of the login browser has finished loading.
    void loadEnded(std::shared_ptr<quillon::Frame> frame);

protected:
    QString AddressAfterCrash(Browser& browser) const override;

private:
    void LoadLoginPage();

    std::string m_strDoneMark;
    std::string m_pendingAddress;
    bool m_loginPending = false;
};

extern ChromeLoginHandle* g_pLoginHandle;

}  // namespace quillon
