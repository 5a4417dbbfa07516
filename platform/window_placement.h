#pragma once

class QWidget;

namespace quillon {

// Centres a top-level window in the available area of the screen it is on (the
// primary screen for a window not yet shown), like CenterWindow with no owner.
void CenterWindow(QWidget* window);

}  // namespace quillon
