#pragma once
// A started program together with whatever it starts in turn. A program that
// is a wrapper (a shell script, a launcher) runs its work as its own child,
// which a signal to the program alone never reaches: the program is made the
// leader of a process group of its own, and the group is signalled and
// watched as one.

#include <QtGlobal>

class QProcess;

class ProcessGroup {
public:
    // Makes the program that process starts next the leader of a new group,
    // whose id is its process id. Call before QProcess::start.
    static void leadNewGroup(QProcess& process);

    // The group of leader, a program just started after leadNewGroup.
    explicit ProcessGroup(qint64 leader);

    // True while a member has not ended: zombies count as ended, as a member
    // orphaned by its leader may stay one for good where nothing reaps it.
    bool hasLiveMember();

    // Sends sig to every member.
    void signal(int sig) const;

private:
    qint64 id;
    // The member found alive last: looked at first the next time.
    qint64 member = 0;
};
