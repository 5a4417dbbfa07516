#pragma once

#include <QWidget>

namespace quillon {

// The login window: holds the login browser below its title strip; closing
// it only hides it.
class CDlgLogin : public QWidget
{
    Q_OBJECT
public:
    explicit CDlgLogin(QWidget* parent = nullptr);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
};

}  // namespace quillon
