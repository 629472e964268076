#pragma once
// A file system that reports a failure only when a written file is closed, as
// a network file system does with a full disk or a lost server. While an
// instance lives, closing the named file closes it and then fails with the
// given errno. The executable that links this replaces the C library's
// close() for the whole process; every other file closes as usual.

#include <QString>

class FailingClose {
public:
    // path must name an existing file.
    FailingClose(const QString& path, int error);
    ~FailingClose();
    FailingClose(const FailingClose&) = delete;
    FailingClose& operator=(const FailingClose&) = delete;

    // How many closes of the file failed so far.
    int failures() const;
};
