#include "LoaderSettings.h"

#include <QFile>
#include <QStandardPaths>

namespace {

// Reads the delimited fields of the settings file one after the other.
class FieldReader {
public:
    explicit FieldReader(const QByteArray& bytes) : text(bytes) {}

    // The next field with its quotes dropped; nothing at the end of the text.
    std::optional<QByteArray> next()
    {
        skipBlanks();
        if (at >= text.size())
            return std::nullopt;
        QByteArray field;
        if (text[at] == '"') {
            ++at;
            while (at < text.size()) {
                const char c = text[at++];
                if (c != '"') {
                    field += c;
                } else if (at < text.size() && text[at] == '"') {
                    field += '"';
                    ++at;
                } else {
                    break;
                }
            }
            // Anything between the closing quote and the delimiter is dropped.
            while (at < text.size() && !isDelimiter(text[at]))
                ++at;
        } else {
            while (at < text.size() && !isDelimiter(text[at]))
                field += text[at++];
            field = field.trimmed();
        }
        skipDelimiter();
        return field;
    }

private:
    static bool isDelimiter(char c) { return c == ',' || c == '\r' || c == '\n'; }

    void skipBlanks()
    {
        while (at < text.size() && (text[at] == ' ' || text[at] == '\t'))
            ++at;
    }

    // A comma, or one line end: CR LF, LF or CR.
    void skipDelimiter()
    {
        if (at >= text.size())
            return;
        if (text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n')
            ++at;
        ++at;
    }

    const QByteArray& text;
    qsizetype at = 0;
};

} // namespace

QString LoaderSettingsPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/TarnwickSystems/avrbl.txt");
}

QByteArray FormatLoaderSettings(const LoaderSettings& settings)
{
    QByteArray path = QFile::encodeName(settings.FlashFile);
    path.replace('"', "\"\"");
    return QByteArray::number(settings.PortIndex) + "\r\n\"" + path + "\"\r\n";
}

std::optional<LoaderSettings> ParseLoaderSettings(const QByteArray& bytes)
{
    FieldReader reader(bytes);
    const std::optional<QByteArray> index = reader.next();
    const std::optional<QByteArray> path = reader.next();
    if (!index || !path)
        return std::nullopt;
    bool number = false;
    const short value = index->toShort(&number);
    if (!number)
        return std::nullopt;
    return LoaderSettings{value, QFile::decodeName(*path)};
}
