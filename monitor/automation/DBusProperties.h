#pragma once
// The properties of the two classes as the bus carries them: Double "d",
// Integer "n", Long and the enumerations "i", String "s", Boolean "b".

#include <QString>
#include <QVariant>

#include <optional>
#include <vector>

struct DBusProperty {
    const char* name;
    // The value at the moment of the read; nothing when it overflows its type.
    std::optional<QVariant> (*read)();
};

// In the classes' member order.
const std::vector<DBusProperty>& OrvaneProperties();
const std::vector<DBusProperty>& OrvaneIIProperties();
