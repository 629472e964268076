// The settings file's two fields: what is written and what is read back.

#include "LoaderSettings.h"
#include "QtPrinters.h"

#include <gtest/gtest.h>

namespace {

TEST(LoaderSettings, WritesTheIndexBareAndThePathQuotedEachWithCrLf)
{
    EXPECT_EQ(FormatLoaderSettings({0, QString()}), QByteArray("0\r\n\"\"\r\n"));
    EXPECT_EQ(FormatLoaderSettings({2, "/fw/a.hex"}), QByteArray("2\r\n\"/fw/a.hex\"\r\n"));
}

TEST(LoaderSettings, EveryPathComesBackAsItWas)
{
    const QString paths[] = {
        "/home/u/fw, new/Ürün ç.hex",  // a comma and letters beyond Latin-1's ASCII
        "/home/u/日本/fw.hex",           // not in Latin-1 at all
        "/home/u/say \"hi\".hex",        // a double quote inside
        "/home/u/a\"",                    // one at the end
    };
    for (const QString& path : paths) {
        const auto back = ParseLoaderSettings(FormatLoaderSettings({7, path}));
        ASSERT_TRUE(back) << path.toStdString();
        EXPECT_EQ(back->PortIndex, 7);
        EXPECT_EQ(back->FlashFile, path);
    }
}

TEST(LoaderSettings, ReadsFieldByField)
{
    struct Case {
        const char* bytes;
        int16_t index;
        const char* path;
    };
    const Case cases[] = {
        {"3\r\n\"/fw/a.hex\"\r\n", 3, "/fw/a.hex"},
        {"3\n\"/fw/a.hex\"\n", 3, "/fw/a.hex"},             // LF alone ends a line
        {"3,\"/fw/a.hex\"", 3, "/fw/a.hex"},                 // a comma ends a field; no last line end
        {" -1 \r\n\"\"\r\n", -1, ""},                        // blanks around a number
        {"1\r\n/fw/bare.hex, more\r\n", 1, "/fw/bare.hex"},  // a bare field ends at the comma
        {"1\r\n\"/fw/a.hex\" tail\r\n", 1, "/fw/a.hex"},     // after the closing quote up to the delimiter is dropped
        {"1\r\n\"/fw/x,y.hex\"\r\n", 1, "/fw/x,y.hex"},      // a quoted comma is text
        {"32767\r\n\"\"\r\n", 32767, ""},
        {"-32768\r\n\"\"\r\n", -32768, ""},
    };
    for (const Case& c : cases) {
        const auto s = ParseLoaderSettings(QByteArray(c.bytes));
        ASSERT_TRUE(s) << c.bytes;
        EXPECT_EQ(s->PortIndex, c.index) << c.bytes;
        EXPECT_EQ(s->FlashFile, QString(c.path)) << c.bytes;
    }
}

TEST(LoaderSettings, RefusesAFileThatEndsEarlyOrAFirstFieldThatIsNoSixteenBitNumber)
{
    const char* bad[] = {"", "0\r\n", "0", "x\r\n\"/fw/a.hex\"\r\n", "\r\n\"/fw/a.hex\"\r\n",
                         "32768\r\n\"\"\r\n", "-32769\r\n\"\"\r\n", "1.5\r\n\"\"\r\n"};
    for (const char* bytes : bad)
        EXPECT_FALSE(ParseLoaderSettings(QByteArray(bytes))) << bytes;
}

} // namespace
