#pragma once

#include <QWebEngineView>

namespace quillon {

class PageHost;

// The browser's window. Its host decides over the context menu.
class BrowserView : public QWebEngineView
{
    Q_OBJECT
public:
    BrowserView(PageHost* host, QWidget* parent);

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    PageHost* m_host;
};

}  // namespace quillon
