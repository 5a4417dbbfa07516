#pragma once

#include "bridge/request_settings.h"

#include <QString>
#include <string>

namespace quillon {

// What config.ini sets, read once at start-up and handed to whoever needs it.
struct Settings
{
    // The config.ini read (platform/config_file.h); empty when there is none.
    std::string configFile;
    // Section "index", key "IP": the page the main browser starts on.
    QString startUrl;
    // Section "debug", key "DevTools": 1 lets F12 open the engine's developer tools.
    bool devTools = false;
    // Section "request".
    RequestSettings request;

    // Everything `configFile` gives (none when empty); unusable values keep
    // their defaults, with a trace line or a message on standard error.
    static Settings Read(const std::string& configFile);
};

}  // namespace quillon
