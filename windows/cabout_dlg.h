#pragma once

#include <QDialog>

namespace quillon {

// The About box: the application icon, the name and version, and an OK button.
class CAboutDlg : public QDialog
{
    Q_OBJECT
public:
    explicit CAboutDlg(QWidget* parent = nullptr);
};

}  // namespace quillon
