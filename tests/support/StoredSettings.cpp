/*
 * Seeds and reads the program's real QSettings store under keys prefixed "SkyreneII/frmSkyrene.".
 */
#include "StoredSettings.h"

#include <QSettings>

QMap<QString, QString> FullStoredSettings()
{
    QMap<QString, QString> keys{{"Top", "150"},    {"Left", "300"},       {"usbport", "4"}, {"tempunit", "1"},
                                {"windunit", "2"}, {"windowsize", "0"},   {"ontopf", "1"},  {"datafiletype", "1"},
                                {"datafile", ""},  {"firmwfile", ""}};
    // These keys all get "1", which the header describes as every alert box ticked.
    for (const char* k : {"cafcl", "cafk", "cafvk", "cafd", "cafwt", "cafr", "cafca", "cafw", "cafvw", "catv", "catb",
                          "cats"})
        keys.insert(k, "1");
    return keys;
}

void WriteStoredSettings(const QMap<QString, QString>& keys)
{
    QSettings store("TarnwickSystems", "SkyreneII");
    // Clearing first removes keys from earlier tests that are not in the new map.
    store.clear();
    for (auto it = keys.begin(); it != keys.end(); ++it)
        store.setValue("SkyreneII/frmSkyrene." + it.key(), it.value());
}

QString StoredSetting(const QString& name)
{
    QSettings store("TarnwickSystems", "SkyreneII");
    // A fixed marker string separates a key that was never stored from one stored with an empty
    // value.
    return store.value("SkyreneII/frmSkyrene." + name, "<missing>").toString();
}
