#include "clsProtocol.h"

// The link is not built yet: it never opens, so nothing is sent or polled.
bool clsProtocol::OpenProtocol(int16_t, int32_t, const QString&)
{
    return false;
}

void clsProtocol::CloseProtocol()
{
}

QString clsProtocol::Poll()
{
    return QString();
}

bool clsProtocol::SendMsg(const QString&)
{
    return false;
}
