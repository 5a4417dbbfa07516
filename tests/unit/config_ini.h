#pragma once

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <string>

namespace quillon {

// A config.ini holding `text`, in a folder of its own that goes with it.
class ConfigIni
{
public:
    explicit ConfigIni(const QByteArray& text)
    {
        QFile file(m_dir.filePath(QStringLiteral("config.ini")));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }

    std::string Path() const { return m_dir.filePath(QStringLiteral("config.ini")).toStdString(); }

private:
    QTemporaryDir m_dir;
};

}  // namespace quillon
