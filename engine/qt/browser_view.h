#pragma once

#include <QWebEngineView>

namespace quillon {

class QtBrowser;

// The browser's window. Its client decides over the context menu.
class BrowserView : public QWebEngineView
{
    Q_OBJECT
public:
    BrowserView(QtBrowser* browser, QWidget* parent);

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    QtBrowser* m_browser;
};

}  // namespace quillon
