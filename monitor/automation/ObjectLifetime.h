#pragma once
// The lifetime rules of the automation objects: the count of live objects,
// the instance numbers and data-ready slots of OrvaneII objects, and the end
// of a start made for a client when its last object goes.

#include <QString>

#include <cstdint>
#include <variant>

namespace ObjectLifetime {

// A creation that was refused; the text goes back to the client that asked.
struct Refusal {
    QString text;
};

// Counts a new Orvane object, or refuses it when the count is full.
std::variant<std::monostate, Refusal> CreateOrvane();
// Counts a new OrvaneII object and gives it its instance number: 0 to 100
// in turn, then the lowest released number. While all 101 are held the
// creation is refused and changes nothing.
std::variant<int32_t, Refusal> CreateOrvaneII();

// The release step of either class. True when the release ends a start made
// for a client: the caller answers its client first, then calls EndProgram.
[[nodiscard]] bool ReleaseOrvane();
[[nodiscard]] bool ReleaseOrvaneII(int32_t instance);

} // namespace ObjectLifetime
