#pragma once
// The exchange with the head's boot loader, shared by the monitor's reload and
// the stand-alone loader: reset the head, wake its boot loader, enter it in
// normal or fast mode, send the firmware file line by line and judge the end.
// The caller keeps the progress and the abort flag, shows and logs through its
// reactions, and closes the file and the control afterwards.

#include "LoadProgress.h"
#include "SerialControl.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cstdint>

enum class EntryMode { Normal, Fast };

// Why a line failed, in the order its answer is judged.
enum class LineFailure { Checksum, FlashWrite, NoAnswer };

// Where a failure happened, which decides how each program answers it.
enum class FailureClass {
    Start,     // opening the port for the reset, up to its first pause
    Dialogue,  // any later step of the exchange, the file's reading and counting
    File,      // opening the firmware file
};

struct BootLoaderOutcome {
    enum class Kind {
        Success,        // "@" at the end
        DownloadError,  // "#" without "@" at the end
        NoAnswerAtEnd,  // neither at the end
        NoActiveAnswer, // no "^" within the caller's time limit
        NoReadyAnswer,  // no "?" after the entry; reply holds what came
        FailedLine,     // line and lineNumber say which and why
        Abort,          // the caller's abort flag
        Failure,        // failure says of which class
    };
    Kind kind = Kind::Failure;
    QByteArray reply;
    LineFailure line = LineFailure::NoAnswer;
    int lineNumber = 0;
    FailureClass failure = FailureClass::Dialogue;
};

// What the caller does at the steps; each does nothing unless overridden.
class BootLoaderReactions {
public:
    virtual ~BootLoaderReactions() = default;
    // The attention byte has gone out; the wait for the active answer starts.
    virtual void waitingForActive() {}
    virtual void activeReceived() {}
    // Just before the entry sequence is sent.
    virtual void requestingReady(EntryMode /*mode*/) {}
    // The line has been reopened at the fast rate.
    virtual void rateChanged() {}
    virtual void readyReceived(const QString& /*version*/) {}
    // Just before the firmware file is opened, and just after.
    virtual void openingFile() {}
    virtual void fileOpened() {}
    // The lines are counted; the transfer starts.
    virtual void linesCounted() {}
    // Before each line is read, empty ones too.
    virtual void beforeLine() {}
    // Every line has been dealt with; the wait for the end answer starts.
    virtual void endOfFile() {}
    // After a failed line: true goes on with the next line, false stops.
    virtual bool goOnAfterFailedLine(LineFailure /*kind*/, int /*lineNumber*/) { return false; }
};

struct BootLoaderJob {
    int16_t portNumber = 0;
    EntryMode mode = EntryMode::Fast;
    QString path;
    // The wait for the active answer ends after this long; 0 waits for ever.
    int activeWaitLimitMs = 0;
    // A port that fails to open for the reset ends the dialogue with a start
    // failure; with this set the dialogue goes on and fails at its first read.
    bool goOnAfterStartFailure = false;
};

// Runs the dialogue on the control, reading the firmware through `file`
// (opened here, left for the caller to close).
BootLoaderOutcome BootLoaderDialogue(SerialControl& control, const BootLoaderJob& job, QFile& file,
                                     LoadProgress& progress, BootLoaderReactions& reactions);
