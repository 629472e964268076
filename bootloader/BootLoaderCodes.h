#pragma once
// The bytes of the head's boot-loader dialogue, shared by the monitor, the
// firmware loader and the head simulator. Plain constants, no Qt, so that the
// simulator can take them without linking our code.
//
// The attention byte and the entry sequences keep clear of everything else
// the line carries: the reset byte 00h, the monitor's request 01h, CR, LF,
// XON and XOFF (which the line's flow control takes for itself), the ":" that
// starts a firmware record and the boot loader's answer characters.

#include <cstdint>
#include <string_view>

namespace bootcodes {

// Sent alone at ResetBaud: the head restarts and its boot loader listens for
// a moment before the firmware takes over.
inline constexpr char ResetByte = '\x00';
// Sent once at LineBaud to wake the boot loader.
inline constexpr char AttentionByte = '\x1B';
// Sent at LineBaud once the boot loader is active: the first keeps the line
// at LineBaud, the second moves it to FastBaud.
inline constexpr std::string_view NormalEntrySequence = "BLN";
inline constexpr std::string_view FastEntrySequence = "BLF";

inline constexpr int32_t ResetBaud = 1200;
inline constexpr int32_t LineBaud = 4800;
inline constexpr int32_t FastBaud = 38400;

// The boot loader's answers, each one character.
inline constexpr char BootActiveChar = '^';
inline constexpr char BootReadyChar = '?';
inline constexpr char VersionChar = 'V';  // starts the version text in the ready answer
inline constexpr char LineAcceptedChar = '~';
inline constexpr char ChecksumErrorChar = '-';
inline constexpr char FlashErrorChar = '%';
inline constexpr char DownloadOkChar = '@';
inline constexpr char DownloadEndChar = '#';

// A firmware record starts with this character.
inline constexpr char RecordStart = ':';

} // namespace bootcodes
