/*
 * PrintTo overloads that Google Test picks up to print QString and QStringList values in failure
 * messages.
 */
#pragma once
// Lets test failures print Qt texts readably.

#include <QString>
#include <QStringList>

#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

inline void PrintTo(const QStringList& list, std::ostream* os)
{
    *os << '{';
    // Each item goes on its own indented, quoted line.
    for (const QString& s : list)
        *os << "\n  \"" << s.toStdString() << '"';
    *os << " }";
}
