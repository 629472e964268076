// Telling whether a process group still has a member at work: a zombie has
// ended, and a process name may hold blanks and parentheses.

#include "ProcessGroup.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

TEST(ProcessGroup, AMemberCountsUntilItIsAZombie)
{
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        ::setpgid(0, 0);
        // Read up to the first ')', this name says "a zombie of group 1".
        ::prctl(PR_SET_NAME, "x) Z 1 1 (");
        [[maybe_unused]] const auto written = ::write(ready[1], "", 1);
        ::pause();
        ::_exit(0);
    }
    ::close(ready[1]);
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    ::close(ready[0]);

    ProcessGroup group(pid);
    EXPECT_TRUE(group.hasLiveMember());
    ::kill(pid, SIGKILL);
    // Ended, and left unreaped for now.
    siginfo_t info{};
    ASSERT_EQ(::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT), 0);
    EXPECT_FALSE(group.hasLiveMember());
    ::waitpid(pid, nullptr, 0);
}

} // namespace
