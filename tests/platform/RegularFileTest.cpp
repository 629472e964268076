// Opening a file the user named: a regular file opens for reading, writing
// and appending; a FIFO, a device or a folder is refused at once, never
// waited for, and a refused write empties nothing.

#include "QtPrinters.h"
#include "RegularFile.h"
#include "TempHome.h"
#include "UnreadFifo.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

// Reads the file back with a plain QFile rather than through OpenRegularFile, so what a write left
// behind is checked apart from the code under test; a file that will not open gives
// "<unreadable>", which matches no expected content.
QByteArray Contents(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

// One QFile is reused for every open after a close: WriteOnly writes "one", Append adds "two"
// after it, ReadOnly sees both, and a last WriteOnly with nothing written leaves the file empty.
TEST(RegularFile, ARegularFileOpensForEachUse)
{
    const QString path = TestHome() + "/plain.txt";
    QFile file;
    QString description;
    ASSERT_TRUE(OpenRegularFile(file, path, QIODevice::WriteOnly, &description)) << description.toStdString();
    file.write("one\r\n");
    file.close();
    ASSERT_TRUE(OpenRegularFile(file, path, QIODevice::WriteOnly | QIODevice::Append, &description));
    file.write("two\r\n");
    file.close();
    ASSERT_TRUE(OpenRegularFile(file, path, QIODevice::ReadOnly, &description));
    EXPECT_EQ(file.readAll(), "one\r\ntwo\r\n");
    file.close();
    ASSERT_TRUE(OpenRegularFile(file, path, QIODevice::WriteOnly, &description));
    file.close();
    EXPECT_EQ(Contents(path), "") << "a write starts the file afresh";
}

TEST(RegularFile, AnythingElseIsRefusedAtOnce)
{
    UnreadFifo fifo("named.fifo");
    QDir().mkpath(TestHome() + "/folder");
    struct Case {
        const char* what;
        QString path;
        QIODevice::OpenMode mode;
        QString description;
    };
    const QIODevice::OpenMode read = QIODevice::ReadOnly;
    const QIODevice::OpenMode append = QIODevice::WriteOnly | QIODevice::Append;
    // An empty expected description only skips the text comparison; every case must still give
    // some description and leave the QFile closed.
    const Case cases[] = {
        {"a FIFO read", fifo.path(), read, "not a regular file"},
        {"a FIFO appended to", fifo.path(), append, ""},
        {"a FIFO written", fifo.path(), QIODevice::WriteOnly, ""},
        {"a device", "/dev/zero", read, "not a regular file"},
        {"a folder", TestHome() + "/folder", read, "not a regular file"},
        {"a missing file", TestHome() + "/missing.txt", read, "No such file or directory"},
    };
    for (const Case& c : cases) {
        QFile file;
        QString description;
        EXPECT_FALSE(OpenRegularFile(file, c.path, c.mode, &description)) << c.what;
        EXPECT_FALSE(file.isOpen()) << c.what;
        EXPECT_FALSE(description.isEmpty()) << c.what;
        if (!c.description.isEmpty()) {
            EXPECT_EQ(description, c.description) << c.what;
        }
    }
    // The FIFO helper reports whether any of the opens above blocked while waiting for a reader.
    EXPECT_FALSE(fifo.writerWasStuck()) << "no open waited for the FIFO's other end";

    // A FIFO that has a reader is refused too, after the open.
    fifo.openReader();
    QFile file;
    QString description;
    // Here the write open itself would not wait, since a reader is there, yet the same refusal
    // text comes back.
    EXPECT_FALSE(OpenRegularFile(file, fifo.path(), QIODevice::WriteOnly, &description));
    EXPECT_EQ(description, "not a regular file");
}

} // namespace
