#include "CalibrationFiles.h"

#include "Formatting.h"
#include "MonitorState.h"
#include "RegularFile.h"

#include <QLocale>
#include <QRegularExpression>

#include <cmath>

namespace {

const QString CalDataIn = QStringLiteral("caldatain");
const QString CalDataFlag = QStringLiteral("caldataflag");
const QString CalDataOut = QStringLiteral("caldataout");

// Values per line of "caldatain" and "caldataout".
constexpr std::array<int, 6> LineLengths{4, 4, 4, 3, 4, 4};

// The most that is read of an exchange file: many times its few lines, while
// a huge file is never read whole inside the poll tick.
constexpr qint64 ReadLimit = 4096;

// The shortest text that reads back as the same double; QString::number
// ignores the user's locale.
QString exchangeText(double value)
{
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

QString fileFailure(const QString& name, const QString& description)
{
    return QStringLiteral("For file ") + name + QStringLiteral(" error: ") + description;
}

bool writeFile(QFile& file, const QString& name, const QByteArray& bytes, QString* failure)
{
    QString description;
    bool ok = OpenRegularFile(file, name, QIODevice::WriteOnly, &description);
    if (ok && !(file.write(bytes) == bytes.size() && file.flush())) {
        description = file.errorString();
        ok = false;
    }
    if (!ok)
        *failure = fileFailure(name, description);
    file.close();
    return ok;
}

// The values of an exchange file, in order; blank parts between line ends
// skipped. A missing file holds none. False when the path is there but cannot
// be read, with the reason.
bool readItems(QFile& file, const QString& name, QStringList* items, QString* failure)
{
    items->clear();
    QString description;
    if (!OpenRegularFile(file, name, QIODevice::ReadOnly, &description)) {
        if (!QFile::exists(name))
            return true;
        *failure = fileFailure(name, description);
        return false;
    }
    QString text = QString::fromLatin1(file.read(ReadLimit + 1));
    file.close();
    static const QRegularExpression separators(QStringLiteral("[,\r\n]"));
    // The file goes on: a value cut at the limit is not taken.
    if (text.size() > ReadLimit)
        text.truncate(text.lastIndexOf(separators, ReadLimit - 1) + 1);
    *items = text.split(separators, Qt::SkipEmptyParts);
    return true;
}

bool readNumber(const QString& text, double* value)
{
    bool ok = false;
    *value = QLocale::c().toDouble(text.trimmed(), &ok);
    return ok && std::isfinite(*value);
}

// The plain text of a single-precision value: at most seven significant digits.
QString singleText(double value)
{
    return QString::number(static_cast<double>(static_cast<float>(value)), 'g', 7).toUpper();
}

// A blank before a value that is not negative (a minus sign takes its place
// otherwise) and one after it.
QString numberItem(double value)
{
    const QString text = singleText(value);
    return (text.startsWith('-') ? QString() : QStringLiteral(" ")) + text + ' ';
}

} // namespace

CalValues CalValuesFromState()
{
    const CalibrationState& c = State.Cal;
    CalValues v{};
    for (size_t i = 0; i < 4; ++i) {
        v[i] = c.CalSkyADU[i];
        v[4 + i] = c.CalCaseT[i];
        v[8 + i] = c.CalBlockT[i];
        v[19 + i] = c.CalDifs[i];
    }
    v[12] = c.CalInitK;
    v[13] = c.CalInitO;
    v[14] = c.CalSumSq;
    v[15] = c.CalK;
    v[16] = c.CalD;
    v[17] = c.CalEps;
    v[18] = c.CalOffs;
    return v;
}

void CalValuesToState(const CalValues& v)
{
    CalibrationState& c = State.Cal;
    for (size_t i = 0; i < 4; ++i) {
        c.CalSkyADU[i] = v[i];
        c.CalCaseT[i] = v[4 + i];
        c.CalBlockT[i] = v[8 + i];
        c.CalDifs[i] = v[19 + i];
    }
    c.CalInitK = v[12];
    c.CalInitO = v[13];
    c.CalSumSq = v[14];
    c.CalK = v[15];
    c.CalD = v[16];
    c.CalEps = v[17];
    c.CalOffs = v[18];
}

bool WriteCalExchangeFiles(QString* failure)
{
    const CalValues values = CalValuesFromState();
    QByteArray in;
    size_t next = 0;
    for (const int length : LineLengths) {
        QStringList line;
        for (int i = 0; i < length; ++i)
            line << exchangeText(values[next++]);
        in += line.join(',').toLatin1() + "\r\n";
    }
    return writeFile(State.Files.CalDataIn, CalDataIn, in, failure) &&
           writeFile(State.Files.CalDataFlag, CalDataFlag, "0\r\n", failure);
}

bool ReadCalDataFlag(bool* ready, QString* failure)
{
    QStringList items;
    if (!readItems(State.Files.CalDataFlag, CalDataFlag, &items, failure))
        return false;
    double flag = 0;
    *ready = !items.isEmpty() && readNumber(items.front(), &flag) && flag == 1;
    return true;
}

bool ReadCalDataOut(CalValues* values, QString* failure)
{
    QStringList items;
    if (!readItems(State.Files.CalDataOut, CalDataOut, &items, failure) ||
        items.size() < static_cast<qsizetype>(values->size()))
        return false;
    CalValues read{};
    for (size_t i = 0; i < read.size(); ++i) {
        if (!readNumber(items[static_cast<qsizetype>(i)], &read[i]))
            return false;
    }
    *values = read;
    return true;
}

QString CalResultHeading()
{
    return State.Log.TimeStamp + QStringLiteral(" y ") +
           QStringLiteral("initK         initO sumsq          d     eps K               offs  dif's in ADU's");
}

QString CalResultLine()
{
    const CalibrationState& c = State.Cal;
    QString line = State.Log.TimeStamp + QStringLiteral(" Y ") + singleText(c.CalInitK) +
                   FormatDblRight(c.CalInitO, QStringLiteral("0.00;-0.00"), 6) + numberItem(c.CalSumSq) +
                   FormatDblRight(c.CalD, QStringLiteral("##0.000;-#0.000"), 7) + ' ' +
                   FormatDblRight(c.CalEps, QStringLiteral("##0.000;-#0.000"), 7) + ' ' + numberItem(c.CalK) +
                   FormatDblRight(c.CalOffs, QStringLiteral("##0.00;-#0.00"), 6) + ' ';
    for (const double dif : c.CalDifs)
        line += numberItem(dif);
    return line;
}
