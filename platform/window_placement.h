#pragma once

class QWidget;

namespace quillon {

// Centres a top-level window in the available area of the screen it is on (the
// primary screen for a window not yet shown), like CenterWindow with no owner.
void CenterWindow(QWidget* window);

// Resizes a top-level window to width × height, each cut down to the available
// area of the screen it is on, as the Windows window manager keeps a window
// within the screen. Zero and negative sizes reach the window as they are.
void ResizeWithinScreen(QWidget* window, int width, int height);

}  // namespace quillon
