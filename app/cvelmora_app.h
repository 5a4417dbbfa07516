#pragma once

#include <memory>

namespace quillon {

class ChromeApp;

// The application: one instance per user, which starts the engine, runs its
// loop until the main browser closes or the main window is closed, and shuts
// it down.
class CVelmoraApp
{
public:
    CVelmoraApp();
    ~CVelmoraApp();

    // The process's exit code.
    int InitInstance(int argc, char** argv);

    ChromeApp& GetChromeApp() const { return *m_chromeApp; }

private:
    std::unique_ptr<ChromeApp> m_chromeApp;
};

}  // namespace quillon
