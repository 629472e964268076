#pragma once
// The head's side of the serial line protocol: its CRC and the bytes of the
// lines it writes. Written apart from the monitor's own code on purpose, so
// that a test against the simulator checks the monitor against an independent
// reading of the protocol.

#include <cstdint>
#include <string>
#include <string_view>

namespace headsim {

inline constexpr char STX = '\x02';
inline constexpr char LF = '\n';
inline constexpr char CR = '\r';
// The monitor's one-byte request for the head's next line.
inline constexpr char RequestByte = '\x01';
// The monitor's reset: a lone zero byte, sent at 1200 baud.
inline constexpr char ResetByte = '\0';

// How many bytes the monitor's receive buffer holds; junk longer than this
// without a line end makes the monitor throw its buffer away.
inline constexpr std::size_t HostReceiveBuffer = 4401;

// CRC-16/XMODEM (polynomial 1021h, initial 0, no reflection, no final XOR)
// of the 8-bit codes of `text`. The check value of "123456789" is 31C3h.
std::uint16_t Crc16Xmodem(std::string_view text);

// The CRC as the line carries it: four upper-case hexadecimal digits.
std::string CrcText(std::string_view text);

// A data frame of the head: STX "M" payload CRC LF.
std::string DataFrame(std::string_view payload);

// A message frame of the monitor: STX "m" command CRC LF (what the head
// expects to receive; tests use it to play the monitor's side).
std::string HostFrame(std::string_view command);

// The head's poll line: STX "P" LF.
std::string PollLine();

} // namespace headsim
