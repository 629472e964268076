#include "IncomingMsgs.h"

// The dispatcher is not built yet: messages of the head are dropped.
void ProcessMsg(const QString&)
{
}

void ResetHeadingCount()
{
}
