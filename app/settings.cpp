/*
 * Reads config.ini into Settings: the request section, the DevTools switch and the start address,
 * each with its own fallback. With no file, every field keeps its default.
 */
#include "app/settings.h"

#include "platform/code_page.h"
#include "platform/ini_reader.h"
#include "platform/trace.h"

#include <QStringDecoder>
#include <QUrl>
#include <cstdio>

namespace quillon {

namespace {

// config.ini is read as UTF-8; one saved by a Chinese Windows editor is GBK.
QString StartUrl(const std::string& configFile)
{
    // A missing key gives an empty address, which NoStartPageAddress reports as missing.
    const std::string bytes = IniReader::ReadString(configFile, "index", "IP", "");
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8(QByteArray::fromRawData(bytes.data(), qsizetype(bytes.size())));
    // Bytes that are not valid UTF-8 are decoded again with FromNarrow.
    const QString startUrl = utf8.hasError() ? FromNarrow(bytes) : text;
    // This plain scheme check lets "localhost:8080" through without a message; HasScheme in
    // no_start_page catches it later.
    if (!startUrl.isEmpty() && QUrl(startUrl).scheme().isEmpty())
        std::fprintf(stderr, "Quillon: the start address in config.ini, %s, has no scheme (such as http://): "
                             "nothing is loaded.\n", startUrl.toLocal8Bit().constData());
    return startUrl;
}

bool DevToolsEnabled(const std::string& configFile)
{
    const std::string value = IniReader::ReadString(configFile, "debug", "DevTools");
    if (value == "1")
        return true;
    // Any other value, such as "true", is traced and means off.
    if (!value.empty() && value != "0")
        Trace("str   =   config.ini [debug] DevTools=%s ignored\n ", value.c_str());
    return false;
}

}  // namespace

Settings Settings::Read(const std::string& configFile)
{
    Settings settings;
    settings.configFile = configFile;
    // An empty configFile is what NoStartPageAddress reads as no config.ini found.
    if (configFile.empty())
        return settings;
    settings.request = RequestSettings::Read(configFile);
    settings.devTools = DevToolsEnabled(configFile);
    settings.startUrl = StartUrl(configFile);
    return settings;
}

}  // namespace quillon
