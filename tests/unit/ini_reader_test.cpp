/*
 * Checks IniReader::ReadString against config files written into a fresh temporary directory.
 * Sections and keys match in any case, quotes and blanks are stripped, a BOM is skipped, comment
 * lines are ignored and values are cut to 259 characters. A missing key, section or file gives the
 * default.
 */
#include "platform/ini_reader.h"

#include <QTemporaryDir>
#include <fstream>
#include <gtest/gtest.h>

namespace quillon {
namespace {

class IniReaderTest : public testing::Test
{
protected:
    // Writes in binary so CRLF line ends reach the reader unchanged; every call overwrites the
    // same config.ini, so each case reads only its own text.
    std::string Write(const std::string& text)
    {
        const std::string path = m_dir.filePath("config.ini").toStdString();
        // The temporary stream flushes and closes at the end of this statement, before the path is
        // handed to the reader.
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

    // Deleted with its contents when each test ends.
    QTemporaryDir m_dir;
};

TEST_F(IniReaderTest, ReadsValuesByTheProfileRules)
{
    struct Case
    {
        const char* file;
        const char* expected;
    };
    // A matched pair of quotes is stripped while the blanks inside are kept, a lone opening quote
    // stays in the value, and only the first equals sign splits key from value.
    const Case cases[] = {
        {"[index]\nIP=http://a/\n", "http://a/"},
        {"[INDEX]\nip=http://a/\n", "http://a/"},
        {"[index]\r\nIP =   \"  http://a/ \"  \r\n", "  http://a/ "},
        {"[index]\nIP='x'\n", "x"},
        {"[index]\nIP=\"x\n", "\"x"},
        {"[other]\nIP=x\n[index]\nIP=y\n", "y"},
        {"[index]\n; IP=x\nIP=\n", ""},
        {"\xEF\xBB\xBF[index]\nIP=bom\n", "bom"},
        {"[index]\nIP=a=b\n", "a=b"},
        {"[index]\nPORT=1\n", ""},
        {"IP=outside\n", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IniReader::ReadString(Write(c.file), "index", "IP", ""), c.expected) << c.file;
}

TEST_F(IniReaderTest, CutsLongValuesTo259Characters)
{
    const std::string value(300, 'v');
    EXPECT_EQ(IniReader::ReadString(Write("[index]\nIP=" + value + "\n"), "index", "IP"), value.substr(0, 259));
}

TEST_F(IniReaderTest, MissingFileGivesTheDefault)
{
    EXPECT_EQ(IniReader::ReadString(m_dir.filePath("none.ini").toStdString(), "index", "IP", "d"), "d");
}

}  // namespace
}  // namespace quillon
