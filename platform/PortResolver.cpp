#include "PortResolver.h"

#include <QFileInfo>
#include <QStandardPaths>

QString PortDevicePath(int portnum)
{
    const QString link = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                         QStringLiteral("/TarnwickSystems/ports/COM") + QString::number(portnum);
    const QFileInfo info(link);
    // A link whose device is gone (a head unplugged) still names that device,
    // so that the open fails on it rather than on some other port.
    if (info.isSymLink())
        return info.symLinkTarget();
    if (info.exists())
        return link;
    return QStringLiteral("/dev/ttyUSB") + QString::number(portnum - 1);
}
