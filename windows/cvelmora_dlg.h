#pragma once

#include <QWidget>

namespace quillon {

// The main window: holds the main browser below its title strip.
class CVelmoraDlg : public QWidget
{
    Q_OBJECT
public:
    explicit CVelmoraDlg(QWidget* parent = nullptr);

    // Asks both browsers to close and ends the program.
    void OnClose();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
};

}  // namespace quillon
