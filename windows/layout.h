#pragma once

#include <QRect>

namespace quillon {

constexpr int kDefaultWindowWidth = 935;
constexpr int kDefaultWindowHeight = 650;
// The self-drawn title strip above each browser.
constexpr int kTitleBarHeight = 28;
// The mark by which a later start finds the running instance's main window.
constexpr int kWindowMarkValue = 1999;
constexpr char g_propName[] = "qandor";

// The strip's buttons, from the right end: close, enlarge or restore, minimise.
constexpr int kCloseButtonWidth = 43;
constexpr int kSizeButtonWidth = 31;
constexpr int kButtonHeight = 22;

// The browser's place in a window whose client area is `client`: everything
// below the title strip.
inline QRect BrowserArea(const QRect& client)
{
    return {client.left(), client.top() + kTitleBarHeight, client.width(), client.height() - kTitleBarHeight};
}

}  // namespace quillon
