/*
 * Lets the page host reshape the view's standard context menu before it pops up.
 */
#include "engine/qt/browser_view.h"

#include "engine/browser_client.h"
#include "engine/qt/page_host.h"

#include <QContextMenuEvent>
#include <QMenu>

namespace quillon {

namespace {

class MenuModel : public ContextMenuModel
{
public:
    explicit MenuModel(QMenu* menu) : m_menu(menu) {}
    void Clear() override { m_menu->clear(); }

private:
    QMenu* m_menu;
};

}  // namespace

BrowserView::BrowserView(PageHost* host, QWidget* parent) : QWebEngineView(parent), m_host(host) {}

void BrowserView::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu* menu = createStandardContextMenu();
    // The model only wraps the menu for the host's call; the menu stays owned here.
    MenuModel model(menu);
    m_host->OnContextMenu(model);
    // A menu the host emptied is deleted unshown; a shown one deletes itself once closed.
    if (menu->isEmpty()) {
        delete menu;
        return;
    }
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

}  // namespace quillon
