/*
 * Copies the built-in sample hex file into the test home with every line ending in CR LF, or
 * returns empty if either file fails.
 */
#include "FirmwareSample.h"

#include "TempHome.h"

#include <QFile>

QString SampleFirmware()
{
    QFile hex(QStringLiteral(FIRMWARE_SAMPLE_HEX));
    if (!hex.open(QIODevice::ReadOnly))
        return {};
    QByteArray text = hex.readAll();
    // Line ends are first reduced to LF, so lines already ending in CR LF do not end up as CR CR
    // LF.
    text.replace("\r\n", "\n");
    text.replace("\n", "\r\n");
    const QString path = TestHome() + QStringLiteral("/sample.hex");
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(text) != text.size())
        return {};
    return path;
}
